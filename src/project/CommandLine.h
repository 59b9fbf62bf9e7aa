#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vornesk::project {

// Exit codes of `vornesk generate`.
enum ExitCode { kExitOk = 0, kExitChanged = 1, kExitBadInput = 2 };

// Runs what the arguments (without the program name) ask of the command line:
// `generate PROJECT [-o DIR] [--check]`, `--help`, `--version`. Nothing when
// they ask for the window (no arguments, a project file to open, Qt's own
// options): then the caller opens it.
std::optional<int> RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vornesk::project
