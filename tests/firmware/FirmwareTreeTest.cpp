// The firmware trees of tests/fixtures/firmware as a user makes them: the real
// `vornesk generate PROJECT --firmware DIR`, then the two commands the tree's
// CMakeLists.txt names, every warning an error; and what a tree keeps of the
// user's files when it is generated again.
//
// FirmwareTreeBuild keeps its trees in $VORNESK_FIRMWARE_TREES/NAME when that
// is set (ctest sets it: the QEMU tests run the F100 trees' firmware.elf),
// otherwise in a folder of its own that goes afterwards.

#include "firmware/Devices.h"

#include "firmware/DeviceToolchain.h"
#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using vornesk::testing::DeviceToolchain;
using vornesk::testing::FindDeviceToolchain;
using vornesk::testing::ProcessRun;
using vornesk::testing::ReadText;
using vornesk::testing::RunIn;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;
using vornesk::testing::WriteText;

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(VORNESK_FIXTURES_DIR) / "firmware";

ProcessRun Vornesk(const std::vector<std::string>& args) {
    std::vector<std::string> argv{VORNESK_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, 60);
}

std::string Shown(const ProcessRun& run) {
    std::string text = "exit code " + std::to_string(run.exitCode);
    if (run.timedOut)
        text += " (killed: it ran too long)";
    return text + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

// Whether the program's report has a line "WHAT PATH" with PATH ending in
// `file`: a long path is shown cut in the middle, its end kept.
bool Said(const std::string& out, std::string_view what, std::string_view file) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(what) && line.ends_with("/" + std::string(file)))
            return true;
    return false;
}

// Every file under `dir`, by its path below it, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir).generic_string()] = ReadText(entry.path());
    return files;
}

struct TreeCase {
    const char* name;    // tests/fixtures/firmware/NAME.vornesk
    const char* ownMain; // a src/main.c of the user's, put in place before generation
    const char* device;
    const char* header; // the CMSIS stand-in under generated/cmsis/
    bool rtc;           // whether the firmware takes the RTC page
};

const TreeCase kTrees[] = {
    {"f100_classic", nullptr, "STM32F100RB", "stm32f10x.h", false},
    {"f100_current", "f100_current_main.c", "STM32F100RB", "stm32f1xx.h", false},
    {"f100_rtc", nullptr, "STM32F100RB", "stm32f10x.h", true},
    {"bluepill", nullptr, "STM32F103C8", "stm32f1xx.h", true},
};

void PrintTo(const TreeCase& tree, std::ostream* out) {
    *out << tree.name << ".vornesk";
}

class FirmwareTreeBuild : public ::testing::TestWithParam<TreeCase> {};

// Generated, configured and built as the tree's CMakeLists.txt says, with
// -Werror added: the page files may only have the warnings they silence
// themselves. The images come out, the size table is printed, the image fits
// the device, and USART1's interrupt goes to the handler of src/main.c (the
// default main.c defines it through VORNESK_CONSOLE_IRQ_HANDLER, the user's
// own by name), not to the weak one of generated/usart.c.
TEST_P(FirmwareTreeBuild, BuildsAsAUserWould) {
    const TreeCase& tree = GetParam();
    const std::optional<DeviceToolchain> tools = FindDeviceToolchain();
    if (!tools)
        return;
    std::optional<TempDir> temp;
    fs::path dir;
    if (const char* kept = std::getenv("VORNESK_FIRMWARE_TREES"); kept && *kept) {
        dir = fs::path(kept) / tree.name;
        fs::remove_all(dir);
        fs::create_directories(dir);
    } else {
        temp.emplace();
        dir = temp->path;
    }
    const fs::path project = kFixtures / (std::string(tree.name) + ".vornesk");
    const fs::path main = dir / "src" / "main.c";
    std::string ownMain;
    if (tree.ownMain) {
        ownMain = ReadText(kFixtures / tree.ownMain);
        ASSERT_FALSE(ownMain.empty()) << tree.ownMain;
        WriteText(main, ownMain);
    }

    const ProcessRun generate = Vornesk({"generate", project.string(), "--firmware", dir.string()});
    ASSERT_EQ(generate.exitCode, 0) << Shown(generate);
    if (tree.ownMain) {
        EXPECT_EQ(ReadText(main), ownMain) << "generation changed the user's src/main.c";
        EXPECT_TRUE(Said(generate.out, "ваш, не тронут: ", "src/main.c")) << generate.out;
    }
    // The project's firmware section chose the device, the header and the pages.
    const fs::path generated = dir / "generated";
    EXPECT_TRUE(fs::exists(generated / (std::string(tree.device) + ".ld")));
    EXPECT_TRUE(fs::exists(generated / "cmsis" / tree.header));
    EXPECT_EQ(fs::exists(generated / "rtc.c"), tree.rtc);
    EXPECT_TRUE(fs::exists(generated / "dma.c"));

    const RunIn inTree{.workDir = dir.string(), .pathFirst = tools->bin()};
    const ProcessRun configure = RunProcess(
        {VORNESK_CMAKE, "-B", "build", "--toolchain", "cmake/arm-none-eabi.cmake", "-DCMAKE_C_FLAGS=-Werror"},
        120, inTree);
    ASSERT_EQ(configure.exitCode, 0) << Shown(configure);
    const ProcessRun build = RunProcess({VORNESK_CMAKE, "--build", "build"}, 300, inTree);
    ASSERT_EQ(build.exitCode, 0) << Shown(build);
    // The linker's warnings are not errors under -Werror; none is expected either.
    EXPECT_EQ((build.out + build.err).find("warning"), std::string::npos) << Shown(build);

    const fs::path out = dir / "build";
    for (const char* image : {"firmware.elf", "firmware.bin", "firmware.hex"})
        EXPECT_TRUE(fs::is_regular_file(out / image) && fs::file_size(out / image) > 0) << image;
    // arm-none-eabi-size's table: its heading and the line of firmware.elf.
    static const std::regex sizeTable(
        R"(text\s+data\s+bss\s+dec\s+hex\s+filename\s*\n\s*(\d+)\s+(\d+)\s+(\d+)\s+\d+\s+[0-9a-f]+\s+firmware\.elf)");
    std::smatch size;
    ASSERT_TRUE(std::regex_search(build.out, size, sizeTable)) << "no size table:\n" << build.out;
    const vornesk::firmware::Device* device = vornesk::firmware::FindDevice(tree.device);
    ASSERT_NE(device, nullptr);
    const unsigned long flash = std::stoul(size[1].str()) + std::stoul(size[2].str());
    EXPECT_LE(flash, static_cast<unsigned long>(device->flashKiB) * 1024);
    EXPECT_EQ(fs::file_size(out / "firmware.bin"), flash);

    // The source line of each symbol, from the image's debug information.
    const ProcessRun nm = RunProcess({tools->nm, "--line-numbers", (out / "firmware.elf").string()}, 60);
    ASSERT_EQ(nm.exitCode, 0) << Shown(nm);
    static const std::regex handler(R"(\s[Tt]\s+USART1_IRQHandler\s+(\S+):\d+)");
    std::smatch where;
    ASSERT_TRUE(std::regex_search(nm.out, where, handler)) << nm.out;
    EXPECT_EQ(fs::weakly_canonical(where[1].str()), fs::weakly_canonical(main));
}

