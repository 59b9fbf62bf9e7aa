// The firmware trees of tests/fixtures/firmware as a user makes them: the real
// `vornesk generate PROJECT --firmware DIR`, then the two commands the tree's
// CMakeLists.txt names, every warning an error; the size of the empty and the
// Blue Pill image; and what a tree keeps of the user's files when it is
// generated again.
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
#include <set>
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
    const char* name;    // the tree's folder; tests/fixtures/firmware/NAME.vornesk unless `project` says
    const char* ownMain; // a src/main.c of the user's, put in place before generation
    const char* device;
    const char* header;            // the CMSIS stand-in under generated/cmsis/
    bool rtc;                      // whether the firmware takes the RTC page
    const char* handler;           // the console's receive interrupt, which src/main.c defines
    const char* project = nullptr; // tests/fixtures/firmware/PROJECT.vornesk
};

const TreeCase kTrees[] = {
    {"f100_classic", nullptr, "STM32F100RB", "stm32f10x.h", false, "USART1_IRQHandler"},
    {"f100_current", "f100_current_main.c", "STM32F100RB", "stm32f1xx.h", false, "USART1_IRQHandler"},
    {"f100_rtc", nullptr, "STM32F100RB", "stm32f10x.h", true, "USART1_IRQHandler"},
    {"bluepill", nullptr, "STM32F103C8", "stm32f1xx.h", true, "USART1_IRQHandler"},
    // Initialised and zeroed globals, which the QEMU run checks as main sees them.
    {"f100_data", "f100_data_main.c", "STM32F100RB", "stm32f10x.h", false, "USART1_IRQHandler",
     "f100_classic"},
    // The console on USART2, on the smallest RAM QEMU's board runs (the qemu target's test).
    {"f100_usart2", nullptr, "STM32F100C6", "stm32f10x.h", false, "USART2_IRQHandler"},
    // Two USARTs with interrupts, two channels of transmit buffers, two
    // outputs and two inputs, an RTC page with no RTC (its file empty), and
    // two timers: TIM2's PWM on two channels and TIM3's 1 kHz interrupt.
    {"two_of_each", nullptr, "STM32F103C8", "stm32f1xx.h", true, "USART1_IRQHandler"},
    // Three serial links on QEMU's board: the console on USART1, USART2 and a
    // transmit-only USART3 greeted by the default main.c, each with a channel.
    {"three_usarts", nullptr, "STM32F100RB", "stm32f10x.h", false, "USART1_IRQHandler"},
};

void PrintTo(const TreeCase& tree, std::ostream* out) {
    *out << (tree.project ? tree.project : tree.name) << ".vornesk";
}

class FirmwareTreeBuild : public ::testing::TestWithParam<TreeCase> {};

// Generated, configured and built as the tree's CMakeLists.txt says, with
// -Werror added: the page files may only have the warnings they silence
// themselves. The images come out, the size table is printed, the image fits
// the device, and the console's interrupt goes to the handler of src/main.c (the
// default main.c defines it through VORNESK_CONSOLE_IRQ_HANDLER, the user's
// own by name), not to the weak one of generated/usart.c. compile_commands.json
// is there for an editor.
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
    const fs::path project = kFixtures / (std::string(tree.project ? tree.project : tree.name) + ".vornesk");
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
    for (const char* image : {"firmware.elf", "firmware.bin", "firmware.hex", "compile_commands.json"})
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
    const std::regex handler(std::string(R"(\s[Tt]\s+)") + tree.handler + R"(\s+(\S+):\d+)");
    std::smatch where;
    ASSERT_TRUE(std::regex_search(nm.out, where, handler)) << nm.out;
    EXPECT_EQ(fs::weakly_canonical(where[1].str()), fs::weakly_canonical(main));
}

INSTANTIATE_TEST_SUITE_P(Tree, FirmwareTreeBuild, ::testing::ValuesIn(kTrees),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                             return std::string(info.param.name);
                         });

