/*
 * Turns a clock given in MHz, or a project file with a timer number, and a wanted rate into ranked
 * PSC and ARR settings, printed as text or JSON. RunTimer first settles which options go together,
 * then reads the rate and the timer name, and only then loads a project, so a bad argument is
 * reported before the file is read. Both clock sources end in one TimerClock, which the solver and
 * the printed heading share. Results go to the output stream and problems to the error stream,
 * with the exit code telling exact, inexact and bad input apart.
 */
#include "project/TimerCommand.h"

#include "project/Arguments.h"
#include "project/Board.h"
#include "project/CommandLine.h"
#include "project/Firmware.h"
#include "project/ProjectFile.h"
#include "text/MessageText.h"
#include "text/NumberText.h"
#include "timer/TimerFacts.h"
#include "timer/TimerSolver.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>

namespace vornesk::project {

const char* const kTimerUsage =
    "  vornesk timer --clock МГЦ (--frequency ГЦ | --period С) [--pwm] [--json]\n"
    "  vornesk timer --project ПРОЕКТ --timer N (--frequency ГЦ | --period С) [--pwm] [--json]\n";

const char* const kTimerHelp =
    "\n"
    "timer             подбирает PSC и ARR таймера: перебирает все 65536 предделителей,\n"
    "                  к каждому ближайший ARR (1…65535: ARR 0 останавливает счётчик),\n"
    "                  и печатает лучшие — точные первыми, затем с наименьшей ошибкой\n"
    "                  в ppm; при равной ошибке — наименьший PSC, а с --pwm наибольший ARR\n"
    "                  (самый мелкий шаг заполнения). Счёт вверх, выравнивание по фронту:\n"
    "                  частота = TIMxCLK / (PSC + 1) / (ARR + 1); центрированный ШИМ\n"
    "                  (период 2 × ARR тактов) не подбирается.\n"
    "  --clock МГЦ     частота таймера TIMxCLK (до 1000 МГц, целое число герц)\n"
    "  --project ПРОЕКТ --timer N  TIMxCLK таймера N (1…17) из тактирования проекта:\n"
    "                  PCLK шины таймера, если её делитель 1, иначе 2 × PCLK (TIM1,\n"
    "                  TIM8, TIM15–TIM17 на APB2, остальные на APB1); таймер, которого\n"
    "                  нет у устройства проекта (firmware.device), — код 2\n"
    "  --frequency ГЦ  нужная частота обновления, например 7000 или 0,01\n"
    "  --period С      или нужный период в секундах, например 0,001\n"
    "                  (числа — цифры с «,» или «.», без знака и порядка, до 12 значащих\n"
    "                  цифр)\n"
    "  --pwm           для ШИМ: показать шаги и биты заполнения\n"
    "  --json          то же в JSON для программ: psc, arr, hz, ppm, exact (с --pwm\n"
    "                  и steps, bits) лучшего и next — список следующих\n"
    "Коды завершения: 0 — точная настройка есть, 1 — точной нет: причина в stderr,\n"
    "ближайшие в stdout; 2 — плохой аргумент или проект.\n";

namespace {

// RunTimer asks for these options by the same spelling, so a renamed entry must change there and
// in the usage and help texts too. Of --pwm and --json only the presence matters.
constexpr KnownOption kTimerOptions[] = {
    {.name = "--clock", .takesValue = true},
    {.name = "--project", .takesValue = true},
    {.name = "--timer", .takesValue = true},
    {.name = "--frequency", .takesValue = true},
    {.name = "--period", .takesValue = true},
    {.name = "--pwm"},
    {.name = "--json"},
};

// "2", "TIM2", "tim2": a timer of the STM32F1 numbering.
std::optional<int> TimerNamed(std::string name) {
    // The lambda takes unsigned char because std::tolower is undefined for a negative value, which
    // a plain char holding a UTF-8 byte can be.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.starts_with("tim"))
        name.erase(0, 3);
    const std::optional<std::uint64_t> n = text::WholeNumber(name);
    // The length is tested after the prefix is gone, so "TIM17" passes as "17" while "002" is
    // refused for its padding. The range test comes before the cast below, which therefore can't
    // lose anything.
    if (!n || *n < 1 || *n > 17 || name.size() > 2)
        return std::nullopt;
    return static_cast<int>(*n);
}

// The explanation is composed where the source of the clock is known, so the printing code needs
// no branch for it.
struct TimerClock {
    clock::Frequency clock;
    std::string said; // how it was come by, for the first line
};

// TIMxCLK of the timer on the project's board, with the ×2 rule said.
TimerClock ProjectTimerClock(const Project& project, const timer::TimerFacts& facts) {
    const clock::TreeClocks clocks = BoardClockTree(project).clocks;
    const int timer = facts.number;
    const bool apb2 = facts.bus == timer::Bus::APB2;
    const clock::Frequency& pclk = apb2 ? clocks.pclk2 : clocks.pclk1;
    // The bus picks both the PCLK and the timer clock, and the two must come from the same bus for
    // the comparison below to mean anything.
    const clock::Frequency& timClk = apb2 ? clocks.timClk2 : clocks.timClk1;
    const std::string bus = apb2 ? "2" : "1";
    std::string said = "TIM" + std::to_string(timer) + " на APB" + bus + ": TIMxCLK = ";
    // Equal clocks mean a bus divider of 1. Otherwise the timer gets double: with HCLK at 72 MHz
    // and an APB1 divider of 2, PCLK1 is 36 MHz and TIM2 counts at 72 MHz.
    said += timClk == pclk ? "PCLK" + bus + " = " + timer::FrequencyText(pclk)
                           : "2 × PCLK" + bus + " (" + timer::FrequencyText(pclk) + ", делитель APB" + bus +
                                 " не 1) = " + timer::FrequencyText(timClk);
    return {timClk, said};
}

// One setting as a complete JSON object. Without pwm the keys steps and bits are absent rather
// than null.
std::string SettingJson(const timer::TimerSetting& s, bool pwm) {
    std::string json = "{\"psc\": " + std::to_string(s.psc) + ", \"arr\": " + std::to_string(s.arr) +
                       ", \"hz\": " + timer::FrequencyDecimal(s.rate) +
                       ", \"ppm\": " + text::FormatGeneral(s.ppm) +
                       ", \"exact\": " + (s.exact ? "true" : "false");
    if (pwm)
        json += ", \"steps\": " + std::to_string(s.steps()) + ", \"bits\": " + text::FormatGeneral(s.bits());
    return json + "}";
}

// Needs at least one setting in the result, since the best is taken with front().
std::string ResultJson(const timer::TimerSolverResult& result, bool pwm) {
    std::string json = SettingJson(result.settings.front(), pwm);
    // Drops the closing brace of the best setting, so that "next" becomes one more key of the same
    // object; the final "]}" closes both.
    json.pop_back();
    json += ", \"next\": [";
    // Starts at 1 because the best is already written. The comma precedes entries from the second
    // of the list on, and a lone setting leaves "next" as an empty array.
    for (std::size_t i = 1; i < result.settings.size(); ++i)
        json += (i > 1 ? ", " : "") + SettingJson(result.settings[i], pwm);
    return json + "]}\n";
}

} // namespace

int RunTimer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Returns the exit code, so that a failed check can report and leave in one statement.
    const auto usage = [&err](const std::string& problem) {
        err << "vornesk timer: " << problem << "\nИспользование:\n" << kTimerUsage << kHelpHint;
        return kExitBadInput;
    };
    // The first argument is the command's own name and is skipped; args must not be empty.
    const Result<Arguments> parsed = ParseArguments(std::span(args).subspan(1), kTimerOptions);
    if (!parsed)
        return usage(parsed.error());
    if (!parsed->operands.empty())
        return usage("лишний аргумент «" + text::Shown(parsed->operands.front()) + "»");
    // Dereferences the lookup unchecked: call it only for an option that has() has confirmed.
    const auto value = [&parsed](std::string_view name) { return parsed->options.find(name)->second; };
    // Equality catches both wrong cases, the two together and neither; the inner test picks the
    // message.
    if (parsed->has("--clock") == parsed->has("--project"))
        return usage(parsed->has("--clock")
                         ? "--clock и --project вместе: частота таймера одна"
                         : "не указана частота таймера: --clock МГЦ или --project ПРОЕКТ --timer N");
    // Past this check there is either --clock alone or --project with --timer, which the branches
    // below rely on.
    if (parsed->has("--project") != parsed->has("--timer"))
        return usage(parsed->has("--timer") ? "--timer берёт частоту из проекта: укажите и --project ПРОЕКТ"
                                            : "--project: укажите и таймер, --timer N");
    if (parsed->has("--frequency") == parsed->has("--period"))
        return usage(parsed->has("--frequency")
                         ? "--frequency и --period вместе: укажите одно"
                         : "не указана частота или период: --frequency ГЦ или --period С");
    // A period becomes a rate here, 0.001 s being 1000 Hz, so the solver has one kind of goal.
    const Result<clock::Frequency> rate = parsed->has("--frequency")
                                              ? timer::TypedFrequency(value("--frequency"))
                                              : timer::TypedPeriod(value("--period"));
    if (!rate)
        return usage(rate.error());
    std::optional<int> timerNumber;
    if (parsed->has("--timer")) {
        timerNumber = TimerNamed(value("--timer"));
        if (!timerNumber)
            return usage("таймера «" + text::Shown(value("--timer")) +
                         "» нет: номер от 1 до 17 (2 или TIM2)");
    }

