// libFuzzer target for the command line's argument parsers: `make fuzz` (and
// once over its corpus in `make test`, see RunCorpus.cpp).
//
// The bytes are split at NUL into arguments. Whatever they are, parsing
// answers with options or a message in UTF-8, never crashes, and what it accepts
// keeps the parser's promises: no option value empty or looking like another
// option, no option twice. Only parsing runs: nothing is read or written.

#include "project/Arguments.h"
#include "project/CommandLine.h"
#include "project/SolveCommand.h"
#include "text/Utf8.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace vornesk::project;

namespace {

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "argument parser broken: %s\n", what.c_str());
    __builtin_trap();
}

// A refusal is said on a terminal: it must say something, and in UTF-8
// whatever bytes the arguments hold.
template <class T> void CheckRefusal(const vornesk::Result<T>& result, const std::string& parser) {
    if (result)
        return;
    if (result.error().empty())
        Broken(parser + "a refusal without a message");
    if (!vornesk::text::IsValidUtf8(result.error()))
        Broken(parser + "a refusal not in UTF-8: " + result.error());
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
    CheckRefusal(parsed, "");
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
    CheckRefusal(generate, "generate: ");
    if (generate && generate->project.empty())
        Broken("generate: accepted without a project");
    const auto solve = ParseSolveArguments(args);
    CheckRefusal(solve, "solve: ");
    if (solve && !solve->sysclk)
        Broken("solve: accepted without a SYSCLK");
    return 0;
}