// The image sizes of a tree: the empty one (no page) and the Blue Pill one
// (STM32F103C8, GPIO, clock and USART pages), generated and built as a user
// would, the flags of the tree's own CMakeLists.txt.
struct TreeImage {
    ProcessRun build;
    unsigned long flash = 0; // text + data as arm-none-eabi-size gives them
    std::string symbols;     // arm-none-eabi-nm of firmware.elf
};

TreeImage GenerateAndBuild(const DeviceToolchain& tools, const fs::path& project, const fs::path& dir,
                           const std::vector<std::string>& options) {
    TreeImage image;
    std::vector<std::string> args{"generate", project.string(), "--firmware", dir.string()};
    args.insert(args.end(), options.begin(), options.end());
    image.build = Vornesk(args);
    if (image.build.exitCode != 0)
        return image;
    const RunIn inTree{.workDir = dir.string(), .pathFirst = tools.bin()};
    image.build =
        RunProcess({VORNESK_CMAKE, "-B", "build", "--toolchain", "cmake/arm-none-eabi.cmake"}, 120, inTree);
    if (image.build.exitCode != 0)
        return image;
    image.build = RunProcess({VORNESK_CMAKE, "--build", "build"}, 300, inTree);
    static const std::regex sizeLine(R"(\n\s*(\d+)\s+(\d+)\s+\d+\s+\d+\s+[0-9a-f]+\s+firmware\.elf)");
    std::smatch size;
    if (image.build.exitCode == 0 && std::regex_search(image.build.out, size, sizeLine))
        image.flash = std::stoul(size[1].str()) + std::stoul(size[2].str());
    image.symbols = RunProcess({tools.nm, (dir / "build" / "firmware.elf").string()}, 60).out;
    return image;
}

bool Defines(const std::string& symbols, const std::string& name) {
    return std::regex_search(symbols, std::regex("\\s[TtWw]\\s+" + name + "\\n"));
}

// No page: the vector table, Reset_Handler, Default_Handler, main and an empty
// VorneskInit, and no copy of newlib's memcpy or memset, which GCC would call
// for Reset_Handler's loops (they were 396 of the 728 bytes).
TEST(FirmwareTreeSize, EmptyTreeLinksNoLibraryCopy) {
    const std::optional<DeviceToolchain> tools = FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    std::string project = ReadText(kFixtures / "bluepill.vornesk");
    const std::size_t firmware = project.find("\"firmware\": {");
    ASSERT_NE(firmware, std::string::npos);
    const std::string pages = std::regex_replace(project.substr(firmware), std::regex(": true"), ": false");
    project = project.substr(0, firmware) + pages;
    WriteText(temp.path / "empty.vornesk", project);

    const TreeImage image = GenerateAndBuild(*tools, temp.path / "empty.vornesk", temp.path / "fw", {});
    ASSERT_EQ(image.build.exitCode, 0) << Shown(image.build);
    EXPECT_FALSE(fs::exists(temp.path / "fw" / "generated" / "clock.c"));
    ASSERT_TRUE(Defines(image.symbols, "Reset_Handler")) << image.symbols;
    for (const char* library : {"memcpy", "memset", "memmove"})
        EXPECT_FALSE(Defines(image.symbols, library)) << library << " linked:\n" << image.symbols;
    // 236 bytes of vectors, 64 of Reset_Handler, the rest main and the
    // fallback: 316 here. The bound leaves room for another compiler's code
    // and none for a library routine (memset alone was 160 bytes).
    EXPECT_LE(image.flash, 400u);
    RecordProperty("empty_tree_bytes", std::to_string(image.flash));
}

