/*
 * Sorts command-line arguments into options and operands, and checks what kind of thing a path
 * names. ParseArguments goes through the arguments once from left to right and stops at the first
 * error; ParseProjectArguments runs it and then insists on a single operand. FolderProblem and
 * FileProblem share KindProblem and return a message, or nothing when there is no objection.
 */
#include "project/Arguments.h"

#include "base/SafeFiles.h"
#include "text/MessageText.h"

#include <algorithm>
#include <filesystem>

namespace vornesk::project {

namespace {

// "-o", "--usb", "-x": what an option looks like. "-3" and "-" are values.
bool LooksLikeOption(std::string_view arg) {
    // "--" passes this test too, so ParseArguments has to deal with it before looking up names.
    if (arg.size() < 2 || arg[0] != '-')
        return false;
    const char next = arg[1];
    return next == '-' || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
}

const KnownOption* Find(std::span<const KnownOption> known, std::string_view name) {
    const auto found = std::find_if(known.begin(), known.end(), [name](const KnownOption& option) {
        // An option without a short form has an empty shortName, which must not count as a match.
        return option.name == name || (!option.shortName.empty() && option.shortName == name);
    });
    // The pointer leads into the caller's `known` and lasts only as long as that storage.
    return found == known.end() ? nullptr : &*found;
}

std::string Quoted(std::string_view arg) {
    return "«" + text::Shown(arg) + "»";
}

} // namespace

Result<Arguments> ParseArguments(std::span<const std::string> args, std::span<const KnownOption> known) {
    using Failure = Result<Arguments>;
    Arguments parsed;
    bool operandsOnly = false;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        // After "--" everything is an operand, even a second "--" or "-o".
        if (operandsOnly || !LooksLikeOption(arg)) {
            // An empty name is no file: said here, not found missing later.
            if (arg.empty())
                return Failure::failure("пустой аргумент: имя файла не может быть пустым");
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        // Only long options split at "=", and at the first one: "--out=a=b" has the value "a=b",
        // while "-o=x" is looked up whole. Without "=", npos makes substr take the entire
        // argument.
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
        const std::string_view name = std::string_view(arg).substr(0, equals);
        const KnownOption* option = Find(known, name);
        if (!option)
            return Failure::failure("неизвестный параметр " + text::Shown(name));
        // Options are stored by long name whichever form was typed, so giving the short and the
        // long form together counts as a repeat.
        const std::string longName(option->name);
        if (parsed.has(longName))
            return Failure::failure("параметр " + longName + " указан дважды");
        if (!option->takesValue) {
            if (equals != std::string::npos)
                return Failure::failure(longName + " не принимает значения");
            // A flag is stored with an empty value; its presence is what counts.
            parsed.options.emplace(longName, std::string());
            continue;
        }
        // The value is either the text after "=" or the next argument, and ++at consumes that
        // argument so the loop does not read it again.
        std::string value;
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (at + 1 < args.size())
            value = args[++at];
        else
            return Failure::failure(longName + " требует значение");
        if (value.empty())
            return Failure::failure(longName + " требует значение, а оно пустое");
        // This applies to both forms, so "--out=-x" is refused as well, while "-3" and "-" are
        // accepted.
        if (LooksLikeOption(value))
            return Failure::failure(longName + " требует значение, а за ним идёт параметр " + Quoted(value));
        parsed.options.emplace(longName, std::move(value));
    }
    return parsed;
}

namespace {

namespace fs = std::filesystem;

// What the path names now, through any links; a path that does not exist is
// no problem.
std::optional<std::string> KindProblem(const std::string& path, fs::file_type wanted, const char* wrongKind) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before `error`, because a missing path may set that too and would then be reported as
    // a failure.
    if (status.type() == fs::file_type::not_found)
        return std::nullopt;
    if (error)
        return text::ShownPath(path) + ": " + files::SystemErrorText(error.value());
    if (status.type() != wanted)
        return text::ShownPath(path) + ": " + wrongKind;
    return std::nullopt;
}

} // namespace

std::optional<std::string> FolderProblem(const std::string& path) {
    // An empty path passes without asking the file system.
    if (path.empty())
        return std::nullopt;
    return KindProblem(path, fs::file_type::directory, "не папка");
}

std::optional<std::string> FileProblem(const std::string& path) {
    return KindProblem(path, fs::file_type::regular, "не обычный файл");
}

Result<Arguments> ParseProjectArguments(std::span<const std::string> args,
                                        std::span<const KnownOption> known) {
    Result<Arguments> parsed = ParseArguments(args, known);
    if (!parsed)
        return parsed;
    // ParseArguments accepts any number of operands; the limit of one is set here.
    if (parsed->operands.empty())
        return Result<Arguments>::failure("не указан файл проекта");
    if (parsed->operands.size() > 1)
        return Result<Arguments>::failure("лишний аргумент «" + text::Shown(parsed->operands[1]) + "»");
    return parsed;
}

} // namespace vornesk::project
