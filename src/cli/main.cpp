// The `vornesk` program. The command line needs the core only, so this
// program links nothing of Qt and starts in a few milliseconds in a build or
// CI; for the window it hands over to `vornesk-window` beside it.

#include "base/SafeFiles.h"
#include "project/CommandLine.h"
#include "text/MessageText.h"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace {

// The window program installed or built next to this one.
std::filesystem::path WindowProgram(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        self = argv0;
    return self.parent_path() / "vornesk-window";
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Nothing the command line meets is meant to throw; should something
    // still do (memory running out), it ends with a message and the exit code
    // of a failure, never with an abort and a core dump.
    try {
        if (const std::optional<int> exitCode = vornesk::project::RunCommandLine(args, std::cout, std::cerr))
            return *exitCode;
    } catch (const std::bad_alloc&) {
        std::cerr << "vornesk: не хватило памяти\n";
        return vornesk::project::kExitBadInput;
    } catch (const std::exception& error) {
        std::cerr << "vornesk: внутренняя ошибка: " << vornesk::text::Shown(error.what(), 200) << "\n";
        return vornesk::project::kExitBadInput;
    }

    const std::string window = WindowProgram(argv[0]).string();
    argv[0] = const_cast<char*>(window.c_str());
    ::execv(window.c_str(), argv);
    std::cerr << "vornesk: не удалось запустить окно " << vornesk::text::ShownPath(window) << ": "
              << vornesk::files::SystemErrorText(errno) << "\n";
    return vornesk::project::kExitBadInput;
}