// The Blue Pill tree beside tests/fixtures/firmware/bluepill_by_hand.c: the
// same register settings written by hand in one file, each register once,
// built with the same flags and linker script. Measured here: 988 bytes
// generated, 708 by hand (1400 before Reset_Handler's loops stopped calling
// memcpy and memset). What remains is the pages' field-by-field writes (CFGR
// read, changed and written back ten times where the hand writes it twice)
// and one function per page. The bound, 1.5 times the hand-written image,
// leaves some 70 bytes for another compiler's code and fails on any library
// routine a page or the startup pulls in (memcpy and memset were 396 bytes,
// a division helper for a computed baud rate is over 100).
TEST(FirmwareTreeSize, BluePillWithinBoundOfHandWritten) {
    const std::optional<DeviceToolchain> tools = FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    const fs::path dir = temp.path / "bluepill";
    const TreeImage generated =
        GenerateAndBuild(*tools, kFixtures / "bluepill.vornesk", dir, {"--pages", "gpio,clock,usart"});
    ASSERT_EQ(generated.build.exitCode, 0) << Shown(generated.build);
    ASSERT_GT(generated.flash, 0u) << Shown(generated.build);
    for (const char* function : {"InitClk", "GpioConfig", "GpioOutput", "USART1_Init", "VorneskConsoleWrite"})
        EXPECT_TRUE(Defines(generated.symbols, function)) << function;
    for (const char* library : {"memcpy", "memset"})
        EXPECT_FALSE(Defines(generated.symbols, library)) << library;

    // The hand-written file alone, with the tree's compile and link flags.
    const fs::path elf = temp.path / "by_hand.elf";
    const ProcessRun hand = RunProcess({tools->cc,
                                        "-std=c11",
                                        "-mcpu=cortex-m3",
                                        "-mthumb",
                                        "-Os",
                                        "-Wall",
                                        "-Wextra",
                                        "-Werror",
                                        "-ffunction-sections",
                                        "-fdata-sections",
                                        "-T",
                                        (dir / "generated" / "STM32F103C8.ld").string(),
                                        "-nostartfiles",
                                        "-nodefaultlibs",
                                        "-Wl,--gc-sections",
                                        (kFixtures / "bluepill_by_hand.c").string(),
                                        "-Wl,--start-group",
                                        "-lc_nano",
                                        "-lnosys",
                                        "-lgcc",
                                        "-Wl,--end-group",
                                        "-o",
                                        elf.string()},
                                       120);
    ASSERT_EQ(hand.exitCode, 0) << Shown(hand);
    const ProcessRun bin =
        RunProcess({tools->objcopy, "-O", "binary", elf.string(), (temp.path / "by_hand.bin").string()}, 60);
    ASSERT_EQ(bin.exitCode, 0) << Shown(bin);
    const std::uintmax_t byHand = fs::file_size(temp.path / "by_hand.bin");
    ASSERT_GT(byHand, 236u); // more than the vector table

    RecordProperty("bluepill_tree_bytes", std::to_string(generated.flash));
    RecordProperty("bluepill_by_hand_bytes", std::to_string(byHand));
    EXPECT_LE(generated.flash * 2, byHand * 3)
        << "generated " << generated.flash << " bytes, by hand " << byHand << ":\n"
        << generated.symbols;
}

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

// Lines of a text, without their ends.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The functions VorneskInit calls, in order.
std::vector<std::string> CallsOf(const std::string& init) {
    std::vector<std::string> calls;
    static const std::regex call(R"(^  (?:if \()?([A-Za-z0-9_]+)\(\))");
    for (const std::string& line : LinesOf(init))
        if (std::smatch m; std::regex_search(line, m, call))
            calls.push_back(m[1].str());
    return calls;
}

