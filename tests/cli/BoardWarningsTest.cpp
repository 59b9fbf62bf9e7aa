// `vornesk generate` and a board whose pages count on one another: a warning
// each and the code still written, or with --strict exit code 3 and nothing
// written. The firmware's pages decide what is warned of, --pages too.

#include "project/Board.h"
#include "project/ProjectFile.h"
#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using vornesk::project::Project;
using vornesk::testing::ProcessRun;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;

namespace {

namespace fs = std::filesystem;

// USART2's transmit channel while the USART page sets up USART1 alone.
Project ChannelOfAnotherUsart() {
    Project p;
    p.dmaChannels.front().channel = 7;
    p.dmaChannels.front().request = "USART2_TX";
    return p;
}

// TIM5 on the Blue Pill, which has TIM1-TIM4.
Project TimerTheDeviceLacks() {
    Project p;
    p.clock.device = vornesk::project::DeviceLine::F103;
    p.timers.emplace_back();
    p.timers.back().timer = 5;
    return p;
}

const char* kRefused = "vornesk generate: --strict: прошивка не сделает того, что задано, файлы не тронуты\n";

TEST(GenerateWarnings, BoardWarningsWarnOrWithStrictRefuse) {
    const std::string warning = vornesk::project::BoardWarnings(ChannelOfAnotherUsart()).at(0).text;
    // The default project with the USART page left out: its channel then
    // serves a USART nothing sets up.
    Project withoutUsart;
    withoutUsart.firmware.usart = false;
    const std::string withoutUsartWarning = vornesk::project::BoardWarnings(withoutUsart).at(0).text;

    const struct {
        const char* name;
        Project project;
        std::vector<std::string> flags;
        bool firmware; // into a firmware tree rather than code files
        int exitCode;
        std::string err;
    } cases[] = {
        {"a warning, and the code",
         ChannelOfAnotherUsart(),
         {},
         false,
         0,
         "vornesk generate: предупреждение: " + warning + "\n"},
        {"--strict refuses it",
         ChannelOfAnotherUsart(),
         {"--strict"},
         false,
         3,
         "vornesk generate: " + warning + "\n" + kRefused},
        {"the firmware of every page, --strict", Project{}, {"--strict"}, true, 0, ""},
        // The pages given are judged, not the file's.
        {"--pages leaving out the USART, --strict",
         Project{},
         {"--strict", "--pages", "gpio,clock,dma,rtc"},
         true,
         3,
         "vornesk generate: " + withoutUsartWarning + "\n" + kRefused},
        {"a timer the device lacks, in a firmware",
         TimerTheDeviceLacks(),
         {},
         true,
         0,
         "vornesk generate: предупреждение: TIM5: нет у STM32F103C8 — у него TIM1–TIM4\n"},
        {"a timer the device lacks, --strict",
         TimerTheDeviceLacks(),
         {"--strict"},
         false,
         3,
         "vornesk generate: TIM5: нет у STM32F103C8 — у него TIM1–TIM4\n" + std::string(kRefused)},
        {"--pages putting the USART back, --strict",
         withoutUsart,
         {"--strict", "--pages", "gpio,clock,usart,dma,rtc"},
         true,
         0,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path project = dir.path / "board.vornesk";
        const fs::path out = dir.path / "out";
        ASSERT_TRUE(vornesk::project::SaveProject(project.string(), c.project).ok());
        std::vector<std::string> args = {VORNESK_PROGRAM, "generate", project.string(),
                                         c.firmware ? "--firmware" : "-o", out.string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ProcessRun run = RunProcess(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(fs::exists(out), c.exitCode == 0);
    }
}

} // namespace
