#pragma once

#include "base/Result.h"
#include "project/Project.h"
#include "text/HeaderNames.h"

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace vornesk::project {

// Exit codes of `vornesk generate` and `vornesk solve`: 1 is --check's "files
// differ" and solve's "no exact setting".
enum ExitCode { kExitOk = 0, kExitChanged = 1, kExitImpossible = 1, kExitBadInput = 2 };

// What `vornesk generate` is asked to do.
struct GenerateOptions {
    std::string project;
    std::string outputDir; // empty: the current folder
    bool check = false;
    std::optional<text::CmsisHeader> header; // the project's when not given
    std::string firmwareDir;                 // a firmware tree instead of the code files
    std::optional<std::string> device;       // the firmware's device, the project's when not given
    std::optional<FirmwareSettings> pages;   // the firmware's pages (device aside), the project's when not given
};

// The arguments after "generate", or why they are wrong. Reads nothing.
Result<GenerateOptions> ParseGenerateArguments(std::span<const std::string> args);

// Runs what the arguments (without the program name) ask of the command line:
// `generate PROJECT [-o DIR] [--check]`, `solve ...`, `--help`, `--version`. Nothing when
// they ask for the window (no arguments, a project file to open, Qt's own
// options): then the caller opens it.
std::optional<int> RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vornesk::project