// Several instances in one firmware: each defines its own names (the second
// transmit buffer takes its channel's number), each action is a function of
// its name, and VorneskInit calls every USART's and channel's set-up, the
// USARTs first, the timers after the channels, and the outputs that run at
// start only.
TEST(FirmwareTreeInstances, TwoOfEachLinkWithNamesOfTheirOwn) {
    const std::optional<DeviceToolchain> tools = FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    const TreeImage image = GenerateAndBuild(*tools, kFixtures / "two_of_each.vornesk", temp.path, {});
    ASSERT_EQ(image.build.exitCode, 0) << Shown(image.build);
    // The header declares every function once; the link found no name defined twice.
    const std::string header = ReadText(temp.path / "generated" / "vornesk.h");
    for (const char* function :
         {"void USART1_Init(void);", "void USART2_Init(void);", "void USART1_IRQHandler(void);",
          "void USART2_IRQHandler(void);", "void USART1_TX_DMA_Init(void);", "void USART2_TX_DMA_Init(void);",
          "void StartDMAChannel4(unsigned int LengthBufer);",
          "void StartDMAChannel7(unsigned int LengthBufer);", "void DMA1_Channel4_IRQHandler(void);",
          "unsigned char GetStateDMAChannel7(void);", "void LedOn(void);", "void LedOff(void);",
          "uint32_t ButtonPressed(void);", "uint32_t ButtonLevel(void);", "void TIM2_Init(void);",
          "void TIM3_Init(void);"}) {
        const std::size_t at = header.find(function);
        EXPECT_NE(at, std::string::npos) << function << ":\n" << header;
        EXPECT_EQ(header.find(function, at + 1), std::string::npos) << function << " twice:\n" << header;
    }
    for (const char* name :
         {"USART1_Init", "USART2_Init", "USART1_TX_DMA_Init", "USART2_TX_DMA_Init", "LedOn",
          "USART1_IRQHandler", "USART2_IRQHandler", "DMA1_Channel4_IRQHandler", "TIM2_Init", "TIM3_Init"})
        EXPECT_TRUE(Defines(image.symbols, name)) << name << ":\n" << image.symbols;
    for (const char* buffer : {"BuffTxd", "BuffTxd7"})
        EXPECT_TRUE(
            std::regex_search(image.symbols, std::regex("\\s[BbCc]\\s+" + std::string(buffer) + "\\n")))
            << buffer << ":\n"
            << image.symbols;

    const std::string init = ReadText(temp.path / "generated" / "vornesk_init.c");
    EXPECT_EQ(CallsOf(init), (std::vector<std::string>{"InitClk", "GpioConfig", "LedOn", "USART1_Init",
                                                       "USART2_Init", "USART1_TX_DMA_Init",
                                                       "USART2_TX_DMA_Init", "TIM2_Init", "TIM3_Init"}))
        << init;
    // Each USART's rate set again for HSI after its own init, should HSE not start.
    for (const char* line : {"  USART1_Init();", "  if (!clockAsSet) USART1->BRR = 0x0045;",
                             "  USART2_Init();", "  if (!clockAsSet) USART2->BRR = 0x0341;"})
        EXPECT_NE(init.find(line), std::string::npos) << line;
    EXPECT_LT(init.find("USART1->BRR"), init.find("USART2_Init"));
    // An RTC page without an RTC: its file holds nothing to call.
    EXPECT_EQ(init.find("RtcInit"), std::string::npos);
}

// Three USARTs and two channels: generated under --strict (no limit broken,
// no pin in conflict), the files the list names, and VorneskInit setting up
// every USART before the channels whose set-up writes their CR3. The build
// and the greeting on each link are FirmwareTreeBuild's and QEMU's.
TEST(FirmwareTreeInstances, ThreeUsartsTreeListsItsFilesAndSetsUpTheUsartsFirst) {
    const TempDir temp;
    const fs::path dir = temp.path / "fw";
    const ProcessRun generate = Vornesk(
        {"generate", (kFixtures / "three_usarts.vornesk").string(), "--firmware", dir.string(), "--strict"});
    ASSERT_EQ(generate.exitCode, 0) << Shown(generate);
    EXPECT_EQ(generate.err, "");

    const std::vector<std::string> list = LinesOf(ReadText(dir / "generated" / "vornesk-files.txt"));
    ASSERT_GE(list.size(), 2u);
    const std::set<std::string> listed(list.begin() + 2, list.end());
    // The pages of its firmware section (no RTC: no rtc.c; no input action:
    // gpio_input.c with its include alone; no timer: timer.c likewise), the header, the init, the startup,
    // the linker script, the CMake list and the register header.
    EXPECT_EQ(listed, (std::set<std::string>{"gpio_config.c", "gpio_output.c", "gpio_input.c", "clock.c",
                                             "usart.c", "dma.c", "timer.c", "vornesk.h", "vornesk_init.c",
                                             "startup_stm32f10x.c", "STM32F100RB.ld", "vornesk.cmake",
                                             "cmsis/stm32f10x.h", "cmsis/vornesk_registers.h"}));
    std::set<std::string> written;
    for (const auto& [name, bytes] : FilesUnder(dir / "generated"))
        written.insert(name);
    written.erase("vornesk-files.txt");
    EXPECT_EQ(written, listed) << "the list and the folder differ";

    EXPECT_EQ(CallsOf(ReadText(dir / "generated" / "vornesk_init.c")),
              (std::vector<std::string>{"InitClk", "GpioConfig", "LedsOn", "USART1_Init", "USART2_Init",
                                        "USART3_Init", "USART2_TX_DMA_Init", "USART3_TX_DMA_Init"}));
}

