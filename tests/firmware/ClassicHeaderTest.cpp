// The DMA text against the classic stm32f10x.h as the vendor ships it. The
// standard peripheral library's V3.5.0, which most existing projects include,
// defines DMA_CCR7_PSIZE with a stray comma before its value; our register
// header defines it right and would hide the fault. The stand-in here is our
// register header with that one name redefined as the vendor's header has it.
// Channel 7's text compiles against it, pasted from the memo into a file of
// the user's and built in a firmware tree that names it as its CMSIS; the
// same text with the whole-field name does not, which shows the stand-in
// bites.

#include "dma/DmaRequests.h"
#include "dma/GenDmaCode.h"

#include "firmware/DeviceToolchain.h"
#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using vornesk::dma::DmaSettings;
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

const fs::path kRegisters = fs::path(VORNESK_SOURCE_DIR) / "src" / "firmware" / "registers";

// The vendor's line, spacing and all.
constexpr const char* kStandIn = R"(/* stm32f10x.h V3.5.0 as far as the DMA text goes: the registers of our
   header, and DMA_CCR7_PSIZE as the vendor defines it, a comma before its value. */
#pragma once
#include "vornesk_registers.h"
#undef DMA_CCR7_PSIZE
#define  DMA_CCR7_PSIZE                      , ((uint16_t)0x0300)
)";

// What the vendor's header makes of the whole-field name.
constexpr const char* kCommaError = "expected expression before ','";

// Channel 7's clear of its 8-bit peripheral size, and as it read with the
// whole-field name.
constexpr std::string_view kTwoBits = "~(DMA_CCR7_PSIZE_0 | DMA_CCR7_PSIZE_1)";
constexpr std::string_view kWholeField = "~DMA_CCR7_PSIZE";

