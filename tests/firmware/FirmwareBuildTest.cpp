// The startup file and linker script as arm-none-eabi-gcc builds them with
// newlib-nano, read back from the linked image: the vector table word by
// word, the stack pointer, .data's initial values in flash, the image's size.

#include "firmware/LinkerScript.h"
#include "firmware/Startup.h"

#include "firmware/DeviceToolchain.h"
#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace vornesk::firmware;
using Toolchain = vornesk::testing::DeviceToolchain;
using vornesk::testing::ProcessRun;
using vornesk::testing::ReadText;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;
using vornesk::testing::WriteText;

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kFlashBase = 0x08000000;
constexpr std::uint32_t kRamBase = 0x20000000;
constexpr std::size_t kCoreWords = 16; // the stack pointer and the Cortex-M3's 15 exceptions

// The user's main.c: a strong USART1 handler, an initialised variable and a
// malloc, which brings in newlib's sbrk and with it the script's `end`.
constexpr const char* kMainSource = R"(#include <stdint.h>
#include <stdlib.h>

volatile uint32_t marker = 0xC0DE5EEDu;
volatile uint32_t received;

void USART1_IRQHandler(void);
void USART1_IRQHandler(void) {
    received += 3u;
}

int main(void) {
    volatile char* block = malloc(16);
    if (block)
        block[0] = 1;
    for (;;)
        marker++;
}
)";

// A page file as the generator writes one: its handler weak, so that the
// user's may replace it.
constexpr const char* kPageSource = R"(#pragma weak DMA1_Channel4_IRQHandler
volatile int transferDone;

void DMA1_Channel4_IRQHandler(void);
void DMA1_Channel4_IRQHandler(void) {
    transferDone = 1;
}
)";

const std::vector<std::string> kPageHandlers = {"DMA1_Channel4_IRQHandler"};

// What the build of one firmware folder left: the linker's messages, and the
// image and symbols when it linked.
struct Image {
    ProcessRun link;
    std::vector<std::uint8_t> bytes;              // the flash image, from 0x08000000
    std::map<std::string, std::uint32_t> symbols; // address of every symbol
    std::map<std::string, std::uint32_t> sizes;   // size of those nm gives one
    bool linked() const { return link.exitCode == 0; }
    std::uint32_t word(std::size_t index) const {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | bytes.at(index * 4 + static_cast<std::size_t>(i));
        return value;
    }
};

// The files as `vornesk generate` writes them (each behind a first line of
// its own), built with the firmware tree's flags, read back.
Image Build(const Toolchain& tools, const fs::path& dir, const Device& device,
            const std::vector<std::string>& pageHandlers, const std::string& mainSource) {
    WriteText(dir / "startup.c", "/* Создано программой Ворнеск. */\n" + StartupSource(device, pageHandlers));
    WriteText(dir / "script.ld", "/* Создано программой Ворнеск. */\n" + LinkerScript(device));
    WriteText(dir / "pages.c", kPageSource);
    WriteText(dir / "main.c", mainSource);
    const fs::path elf = dir / "firmware.elf";
    const fs::path bin = dir / "firmware.bin";
    Image image;
    // startup.c first: were its alias of a page's handler still there, the
    // linker would keep that first weak definition and the test would see it.
    std::vector<std::string> command{tools.cc,
                                     "-std=c11",
                                     "-mcpu=cortex-m3",
                                     "-mthumb",
                                     "-Os",
                                     "-Wall",
                                     "-Wextra",
                                     "-Werror",
                                     "-Wstrict-prototypes",
                                     "-nostartfiles",
                                     "-nodefaultlibs",
                                     "-T",
                                     (dir / "script.ld").string()};
    for (const char* source : {"startup.c", "pages.c", "main.c"})
        command.push_back((dir / source).string());
    // newlib-nano, the small C library, and its library without system calls.
    command.insert(command.end(), {"-Wl,--start-group", "-lc_nano", "-lnosys", "-lgcc", "-Wl,--end-group",
                                   "-o", elf.string()});
    image.link = RunProcess(command, 120);
    if (!image.linked())
        return image;
    const ProcessRun copy = RunProcess({tools.objcopy, "-O", "binary", elf.string(), bin.string()}, 60);
    EXPECT_EQ(copy.exitCode, 0) << copy.err;
    const std::string bytes = ReadText(bin);
    image.bytes.assign(bytes.begin(), bytes.end());
    const ProcessRun nm = RunProcess({tools.nm, "--print-size", elf.string()}, 60);
    EXPECT_EQ(nm.exitCode, 0) << nm.err;
    std::istringstream lines(nm.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string field; words >> field;)
            fields.push_back(field);
        if (fields.size() == 3) {
            image.symbols[fields[2]] = static_cast<std::uint32_t>(std::stoul(fields[0], nullptr, 16));
        } else if (fields.size() == 4) {
            image.symbols[fields[3]] = static_cast<std::uint32_t>(std::stoul(fields[0], nullptr, 16));
            image.sizes[fields[3]] = static_cast<std::uint32_t>(std::stoul(fields[1], nullptr, 16));
        }
    }
    return image;
}