// A stand-in for a flashing or debugging tool: it writes its arguments, one
// a line, to NAME.args beside itself and its working folder to NAME.cwd, and
// succeeds.
void Stub(const fs::path& dir, const std::string& name) {
    WriteText(dir / name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\npwd > \"$0.cwd\"\n");
    fs::permissions(dir / name, fs::perms::owner_all);
}

struct ToolCase {
    const char* name;
    std::vector<std::string> stubs; // the tools found on PATH when the build is configured
};

// The flash and debug targets as a user runs them, each with the tools that
// were on PATH when the build was configured: stand-ins that record what they
// were given, on a PATH that has the device toolchain and make but none of
// the machine's own openocd, st-flash, gdb or QEMU (CMake's own search of
// /usr/bin and the like is turned off, or it would find them there). OpenOCD before st-flash;
// with neither, flash fails and names the packages; debug needs gdb and
// OpenOCD, and says so when one is missing.
TEST(FirmwareTreeTargets, FlashAndDebugUseTheToolsFound) {
    const std::optional<DeviceToolchain> tools = FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    const fs::path dir = temp.path / "fw";
    const ProcessRun generate =
        Vornesk({"generate", (kFixtures / "f100_classic.vornesk").string(), "--firmware", dir.string()});
    ASSERT_EQ(generate.exitCode, 0) << Shown(generate);

    const fs::path toolchain = temp.path / "toolchain";
    fs::create_directories(toolchain);
    // The compiler and every binutil CMake looks for beside it (ar, ranlib, objcopy, size, ...).
    for (const fs::directory_entry& entry : fs::directory_iterator(tools->bin()))
        if (entry.path().filename().string().starts_with("arm-none-eabi-"))
            fs::create_symlink(entry.path(), toolchain / entry.path().filename());
    for (const char* make : {"/usr/bin/make", "/bin/make"})
        if (fs::exists(make)) {
            fs::create_symlink(make, toolchain / "make");
            break;
        }
    ASSERT_TRUE(fs::exists(toolchain / "make")) << "no make in /usr/bin or /bin";

    const ToolCase cases[] = {
        {"openocd", {"openocd", "st-flash", "gdb-multiarch"}},
        {"st-flash", {"st-flash"}},
        {"none", {}},
    };
    for (const ToolCase& tool : cases) {
        SCOPED_TRACE(tool.name);
        const fs::path stubs = temp.path / (std::string("stubs-") + tool.name);
        fs::create_directories(stubs);
        for (const std::string& name : tool.stubs)
            Stub(stubs, name);
        const std::vector<std::string> environment{"LANG=C.UTF-8", "HOME=" + temp.path.string(),
                                                   "PATH=" + stubs.string() + ":" + toolchain.string()};
        const fs::path build = dir / (std::string("build-") + tool.name);
        const auto cmake = [&](const std::vector<std::string>& args) {
            std::vector<std::string> argv{VORNESK_CMAKE};
            argv.insert(argv.end(), args.begin(), args.end());
            return RunProcess(argv, 300, {.workDir = dir.string(), .pathFirst = {}}, environment);
        };
        const ProcessRun configure =
            cmake({"-B", build.string(), "-G", "Unix Makefiles", "--toolchain", "cmake/arm-none-eabi.cmake",
                   "-DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF"});
        ASSERT_EQ(configure.exitCode, 0) << Shown(configure);
        const ProcessRun flash = cmake({"--build", build.string(), "--target", "flash"});
        const ProcessRun debug = cmake({"--build", build.string(), "--target", "debug"});
        const std::string elf = (build / "firmware.elf").string();

        if (std::string(tool.name) == "openocd") {
            EXPECT_NE(configure.out.find("flash: OpenOCD " + (stubs / "openocd").string()), std::string::npos)
                << configure.out;
            ASSERT_EQ(flash.exitCode, 0) << Shown(flash);
            EXPECT_EQ(LinesOf(ReadText(stubs / "openocd.args")),
                      (std::vector<std::string>{"-f", "interface/stlink.cfg", "-f", "target/stm32f1x.cfg",
                                                "-c", "program {firmware.elf} verify reset exit"}));
            EXPECT_EQ(ReadText(stubs / "openocd.cwd"), build.string() + "\n");
            EXPECT_FALSE(fs::exists(stubs / "st-flash.args")) << "st-flash ran beside OpenOCD";
            ASSERT_EQ(debug.exitCode, 0) << Shown(debug);
            const fs::path script = build / "vornesk-debug.gdb";
            EXPECT_EQ(LinesOf(ReadText(stubs / "gdb-multiarch.args")),
                      (std::vector<std::string>{"-q", elf, "-x", script.string()}));
            // gdb starts OpenOCD on a pipe, loads the image and stops at main.
            EXPECT_EQ(LinesOf(ReadText(script)),
                      (std::vector<std::string>{"target extended-remote | '" + (stubs / "openocd").string() +
                                                    "' -c 'gdb_port pipe; log_output openocd.log' -f "
                                                    "interface/stlink.cfg -f target/stm32f1x.cfg",
                                                "monitor reset halt", "load", "monitor reset halt",
                                                "break main", "continue"}));
        } else if (std::string(tool.name) == "st-flash") {
            ASSERT_EQ(flash.exitCode, 0) << Shown(flash);
            const fs::path image = build / "firmware.bin";
            EXPECT_EQ(LinesOf(ReadText(stubs / "st-flash.args")),
                      (std::vector<std::string>{"--reset", "write", image.string(), "0x08000000"}));
            EXPECT_TRUE(fs::is_regular_file(image) && fs::file_size(image) > 0);
            EXPECT_NE(debug.exitCode, 0) << Shown(debug);
            EXPECT_NE(debug.out.find("debug: нужны gdb-multiarch и openocd. Установите пакеты Debian "
                                     "gdb-multiarch и openocd"),
                      std::string::npos)
                << Shown(debug);
        } else {
            EXPECT_NE(configure.out.find("flash: нет ни openocd, ни st-flash"), std::string::npos)
                << configure.out;
            EXPECT_NE(flash.exitCode, 0) << Shown(flash);
            EXPECT_NE(flash.out.find("flash: прошить нечем - нет ни openocd, ни st-flash. Установите пакет "
                                     "Debian openocd или stlink-tools"),
                      std::string::npos)
                << Shown(flash);
            const ProcessRun qemu = cmake({"--build", build.string(), "--target", "qemu"});
            EXPECT_NE(qemu.exitCode, 0) << Shown(qemu);
            EXPECT_NE(qemu.out.find("qemu: нет qemu-system-arm. Установите пакет Debian qemu-system-arm"),
                      std::string::npos)
                << Shown(qemu);
        }
    }
}

