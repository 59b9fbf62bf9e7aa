#pragma once

#include "base/Result.h"
#include "project/Project.h"
#include "text/HeaderNames.h"

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornesk::project {

// Exit codes of `vornesk generate` and `vornesk solve`: 1 is --check's "files
// differ" and solve's "no exact setting"; 3 is generate --strict's "the clock
// breaks a limit of its line" or "two settings want one pin" (PinConflicts).
enum ExitCode {
    kExitOk = 0,
    kExitChanged = 1,
    kExitImpossible = 1,
    kExitBadInput = 2,
    kExitOutsideLimits = 3
};

// The last line after a mistake in the arguments.
inline constexpr std::string_view kHelpHint = "Подробнее: vornesk --help\n";

// What `vornesk generate` is asked to do.
struct GenerateOptions {
    std::string project;
    std::string outputDir; // empty: the current folder
    bool check = false;
    bool strict = false;                     // a clock outside its limit is an error, not a warning
    std::optional<text::CmsisHeader> header; // the project's when not given
    std::string firmwareDir;                 // a firmware tree instead of the code files
    std::optional<std::string> device;       // the firmware's device, the project's when not given
    std::optional<FirmwareSettings>
        pages;          // the firmware's pages (device aside), the project's when not given
    bool force = false; // write over another project's firmware tree
};

// The arguments after "generate", or why they are wrong. Reads nothing.
Result<GenerateOptions> ParseGenerateArguments(std::span<const std::string> args);

// Runs what the arguments (without the program name) ask of the command line:
// `generate PROJECT [-o DIR] [--check] [--strict]`, `pins PROJECT [--json]`, `solve ...`,
// `timer ...`, `interrupts PROJECT [--json]`, `--help`, `--version`.
// Nothing when they ask for the window (no arguments, one project file that is
// there to open, the Qt options the window takes): then the caller opens it.
// Anything else (an unknown command or option, a file that is not there or is
// no regular file, a second file) is a mistake said here with exit code 2,
// never left to the window.
std::optional<int> RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vornesk::project
