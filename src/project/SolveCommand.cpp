#include "project/SolveCommand.h"

#include "clock/ClockSolver.h"
#include "project/CommandLine.h"
#include "project/ProjectFile.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>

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

struct SolveOptions {
    std::optional<bool> deviceIsF103;
    std::optional<long double> hseMHz;
    bool hsi = false;
    bool usb = false;
    std::optional<long double> sysclk;
    std::optional<long double> pclk1;
    std::optional<long double> pclk2;
    std::optional<long double> adcMax;
    std::string project;
};

// "f103", "F103", "STM32F103xx", "103".
std::optional<bool> DeviceNamed(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
std::optional<long double> MHzNamed(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text::ParseDecimal(text);
}

class SolveParser {
public:
    SolveParser(const std::vector<std::string>& args, std::ostream& err) : m_args(args), m_err(err) {}

    std::optional<SolveOptions> parse() {
        for (m_at = 1; m_at < m_args.size(); ++m_at)
            if (!take(m_args[m_at]))
                return std::nullopt;
        const char* missing = !m_options.sysclk ? "не указана частота: --sysclk МГЦ"
                              : m_options.hsi && m_options.hseMHz ? "--hse и --hsi вместе: источник один"
                              : !m_options.hsi && !m_options.hseMHz
                                  ? "не указан источник: --hse МГЦ или --hsi"
                                  : nullptr;
        if (missing) {
            fail(missing);
            return std::nullopt;
        }
        return m_options;
    }

private:
    bool take(const std::string& arg) {
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        if (name == "--usb" || name == "--hsi") {
            (name == "--usb" ? m_options.usb : m_options.hsi) = true;
            return !value || fail(name + " не принимает значения");
        }
        if (name == "--device" || name == "--project" || name == "--hse" || name == "--sysclk" ||
            name == "--pclk1" || name == "--pclk2" || name == "--adc-max") {
            if (!value && m_at + 1 < m_args.size())
                value = m_args[++m_at];
            if (!value)
                return fail(name + " требует значение");
            return takeValue(name, *value);
        }
        if (arg.starts_with("-"))
            return fail("неизвестный параметр " + arg);
        return fail("лишний аргумент " + arg);
    }

    bool takeValue(const std::string& name, const std::string& value) {
        if (name == "--project") {
            m_options.project = value;
            return true;
        }
        if (name == "--device") {
            m_options.deviceIsF103 = DeviceNamed(value);
            return m_options.deviceIsF103.has_value() ||
                   fail("линейка «" + value + "» неизвестна: f100 или f103");
        }
        const std::optional<long double> mhz = MHzNamed(value);
        if (!mhz)
            return fail(name + ": «" + value + "» — не частота в МГц");
        (name == "--hse"      ? m_options.hseMHz
         : name == "--sysclk" ? m_options.sysclk
         : name == "--pclk1"  ? m_options.pclk1
         : name == "--pclk2"  ? m_options.pclk2
                              : m_options.adcMax) = mhz;
        return true;
    }

    bool fail(const std::string& message) {
        m_err << "vornesk solve: " << message << "\nИспользование:\n" << kSolveUsage;
        return false;
    }

    const std::vector<std::string>& m_args;
    std::ostream& m_err;
    std::size_t m_at = 1;
    SolveOptions m_options;
};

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
    goal.deviceIsF103 = options.deviceIsF103.value_or(project && project->clock.deviceIsF103());
    goal.fromHse = !options.hsi;
    if (options.hseMHz) {
        if (auto refusal = clock::HseRefusal(goal.deviceIsF103, *options.hseMHz))
            return Failure::failure(*refusal);
        goal.hseMHz = static_cast<int>(*options.hseMHz);
    } else if (project && !clock::HseRefusal(goal.deviceIsF103, project->clock.hseMHz)) {
        goal.hseMHz = project->clock.hseMHz;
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
    const std::optional<SolveOptions> options = SolveParser(args, err).parse();
    if (!options)
        return kExitBadInput;

    // The project to write into, when it exists already.
    std::optional<Project> project;
    if (!options->project.empty() && fs::exists(options->project)) {
        Result<Project> loaded = LoadProject(options->project);
        if (!loaded) {
            err << "vornesk solve: " << loaded.error() << "\n";
            return kExitBadInput;
        }
        project = std::move(loaded).value();
    }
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
    if (!result->whyNotExact.empty()) {
        err << "vornesk solve: " << result->whyNotExact << "\n";
        return kExitImpossible;
    }
    if (options->project.empty())
        return kExitOk;

    Project written = project.value_or(Project{});
    written.clock = ClockSettingsSolved(result->solutions.front(), written.clock);
    if (const Result<Done> saved = SaveProject(options->project, written); !saved) {
        err << "vornesk solve: " << saved.error() << "\n";
        return kExitBadInput;
    }
    out << "записан вариант 1: " << options->project << "\n";
    return kExitOk;
}

} // namespace vornesk::project
