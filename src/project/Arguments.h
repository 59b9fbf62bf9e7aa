#pragma once

#include "base/Result.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornesk::project {

// One option a command takes: "--output" (with "-o" for short), and whether a
// value follows it ("--output DIR", "--output=DIR", "-o DIR").
struct KnownOption {
    std::string_view name;
    std::string_view shortName = {};
    bool takesValue = false;
};

struct Arguments {
    std::map<std::string, std::string, std::less<>> options; // by long name; "" for a flag
    std::vector<std::string> operands;

    bool has(std::string_view name) const { return options.find(name) != options.end(); }
};

// Reads a command's arguments (without the command's own name). Strict, so a
// mistake never does something else than was meant: an unknown option, an
// option given twice, a value that is empty or is another option ("--project
// --usb"), and a value given to a flag are refused with a message that names
// the argument, and so is an empty operand. After "--" every argument is an
// operand, so a file named "-x" can still be given.
Result<Arguments> ParseArguments(std::span<const std::string> args, std::span<const KnownOption> known);

// The same for a command that reads one project: exactly one operand, the
// project file ("не указан файл проекта", "лишний аргумент «…»" otherwise).
Result<Arguments> ParseProjectArguments(std::span<const std::string> args,
                                        std::span<const KnownOption> known);

// Path arguments are checked before any work starts, so that a bad one is
// named as such and not as the failure of some later step.
// A folder to write into: fine when it is a folder or does not exist yet
// (it is made then); an empty path is the current folder.
std::optional<std::string> FolderProblem(const std::string& path);
// A file to read and replace: fine when it is a regular file (or a link to
// one) or does not exist yet.
std::optional<std::string> FileProblem(const std::string& path);

} // namespace vornesk::project
