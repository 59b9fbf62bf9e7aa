// `vornesk timer` as a build script runs it: exit codes, its answer on
// stdout, why on stderr, the JSON read back, and the timer clock of a
// project with the ×2 rule of a dividing APB.

#include "project/ProjectFile.h"
#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

using vornesk::project::Project;
using vornesk::testing::ProcessRun;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;

namespace {

namespace fs = std::filesystem;

// Same shape as a call from a script: the program, the subcommand `timer`, then the arguments of
// the case. A test adds flags such as --json at the end of its own list.
ProcessRun Timer(std::vector<std::string> args) {
    args.insert(args.begin(), {VORNESK_PROGRAM, "timer"});
    return RunProcess(args);
}

TEST(TimerCommand, AnswersOrSaysWhy) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        // 0 means that an exact setting exists, 1 that the best one is merely close, and 2 that
        // the arguments are wrong. With 1 there is still an answer on stdout, and stderr says why
        // it is not exact.
        int exitCode;
        // Both registers count from zero, so the rate is clock / (PSC + 1) / (ARR + 1): 72 MHz / 2
        // / 36000 = 1 kHz for PSC 1, ARR 35999. For 7 kHz the nearest is 72 MHz / 10286 ≈ 6999.806
        // Hz, which is 27.8 ppm low. With PWM the steps are ARR + 1: 60000, or log2(60000) ≈ 15.9
        // bits.
        const char* out; // the start of stdout
        const char* err; // a part of stderr
    } cases[] = {
        {"exact",
         {"--clock", "72", "--frequency", "1000"},
         0,
         "TIMxCLK 72 МГц; нужно 1 кГц\n1. точно: PSC 1, ARR 35999: 1 кГц\n2. точно: PSC 2, ARR 23999: 1 "
         "кГц\n",
         ""},
        {"a period, PWM",
         {"--clock", "72", "--period", "0,02", "--pwm"},
         0,
         "TIMxCLK 72 МГц; нужно 50 Гц, ШИМ\n1. точно: PSC 23, ARR 59999: 50 Гц; ШИМ 60000 шагов (15,9 бит)\n",
         ""},
        {"no exact setting",
         {"--clock", "72", "--frequency", "7000"},
         1,
         "TIMxCLK 72 МГц; нужно 7 кГц\n1. близко: PSC 0, ARR 10285: ≈6,99980556 кГц, −27,8 ppm\n",
         "vornesk timer: 72 МГц не делится на 7 кГц в пределах 65536 × 65536"},
        {"beyond half the clock",
         {"--clock", "8", "--frequency", "5000000"},
         1,
         "TIMxCLK 8 МГц; нужно 5 МГц\n1. близко: PSC 0, ARR 1: 4 МГц, −200000 ppm\n",
         "5 МГц — выше предела"},
        {"no rate", {"--clock", "72"}, 2, "", "не указана частота или период: --frequency ГЦ или --period С"},
        {"both rates",
         {"--clock", "72", "--frequency", "1", "--period", "1"},
         2,
         "",
         "--frequency и --period вместе"},
        {"no clock", {"--frequency", "1"}, 2, "", "не указана частота таймера"},
        {"a clock twice", {"--clock", "72", "--clock", "36", "--frequency", "1"}, 2, "", "--clock"},
        {"an empty rate", {"--clock", "72", "--frequency", ""}, 2, "", "--frequency"},
        {"an exponent",
         {"--clock", "72", "--frequency", "1e3"},
         2,
         "",
         "частота «1e3»: число пишется без порядка"},
        {"a clock in hertz", {"--clock", "72000000", "--frequency", "1"}, 2, "", "больше 1000 МГц"},
        {"a timer without a project",
         {"--clock", "72", "--timer", "2", "--frequency", "1"},
         2,
         "",
         "--timer берёт частоту из проекта: укажите и --project ПРОЕКТ"},
        {"a project without a timer",
         {"--project", "x.vornesk", "--frequency", "1"},
         2,
         "",
         "--project: укажите и таймер, --timer N"},
        {"an operand", {"--clock", "72", "--frequency", "1", "extra"}, 2, "", "лишний аргумент «extra»"},
        {"an unknown option", {"--clock", "72", "--frequency", "1", "--centre"}, 2, "", "--centre"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessRun run = Timer(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Just the beginning is compared: the list of settings may go on after the lines given in
        // the row.
        EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        // Every mistake that ends with 2 also prints the synopsis of this subcommand. An answer
        // that is merely close is not a mistake and is not held to that.
        if (c.exitCode == 2) {
            EXPECT_NE(run.err.find("Использование:\n  vornesk timer"), std::string::npos) << run.err;
        }
    }
}

TEST(TimerCommand, HelpHasIt) {
    const ProcessRun help = RunProcess({VORNESK_PROGRAM, "--help"});
    EXPECT_NE(help.out.find("  vornesk timer --clock МГЦ (--frequency ГЦ | --period С) [--pwm] [--json]\n"),
              std::string::npos);
    // The leading line break ties the entry to the start of a line, so the same words inside a
    // sentence would not pass.
    EXPECT_NE(help.out.find("\ntimer             подбирает PSC и ARR"), std::string::npos);
}

TEST(TimerCommand, JsonReadsBackAsNumbers) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        // The best setting, as numbers. In the third row both registers stand at their 65535
        // limit: 72 MHz / 65536 / 65536 ≈ 0.01676 Hz is the slowest rate there is, 676380.6 ppm
        // above the 0.01 Hz asked for.
        int psc, arr;
        double hz, ppm;
        bool exact, pwm;
    } cases[] = {
        {{"--clock", "72", "--period", "0.02", "--pwm"}, 0, 23, 59999, 50, 0, true, true},
        {{"--clock", "72", "--frequency", "7000"}, 1, 0, 10285, 72e6 / 10286, -27.777, false, false},
        {{"--clock", "72", "--frequency", "0,01"},
         1,
         65535,
         65535,
         72e6 / 65536 / 65536,
         676380.6,
         false,
         false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        const ProcessRun run = Timer(args);
        // The rows have no names, so the program's own output serves to tell which one failed.
        SCOPED_TRACE(run.out);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const nlohmann::json json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json.at("psc"), c.psc);
        EXPECT_EQ(json.at("arr"), c.arr);
        // The tolerance is relative, since the rates run from 0.017 Hz to 7 kHz. At 50 Hz it
        // allows 5e-10 Hz, so a rate rounded for display would fail.
        EXPECT_NEAR(json.at("hz").get<double>(), c.hz, c.hz * 1e-11);
        // An absolute tolerance here, because the expected values in the rows are themselves
        // rounded.
        EXPECT_NEAR(json.at("ppm").get<double>(), c.ppm, 0.1);
        EXPECT_EQ(json.at("exact"), c.exact);
        // The key is tied to --pwm: present with it and absent without it, rather than null.
        EXPECT_EQ(json.contains("steps"), c.pwm);
        // The best setting is followed by four more, even where it is exact and even at the
        // register limits.
        ASSERT_EQ(json.at("next").size(), 4U);
        for (const nlohmann::json& next : json.at("next")) {
            // Numbers and not strings, so a script can calculate with them without parsing the
            // text form with its decimal comma.
            for (const char* key : {"psc", "arr", "hz", "ppm"})
                EXPECT_TRUE(next.at(key).is_number()) << key;
            EXPECT_TRUE(next.at("exact").is_boolean());
            // Each one gives what its PSC and ARR give.
            EXPECT_NEAR(next.at("hz").get<double>(),
                        72e6 / (next.at("psc").get<double>() + 1) / (next.at("arr").get<double>() + 1),
                        next.at("hz").get<double>() * 1e-11);
        }
    }
}

