// `vornesk generate` and a clock outside its device line's limits, run as a
// build runs it: a warning per broken limit and the code still written, or
// with --strict exit code 3 and nothing written.

#include "project/Firmware.h"
#include "project/ProjectFile.h"
#include "project/ProjectLimits.h"
#include "project/ProjectTexts.h"
#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using vornesk::project::Project;
using vornesk::testing::ProcessRun;
using vornesk::testing::ReadText;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;
using vornesk::testing::WriteText;

namespace {

namespace fs = std::filesystem;

// What a user met: an STM32F100 at 128 MHz from an 8 MHz crystal, PLL x16.
Project TooFast() {
    Project p;
    p.clock.pllFromHse = true;
    p.clock.pllMul = 16;
    p.clock.sysClk = vornesk::clock::SysClkSource::Pll;
    p.clock.apb1Divider = 2;
    p.clock.hseOn = p.clock.pllOn = true;
    return p;
}

// An STM32F100 PLL at exactly its lowest 16 MHz, 24 MHz / 9 x 6, whose
// read-out shows 15.99MHz.
Project PllAtSixteen() {
    Project p;
    p.clock.hseMHz = 24;
    p.clock.prediv1 = 9;
    p.clock.pllFromHse = true;
    p.clock.pllMul = 6;
    p.clock.sysClk = vornesk::clock::SysClkSource::Pll;
    p.clock.hseOn = p.clock.pllOn = true;
    return p;
}

// The stderr lines a run says the breaches of `project` with.
std::string Said(const Project& project, const char* lead) {
    std::string said;
    for (const std::string& breach : vornesk::project::ClockLimitBreaches(project))
        said += std::string("vornesk generate: ") + lead + breach + "\n";
    return said;
}

} // namespace

TEST(GenerateLimits, BreachesWarnOrWithStrictRefuse) {
    const Project clean; // HSI 8 MHz: within every limit
    ASSERT_TRUE(vornesk::project::ClockLimitBreaches(clean).empty());
    ASSERT_FALSE(vornesk::project::ClockLimitBreaches(TooFast()).empty());
    const std::string warned = Said(TooFast(), "предупреждение: ");
    const std::string refused =
        Said(TooFast(), "") +
        "vornesk generate: --strict: тактирование вне пределов линейки, файлы не тронуты\n";

    const struct {
        const char* name;
        Project project;
        std::vector<std::string> flags;
        bool oldFiles; // the output folder already holds a set of other files
        int exitCode;
        std::string err;
        bool written;
    } cases[] = {
        {"within the limits", clean, {}, false, 0, "", true},
        {"within the limits, --strict", clean, {"--strict"}, false, 0, "", true},
        {"exactly at a limit, --strict", PllAtSixteen(), {"--strict"}, false, 0, "", true},
        {"within the limits, --strict --check over other files",
         clean,
         {"--strict", "--check"},
         true,
         1,
         "",
         false},
        {"outside: a warning each, and the code", TooFast(), {}, false, 0, warned, true},
        {"outside, --check still compares", TooFast(), {"--check"}, true, 1, warned, false},
        {"outside, --strict", TooFast(), {"--strict"}, false, 3, refused, false},
        {"outside, --strict over old files", TooFast(), {"--strict"}, true, 3, refused, false},
        {"outside, --strict --check", TooFast(), {"--check", "--strict"}, true, 3, refused, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path project = dir.path / "board.vornesk";
        const fs::path out = dir.path / "out";
        ASSERT_TRUE(vornesk::project::SaveProject(project.string(), c.project).ok());
        const std::vector<vornesk::project::SourceFile> files =
            vornesk::project::CodeFiles(c.project, "board.vornesk");
        if (c.oldFiles)
            for (const auto& file : files)
                WriteText(out / file.name, "old\n");

        std::vector<std::string> args = {VORNESK_PROGRAM, "generate", project.string(), "-o", out.string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ProcessRun run = RunProcess(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.err, c.err);
        for (const auto& file : files) {
            if (c.written) {
                EXPECT_EQ(ReadText(out / file.name), *file.bytes) << file.name;
            } else if (c.oldFiles) {
                EXPECT_EQ(ReadText(out / file.name), "old\n") << file.name;
            }
        }
        if (!c.written && !c.oldFiles) {
            EXPECT_FALSE(fs::exists(out));
        }
        if (c.exitCode == 3) {
            EXPECT_EQ(run.out, "");
        }
    }
}
