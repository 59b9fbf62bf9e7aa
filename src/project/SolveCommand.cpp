/*
 * Runs the `solve` command: typed arguments become SolveOptions, these and an existing project
 * become a clock goal, and the solver's variants are printed in the order it gives them. The
 * project file is read before solving, because it can supply the device line that the options
 * leave out. It is written only at the very end, when the solver reports no reason against an
 * exact answer. Problems go to `err` and variants to `out`, and the exit code tells bad input from
 * a goal that can't be met exactly.
 */
#include "project/SolveCommand.h"

#include "clock/ClockSolver.h"
#include "project/Arguments.h"
#include "project/CommandLine.h"
#include "project/ProjectFile.h"
#include "text/MessageText.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <span>

namespace vornesk::project {

const char* const kSolveUsage =
    "  vornesk solve --device f100|f103 (--hse МГЦ | --hsi) --sysclk МГЦ [--usb]\n"
    "                [--pclk1 МГЦ] [--pclk2 МГЦ] [--adc-max МГЦ] [--project ПРОЕКТ]\n";

const char* const kSolveHelp =
    "\n"
    "solve             подбирает настройки дерева тактирования: перебирает все сочетания\n"
    "                  источника, PLL и делителей, оставляет те, что укладываются в пределы\n"
    "                  линейки, и печатает лучшие (точные первыми, затем ближайшие).\n"
    "  --device f100|f103  линейка STM32F100xx или STM32F103xx (по умолчанию — из проекта)\n"
    "  --hse МГЦ       источник — кварц HSE этой частоты (из списка линейки)\n"
    "  --hsi           источник — внутренний RC-генератор HSI\n"
    "  --sysclk МГЦ    нужная частота SYSCLK\n"
    "  --usb           USB ровно 48 МГц (STM32F103xx)\n"
    "  --pclk1 МГЦ, --pclk2 МГЦ  нужные частоты шин APB1 и APB2\n"
    "  --adc-max МГЦ   ADCCLK не выше этой частоты\n"
    "  --project ПРОЕКТ  записать лучший вариант в тактирование проекта (остальное не меняется;\n"
    "                  нет файла — новый проект)\n"
    "Коды завершения: 0 — точные настройки есть (и записаны), 1 — точных нет: причина в stderr,\n"
    "ближайшие в stdout, ничего не записано; 2 — плохой аргумент, проект или ошибка записи.\n";

namespace {

namespace fs = std::filesystem;

// "f103", "F103", "STM32F103xx", "103".
std::optional<bool> DeviceNamed(std::string name) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of non-ASCII text can be where char is signed.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The parts are cut from the outside in, each one optional: "STM32F103xx" becomes "f103xx",
    // then "f103", then "103". The result is true for F103, false for F100 and empty for any other
    // name, so callers must tell false from empty.
    if (name.starts_with("stm32"))
        name.erase(0, 5);
    if (name.ends_with("xx"))
        name.resize(name.size() - 2);
    if (name.starts_with("f"))
        name.erase(0, 1);
    if (name == "100" || name == "103")
        return name == "103";
    return std::nullopt;
}

// A frequency as typed, with "." or "," before the fraction.
// Beyond this a typed number is no frequency of these chips at all, and would
// only be shown back rounded ("1e-999" as 0 MHz): it is refused as typed.
constexpr long double kFarthestMHz = 1e6L;

std::optional<long double> MHzNamed(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    const std::optional<long double> mhz = text::ParseDecimal(text);
    if (!mhz || !std::isfinite(*mhz))
        return std::nullopt;
    const long double size = std::fabs(*mhz);
    // Zero is let through here, and the sign is ignored, since only the size is judged. The bounds
    // are 0.000001 and 1000000 MHz, both included: "0,0000001" is refused, "36,5" is read as 36.5.
    if (size != 0 && (size < 1 / kFarthestMHz || size > kFarthestMHz))
        return std::nullopt;
    return mhz;
}

// Tells ParseArguments which names exist and which of them take a value. ParseSolveArguments
// compares against the same spellings, so both must change together.
constexpr KnownOption kSolveOptions[] = {
    {.name = "--device", .takesValue = true},
    {.name = "--hse", .takesValue = true},
    {.name = "--hsi"},
    {.name = "--sysclk", .takesValue = true},
    {.name = "--usb"},
    {.name = "--pclk1", .takesValue = true},
    {.name = "--pclk2", .takesValue = true},
    {.name = "--adc-max", .takesValue = true},
    {.name = "--project", .takesValue = true},
};

} // namespace