TEST(TimerCommand, TakesTheTimerClockFromTheProjectWithTheDoublingOfADividingBus) {
    // 72 MHz from an 8 MHz crystal; APB1 at 36 MHz, so its timers at 72. The
    // high-density part has TIM8.
    Project p;
    p.clock.device = vornesk::project::DeviceLine::F103;
    p.clock.pllFromHse = true;
    p.clock.pllMul = 9;
    p.clock.sysClk = vornesk::clock::SysClkSource::Pll;
    p.clock.apb1Divider = 2;
    p.clock.hseOn = p.clock.pllOn = true;
    p.firmware.device = "STM32F103ZE";
    // The same with APB2 at 18 MHz.
    Project slowApb2 = p;
    // 72 / 4 = 18 MHz on the bus, and the timers on it get twice that, 36 MHz. Copied from `p`
    // before the device is changed for the smaller part.
    slowApb2.clock.apb2Divider = 4;
    // The value line at 24 MHz, APB1 at 12 and APB2 at 6: the high-density part has TIM12-TIM17.
    Project valueLine;
    valueLine.clock.pllFromHse = true;
    valueLine.clock.pllMul = 3;
    valueLine.clock.sysClk = vornesk::clock::SysClkSource::Pll;
    valueLine.clock.apb1Divider = 2;
    valueLine.clock.apb2Divider = 4;
    valueLine.firmware.device = "STM32F100ZE";
    // The Blue Pill and the low-density value line: no TIM5 and above, no TIM4.
    Project bluePill = p;
    bluePill.firmware.device = "STM32F103C8";
    Project lowDensity = valueLine;
    lowDensity.firmware.device = "STM32F100C4";
    TempDir dir;
    // Saves a project in the test's folder and hands back its path. The check inside is EXPECT,
    // because ASSERT returns without a value and cannot stand in a function that returns one.
    const auto saved = [&](const char* name, const Project& project) {
        const fs::path path = dir.path / name;
        EXPECT_TRUE(vornesk::project::SaveProject(path.string(), project).ok());
        return path;
    };
    const fs::path fast = saved("fast.vornesk", p);
    const fs::path slow = saved("slow.vornesk", slowApb2);
    const fs::path f100 = saved("f100.vornesk", valueLine);
    const fs::path c8 = saved("c8.vornesk", bluePill);
    const fs::path c4 = saved("c4.vornesk", lowDensity);

    const struct {
        fs::path project;
        // The number may come bare or after TIM in either case: "2", "tim1" and "TIM14" are all
        // taken, while the answer names the timer in one form.
        const char* timer;
        const char* first; // the first line
        // 72 MHz needs 72000 counts for 1 kHz, more than the 65536 of ARR, so PSC is 1 with 36000
        // counts. At 36, 24 and 12 MHz the counts fit and PSC stays 0. A missing or needless
        // doubling therefore shows here in some rows and in the first line in all of them.
        int psc;           // for 1 kHz
    } cases[] = {
        {fast, "2", "TIM2 на APB1: TIMxCLK = 2 × PCLK1 (36 МГц, делитель APB1 не 1) = 72 МГц; нужно 1 кГц\n",
         1},
        {fast, "tim1", "TIM1 на APB2: TIMxCLK = PCLK2 = 72 МГц; нужно 1 кГц\n", 1},
        {slow, "8", "TIM8 на APB2: TIMxCLK = 2 × PCLK2 (18 МГц, делитель APB2 не 1) = 36 МГц; нужно 1 кГц\n",
         0},
        {f100, "TIM14",
         "TIM14 на APB1: TIMxCLK = 2 × PCLK1 (12 МГц, делитель APB1 не 1) = 24 МГц; нужно 1 кГц\n", 0},
        {f100, "17", "TIM17 на APB2: TIMxCLK = 2 × PCLK2 (6 МГц, делитель APB2 не 1) = 12 МГц; нужно 1 кГц\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timer);
        const ProcessRun run =
            Timer({"--project", c.project.string(), "--timer", c.timer, "--frequency", "1000"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with(c.first)) << run.out;
        // The same question again as JSON, so that the register value is read from its key and not
        // out of the text.
        const ProcessRun json =
            Timer({"--project", c.project.string(), "--timer", c.timer, "--frequency", "1000", "--json"});
        EXPECT_EQ(nlohmann::json::parse(json.out).at("psc"), c.psc);
    }

    // A timer of the other line, or of a larger part of the line, has no clock on this board.
    const struct {
        fs::path project;
        const char* timer;
        // The end of stderr, line break included. The reason has to be the last thing printed,
        // with the timers this part does have; the low-density list shows that these can have
        // gaps.
        const char* why;
    } absent[] = {
        {c8, "5", "TIM5: нет у STM32F103C8 — у него TIM1–TIM4\n"},
        {c8, "TIM15", "TIM15: нет у STM32F103C8 — у него TIM1–TIM4\n"},
        {fast, "12", "TIM12: нет у STM32F103ZE — у него TIM1–TIM8\n"},
        {f100, "8", "TIM8: нет у STM32F100ZE — у него TIM1–TIM7, TIM12–TIM17\n"},
        {c4, "4", "TIM4: нет у STM32F100C4 — у него TIM1–TIM3, TIM6, TIM7, TIM15–TIM17\n"},
    };
    for (const auto& c : absent) {
        SCOPED_TRACE(c.timer);
        const ProcessRun run =
            Timer({"--project", c.project.string(), "--timer", c.timer, "--frequency", "1"});
        // Asking for a timer the part lacks counts as a mistake, not as a close answer, so stdout
        // stays empty.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_TRUE(run.err.ends_with(c.why)) << run.err;
    }

    // 0 and 18 lie just outside the range. The others are malformed: no digits, a letter after the
    // number, a sign, leading zeros. They get the same message as a number out of range.
    for (const char* timer : {"0", "18", "TIM", "2a", "+2", "002"}) {
        const ProcessRun run = Timer({"--project", fast.string(), "--timer", timer, "--frequency", "1000"});
        EXPECT_EQ(run.exitCode, 2) << timer;
        EXPECT_NE(run.err.find("нет: номер от 1 до 17"), std::string::npos) << run.err;
    }
    // A valid timer with a project file that does not exist: exit code 2, and nothing on stdout
    // that a script could take for an answer.
    const ProcessRun missing =
        Timer({"--project", (dir.path / "none.vornesk").string(), "--timer", "2", "--frequency", "1"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.out.empty());
}

} // namespace
