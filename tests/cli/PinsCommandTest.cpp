// `vornesk pins` as a process: the Blue Pill's map as a table and as JSON,
// its argument mistakes; and `vornesk generate` naming the pin conflicts, as
// warnings or with --strict as a refusal.

#include "project/Firmware.h"
#include "project/PinMap.h"
#include "project/ProjectFile.h"
#include "project/ProjectLimits.h"
#include "support/Golden.h"
#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>

using vornesk::project::Project;
using vornesk::testing::ProcessRun;
using vornesk::testing::ReadText;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;
using vornesk::testing::WriteText;

namespace {

namespace fs = std::filesystem;

// The fixture folder is compiled in as a macro, so the tests do not depend on the directory they
// are started from.
const std::string kBluePill = std::string(VORNESK_FIXTURES_DIR) + "/firmware/bluepill.vornesk";

// The default project with a group on USART1's TX and SWDIO.
Project Conflicting() {
    Project p;
    // The shifts bind tighter than the |, so the mask is 0x2200: bit 9 for PA9 and bit 13 for
    // PA13, which is SWDIO. The assignment replaces whatever groups a default project has, leaving
    // this one.
    p.gpio.groups = {{.port = 'A', .pins = 1 << 9 | 1 << 13, .mode = vornesk::project::PinMode::Output2MHz}};
    p.gpio.inputs.front().pin = 13; // not PA0, which no group configures
    return p;
}

} // namespace

TEST(PinsCommand, BluePillTable) {
    const ProcessRun run = RunProcess({VORNESK_PROGRAM, "pins", kBluePill});
    // Not fatal, so a failing run still goes on to the comparisons of stderr and of the table,
    // which show more of what happened.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The whole output is compared with a stored file, so a change of the table's wording or
    // spacing has to be made in the fixture too.
    EXPECT_TRUE(vornesk::testing::MatchesFixture(run.out, "project/bluepill-pins.txt"));
}

