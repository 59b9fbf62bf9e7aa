// Firmware trees with timers, of projects built in code: a Blue Pill with PWM
// on two channels of TIM2 and TIM3's time base with its interrupt, and an
// STM32F100RB with TIM15's PWM and its complementary output and TIM16's time
// base on the update line it shares with TIM1. Each is generated, configured
// and built with every warning an error, in both headers' names;
// VorneskInit calls each TIMn_Init, and the image holds the handlers.

#include "project/Firmware.h"
#include "project/Project.h"

#include "base/SafeFiles.h"
#include "firmware/DeviceToolchain.h"
#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using vornesk::testing::DeviceToolchain;
using vornesk::testing::FindDeviceToolchain;
using vornesk::testing::ProcessRun;
using vornesk::testing::ReadText;
using vornesk::testing::RunIn;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;

namespace fs = std::filesystem;
using namespace vornesk;

namespace {

std::string Shown(const ProcessRun& run) {
    return "exit code " + std::to_string(run.exitCode) + (run.timedOut ? " (killed: it ran too long)" : "") +
           "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

timer::TimerSettings Pwm(int number, std::vector<timer::PwmChannel> channels, const char* frequency) {
    timer::TimerSettings s;
    s.timer = number;
    s.use = timer::TimerUse::Pwm;
    s.frequency = frequency;
    s.channels = std::move(channels);
    return s;
}

timer::TimerSettings TimeBase(int number, const char* frequency) {
    timer::TimerSettings s;
    s.timer = number;
    s.frequency = frequency;
    return s;
}

struct TimerTree {
    const char* name;
    project::DeviceLine line;
    const char* device;
    std::vector<timer::TimerSettings> timers;
    std::vector<std::string> handlers; // defined by generated/timer.c
};

TEST(TimerTree, PwmAndATimeBaseInterruptBuildUnderBothHeaders) {
    const std::optional<DeviceToolchain> tools = FindDeviceToolchain();
    if (!tools)
        return;
    timer::TimerSettings tim15 = Pwm(15, {{1, "25", timer::Polarity::ActiveHigh, true}, {2, "75"}}, "20000");
    tim15.deadTimeNs = "500";
    const TimerTree trees[] = {
        {"bluepill",
         project::DeviceLine::F103,
         "STM32F103C8",
         {Pwm(2, {{1, "25"}, {2, "50"}}, "1000"), TimeBase(3, "100")},
         {"TIM3_IRQHandler"}},
        {"f100",
         project::DeviceLine::F100,
         "STM32F100RB",
         {tim15, TimeBase(16, "1000")},
         {"TIM1_UP_TIM16_IRQHandler"}},
    };
    for (const TimerTree& tree : trees)
        for (const text::CmsisHeader header : text::kCmsisHeaders) {
            SCOPED_TRACE(std::string(tree.name) + ", " + std::string(text::HeaderFileName(header)));
            project::Project project;
            project.clock.device = tree.line;
            project.firmware.device = tree.device;
            project.options.header = header;
            project.timers = tree.timers;
            const TempDir dir;
            const auto files = project::FirmwareFiles(project, "timers.vornesk", dir.path.string());
            ASSERT_TRUE(files.ok()) << files.error();
            const auto written = files::WriteFiles(*files);
            ASSERT_TRUE(written.ok()) << written.error();

            // VorneskInit sets every timer up.
            const std::string init = ReadText(dir.path / "generated" / "vornesk_init.c");
            for (const timer::TimerSettings& s : tree.timers)
                EXPECT_NE(init.find("TIM" + std::to_string(s.timer) + "_Init();"), std::string::npos) << init;

            const RunIn inTree{.workDir = dir.path.string(), .pathFirst = tools->bin()};
            const ProcessRun configure = RunProcess({VORNESK_CMAKE, "-B", "build", "--toolchain",
                                                     "cmake/arm-none-eabi.cmake", "-DCMAKE_C_FLAGS=-Werror"},
                                                    120, inTree);
            ASSERT_EQ(configure.exitCode, 0) << Shown(configure);
            const ProcessRun build = RunProcess({VORNESK_CMAKE, "--build", "build"}, 300, inTree);
            ASSERT_EQ(build.exitCode, 0) << Shown(build);
            EXPECT_EQ((build.out + build.err).find("warning"), std::string::npos) << Shown(build);

            // The handlers are timer.c's, weak, in the vector table's place.
            const ProcessRun nm =
                RunProcess({tools->nm, "--line-numbers", (dir.path / "build" / "firmware.elf").string()}, 60);
            ASSERT_EQ(nm.exitCode, 0) << Shown(nm);
            for (const std::string& handler : tree.handlers) {
                const std::size_t at = nm.out.find(" W " + handler);
                ASSERT_NE(at, std::string::npos) << handler << "\n" << nm.out;
                const std::string line = nm.out.substr(at, nm.out.find('\n', at) - at);
                EXPECT_NE(line.find("timer.c"), std::string::npos) << line;
            }
        }
}

} // namespace