std::string LinkFailure(const ProcessRun& run) {
    std::string text = "the firmware did not build: " + run.err;
    if (run.err.find("-lc_nano") != std::string::npos)
        text += "\nnewlib-nano is missing: install the Debian package libnewlib-arm-none-eabi";
    return text;
}

// Handlers main.c defines for the occasion, by word: each a function of its
// own, so that the word that holds its address shows where the table put it.
struct Probe {
    std::size_t word;
    const char* handler;
};

std::string WithProbes(std::string source, const std::vector<Probe>& probes) {
    unsigned step = 5;
    for (const Probe& probe : probes) {
        const std::string name = probe.handler;
        source += "\nvoid " + name + "(void);\nvoid " + name +
                  "(void) {\n    received += " + std::to_string(step++) + "u;\n}\n";
    }
    return source;
}

constexpr std::size_t Irq(std::size_t irq) {
    return kCoreWords + irq;
}

// The Cortex-M3's exceptions, the same on every device.
const std::vector<Probe> kCoreProbes = {{2, "NMI_Handler"},        {3, "HardFault_Handler"},
                                        {6, "UsageFault_Handler"}, {11, "SVC_Handler"},
                                        {14, "PendSV_Handler"},    {15, "SysTick_Handler"}};

// One vector table: a device of each line and density, how many peripheral
// words its manual gives it, words that are reserved and handlers at their
// IRQ numbers from the manual, chosen where the tables differ.
struct TableCase {
    const char* device;
    std::size_t irqCount;
    std::vector<std::size_t> reservedIrqs;
    std::vector<Probe> probes;
};

// Low density has no TIM4, I2C2, SPI2 or USART3 on either line: their words
// are reserved there; medium density has them at the same numbers.
const std::vector<Probe> kMediumDensityProbes = {{Irq(30), "TIM4_IRQHandler"},
                                                 {Irq(33), "I2C2_EV_IRQHandler"},
                                                 {Irq(34), "I2C2_ER_IRQHandler"},
                                                 {Irq(36), "SPI2_IRQHandler"},
                                                 {Irq(39), "USART3_IRQHandler"}};

