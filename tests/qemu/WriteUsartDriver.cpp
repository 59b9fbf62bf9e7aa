// Writes the USART1 driver exactly as the generator produces it for the
// default settings, as one C file for the firmware that QEMU runs.
//
//   qemu_write_usart_driver OUT.c [--rmw-tc-clear]
//
// --rmw-tc-clear puts back the read-modify-write clear of TC that the send
// function once had (`SR &= ~USART_SR_TC`), so that a run can show the echo
// test telling the two apart. Only this scratch copy is changed.

#include "usart/UsartCode.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kPlainClear = "->SR  =  ~USART_SR_TC;";
constexpr std::string_view kRmwClear = "->SR &=  ~USART_SR_TC;";

int Fail(const std::string& message) {
    std::fprintf(stderr, "qemu_write_usart_driver: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string outPath;
    bool rmwClear = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rmw-tc-clear")
            rmwClear = true;
        else if (outPath.empty())
            outPath = arg;
        else
            return Fail("usage: qemu_write_usart_driver OUT.c [--rmw-tc-clear]");
    }
    if (outPath.empty())
        return Fail("usage: qemu_write_usart_driver OUT.c [--rmw-tc-clear]");

    auto code = vornesk::usart::GenUsartCode(vornesk::usart::UsartSettings{});
    if (!code)
        return Fail("the generator gave no driver: " + code.error());

    std::vector<std::string> lines = code->lines;
    if (rmwClear) {
        // Exactly one clear of TC in the polled driver; if the generator's
        // wording moves on, this variant must be brought along, not silently
        // turn into a copy of the current text.
        int replaced = 0;
        for (std::string& line : lines) {
            const auto at = line.find(kPlainClear);
            if (at != std::string::npos) {
                line.replace(at, kPlainClear.size(), kRmwClear);
                ++replaced;
            }
        }
        if (replaced != 1)
            return Fail("expected one \"" + std::string(kPlainClear) + "\" in the driver, found " +
                        std::to_string(replaced));
    }

    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << "/* Written by qemu_write_usart_driver: GenUsartCode with the default settings"
        << (rmwClear ? ", TC cleared by read-modify-write" : "") << ". */\n"
        << "#include \"vornesk_registers.h\"\n\n";
    for (const std::string& line : lines)
        out << line << '\n';
    out.close();
    if (!out)
        return Fail("cannot write " + outPath);
    return 0;
}