fs::path WriteStandIn(const fs::path& dir) {
    WriteText(dir / "stm32f10x.h", kStandIn);
    return dir;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// `text` with channel 7's two bits replaced by the whole-field name; empty
// when it has no such clear.
std::string WithWholeField(std::string text) {
    const std::size_t at = text.find(kTwoBits);
    if (at == std::string::npos)
        return {};
    return text.replace(at, kTwoBits.size(), kWholeField);
}

std::string Shown(const ProcessRun& run) {
    return "exit code " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

// Every channel-7 text of the page: the one USART request at each peripheral
// size, with the state function and with the interrupt handler.
std::vector<DmaSettings> ChannelSevenTexts() {
    std::vector<DmaSettings> texts;
    for (int size = 0; size < 3; ++size)
        for (const bool interrupts : {false, true}) {
            DmaSettings s = vornesk::dma::ChannelSetUp(7, "32", DmaSettings{});
            s.peripheralSize = size;
            s.memorySize = 2 - size;
            s.transferCompleteInterrupt = s.transferErrorInterrupt = interrupts;
            s.circular = interrupts;
            texts.push_back(s);
        }
    return texts;
}

// The memo's text as the user pastes it: a file of theirs that includes the
// header and defines the device, compiled for the device.
ProcessRun CompilePasted(const DeviceToolchain& tools, const fs::path& file, const fs::path& cmsis) {
    // The state function's `return 0;` stands under its `if` on purpose.
    return RunProcess({tools.cc, "-std=c11", "-mcpu=cortex-m3", "-mthumb", "-fsyntax-only", "-Wall",
                       "-Wextra", "-Werror", "-Wno-misleading-indentation", "-DSTM32F10X_MD",
                       "-I" + cmsis.string(), "-I" + kRegisters.string(), file.string()},
                      120);
}

TEST(ClassicHeader, ChannelSevenTextCompilesPastedFromTheMemo) {
    const std::optional<DeviceToolchain> tools = FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    const fs::path standIn = WriteStandIn(temp.path / "vendor");
    bool wholeFieldTried = false;
    for (const DmaSettings& s : ChannelSevenTexts()) {
        const std::string name =
            "psize" + std::to_string(s.peripheralSize) + (s.anyInterrupt() ? "_irq" : "");
        SCOPED_TRACE(name);
        ASSERT_EQ(s.request, "USART2_TX");
        const auto code = vornesk::dma::GenDmaCode(s);
        ASSERT_TRUE(code.ok()) << code.error();
        const std::string text = "#include \"stm32f10x.h\"\n" + Joined(code->lines);
        const fs::path file = temp.path / (name + ".c");
        WriteText(file, text);
        const ProcessRun run = CompilePasted(*tools, file, standIn);
        EXPECT_EQ(run.exitCode, 0) << text << Shown(run);

        // The same text with the whole-field name: the stand-in refuses it as
        // the vendor's header does, and our own header takes it.
        const std::string old = WithWholeField(text);
        if (old.empty())
            continue;
        wholeFieldTried = true;
        const fs::path oldFile = temp.path / (name + "_whole_field.c");
        WriteText(oldFile, old);
        const ProcessRun refused = CompilePasted(*tools, oldFile, standIn);
        EXPECT_NE(refused.exitCode, 0) << Shown(refused);
        EXPECT_NE(refused.err.find(kCommaError), std::string::npos) << Shown(refused);
        WriteText(temp.path / "ours" / "stm32f10x.h", "#include \"vornesk_registers.h\"\n");
        const ProcessRun accepted = CompilePasted(*tools, oldFile, temp.path / "ours");
        EXPECT_EQ(accepted.exitCode, 0) << Shown(accepted);
    }
    EXPECT_TRUE(wholeFieldTried) << "no channel-7 text clears the 8-bit peripheral size";
}

// A firmware tree whose DMA runs on channel 7, built as docs/firmware.md
// says with the user's CMSIS named in VORNESK_CMSIS_DIRS, every warning an
// error; its dma.c written back with the whole-field name does not build.
TEST(ClassicHeader, ChannelSevenTreeBuildsWithTheVendorsHeader) {
    const std::optional<DeviceToolchain> tools = FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    std::string project = ReadText(fs::path(VORNESK_FIXTURES_DIR) / "firmware" / "f100_classic.vornesk");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"channel\": 4,", "\"channel\": 7,"},
                                   {"\"request\": \"USART1_TX\"", "\"request\": \"USART2_TX\""},
                                   {"\"usart\": 1,", "\"usart\": 2,"}}) {
        const std::size_t at = project.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        project.replace(at, from.size(), to);
    }
    const fs::path projectFile = temp.path / "channel7.vornesk";
    WriteText(projectFile, project);
    const fs::path tree = temp.path / "fw";
    const ProcessRun generate =
        RunProcess({VORNESK_PROGRAM, "generate", projectFile.string(), "--firmware", tree.string()}, 60);
    ASSERT_EQ(generate.exitCode, 0) << Shown(generate);
    const fs::path dmaFile = tree / "generated" / "dma.c";
    const std::string dma = ReadText(dmaFile);
    ASSERT_NE(dma.find("void USART2_TX_DMA_Init(void)"), std::string::npos) << dma;
    ASSERT_NE(dma.find(kTwoBits), std::string::npos) << dma;

    const fs::path standIn = WriteStandIn(temp.path / "vendor");
    const RunIn inTree{.workDir = tree.string(), .pathFirst = tools->bin()};
    const ProcessRun configure = RunProcess(
        {VORNESK_CMAKE, "-B", "build", "--toolchain", "cmake/arm-none-eabi.cmake", "-DCMAKE_C_FLAGS=-Werror",
         "-DVORNESK_CMSIS_DIRS=" + standIn.string() + ";" + kRegisters.string()},
        120, inTree);
    ASSERT_EQ(configure.exitCode, 0) << Shown(configure);
    EXPECT_NE(configure.out.find("CMSIS: stm32f10x.h из " + standIn.string()), std::string::npos)
        << Shown(configure);
    const ProcessRun build = RunProcess({VORNESK_CMAKE, "--build", "build"}, 300, inTree);
    EXPECT_EQ(build.exitCode, 0) << Shown(build);
    EXPECT_TRUE(fs::is_regular_file(tree / "build" / "firmware.elf"));

    WriteText(dmaFile, WithWholeField(dma));
    const ProcessRun refused = RunProcess({VORNESK_CMAKE, "--build", "build"}, 300, inTree);
    EXPECT_NE(refused.exitCode, 0) << Shown(refused);
    EXPECT_NE((refused.out + refused.err).find(kCommaError), std::string::npos) << Shown(refused);
}

} // namespace
