// libFuzzer target for the command line's argument parsers: `make fuzz`.
//
// The bytes are split at NUL into arguments. Whatever they are, parsing
// answers with options or a message, never crashes, and what it accepts
// keeps the parser's promises: no option value empty or looking like another
// option, no option twice. Only parsing runs: nothing is read or written.

#include "project/Arguments.h"
#include "project/CommandLine.h"
#include "project/SolveCommand.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace vornesk::project;

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "argument parser broken: %s\n", what);
    __builtin_trap();
}

constexpr KnownOption kOptions[] = {
    {.name = "--output", .shortName = "-o", .takesValue = true},
    {.name = "--check"},
    {.name = "--project", .takesValue = true},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }

    const vornesk::Result<Arguments> parsed = ParseArguments(args, kOptions);
    if (!parsed && parsed.error().empty())
        Broken("a refusal without a message");
    if (parsed) {
        for (const auto& [name, value] : parsed->options) {
            const bool flag = name == "--check";
            if (flag != value.empty())
                Broken("a flag with a value, or an option without one");
            // What looks like an option: a dash and a letter, or two dashes.
            const bool optionLike = value.size() >= 2 && value[0] == '-' &&
                                    (value[1] == '-' || std::isalpha(static_cast<unsigned char>(value[1])));
            if (!flag && optionLike)
                Broken("an option's value is another option");
        }
    }

    const auto generate = ParseGenerateArguments(args);
    if (!generate && generate.error().empty())
        Broken("generate: a refusal without a message");
    if (generate && generate->project.empty())
        Broken("generate: accepted without a project");
    const auto solve = ParseSolveArguments(args);
    if (!solve && solve.error().empty())
        Broken("solve: a refusal without a message");
    if (solve && !solve->sysclk)
        Broken("solve: accepted without a SYSCLK");
    return 0;
}