    TimerClock timerClock;
    if (parsed->has("--clock")) {
        const Result<clock::Frequency> typed = timer::TypedClockMHz(value("--clock"));
        if (!typed)
            return usage(typed.error());
        timerClock = {*typed, "TIMxCLK " + timer::FrequencyText(*typed)};
    } else {
        const Result<Project> project = LoadProject(value("--project"));
        if (!project) {
            err << "vornesk timer: " << project.error() << "\n";
            return kExitBadInput;
        }
        // The timer of the firmware's device: one it lacks has no clock to solve for.
        const firmware::Device& device = ProjectDevice(*project);
        // timerNumber is set here, as --project was accepted only along with --timer. This check
        // must stay ahead of the FindTimer call, whose result is dereferenced untested.
        if (const std::optional<std::string> missing = TimerMissing(device, *timerNumber)) {
            err << "vornesk timer: " << text::ShownPath(value("--project")) << ": " << *missing << "\n";
            return kExitBadInput;
        }
        timerClock =
            ProjectTimerClock(*project, *timer::FindTimer(device.line, "TIM" + std::to_string(*timerNumber)));
    }

    const bool pwm = parsed->has("--pwm");
    const Result<timer::TimerSolverResult> result =
        timer::SolveTimer({.timerClock = timerClock.clock, .rate = *rate, .pwm = pwm});
    // Here there is nothing to print at all, unlike an inexact result, which still lists its
    // settings.
    if (!result) {
        err << "vornesk timer: " << result.error() << "\n";
        return kExitBadInput;
    }
    if (parsed->has("--json")) {
        out << ResultJson(*result, pwm);
    } else {
        out << timerClock.said << "; нужно " << timer::FrequencyText(*rate) << (pwm ? ", ШИМ" : "") << "\n";
        int number = 0;
        for (const timer::TimerSetting& setting : result->settings)
            out << ++number << ". " << (setting.exact ? "точно" : "близко") << ": "
                << timer::SettingText(setting, pwm) << "\n";
    }
    // Comes after the output, so the nearest settings are printed even when none is exact, and the
    // reason stays out of the JSON.
    if (!result->whyNotExact.empty()) {
        err << "vornesk timer: " << result->whyNotExact << "\n";
        return kExitImpossible;
    }
    return kExitOk;
}

} // namespace vornesk::project
