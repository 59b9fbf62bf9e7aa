// The `vornesk` program. The command line needs the core only, so this
// program links nothing of Qt and starts in a few milliseconds in a build or
// CI; for the window it hands over to `vornesk-window` beside it.

#include "project/CommandLine.h"

#include <cerrno>
#include <cstring>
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
    if (const std::optional<int> exitCode = vornesk::project::RunCommandLine(args, std::cout, std::cerr))
        return *exitCode;

    const std::string window = WindowProgram(argv[0]).string();
    argv[0] = const_cast<char*>(window.c_str());
    ::execv(window.c_str(), argv);
    std::cerr << "vornesk: cannot start the window " << window << ": " << std::strerror(errno) << "\n";
    return vornesk::project::kExitBadInput;
}
