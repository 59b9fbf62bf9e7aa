/*
 * Runs the `solve` command in-process through RunCommandLine and checks its three results: the
 * exit code, the text on the two streams, and the project file it writes or leaves alone. The
 * helper in the anonymous namespace adds the command name and gathers exit code and output into
 * one value, which the tests compare with literal Russian messages. Tests that touch files work
 * under a TempDir. The last test also calls the solver directly, so that it can check answers the
 * command does not save, and then passes the saved project on to `generate --strict`.
 */
#include "project/SolveCommand.h"
#include "clock/ClockSolver.h"
#include "project/CommandLine.h"
#include "project/ProjectFile.h"
#include "project/ProjectLimits.h"
#include "project/ProjectSamples.h"

#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace vornesk::project;
using vornesk::testing::ReadText;
using vornesk::testing::TempDir;

namespace {

namespace fs = std::filesystem;

struct SolveRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The list is taken by value, so putting "solve" in front leaves the caller's arguments as they
// were. When RunCommandLine returns no exit code the run shows -1.
SolveRun Solve(std::vector<std::string> args) {
    args.insert(args.begin(), "solve");
    std::ostringstream out, err;
    SolveRun run;
    run.exitCode = RunCommandLine(args, out, err).value_or(-1);
    run.out = out.str();
    run.err = err.str();
    return run;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(SolveCommand, PrintsTheBestSettingsFirst) {
    const SolveRun run = Solve({"--device", "f103", "--hse", "8", "--sysclk", "72", "--usb"});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    // Only the beginning is compared, so further variants may follow the first. The figures hang
    // together: 8 × 9 = 72 MHz, APB1 72 / 2 = 36, ADC 72 / 6 = 12, USB 72 / 1.5 = 48.
    EXPECT_TRUE(run.out.starts_with(
        "STM32F103xx, HSE 8 МГц: SYSCLK 72 МГц, USB 48 МГц\n"
        "1. точно: SYSCLK 72 МГц, HCLK 72 МГц, PCLK1 36 МГц, PCLK2 72 МГц, ADCCLK 12 МГц, USBCLK 48 МГц\n"
        "   SYSCLK от PLL: HSE 8 МГц × 9; AHB /1, APB1 /2, APB2 /1, ADC /6, USB /1,5; FLASH: 2 такта "
        "ожидания\n"))
        << run.out;

    // Other spellings of the same options; the bus goals and the ADC bound.
    const SolveRun f100 =
        Solve({"--device=STM32F100xx", "--hsi", "--sysclk=24", "--pclk1", "12,0", "--adc-max", "6"});
    EXPECT_EQ(f100.exitCode, kExitOk) << f100.err;
    // "12,0" with a decimal comma must read as 12 MHz, reached as 24 / 2. The ADC bound of 6 MHz
    // is met exactly by 24 / 4.
    EXPECT_TRUE(Has(f100.out,
                    "1. точно: SYSCLK 24 МГц, HCLK 24 МГц, PCLK1 12 МГц, PCLK2 24 МГц, ADCCLK 6 МГц\n"
                    "   SYSCLK от PLL: HSI/2 4 МГц × 6; AHB /1, APB1 /2, APB2 /1, ADC /4\n"))
        << f100.out;
}

TEST(SolveCommand, ImpossibleGoalSaysWhyAndWritesNothing) {
    TempDir dir;
    const fs::path project = dir.path / "board.vornesk";
    const SolveRun run =
        Solve({"--device", "f103", "--hsi", "--sysclk", "72", "--project", project.string()});
    // An unreachable goal has an exit code of its own, apart from the one for bad arguments. The
    // reason goes to err, while the nearest variant is still printed to out.
    EXPECT_EQ(run.exitCode, kExitImpossible);
    EXPECT_EQ(run.err, "vornesk solve: 72 МГц от HSI не получить: PLL получает HSI/2 = 4 МГц, и 4 МГц × 16 = "
                       "64 МГц — наибольшее, что он даёт.\n");
    EXPECT_TRUE(Has(run.out, "1. близко: SYSCLK 64 МГц")) << run.out;
    // The near answer is for reading only: even with --project given, no file may appear.
    EXPECT_FALSE(fs::exists(project));
}

TEST(SolveCommand, ProjectGetsOnlyItsClockPartChanged) {
    TempDir dir;
    const fs::path path = dir.path / "board.vornesk";
    Project before = vornesk::testing::F103At72MHz();
    // A multiplier the solver has to replace; the two values set after it are ones it has to keep.
    before.clock.pllMul = 4; // 32 MHz
    before.clock.autoGenerate = true;
    before.usarts.front().usart = 2;
    ASSERT_TRUE(SaveProject(path.string(), before).ok());

    // The device line comes from the project.
    SolveRun run = Solve({"--hse", "8", "--sysclk", "72", "--usb", "--project", path.string()});
    // An ASSERT, because loading and comparing the file means nothing if the command failed.
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(Has(run.out, "записан вариант 1: " + path.string())) << run.out;
    // Built from the sample and not from `before`, so the multiplier of 4 must be gone from the
    // file. Whole projects are compared, so a change to any field that takes part in the
    // comparison fails the test.
    Project expected = vornesk::testing::F103At72MHz();
    expected.clock.usbDivideBy1_5 = true; // USB at 48 MHz
    expected.clock.usbUsed = true;        // asked for, so the board uses it
    expected.clock.autoGenerate = true;
    expected.usarts.front().usart = 2;
    const auto after = LoadProject(path.string());
    ASSERT_TRUE(after.ok()) << after.error();
    EXPECT_EQ(*after, expected);

    // No file yet: the default project with the solved clock.
    const fs::path fresh = dir.path / "new.vornesk";
    // The device is named here because there is no project file yet to take it from.
    run = Solve({"--device", "f100", "--hsi", "--sysclk", "8", "--project", fresh.string()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    // HSI 8 MHz is the default clock: the HSI box, which the route needs,
    // keeps what the file held, and no other box is ticked.
    const Project defaults;
    const auto written = LoadProject(fresh.string());
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(*written, defaults);
}

TEST(SolveCommand, BadArgumentsExitWithTwoAndWriteNothing) {
    TempDir dir;
    const fs::path project = dir.path / "board.vornesk";
    const fs::path bad = dir.path / "bad.vornesk";
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read back below.
    std::ofstream(bad) << "{ \"format\": \"vornesk-project\" }";
    const std::string badText = ReadText(bad);
    // Each row pairs arguments with a fragment that err must contain, not the full message. The
    // first row names `project` and the last names `bad`; the two file checks after the loop rest
    // on those rows, so keep them when editing the table.
    const struct {
        std::vector<std::string> args;
        const char* saying;
    } cases[] = {
        {{"--device", "f103", "--hse", "10", "--sysclk", "72", "--project", project.string()},
         "Кварца HSE 10 МГц нет в списке STM32F103xx: 4, 8, 12, 16 МГц."},
        {{"--device", "f103", "--hse", "20", "--sysclk", "72"}, "нет в списке STM32F103xx"},
        {{"--device", "f100", "--hse", "8.5", "--sysclk", "24"},
         "Кварца HSE 8,5 МГц нет в списке STM32F100xx"},
        {{"--hse", "8", "--sysclk", "72"}, "не указана линейка: --device f100 или f103"},
        {{"--device", "f105", "--hsi", "--sysclk", "72"}, "линейка «f105» неизвестна"},
        {{"--device", "f103", "--sysclk", "72"}, "не указан источник: --hse МГЦ или --hsi"},
        {{"--device", "f103", "--hsi", "--hse", "8", "--sysclk", "72"}, "--hse и --hsi вместе"},
        {{"--device", "f103", "--hsi"}, "не указана частота: --sysclk МГЦ"},
        {{"--device", "f103", "--hsi", "--sysclk", "быстро"}, "--sysclk: «быстро» — не частота в МГц"},
        {{"--device", "f103", "--hsi", "--sysclk", "0"}, "Частота SYSCLK должна быть числом больше нуля."},
        {{"--device", "f103", "--hsi", "--sysclk", "72", "--pclk1", "-3"}, "Частота PCLK1 должна быть"},
        {{"--device", "f103", "--hsi", "--sysclk"}, "--sysclk требует значение"},
        {{"--device", "f103", "--hsi", "--sysclk", "72", "--usb=1"}, "--usb не принимает значения"},
        {{"--device", "f103", "--hsi", "--sysclk", "72", "--turbo"}, "неизвестный параметр --turbo"},
        {{"--device", "f103", "--hsi", "--sysclk", "72", "extra"}, "лишний аргумент extra"},
        {{"--hsi", "--sysclk", "8", "--project", bad.string()}, "bad.vornesk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saying);
        const SolveRun run = Solve(c.args);
        EXPECT_EQ(run.exitCode, kExitBadInput);
        EXPECT_TRUE(Has(run.err, c.saying)) << run.err;
        // Bad input must be refused before any variant is printed.
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(project));
    EXPECT_EQ(ReadText(bad), badText);
}

TEST(SolveCommand, HelpShowsIt) {
    std::ostringstream out, err;
    // Calls RunCommandLine directly, since the helper would put "solve" in front of --help.
    EXPECT_EQ(RunCommandLine({"--help"}, out, err), kExitOk);
    EXPECT_TRUE(Has(out.str(), "vornesk solve --device f100|f103 (--hse МГЦ | --hsi) --sysclk МГЦ [--usb]"));
    EXPECT_TRUE(Has(out.str(), "--adc-max МГЦ"));
}

// Every answer the solver calls exact is one `generate --strict` takes: the
// limits are judged on the same exact clocks (an STM32F100xx PLL at 16 MHz is
// not below 16 MHz, 72 MHz is not above 72). A goal without USB says nothing
// about a USB clock, so 64 MHz from HSI/2 (USBCLK 64 MHz) is as clean as
// 72 MHz with USB at its 48.
TEST(SolveCommand, EveryExactAnswerPassesStrict) {
    // Every goal here needs an exact solution, or the assertion on the first answer stops the
    // test. For example, 56 MHz from an 8 MHz crystal is 8 × 7, and PCLK1 is then 56 / 2 = 28.
    const std::vector<std::vector<std::string>> goals = {
        {"--device", "f100", "--hsi", "--sysclk", "8"},
        {"--device", "f100", "--hsi", "--sysclk", "24"},
        {"--device", "f100", "--hsi", "--sysclk", "16", "--pclk2", "4"},
        {"--device", "f100", "--hse", "24", "--sysclk", "16"},
        {"--device", "f100", "--hse", "12", "--sysclk", "24", "--pclk1", "12", "--adc-max", "6"},
        {"--device", "f100", "--hse", "20", "--sysclk", "24"},
        {"--device", "f100", "--hse", "4", "--sysclk", "22"},
        {"--device", "f100", "--hse", "8", "--sysclk", "8", "--pclk1", "1", "--adc-max", "1"},
        {"--device", "f103", "--hse", "8", "--sysclk", "72", "--usb"},
        {"--device", "f103", "--hse", "8", "--sysclk", "72"},
        {"--device", "f103", "--hsi", "--sysclk", "64"},
        {"--device", "f103", "--hse", "8", "--sysclk", "56", "--pclk1", "28"},
        {"--device", "f103", "--hse", "12", "--sysclk", "72", "--pclk1", "36", "--pclk2", "72"},
        {"--device", "f103", "--hse", "16", "--sysclk", "72", "--adc-max", "12"},
        {"--device", "f103", "--hsi", "--sysclk", "48", "--usb"},
        {"--device", "f103", "--hse", "8", "--sysclk", "48", "--pclk1", "24"},
    };
    for (const std::vector<std::string>& goal : goals) {
        std::string name;
        for (const std::string& arg : goal)
            name += arg + " ";
        SCOPED_TRACE(name);

        // Every exact answer, not only the first.
        const auto options = ParseSolveArguments(goal);
        ASSERT_TRUE(options.ok()) << options.error();
        // The goal is filled by hand from the parsed options. An option added to the table but not
        // copied here would reach the command run below and not this direct call. The fallback of
        // 8 applies to the --hsi rows, which give no crystal, and the cast to int suits the
        // whole-number crystals listed.
        vornesk::clock::ClockGoal clockGoal;
        clockGoal.deviceIsF103 = options->deviceIsF103.value_or(false);
        clockGoal.fromHse = !options->hsi;
        clockGoal.hseMHz = static_cast<int>(options->hseMHz.value_or(8));
        clockGoal.sysclkMHz = *options->sysclk;
        clockGoal.usb48 = options->usb;
        clockGoal.pclk1MHz = options->pclk1;
        clockGoal.pclk2MHz = options->pclk2;
        clockGoal.adcMaxMHz = options->adcMax;
        const auto solved = vornesk::clock::SolveClock(clockGoal, 20);
        ASSERT_TRUE(solved.ok()) << solved.error();
        // The emptiness test comes first, so front() is not reached on an empty list.
        ASSERT_TRUE(!solved->solutions.empty() && solved->solutions.front().exact) << solved->whyNotExact;
        Project base;
        base.clock.device = clockGoal.deviceIsF103 ? DeviceLine::F103 : DeviceLine::F100;
        for (const auto& solution : solved->solutions) {
            // Relies on exact answers standing ahead of near ones; an exact one after a near one
            // would go unchecked.
            if (!solution.exact)
                break;
            Project project = base;
            // Starts from default clock settings with only the device line set, so a breach comes
            // from the solution or those defaults, not from an earlier answer.
            project.clock = ClockSettingsSolved(solution, base.clock);
            const std::vector<std::string> breaches = ClockLimitBreaches(project);
            // The streamed message is evaluated only on failure, when there is at least one breach
            // for front() to return.
            EXPECT_TRUE(breaches.empty())
                << vornesk::clock::ReadoutsText(solution) << ": " << breaches.front();
        }

        // The first, as `solve --project` writes it and `generate --strict` reads it.
        TempDir dir;
        // The directory is new for each goal, so `solve` finds no earlier project there and
        // `generate` no earlier output.
        const fs::path path = dir.path / "board.vornesk";
        std::vector<std::string> args = goal;
        args.insert(args.end(), {"--project", path.string()});
        const SolveRun run = Solve(args);
        ASSERT_EQ(run.exitCode, kExitOk) << run.err;
        std::ostringstream out, err;
        const auto generated = RunCommandLine(
            {"generate", path.string(), "-o", (dir.path / "out").string(), "--strict"}, out, err);
        EXPECT_EQ(generated.value_or(-1), kExitOk) << err.str();
        // Success alone is not enough: the strict run must not print anything to err either.
        EXPECT_EQ(err.str(), "");
    }
}