struct QemuCase {
    const char* project; // tests/fixtures/firmware/NAME.vornesk
    const char* device;  // --device, or nullptr for the project's own
    bool earlierLists;   // the CMakeLists.txt an earlier version wrote, with its own qemu target
    const char* said;    // what configuring says of QEMU
};

// The qemu and debug-qemu targets only where QEMU's board (128 KiB of flash,
// 8 KiB of RAM, an STM32F100) runs the image, and configure says why where
// not; a tree whose CMakeLists.txt came from an earlier version, with a qemu
// target of its own, configures without a clash, keeps that target, gets
// debug-qemu, and exports compile_commands.json.
TEST(FirmwareTreeTargets, QemuTargetsOnlyWhereTheBoardRunsTheImage) {
    const std::optional<DeviceToolchain> tools = FindDeviceToolchain();
    if (!tools)
        return;
    const QemuCase cases[] = {
        {"f100_classic", "STM32F100RC", false,
         "QEMU: целей qemu и debug-qemu нет: у STM32F100RC 24 КБ ОЗУ и 256 КБ Flash, а плата QEMU "
         "stm32vldiscovery - 8 КБ ОЗУ и 128 КБ Flash: стек прошивки лежал бы за её ОЗУ"},
        {"f100_classic", "STM32F100VE", false, "QEMU: целей qemu и debug-qemu нет: у STM32F100VE 32 КБ ОЗУ"},
        {"bluepill", nullptr, false,
         "QEMU: целей qemu и debug-qemu нет: платы с STM32F103 в QEMU нет (stm32vldiscovery - это "
         "STM32F100RB)"},
        {"f100_classic", nullptr, true, "QEMU: цель qemu - из вашего CMakeLists.txt"},
    };
    const TempDir temp;
    for (const QemuCase& tree : cases) {
        const std::string name = std::string(tree.project) + "-" + (tree.device ? tree.device : "own") +
                                 (tree.earlierLists ? "-earlier" : "");
        SCOPED_TRACE(name);
        const fs::path dir = temp.path / name;
        if (tree.earlierLists)
            WriteText(dir / "CMakeLists.txt", ReadText(kFixtures / "earlier_CMakeLists.txt"));
        std::vector<std::string> args{"generate",
                                      (kFixtures / (std::string(tree.project) + ".vornesk")).string(),
                                      "--firmware", dir.string()};
        if (tree.device)
            args.insert(args.end(), {"--device", tree.device});
        const ProcessRun generate = Vornesk(args);
        ASSERT_EQ(generate.exitCode, 0) << Shown(generate);

        const RunIn inTree{.workDir = dir.string(), .pathFirst = tools->bin()};
        const ProcessRun configure = RunProcess({VORNESK_CMAKE, "-B", "build", "-G", "Unix Makefiles",
                                                 "--toolchain", "cmake/arm-none-eabi.cmake"},
                                                120, inTree);
        ASSERT_EQ(configure.exitCode, 0) << Shown(configure);
        EXPECT_NE(configure.out.find(tree.said), std::string::npos) << configure.out;
        EXPECT_TRUE(fs::is_regular_file(dir / "build" / "compile_commands.json"));
        EXPECT_EQ(fs::exists(dir / "build" / "vornesk-qemu.gdb"), tree.earlierLists);
        if (!tree.earlierLists)
            for (const char* target : {"qemu", "debug-qemu"}) {
                const ProcessRun run =
                    RunProcess({VORNESK_CMAKE, "--build", "build", "--target", target}, 60, inTree);
                EXPECT_NE(run.exitCode, 0) << target << " exists:\n" << Shown(run);
            }
    }
}