Result<SolveOptions> ParseSolveArguments(std::span<const std::string> args) {
    using Failure = Result<SolveOptions>;
    const Result<Arguments> parsed = ParseArguments(args, kSolveOptions);
    if (!parsed)
        return Failure::failure(parsed.error());
    if (!parsed->operands.empty())
        return Failure::failure("лишний аргумент " + text::Shown(parsed->operands.front()));
    SolveOptions options;
    options.hsi = parsed->has("--hsi");
    options.usb = parsed->has("--usb");
    for (const auto& [name, value] : parsed->options) {
        if (name == "--project") {
            options.project = value;
        } else if (name == "--device") {
            options.deviceIsF103 = DeviceNamed(value);
            if (!options.deviceIsF103)
                return Failure::failure("линейка «" + text::Shown(value) + "» неизвестна: f100 или f103");
        } else if (!value.empty()) {
            // Only non-empty values get here, so an option without a value sets no frequency. The
            // choice below ends in adcMax for any name it doesn't test, so a new option with a
            // value needs its own branch, or its number would land there.
            const std::optional<long double> mhz = MHzNamed(value);
            if (!mhz)
                return Failure::failure(name + ": «" + text::Shown(value) + "» — не частота в МГц");
            (name == "--hse"      ? options.hseMHz
             : name == "--sysclk" ? options.sysclk
             : name == "--pclk1"  ? options.pclk1
             : name == "--pclk2"  ? options.pclk2
                                  : options.adcMax) = mhz;
        }
    }
    // The first problem found is the one reported: a missing --sysclk hides a wrong choice of
    // source. Past this check sysclk is set, and exactly one of hsi and hseMHz is given; GoalOf
    // relies on the first when it reads sysclk without a test.
    const char* missing = !options.sysclk ? "не указана частота: --sysclk МГЦ"
                          : options.hsi && options.hseMHz ? "--hse и --hsi вместе: источник один"
                          : !options.hsi && !options.hseMHz ? "не указан источник: --hse МГЦ или --hsi"
                                                            : nullptr;
    if (missing)
        return Failure::failure(missing);
    return options;
}

namespace {

// Prints one variant on two lines: number, exact or close, and the resulting frequencies, then the
// source and dividers. The flash part is added only when there is a text for it.
void PrintSolution(std::ostream& out, int number, const clock::ClockSolution& solution) {
    out << number << ". " << (solution.exact ? "точно" : "близко") << ": " << clock::ReadoutsText(solution)
        << "\n   SYSCLK от " << clock::SourceText(solution.settings) << "; "
        << clock::DividersText(solution.settings);
    if (const std::string flash = clock::FlashText(solution); !flash.empty())
        out << "; " << flash;
    out << "\n";
}

// The goal of the options; the device line and, from HSI, the HSE list's
// value come from the project where the options do not say.
Result<clock::ClockGoal> GoalOf(const SolveOptions& options, const std::optional<Project>& project) {
    using Failure = Result<clock::ClockGoal>;
    clock::ClockGoal goal;
    if (!options.deviceIsF103 && !project)
        return Failure::failure("не указана линейка: --device f100 или f103");
    // The argument of value_or is evaluated even when the option is given, so `project` must be
    // tested before it is read. The check above rules out having neither.
    goal.deviceIsF103 = options.deviceIsF103.value_or(project && project->clock.deviceIsF103());
    goal.fromHse = !options.hsi;
    // A typed HSE frequency must be in the device line's list, or the command fails with the
    // list's error. The project's own value is used only when none was typed, and if it isn't
    // listed for this line the goal quietly keeps its default.
    if (options.hseMHz) {
        const Result<int> hse = clock::ListedHseMHz(goal.deviceIsF103, *options.hseMHz);
        if (!hse)
            return Failure::failure(hse.error());
        goal.hseMHz = *hse;
    } else if (project) {
        if (const Result<int> hse = clock::ListedHseMHz(goal.deviceIsF103, project->clock.hseMHz))
            goal.hseMHz = *hse;
    }
    goal.sysclkMHz = *options.sysclk;
    goal.usb48 = options.usb;
    goal.pclk1MHz = options.pclk1;
    goal.pclk2MHz = options.pclk2;
    goal.adcMaxMHz = options.adcMax;
    return goal;
}

} // namespace

int RunSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Skips the word "solve" itself, so `args` must hold at least that one element.
    const Result<SolveOptions> options = ParseSolveArguments(std::span(args).subspan(1));
    if (!options) {
        err << "vornesk solve: " << options.error() << "\nИспользование:\n" << kSolveUsage << kHelpHint;
        return kExitBadInput;
    }
    if (!options->project.empty()) {
        // The path is checked before anything is solved, so a bad one is reported without printing
        // variants that could not be saved.
        if (const std::optional<std::string> problem = FileProblem(options->project)) {
            err << "vornesk solve: " << *problem << "\n";
            return kExitBadInput;
        }
    }

    // The project to write into, when it exists already.
    std::optional<Project> project;
    // With an error code, fs::exists doesn't throw; if the file's state can't be found out it
    // answers false, and the run goes on as if there were no project yet.
    std::error_code absent;
    if (!options->project.empty() && fs::exists(options->project, absent)) {
        Result<Project> loaded = LoadProject(options->project);
        if (!loaded) {
            err << "vornesk solve: " << loaded.error() << "\n";
            return kExitBadInput;
        }
        project = std::move(loaded).value();
    }
    // A goal that could not be built is passed on as a failed result, so both kinds of error are
    // reported in one place. Once `result` holds a value, `goal` does too, which lets GoalText
    // read it below.
    const Result<clock::ClockGoal> goal = GoalOf(*options, project);
    const Result<clock::ClockSolverResult> result =
        goal ? clock::SolveClock(*goal) : Result<clock::ClockSolverResult>::failure(goal.error());
    if (!result) {
        err << "vornesk solve: " << result.error() << "\n";
        return kExitBadInput;
    }

    out << clock::GoalText(*goal) << "\n";
    int number = 0;
    for (const clock::ClockSolution& solution : result->solutions)
        PrintSolution(out, ++number, solution);
    // The closest variants are already on `out` at this point. Returning here, ahead of the save,
    // keeps an inexact variant from ever reaching the project file.
    if (!result->whyNotExact.empty()) {
        err << "vornesk solve: " << result->whyNotExact << "\n";
        return kExitImpossible;
    }
    if (options->project.empty())
        return kExitOk;

    // Starts from the loaded project, or from a default one when the file is new, and replaces
    // only its clock part. The first solution is the one printed as number 1; taking it relies on
    // the solver giving at least one when it states no reason against an exact answer.
    Project written = project.value_or(Project{});
    written.clock = ClockSettingsSolved(result->solutions.front(), written.clock);
    if (const Result<Done> saved = SaveProject(options->project, written); !saved) {
        err << "vornesk solve: " << saved.error() << "\n";
        return kExitBadInput;
    }
    out << "записан вариант 1: " << text::ShownPath(options->project) << "\n";
    return kExitOk;
}

} // namespace vornesk::project
