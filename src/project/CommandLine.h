#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vornesk::project {

// Exit codes of `vornesk generate` and `vornesk solve`: 1 is --check's "files
// differ" and solve's "no exact setting".
enum ExitCode { kExitOk = 0, kExitChanged = 1, kExitImpossible = 1, kExitBadInput = 2 };

// Runs what the arguments (without the program name) ask of the command line:
// `generate PROJECT [-o DIR] [--check]`, `solve ...`, `--help`, `--version`. Nothing when
// they ask for the window (no arguments, a project file to open, Qt's own
// options): then the caller opens it.
std::optional<int> RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vornesk::project
