#include "text/HeaderNames.h"

#include <cctype>
#include <unordered_map>

namespace vornesk::text {

namespace {

using NameTable = std::unordered_map<std::string, std::string>;

// Classic name -> current name. Everything not listed is the same in both.
NameTable CurrentHeaderNames() {
    NameTable names;
    // One set of CCR bit names for all seven channels.
    constexpr const char* kCcrBits[] = {"EN",      "TCIE",    "HTIE",  "TEIE",    "DIR",     "CIRC",
                                        "PINC",    "MINC",    "PSIZE", "PSIZE_0", "PSIZE_1", "MSIZE",
                                        "MSIZE_0", "MSIZE_1", "PL",    "PL_0",    "PL_1",    "MEM2MEM"};
    for (int channel = 1; channel <= 7; ++channel)
        for (const char* bit : kCcrBits)
            names["DMA_CCR" + std::to_string(channel) + "_" + bit] = std::string("DMA_CCR_") + bit;
    // Wait states: the classic header's values 1 and 2 are the current
    // header's field bits 0 and 1 (its LATENCY_2 is a reserved setting).
    names["FLASH_ACR_LATENCY_1"] = "FLASH_ACR_LATENCY_0";
    names["FLASH_ACR_LATENCY_2"] = "FLASH_ACR_LATENCY_1";
    return names;
}

const NameTable& NamesOf(CmsisHeader header) {
    static const NameTable kClassic;
    static const NameTable kCurrent = CurrentHeaderNames();
    return header == CmsisHeader::Current ? kCurrent : kClassic;
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The code part with every listed name replaced, each name looked up once.
std::string Renamed(std::string_view code, const NameTable& names) {
    std::string out;
    out.reserve(code.size());
    std::size_t at = 0;
    while (at < code.size()) {
        if (!IsNameChar(code[at])) {
            out.push_back(code[at++]);
            continue;
        }
        std::size_t end = at;
        while (end < code.size() && IsNameChar(code[end]))
            ++end;
        const std::string name(code.substr(at, end - at));
        const auto found = names.find(name);
        out += found == names.end() ? name : found->second;
        at = end;
    }
    return out;
}

} // namespace

std::string_view HeaderFileName(CmsisHeader header) {
    return header == CmsisHeader::Current ? "stm32f1xx.h" : "stm32f10x.h";
}

std::vector<std::string> WithHeaderNames(std::vector<std::string> lines, CmsisHeader header) {
    const NameTable& names = NamesOf(header);
    if (names.empty())
        return lines;
    for (std::string& line : lines) {
        const std::size_t comment = line.find("//");
        const std::size_t codeEnd = comment == std::string::npos ? line.size() : comment;
        std::string code = Renamed(std::string_view(line).substr(0, codeEnd), names);
        if (line.compare(0, codeEnd, code) == 0)
            continue;
        // A shorter name leaves its comment where it was.
        if (comment != std::string::npos && code.size() < codeEnd)
            code.append(codeEnd - code.size(), ' ');
        line = code + line.substr(codeEnd);
    }
    return lines;
}

} // namespace vornesk::text