TEST(PinsCommand, BluePillJson) {
    const ProcessRun run = RunProcess({VORNESK_PROGRAM, "pins", kBluePill, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json map = nlohmann::json::parse(run.out);
    EXPECT_EQ(map["device"], "STM32F103C8");
    EXPECT_EQ(map["package"], "LQFP48");
    // One entry for each pin of the LQFP48, supply pins included. The count is fatal because the
    // checks below index into the array.
    ASSERT_EQ(map["pins"].size(), 48u);
    // The array follows the package numbering from pin 1, so the index is one less than the
    // number: [29] is pin 30, PA9.
    const nlohmann::json& pa9 = map["pins"][29];
    EXPECT_EQ(pa9["number"], 30);
    EXPECT_EQ(pa9["name"], "PA9");
    EXPECT_EQ(pa9["gpio"], "PA9");
    EXPECT_EQ(pa9["fiveVoltTolerant"], true);
    EXPECT_EQ(pa9["uses"], nlohmann::json::parse(R"([{"page": "usart", "function": "USART1_TX"}])"));
    // Pin 34 by the same rule. A use that no page made has null for its page, which sets the debug
    // port's SWDIO apart from USART1_TX above.
    EXPECT_EQ(map["pins"][33]["uses"], nlohmann::json::parse(R"([{"page": null, "function": "SWDIO"}])"));
    // A pin without a port line keeps its place in the array and has a null `gpio`, so the index
    // rule holds across the package.
    EXPECT_TRUE(map["pins"][0]["gpio"].is_null());
    EXPECT_EQ(map["conflicts"], nlohmann::json::array());
}

TEST(PinsCommand, ConflictsInJson) {
    TempDir dir;
    const fs::path project = dir.path / "board.vornesk";
    ASSERT_TRUE(vornesk::project::SaveProject(project.string(), Conflicting()).ok());
    const ProcessRun run = RunProcess({VORNESK_PROGRAM, "pins", project.string(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The element is copied out of the parsed document, which is a temporary. A reference here
    // would dangle after this statement.
    const nlohmann::json conflicts = nlohmann::json::parse(run.out)["conflicts"];
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0]["kind"], "shared-pin");
    EXPECT_EQ(conflicts[0]["pin"], "PA9");
    // A note names the page it belongs to, its text and the page to go to. This is the second note
    // of the PA9 conflict, the USART's side, and it points at the GPIO page as the other party.
    EXPECT_EQ(conflicts[0]["notes"][1],
              nlohmann::json::parse(
                  R"({"page": "usart", "text": "PA9: также вывод на странице Порты", "goTo": "gpio"})"));
    EXPECT_EQ(conflicts[1]["kind"], "debug-pin");
    // The other party of a debug-pin conflict is SWDIO, which no page configures, so there is
    // nowhere to go.
    EXPECT_TRUE(conflicts[1]["notes"][0]["goTo"].is_null());
}

// Three USARTs on an STM32F100RB: each claims its own two pins, and nothing
// is in conflict.
TEST(PinsCommand, ThreeUsartsWithoutConflict) {
    const ProcessRun run =
        RunProcess({VORNESK_PROGRAM, "pins",
                    std::string(VORNESK_FIXTURES_DIR) + "/firmware/three_usarts.vornesk", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const nlohmann::json map = nlohmann::json::parse(run.out);
    EXPECT_EQ(map["device"], "STM32F100RB");
    EXPECT_EQ(map["conflicts"], nlohmann::json::array());
    std::map<std::string, std::string> usartPins;
    // Turns the pin list into a map from pin name to USART function, passing over uses of other
    // pages and uses with a null page.
    for (const nlohmann::json& pin : map["pins"])
        for (const nlohmann::json& use : pin["uses"])
            if (use["page"] == "usart")
                usartPins[pin["name"].get<std::string>()] = use["function"].get<std::string>();
    // Whole maps are compared, so a USART pin that is missing, extra or given the wrong function
    // fails alike.
    EXPECT_EQ(usartPins, (std::map<std::string, std::string>{{"PA9", "USART1_TX"},
                                                             {"PA10", "USART1_RX"},
                                                             {"PA2", "USART2_TX"},
                                                             {"PA3", "USART2_RX"},
                                                             {"PB10", "USART3_TX"},
                                                             {"PB11", "USART3_RX"}}));
}

TEST(PinsCommand, ArgumentMistakesExitWith2) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        // The text stderr has to begin with. For two projects it stops at the opening quote,
        // because the path that follows depends on the machine.
        const char* saying;
    } cases[] = {
        {"no project", {}, "vornesk pins: не указан файл проекта"},
        {"an unknown option", {kBluePill, "--jsn"}, "vornesk pins: неизвестный параметр --jsn"},
        {"a value to --json", {kBluePill, "--json=yes"}, "vornesk pins: --json не принимает значения"},
        {"two projects", {kBluePill, kBluePill}, "vornesk pins: лишний аргумент «"},
        {"a project that is not there",
         {"nope.vornesk"},
         "vornesk pins: Не удалось прочитать «nope.vornesk»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {VORNESK_PROGRAM, "pins"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessRun run = RunProcess(args);
        EXPECT_EQ(run.exitCode, 2);
        // rfind with position 0 can match at the very beginning and nowhere else, so this is a
        // test for a prefix.
        EXPECT_EQ(run.err.rfind(c.saying, 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(GenerateConflicts, WarnOrWithStrictRefuse) {
    // The expected texts come from the library itself, for the same project. The test therefore
    // fixes how the command frames and orders them, not their wording.
    const std::vector<vornesk::project::PinConflict> conflicts =
        vornesk::project::PinConflicts(Conflicting());
    ASSERT_EQ(conflicts.size(), 2u);
    std::string warned, said;
    for (const auto& conflict : conflicts) {
        // The same conflicts in two forms: marked as a warning when the code is written all the
        // same, and without that word when --strict refuses.
        warned += "vornesk generate: предупреждение: " + conflict.text + "\n";
        said += "vornesk generate: " + conflict.text + "\n";
    }
    // A clock outside its limits as well: both are named, breaches first.
    Project both = Conflicting();
    // 8 MHz × 16 = 128 MHz, beyond the 72 MHz of the fastest STM32F1. The pin conflicts of
    // Conflicting() stay as they were.
    both.clock.pllMul = 16;
    both.clock.pllFromHse = true;
    both.clock.sysClk = vornesk::clock::SysClkSource::Pll;
    both.clock.apb1Divider = 2;
    std::string bothSaid;
    for (const std::string& breach : vornesk::project::ClockLimitBreaches(both))
        bothSaid += "vornesk generate: " + breach + "\n";
    // Without at least one breach the last case would no longer show how breaches and conflicts
    // combine.
    ASSERT_FALSE(bothSaid.empty());
    // The order of stderr as a whole: the breaches, the conflicts, then a closing --strict line
    // for each of the two reasons, the clock before the pins.
    bothSaid += said + "vornesk generate: --strict: тактирование вне пределов линейки, файлы не тронуты\n"
                       "vornesk generate: --strict: конфликты выводов, файлы не тронуты\n";

    const struct {
        const char* name;
        Project project;
        std::vector<std::string> flags;
        // 3 is the refusal by --strict, distinct from the 2 of an argument mistake, so a script
        // can tell the two apart.
        int exitCode;
        std::string err;
        bool written;
    } cases[] = {
        {"warned, and the code written", Conflicting(), {}, 0, warned, true},
        {"--strict refuses",
         Conflicting(),
         {"--strict"},
         3,
         said + "vornesk generate: --strict: конфликты выводов, файлы не тронуты\n",
         false},
        {"--strict with a breach too", both, {"--strict"}, 3, bothSaid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case. The first case writes `out`, and in a shared folder it would
        // break the later check that a refusal leaves none.
        TempDir dir;
        const fs::path project = dir.path / "board.vornesk";
        const fs::path out = dir.path / "out";
        ASSERT_TRUE(vornesk::project::SaveProject(project.string(), c.project).ok());
        std::vector<std::string> args = {VORNESK_PROGRAM, "generate", project.string(), "-o", out.string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ProcessRun run = RunProcess(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Equality and not a search, so an extra line on stderr fails as well.
        EXPECT_EQ(run.err, c.err);
        if (c.written) {
            // The files on disk must match, byte for byte, what the library makes for this
            // project. The name passed has to be the one the project was saved under.
            for (const auto& file : vornesk::project::CodeFiles(c.project, "board.vornesk"))
                EXPECT_EQ(ReadText(out / file.name), *file.bytes) << file.name;
        } else {
            // A refusal comes before the output folder is even created, not just before the files.
            EXPECT_FALSE(fs::exists(out));
            EXPECT_EQ(run.out, "");
        }
    }
}