const TableCase kTableCases[] = {
    // Value line, low and medium density: one ADC, no USB or CAN, TIM15-TIM17
    // beside TIM1, HDMI-CEC, then TIM6 with the DAC and TIM7 after a gap.
    {"STM32F100C4",
     56,
     {19, 20, 21, 22, 30, 33, 34, 36, 39, 43, 53},
     {{Irq(18), "ADC1_IRQHandler"},
      {Irq(24), "TIM1_BRK_TIM15_IRQHandler"},
      {Irq(26), "TIM1_TRG_COM_TIM17_IRQHandler"},
      {Irq(29), "TIM3_IRQHandler"},
      {Irq(35), "SPI1_IRQHandler"},
      {Irq(40), "EXTI15_10_IRQHandler"},
      {Irq(41), "RTCAlarm_IRQHandler"},
      {Irq(42), "CEC_IRQHandler"},
      {Irq(54), "TIM6_DAC_IRQHandler"},
      {Irq(55), "TIM7_IRQHandler"}}},
    {"STM32F100RB",
     56,
     {19, 20, 21, 22, 43, 53},
     {{Irq(18), "ADC1_IRQHandler"},
      kMediumDensityProbes[0],
      kMediumDensityProbes[1],
      kMediumDensityProbes[2],
      kMediumDensityProbes[3],
      kMediumDensityProbes[4],
      {Irq(42), "CEC_IRQHandler"},
      {Irq(54), "TIM6_DAC_IRQHandler"}}},
    // Value line, high density: TIM12-TIM14, FSMC, TIM5, DMA2 with channel 5 alone at 60.
    {"STM32F100VE",
     61,
     {19, 22, 46, 47, 49},
     {{Irq(30), "TIM4_IRQHandler"},
      {Irq(39), "USART3_IRQHandler"},
      {Irq(42), "CEC_IRQHandler"},
      {Irq(43), "TIM12_IRQHandler"},
      {Irq(45), "TIM14_IRQHandler"},
      {Irq(48), "FSMC_IRQHandler"},
      {Irq(50), "TIM5_IRQHandler"},
      {Irq(54), "TIM6_DAC_IRQHandler"},
      {Irq(59), "DMA2_Channel4_5_IRQHandler"},
      {Irq(60), "DMA2_Channel5_IRQHandler"}}},
    // Performance line, low and medium density: two ADCs, USB and CAN, USB wake-up last.
    {"STM32F103T6",
     43,
     {30, 33, 34, 36, 39},
     {{Irq(18), "ADC1_2_IRQHandler"},
      {Irq(19), "USB_HP_CAN1_TX_IRQHandler"},
      {Irq(29), "TIM3_IRQHandler"},
      {Irq(32), "I2C1_ER_IRQHandler"},
      {Irq(35), "SPI1_IRQHandler"},
      {Irq(31), "I2C1_EV_IRQHandler"},
      {Irq(42), "USBWakeUp_IRQHandler"}}},
    {"STM32F103C8",
     43,
     {},
     {kMediumDensityProbes[0],
      kMediumDensityProbes[1],
      kMediumDensityProbes[2],
      kMediumDensityProbes[3],
      kMediumDensityProbes[4],
      {Irq(18), "ADC1_2_IRQHandler"},
      {Irq(19), "USB_HP_CAN1_TX_IRQHandler"},
      {Irq(20), "USB_LP_CAN1_RX0_IRQHandler"},
      {Irq(22), "CAN1_SCE_IRQHandler"},
      {Irq(24), "TIM1_BRK_IRQHandler"},
      {Irq(40), "EXTI15_10_IRQHandler"},
      {Irq(41), "RTCAlarm_IRQHandler"},
      {Irq(42), "USBWakeUp_IRQHandler"}}},
    // Performance line, high density: TIM8 to DMA2 channels 4 and 5.
    {"STM32F103ZE",
     60,
     {},
     {{Irq(30), "TIM4_IRQHandler"},
      {Irq(36), "SPI2_IRQHandler"},
      {Irq(42), "USBWakeUp_IRQHandler"},
      {Irq(43), "TIM8_BRK_IRQHandler"},
      {Irq(47), "ADC3_IRQHandler"},
      {Irq(49), "SDIO_IRQHandler"},
      {Irq(53), "UART5_IRQHandler"},
      {Irq(54), "TIM6_IRQHandler"},
      {Irq(55), "TIM7_IRQHandler"},
      {Irq(59), "DMA2_Channel4_5_IRQHandler"}}},
};

TEST(FirmwareBuild, VectorTableAsLinked) {
    const std::optional<Toolchain> tools = vornesk::testing::FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    for (const TableCase& table : kTableCases) {
        SCOPED_TRACE(table.device);
        const Device* device = FindDevice(table.device);
        ASSERT_NE(device, nullptr);
        std::vector<Probe> probes = kCoreProbes;
        probes.insert(probes.end(), table.probes.begin(), table.probes.end());
        const Image image =
            Build(*tools, temp.path / table.device, *device, kPageHandlers, WithProbes(kMainSource, probes));
        ASSERT_TRUE(image.linked()) << LinkFailure(image.link);

        const auto at = [&](const std::string& name) {
            EXPECT_TRUE(image.symbols.contains(name)) << name;
            return image.symbols.contains(name) ? image.symbols.at(name) : 0;
        };
        const auto thumb = [&](const std::string& name) { return at(name) | 1u; };
        const std::uint32_t fallback = thumb("Default_Handler");

        // The table's place and length, the stack pointer, reset.
        EXPECT_EQ(at("vectors"), kFlashBase);
        EXPECT_EQ(image.sizes.at("vectors"), 4 * (kCoreWords + table.irqCount));
        EXPECT_EQ(image.word(0), kRamBase + static_cast<std::uint32_t>(device->ramKiB) * 1024);
        EXPECT_EQ(image.word(0), at("_estack"));
        EXPECT_EQ(image.word(1), thumb("Reset_Handler"));
        for (const std::size_t reserved : {7, 8, 9, 10, 13})
            EXPECT_EQ(image.word(reserved), 0u) << "word " << reserved;
        for (const std::size_t irq : table.reservedIrqs)
            EXPECT_EQ(image.word(Irq(irq)), 0u) << "IRQ " << irq;
        for (const Probe& probe : probes) {
            EXPECT_EQ(image.word(probe.word), thumb(probe.handler)) << probe.handler;
            EXPECT_NE(thumb(probe.handler), fallback) << probe.handler;
        }

        // The user's strong handler and the page's weak one are in the table;
        // RTC and USART2, which nobody defines, lead to the fallback.
        EXPECT_EQ(image.word(Irq(37)), thumb("USART1_IRQHandler"));
        EXPECT_EQ(image.word(Irq(14)), thumb("DMA1_Channel4_IRQHandler"));
        EXPECT_NE(thumb("USART1_IRQHandler"), fallback);
        EXPECT_NE(thumb("DMA1_Channel4_IRQHandler"), fallback);
        EXPECT_EQ(image.word(Irq(3)), fallback);
        EXPECT_EQ(image.word(Irq(38)), fallback);

        // .data's initial values in flash at _sidata; the image and the
        // variables fit the device, with the stack's share left.
        const std::uint32_t sidata = at("_sidata") - kFlashBase;
        ASSERT_LT(sidata / 4, image.bytes.size() / 4);
        EXPECT_EQ(image.word(sidata / 4), 0xC0DE5EEDu);
        EXPECT_EQ(at("_sdata"), kRamBase);
        EXPECT_LE(image.bytes.size(), static_cast<std::size_t>(device->flashKiB) * 1024);
        EXPECT_LE(at("end") + static_cast<std::uint32_t>(kMinimumStackBytes), at("_estack"));
    }
}