// A tree builds in any folder a shell accepts: its paths reach the compiler,
// the linker and the tools' commands quoted. The `qemu` target's command is
// run dry (make -n, ninja -t commands) and the gdb script of `debug-qemu` read back. CMake makes
// no custom target in a build folder with `#` in its path: there the firmware
// still builds and a build folder elsewhere (with Ninja) has the targets. A tree written
// by an earlier version (its CMakeLists.txt with -T and the script's full
// path) is mended by vornesk.cmake. `;` and `"` CMake cannot build in at all:
// refused before anything is written.
TEST(FirmwareTreeFolders, AnyFolderAShellAcceptsBuilds) {
    const std::optional<DeviceToolchain> tools = FindDeviceToolchain();
    if (!tools)
        return;
    const struct {
        const char* folder;
        bool earlierLists;
    } cases[] = {
        {"with blanks", false}, {"dollar$HOME", false}, {"hash#x", false},    {"quote'x", false},
        {"Прошивка", false},    {"brace}{x", false},    {"all $#' Я", false}, {"dollar$x", true},
    };
    const TempDir temp;
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.earlierLists ? ", earlier CMakeLists.txt" : ""));
        const fs::path dir = temp.path / std::to_string(++number) / c.folder;
        if (c.earlierLists)
            WriteText(dir / "CMakeLists.txt", ReadText(kFixtures / "earlier_CMakeLists.txt"));
        const ProcessRun generate =
            Vornesk({"generate", (kFixtures / "f100_classic.vornesk").string(), "--firmware", dir.string()});
        ASSERT_EQ(generate.exitCode, 0) << Shown(generate);
        const bool hash = std::string_view(c.folder).find('#') != std::string_view::npos;
        // A build folder of the tree's own, and for # one without it.
        const fs::path build = hash ? temp.path / (std::to_string(number) + "-build") : dir / "build";
        const RunIn inTree{.workDir = dir.string(), .pathFirst = tools->bin()};
        const auto cmake = [&](std::vector<std::string> args) {
            args.insert(args.begin(), VORNESK_CMAKE);
            return RunProcess(args, 300, inTree);
        };
        if (hash) {
            const ProcessRun configure = cmake({"-B", "build", "-G", "Unix Makefiles", "--toolchain",
                                                "cmake/arm-none-eabi.cmake", "-DCMAKE_C_FLAGS=-Werror"});
            ASSERT_EQ(configure.exitCode, 0) << Shown(configure);
            EXPECT_NE(
                configure.out.find("flash, debug, qemu, debug-qemu: не созданы - CMake не создаёт целей "
                                   "в папке сборки с # в пути"),
                std::string::npos)
                << configure.out;
            const ProcessRun built = cmake({"--build", "build"});
            ASSERT_EQ(built.exitCode, 0) << Shown(built);
            EXPECT_TRUE(fs::is_regular_file(dir / "build" / "firmware.elf"));
        }
        // Make's own build files break on # in the sources' path, Ninja's do not.
        const char* generator = hash ? "Ninja" : "Unix Makefiles";
        const ProcessRun configure = cmake({"-B", build.string(), "-G", generator, "--toolchain",
                                            "cmake/arm-none-eabi.cmake", "-DCMAKE_C_FLAGS=-Werror"});
        ASSERT_EQ(configure.exitCode, 0) << Shown(configure);
        const ProcessRun built = cmake({"--build", build.string()});
        ASSERT_EQ(built.exitCode, 0) << Shown(built);
        ASSERT_TRUE(fs::is_regular_file(build / "firmware.elf"));
        // The earlier file has a qemu target of its own; vornesk.cmake's is ours.
        if (!c.earlierLists) {
            const ProcessRun qemu =
                hash ? cmake({"--build", build.string(), "--target", "qemu", "--", "-t", "commands", "qemu"})
                     : cmake({"--build", build.string(), "--target", "qemu", "--", "-n"});
            ASSERT_EQ(qemu.exitCode, 0) << Shown(qemu);
            // The command's words as the shell takes them: what QEMU gets.
            const std::size_t at = qemu.out.find("qemu-system-arm ");
            ASSERT_NE(at, std::string::npos) << qemu.out;
            const std::string line = qemu.out.substr(at, qemu.out.find('\n', at) - at);
            const ProcessRun words =
                RunProcess({"/bin/sh", "-c", "set -- " + line + "; for w; do echo \"$w\"; done"});
            EXPECT_NE(words.out.find("\n-kernel\n" + (build / "firmware.elf").string() + "\n"),
                      std::string::npos)
                << line << "\n"
                << words.out;
        }
        const std::string script = ReadText(build / "vornesk-qemu.gdb");
        std::string quoted = (build / "firmware.elf").string();
        for (std::size_t at = 0; (at = quoted.find('\'', at)) != std::string::npos; at += 4)
            quoted.replace(at, 1, "'\\''");
        EXPECT_NE(script.find(" -kernel '" + quoted + "' "), std::string::npos) << script;
    }
    for (const char* folder : {"semi;colon", "double\"quote"}) {
        SCOPED_TRACE(folder);
        const fs::path dir = temp.path / folder;
        const ProcessRun generate =
            Vornesk({"generate", (kFixtures / "f100_classic.vornesk").string(), "--firmware", dir.string()});
        EXPECT_EQ(generate.exitCode, 2);
        EXPECT_NE(generate.err.find("», а CMake в такой папке ничего не собирает"), std::string::npos)
            << generate.err;
        EXPECT_FALSE(fs::exists(dir));
    }
}

} // namespace
