/*
 * Holds the texts generated from a Project, and the command line that writes them to disk, to
 * known results. The generator tests change a few fields of a default or sample project, call
 * GenerateProject, and compare the lines with stored fixtures or with values worked out in the
 * test. The command-line tests save a project in a temporary folder, run RunCommandLine in the
 * same process through RunCli, and look at the exit code, the captured output and the files left
 * behind. Pages that can fail carry either lines or an error, so the tests check ok() before they
 * read such lines.
 */
#include "project/ProjectTexts.h"
#include "project/CommandLine.h"
#include "project/Firmware.h"
#include "project/ProjectFile.h"
#include "project/ProjectSamples.h"
#include "project/ProjectSubjects.h"
#include "support/Golden.h"
#include "text/Banner.h"

#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace vornesk::project;
using vornesk::testing::MatchesFixture;
using vornesk::testing::ReadText;
using vornesk::testing::TempDir;

namespace {

namespace fs = std::filesystem;

// One run of the command line: its exit code (nothing for the window) and what it printed.
struct CliRun {
    // An empty optional differs from every exit code, so comparing it with kExitOk or
    // kExitBadInput fails when the arguments were left to the window.
    std::optional<int> exitCode;
    std::string out;
    std::string err;
};

// The two streams live only for this call, so their text is copied into the result before it
// returns. Nothing carries over from one run to the next except what the run left on disk.
CliRun RunCli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CliRun run;
    run.exitCode = RunCommandLine(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

} // namespace

TEST(GenerateProject, DefaultsGiveTheStartTexts) {
    // An untouched Project must already hold at least one USART, DMA channel and RTC entry,
    // because front() on an empty list is undefined.
    const ProjectTexts texts = GenerateProject(Project{});
    EXPECT_TRUE(MatchesFixture(texts.initClk, "clock/initclk_f100_hsi.txt"));
    ASSERT_TRUE(texts.usarts.front().ok()) << texts.usarts.front().error();
    EXPECT_TRUE(MatchesFixture(texts.usarts.front()->lines, "usart/defaults_usart1_8mhz.txt"));
    ASSERT_TRUE(texts.dmaChannels.front().ok()) << texts.dmaChannels.front().error();
    EXPECT_TRUE(MatchesFixture(texts.dmaChannels.front()->lines, "dma/usart1_tx_channel4_start.txt"));
    EXPECT_TRUE(MatchesFixture(texts.rtcs.front(), "rtc/default.txt"));
}

// The code for the vendor's current header: every text that names a DMA
// channel bit or a flash wait state.
TEST(GenerateProject, CurrentHeaderTexts) {
    Project project = vornesk::testing::F103At72MHz();
    // The header is an option of the project, so the same settings can be generated with either
    // set of names; the end of this test switches it back on this same project.
    project.options.header = vornesk::text::CmsisHeader::Current;
    project.dmaChannels.front().channel = 6;
    project.dmaChannels.front().request = "USART2_RX";
    project.dmaChannels.front().bufferSize = "128";
    project.dmaChannels.front().readFromMemory = false;
    project.dmaChannels.front().circular = true;
    project.dmaChannels.front().priority = 2;
    project.dmaChannels.front().halfTransferInterrupt =
        project.dmaChannels.front().transferCompleteInterrupt = true;
    project.dmaChannels.front().transferErrorInterrupt = true;
    const ProjectTexts texts = GenerateProject(project);
    EXPECT_TRUE(MatchesFixture(texts.initClk, "clock/initclk_f103_72mhz_stm32f1xx.txt"));
    ASSERT_TRUE(texts.dmaChannels.front().ok()) << texts.dmaChannels.front().error();
    EXPECT_TRUE(MatchesFixture(texts.dmaChannels.front()->lines,
                               "dma/usart2_rx_channel6_all_interrupts_stm32f1xx.txt"));
    // The other texts name nothing the two headers spell differently.
    project.options.header = vornesk::text::CmsisHeader::Classic;
    // Only the header differs between the two runs, so any difference in these three texts could
    // come from nothing but the header's names.
    const ProjectTexts classic = GenerateProject(project);
    EXPECT_EQ(texts.usarts.front()->lines, classic.usarts.front()->lines);
    EXPECT_EQ(texts.rtcs.front(), classic.rtcs.front());
    EXPECT_EQ(texts.gpioConfig, classic.gpioConfig);
}

// At 72 MHz the APB1 bus runs at half speed, so the same core clock gives USART1 72 MHz from PCLK2
// but USART2 and USART3 36 MHz from PCLK1. A baud rate divider worked out from the wrong bus would
// be off by a factor of two.
TEST(GenerateProject, UsartClockComesFromTheClockTree) {
    const Project base = vornesk::testing::F103At72MHz();
    const struct {
        int usart;
        const char* clockName;
        unsigned clockMHz;
    } cases[] = {{1, "PCLK2", 72}, {2, "PCLK1", 36}, {3, "PCLK1", 36}};
    for (const auto& c : cases) {
        Project project = base;
        project.usarts.front().usart = c.usart;
        const auto settings = UsartSettingsOf(project, project.usarts.front());
        EXPECT_EQ(settings.clockName, c.clockName) << c.usart;
        EXPECT_EQ(settings.clock, vornesk::clock::Frequency::MHz(c.clockMHz)) << c.usart;
        EXPECT_EQ(settings.clockReadout, std::to_string(c.clockMHz) + "MHz") << c.usart;
    }
}

// Every configuration of the "Порты" page reaches its own lines: the mode
// says which of the two kept choices counts, and the CNF code numbers the
// output configurations after the input ones.
TEST(GenerateProject, EveryPinConfigurationGivesItsLines) {
    // Each row also fills the choice its mode must ignore. The output rows keep PullUp, whose last
    // line would be a BSRR write, so a generator that looked at the input choice would be caught.
    // Floating and open drain write the same CNF3_0 bit, and there only the trailing comment tells
    // the two apart.
    const struct {
        PinMode mode;
        InputConfig input;
        OutputConfig output;
        const char* line; // the last line of the pin's block
    } cases[] = {
        {PinMode::Input, InputConfig::Analog, OutputConfig::OpenDrain,
         "GPIOB->CRL &= ~GPIO_CRL_CNF3;         //Очистить биты CNF"},
        {PinMode::Input, InputConfig::Floating, OutputConfig::OpenDrain,
         "GPIOB->CRL |=  GPIO_CRL_CNF3_0;       //Третье состояние"},
        {PinMode::Input, InputConfig::PullUp, OutputConfig::OpenDrain,
         "GPIOB->BSRR =  GPIO_BSRR_BS3;         //Подтяжка к плюсу питания  "},
        {PinMode::Input, InputConfig::PullDown, OutputConfig::OpenDrain,
         "GPIOB->BSRR =  GPIO_BSRR_BR3;         //Подтяжка к \"земле\" "},
        {PinMode::Output2MHz, InputConfig::PullUp, OutputConfig::PushPull,
         "GPIOB->CRL &= ~GPIO_CRL_CNF3 ;        //Двухтактный общего назначения"},
        {PinMode::Output10MHz, InputConfig::PullUp, OutputConfig::OpenDrain,
         "GPIOB->CRL |=  GPIO_CRL_CNF3_0;       //Открытый сток общего назначения"},
        {PinMode::Output50MHz, InputConfig::PullUp, OutputConfig::AlternatePushPull,
         "GPIOB->CRL |=  GPIO_CRL_CNF3_1;       //Двухтактный с альтернативной ф-ей"},
        {PinMode::Output50MHz, InputConfig::PullUp, OutputConfig::AlternateOpenDrain,
         "GPIOB->CRL |=  GPIO_CRL_CNF3;         //Открытый стоком с альтернативной ф-ей"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Project project;
        // Pins are a bit mask: 1 << 3 is pin 3 alone. Pins 0 to 7 are configured in CRL, which is
        // why the expected lines name CRL and CNF3.
        project.gpio.groups = {{'B', 1 << 3, c.mode, c.input, c.output, false}};
        const Lines lines = GenerateProject(project).gpioConfig;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.line);
    }
}

// A board has one crystal: the RTC's HSE/128 divides the clock page's, on
// every crystal of either line.
TEST(GenerateProject, RtcTicksOnceASecondFromTheClocksCrystal) {
    for (const bool f103 : {false, true}) {
        for (const int mhz : vornesk::clock::HseMHzList(f103)) {
            SCOPED_TRACE(std::to_string(mhz) + " MHz, F10" + (f103 ? "3" : "0"));
            Project project;
            project.clock.device = f103 ? DeviceLine::F103 : DeviceLine::F100;
            project.clock.hseMHz = mhz;
            project.rtcs.front().source = vornesk::rtc::RtcSource::HseDiv128;
            // The RTC divides by the reload value plus one, hence the -1. With 8 MHz, 8000000 /
            // 128 = 62500 and the reload is 62499, or 0xF423. With 12 MHz it is 93749, or 0x16E35,
            // which no longer fits in 16 bits and is split into 1 for PRLH and 0x6E35 for PRLL.
            const std::uint32_t reload = static_cast<std::uint32_t>(mhz) * 1'000'000 / 128 - 1;
            const auto rtc = GenerateProject(project).rtcs.front();
            const auto prll = std::find_if(rtc.begin(), rtc.end(), [](const std::string& line) {
                return line.find("RTC->PRLL") != line.npos;
            });
            ASSERT_NE(prll, rtc.end());
            // The semicolon closes the match, so the low half has to be exactly four hex digits
            // and not the start of a longer number.
            EXPECT_NE(prll->find("0x" + vornesk::text::Hex(reload & 0xFFFF, 4) + ";"), std::string::npos)
                << *prll;
            const bool high = std::any_of(rtc.begin(), rtc.end(), [&reload](const std::string& line) {
                return line.find("RTC->PRLH  =  0x" + vornesk::text::Hex(reload >> 16, 4) + ";") != line.npos;
            });
            // The PRLH line must appear with the right value when the high half is not zero, as
            // for 12 MHz, and a line writing this zero must be absent when the reload fits in
            // PRLL, as for 8 MHz.
            EXPECT_EQ(high, (reload >> 16) != 0);
        }
    }
}

// STM32F103xx at 72 MHz from a 12 MHz crystal (PLL × 6), the RTC on HSE/128:
// both texts byte for byte. The InitClk banner keeps its literal blanks, so a
// two-digit crystal moves the closing "//" one column right.
TEST(GenerateProject, TwelveMegahertzCrystalThroughThePll) {
    Project project = vornesk::testing::F103At72MHz();
    project.clock.hseMHz = 12;
    project.clock.pllMul = 6;
    project.rtcs.front() = {vornesk::rtc::RtcSource::HseDiv128, true, true, true};
    const ProjectTexts texts = GenerateProject(project);
    EXPECT_TRUE(MatchesFixture(texts.initClk, "clock/initclk_f103_pll_hse_12mhz_72mhz.txt"));
    EXPECT_TRUE(MatchesFixture(texts.rtcs.front(), "rtc/hse12_all_interrupts.txt"));
}

TEST(GenerateProject, PageWithoutCodeSaysWhyInsteadOfAFile) {
    Project project;
    project.usarts.front().baudRate = "4500000"; // far beyond 8 MHz / 16
    // A page that cannot be generated keeps its place and name in the list, with an error instead
    // of lines. The caller can therefore say which file is missing and why, and the error repeats
    // the value that caused it.
    const auto files = ProjectFiles(project);
    const auto usart =
        std::find_if(files.begin(), files.end(), [](const auto& f) { return f.name == "usart.c"; });
    ASSERT_NE(usart, files.end());
    ASSERT_FALSE(usart->lines.ok());
    EXPECT_NE(usart->lines.error().find("4500000"), std::string::npos) << usart->lines.error();
}

// A line break in the project's name would end the // comment, and the rest of the name would be
// compiled as code. Each newline or carriage return becomes one underscore. An empty list of lines
// still gives the name line, and every line ends in a single \n.
TEST(FileBytes, NameLineCannotBreakOutOfItsComment) {
    EXPECT_EQ(FileBytes("a.vornesk", {"x;", "y;"}),
              "//Создано программой Ворнеск из проекта a.vornesk\nx;\ny;\n");
    EXPECT_EQ(FileBytes("a\nint evil;\r.vornesk", {}),
              "//Создано программой Ворнеск из проекта a_int evil;_.vornesk\n");
}

TEST(CommandLine, GenerateWritesEveryPageAndCheckHoldsThemToTheProject) {
    TempDir dir;
    const fs::path project = dir.path / "board.vornesk";
    const fs::path out = dir.path / "gen";
    ASSERT_TRUE(SaveProject(project.string(), vornesk::testing::F103At72MHz()).ok());

    // The --header option replaces the header stored in the project for this run only; the saved
    // file keeps its own, which the --check below relies on.
    CliRun run = RunCli({"generate", project.string(), "-o", out.string(), "--header", "stm32f1xx"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    Project current = vornesk::testing::F103At72MHz();
    current.options.header = vornesk::text::CmsisHeader::Current;
    EXPECT_NE(ReadText(out / "clock.c").find(vornesk::text::JoinLines(GenerateProject(current).initClk)),
              std::string::npos)
        << "the memo stands in its file unchanged";
    EXPECT_EQ(RunCli({"generate", project.string(), "-o", out.string(), "--check"}).exitCode, kExitChanged)
        << "the project's own header gives other names";

    run = RunCli({"generate", project.string(), "-o", out.string(), "--header=stm32f10x.h"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    // The expected bytes are made with the bare name board.vornesk although the command got a full
    // path, so the name line must hold the file name without its folder. Otherwise the output
    // would depend on where the project lies.
    for (const auto& file : CodeFiles(vornesk::testing::F103At72MHz(), "board.vornesk")) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(ReadText(out / file.name), *file.bytes);
        EXPECT_NE(run.out.find((out / file.name).string()), std::string::npos) << run.out;
    }
    for (const auto& page : ProjectFiles(vornesk::testing::F103At72MHz()))
        EXPECT_NE(ReadText(out / page.name).find(vornesk::text::JoinLines(*page.lines)), std::string::npos)
            << page.name << ": the memo stands in its file unchanged";

    // The folder is given as --output= here and as -o elsewhere, and both spellings have to lead
    // to the same place.
    run = RunCli({"generate", project.string(), "--output=" + out.string(), "--check"});
    EXPECT_EQ(run.exitCode, kExitOk) << run.out << run.err;

    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next run reads it. One file now differs and another is gone, so --check
    // meets both kinds of change at once.
    std::ofstream(out / "dma.c", std::ios::app) << "// edited\n";
    fs::remove(out / "rtc.c");
    run = RunCli({"generate", "--check", project.string(), "-o", out.string()});
    EXPECT_EQ(run.exitCode, kExitChanged);
    EXPECT_NE(run.out.find("dma.c"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(out / "rtc.c")) << "--check wrote a file";

    // A plain generate overwrites the edited file and writes the missing one again, after which
    // --check finds no difference.
    run = RunCli({"generate", project.string(), "-o", out.string()});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(RunCli({"generate", project.string(), "-o", out.string(), "--check"}).exitCode, kExitOk);
}

TEST(CommandLine, BadProjectOrArgumentWritesNothingAndExitsWithTwo) {
    TempDir dir;
    const fs::path good = dir.path / "good.vornesk";
    ASSERT_TRUE(SaveProject(good.string(), Project{}).ok());
    const fs::path bad = dir.path / "bad.vornesk";
    // The format is named but the version key is absent, so reading stops there and the message
    // has to name both the file and the key.
    std::ofstream(bad) << "{ \"format\": \"vornesk-project\" }";
    Project unreachable;
    // 8 MHz / 16 gives at most 500000 baud, so 4000000 has no divider. Saving accepts the value
    // all the same; the failure comes only when the code is generated.
    unreachable.usarts.front().baudRate = "4000000";
    const fs::path noCode = dir.path / "nocode.vornesk";
    ASSERT_TRUE(SaveProject(noCode.string(), unreachable).ok());
    const fs::path out = dir.path / "out";

    const struct {
        std::vector<std::string> args;
        const char* saying;
    } cases[] = {
        {{"generate", bad.string(), "-o", out.string()}, "bad.vornesk: version"},
        {{"generate", (dir.path / "none.vornesk").string(), "-o", out.string()}, "none.vornesk"},
        {{"generate", noCode.string(), "-o", out.string()}, "usart.c"},
        {{"generate", "-o", out.string()}, "не указан файл проекта"},
        {{"generate", good.string(), "-o"}, "--output требует значение"},
        {{"generate", good.string(), "--header", "x"}, "«x» неизвестен"},
        {{"generate", good.string(), "--colour"}, "неизвестный параметр --colour"},
        {{"generate", good.string(), good.string()}, "лишний аргумент"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saying);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, kExitBadInput);
        EXPECT_NE(run.err.find(c.saying), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        // One page without code stops the whole run before the output folder is created, so a
        // failed run leaves no partial set of files.
        EXPECT_FALSE(fs::exists(out));
    }
}

// The help promises the files generate writes: those of the subjects' table,
// in its order, however its lines are broken.
TEST(CommandLine, HelpNamesTheGeneratedFilesInOrder) {
    const std::string help = RunCli({"--help"}).out;
    const std::string lead = "в свой файл:";
    const auto from = help.find(lead);
    ASSERT_NE(from, std::string::npos) << help;
    // Reading word by word skips spaces and line breaks alike, so rewrapping the help text does
    // not disturb the comparison.
    std::istringstream listed(help.substr(from + lead.size()));
    std::vector<std::string> promised;
    // "a.c, b.c, … z.c." : the list ends at the word that ends the sentence.
    for (std::string word; listed >> word;) {
        // The last character of each word is its comma or the closing full stop: "a.c," gives a.c
        // and goes on, "z.c." gives z.c and ends the list. The dot inside a file name does not
        // count, because only the last character is looked at.
        const bool last = word.back() == '.';
        promised.push_back(word.substr(0, word.size() - 1));
        if (last)
            break;
    }
    std::vector<std::string> table;
    for (const std::string_view name : GeneratedFileNames())
        table.emplace_back(name);
    // These two files belong to no single subject, so the table does not list them; they come
    // after the subjects' files.
    table.insert(table.end(), {"vornesk.h", "vornesk_init.c"});
    EXPECT_EQ(promised, table);

    std::vector<std::string> written;
    // The order is compared with what CodeFiles really produces as well, so the help, the table
    // and the generator cannot drift apart unnoticed.
    for (const SourceFile& file : CodeFiles(Project{}, "board.vornesk"))
        written.push_back(file.name);
    EXPECT_EQ(written, promised);
}

TEST(CommandLine, WindowArgumentsAreLeftToTheWindow) {
    TempDir dir;
    const std::string project = (dir.path / "board.vornesk").string();
    ASSERT_TRUE(SaveProject(project, Project{}).ok());
    // No arguments, a lone project path and options meant for the window all leave the exit code
    // empty. An unknown option is an error only after generate, as the --colour case above shows.
    EXPECT_FALSE(RunCli({}).exitCode.has_value());
    EXPECT_FALSE(RunCli({project}).exitCode.has_value());
    EXPECT_FALSE(RunCli({"-platform", "offscreen"}).exitCode.has_value());
    EXPECT_FALSE(RunCli({"--platform", "offscreen", project, "-style", "fusion"}).exitCode.has_value());

    const CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, kExitOk);
    EXPECT_NE(help.out.find("vornesk generate ПРОЕКТ [-o ПАПКА] [--check]"), std::string::npos);
    // Width is counted in code points, since a Cyrillic letter takes two bytes in UTF-8 and a byte
    // count would reject lines that fit.
    for (const std::string& line : vornesk::testing::SplitLines(help.out))
        EXPECT_LE(vornesk::text::CodePoints(line), 90u) << line;
    const CliRun version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, kExitOk);
    EXPECT_EQ(version.out, "vornesk " VORNESK_VERSION "\n");
}

// SWJ_CFG reads back undefined: once one timer has turned JTAG off for its
// pins, another timer's later AFIO_MAPR remap writes it off again, or the
// read-modify-write would give PA15, PB3 and PB4 back to JTAG.
TEST(GenerateProject, EveryLaterRemapKeepsJtagOffOnceATimerNeedsItsPins) {
    const auto timer = [](int number, int remap) {
        vornesk::timer::TimerSettings t;
        t.timer = number;
        t.use = vornesk::timer::TimerUse::Pwm;
        t.remap = remap;
        return t;
    };
    // Counts the lines that turn JTAG off in one timer's code. The whole project goes in along
    // with the timer, because the answer for one timer depends on the others in the list.
    const auto writesJtagOff = [](const Project& project, std::size_t index) {
        const auto lines = TimerLines(project, project.timers.at(index));
        EXPECT_TRUE(lines.ok()) << lines.error();
        return std::count_if(lines->begin(), lines->end(), [](const std::string& line) {
            return line.find("AFIO_MAPR_SWJ_CFG_JTAGDISABLE") != std::string::npos;
        });
    };
    Project both;
    both.timers = {timer(2, 1), timer(3, 3)}; // TIM2_CH1 on PA15; TIM3's full remap on port C
    EXPECT_EQ(writesJtagOff(both, 0), 1);
    // TIM3 uses no JTAG pin itself, but its remap writes AFIO_MAPR after TIM2 has taken PA15, so
    // its code has to repeat the setting, exactly once.
    EXPECT_EQ(writesJtagOff(both, 1), 1);
    EXPECT_TRUE(TimersTurnJtagOff(both));

    // TIM3 still remaps here, which shows that a remap alone does not turn JTAG off; some timer in
    // the project must need one of its pins.
    Project clear;
    clear.timers = {timer(3, 3), timer(4, 0)}; // port C and port B: no JTAG pin
    EXPECT_EQ(writesJtagOff(clear, 0), 0);
    EXPECT_EQ(writesJtagOff(clear, 1), 0);
    EXPECT_FALSE(TimersTurnJtagOff(clear));
}