// The check of the check: with the page's handler left to the startup file's
// weak alias, the vector goes to Default_Handler, which the test above tells.
TEST(FirmwareBuild, PageHandlerNotNamedLosesToTheAlias) {
    const std::optional<Toolchain> tools = vornesk::testing::FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    const Device& device = DefaultDevice(Line::F103);
    const Image image = Build(*tools, temp.path, device, {}, kMainSource);
    ASSERT_TRUE(image.linked()) << LinkFailure(image.link);
    EXPECT_EQ(image.word(Irq(14)), image.symbols.at("Default_Handler") | 1u);
}

// Variables that leave the stack less than its minimum: the link fails and
// says so, on the device with the least RAM.
TEST(FirmwareBuild, LinkFailsWhenTheStackDoesNotFit) {
    const std::optional<Toolchain> tools = vornesk::testing::FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    const Device& device = *FindDevice("STM32F100C4");
    const std::string source = std::string(kMainSource) + "\nvolatile uint8_t buffer[" +
                               std::to_string(device.ramKiB * 1024 - kMinimumStackBytes + 8) + "];\n";
    const Image image = Build(*tools, temp.path, device, kPageHandlers, source);
    EXPECT_FALSE(image.linked());
    EXPECT_NE(image.link.err.find("STM32F100C4: стеку остаётся меньше 1024 байт ОЗУ"), std::string::npos)
        << image.link.err;
}

// The startup file needs nothing but main and the linker script's bounds,
// whatever optimisation the user builds with: at -O2 and -Os GCC would turn
// plain copy and zero loops into calls of memcpy and memset, which pull
// newlib's general versions (396 bytes) into every image.
TEST(FirmwareBuild, StartupCallsNoLibraryAtAnyOptimisation) {
    const std::optional<Toolchain> tools = vornesk::testing::FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    const fs::path source = temp.path / "startup.c";
    const fs::path object = temp.path / "startup.o";
    for (const Device* device : {FindDevice("STM32F103C8"), FindDevice("STM32F100VE")}) {
        ASSERT_NE(device, nullptr);
        WriteText(source, StartupSource(*device, {}));
        for (const char* level : {"-O0", "-O1", "-O2", "-O3", "-Os"}) {
            SCOPED_TRACE(std::string(device->name) + " " + level);
            const ProcessRun compile =
                RunProcess({tools->cc, "-std=c11", "-mcpu=cortex-m3", "-mthumb", level, "-Wall", "-Wextra",
                            "-Werror", "-c", source.string(), "-o", object.string()},
                           60);
            ASSERT_EQ(compile.exitCode, 0) << compile.err;
            const ProcessRun nm =
                RunProcess({tools->nm, "--undefined-only", "--format=just-symbols", object.string()}, 60);
            ASSERT_EQ(nm.exitCode, 0) << nm.err;
            std::istringstream lines(nm.out);
            std::vector<std::string> undefined;
            for (std::string line; std::getline(lines, line);)
                undefined.push_back(line);
            std::sort(undefined.begin(), undefined.end());
            EXPECT_EQ(undefined, (std::vector<std::string>{"_ebss", "_edata", "_estack", "_sbss", "_sdata",
                                                           "_sidata", "main"}));
        }
    }
}

} // namespace