INSTANTIATE_TEST_SUITE_P(Tree, FirmwareTreeBuild, ::testing::ValuesIn(kTrees),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                             return std::string(info.param.name);
                         });

// What belongs to the user stays theirs: src/main.c and CMakeLists.txt as
// edited survive a second generation byte for byte. --check compares only
// generated/: 0 right after generation (the user's edits do not count), 1
// once the project changes (naming what would change and changing nothing),
// 0 again after the regeneration, which leaves generated/ exactly as a first
// generation of the changed project into an empty folder.
TEST(FirmwareTreeOwnership, UserFilesKeptAndCheckFollowsTheProject) {
    const TempDir temp;
    const fs::path project = temp.path / "board.vornesk";
    const std::string original = ReadText(kFixtures / "f100_classic.vornesk");
    WriteText(project, original);
    const fs::path dir = temp.path / "fw";
    const auto generate = [&](const fs::path& into, bool check) {
        std::vector<std::string> args{"generate", project.string(), "--firmware", into.string()};
        if (check)
            args.push_back("--check");
        return Vornesk(args);
    };

    ASSERT_EQ(generate(dir, false).exitCode, 0);
    const ProcessRun fresh = generate(dir, true);
    EXPECT_EQ(fresh.exitCode, 0) << Shown(fresh);

    const fs::path main = dir / "src" / "main.c";
    const fs::path lists = dir / "CMakeLists.txt";
    const std::string editedMain = ReadText(main) + "//My own line\n";
    const std::string editedLists =
        "# my board\n" + ReadText(lists) + "target_compile_definitions(firmware PRIVATE MINE=1)\n";
    WriteText(main, editedMain);
    WriteText(lists, editedLists);
    const ProcessRun again = generate(dir, false);
    ASSERT_EQ(again.exitCode, 0) << Shown(again);
    EXPECT_EQ(ReadText(main), editedMain);
    EXPECT_EQ(ReadText(lists), editedLists);
    for (const char* mine : {"fw/src/main.c", "fw/CMakeLists.txt"})
        EXPECT_TRUE(Said(again.out, "ваш, не тронут: ", mine)) << again.out;
    const ProcessRun afterEdits = generate(dir, true);
    EXPECT_EQ(afterEdits.exitCode, 0) << "the user's edits count as a change:\n" << Shown(afterEdits);

    // Another baud rate: USART1's BRR changes, and with it generated/usart.c.
    std::string changed = original;
    const std::string rate = "\"baudRate\": 115200,";
    ASSERT_NE(changed.find(rate), std::string::npos);
    changed.replace(changed.find(rate), rate.size(), "\"baudRate\": 9600,");
    WriteText(project, changed);
    const std::map<std::string, std::string> before = FilesUnder(dir / "generated");
    const ProcessRun stale = generate(dir, true);
    EXPECT_EQ(stale.exitCode, 1) << Shown(stale);
    EXPECT_TRUE(Said(stale.out, "изменился бы: ", "fw/generated/usart.c")) << stale.out;
    EXPECT_TRUE(Said(stale.out, "ваш, не тронут: ", "fw/src/main.c")) << stale.out;
    EXPECT_EQ(FilesUnder(dir / "generated"), before) << "--check wrote to generated/";

    ASSERT_EQ(generate(dir, false).exitCode, 0);
    const ProcessRun regenerated = generate(dir, true);
    EXPECT_EQ(regenerated.exitCode, 0) << Shown(regenerated);
    EXPECT_NE(FilesUnder(dir / "generated"), before);
    const fs::path first = temp.path / "first";
    ASSERT_EQ(generate(first, false).exitCode, 0);
    EXPECT_EQ(FilesUnder(dir / "generated"), FilesUnder(first / "generated"));
    EXPECT_EQ(ReadText(main), editedMain);
    EXPECT_EQ(ReadText(lists), editedLists);
}

} // namespace
