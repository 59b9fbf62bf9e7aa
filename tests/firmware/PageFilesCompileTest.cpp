// Every file plain `vornesk generate` writes compiles alone for the device:
// arm-none-eabi-gcc -fsyntax-only with -Wall -Wextra -Werror
// -Wmissing-prototypes, each file its own translation unit, against our
// register header through the CMSIS stand-in a firmware tree carries, under
// the names of both CMSIS headers. The projects of the table between them
// bring out every variant of each page's text; markers per project show that
// its variants are still the ones written (the HSI clocks without CSS and NMI
// handler, a page without interrupts without a handler, a USART the page
// leaves off without a console).

#include "dma/GenDmaCode.h"
#include "project/CodeFiles.h"
#include "project/Firmware.h"
#include "project/Project.h"

#include "firmware/DeviceToolchain.h"
#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace vornesk;
using project::Project;
using vornesk::testing::DeviceToolchain;
using vornesk::testing::ProcessRun;
using vornesk::testing::ReadText;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;
using vornesk::testing::WriteText;

namespace fs = std::filesystem;

namespace {

struct Marker {
    const char* file;
    const char* text; // what the file holds in this variant
};

struct CompileCase {
    const char* name;
    Project project;
    std::vector<Marker> holds; // the variants this project brings out
    std::vector<Marker> lacks = {};
};

// STM32F103xx from an 8 MHz crystal to 72 MHz.
Project F103At72MHz() {
    Project p;
    p.clock.device = project::DeviceLine::F103;
    p.clock.pllFromHse = true;
    p.clock.pllMul = 9;
    p.clock.sysClk = clock::SysClkSource::Pll;
    p.clock.apb1Divider = 2;
    p.clock.adcDivider = 6;
    p.clock.hseOn = true;
    p.clock.pllOn = true;
    return p;
}

std::vector<CompileCase> Cases() {
    std::vector<CompileCase> cases;

    // The window's start: HSI only, port A's pin tested for 1, the polled
    // USART1 driver, DMA1 channel 4 for USART1_TX without interrupts, the RTC
    // from LSE without interrupts.
    cases.push_back({"defaults",
                     Project{},
                     {{"clock.c", "RCC_CFGR_SW_HSI;"},
                      {"gpio_input.c", "if(GPIOA->IDR & GPIO_IDR_IDR0)"},
                      {"usart.c", "unsigned char USART1_ReceiveData(void)"},
                      {"dma.c", "void USART1_TX_DMA_Init(void)"}},
                     {{"clock.c", "NMI_Handler"}, {"usart.c", "IRQHandler"}, {"dma.c", "IRQHandler"}}});

    // F100 with PREDIV1: 24 MHz crystal / 3 * 3, the clock security system
    // and its NMI handler. Port B locked, set and reset bit by bit, a pin
    // tested for 0. USART2 with both interrupts; its TX on channel 7, 16 bits,
    // every DMA interrupt. The RTC from LSI with every interrupt.
    Project f100 = {};
    f100.clock.hseMHz = 24;
    f100.clock.prediv1 = 3;
    f100.clock.pllFromHse = true;
    f100.clock.pllMul = 3;
    f100.clock.sysClk = clock::SysClkSource::Pll;
    f100.clock.hseOn = true;
    f100.clock.pllOn = true;
    f100.gpio = {{{'B', 0x000F, project::PinMode::Output50MHz, project::InputConfig::Floating,
                   project::OutputConfig::AlternatePushPull, true}},
                 0,
                 {{"GpioOutput", 'B', 0x0005, 0x000A, true, true}},
                 0,
                 {{"GpioInput", 'B', 3, gpio::InputStatement::TestPinLow}},
                 0};
    f100.usarts.front().usart = 2;
    f100.usarts.front().baudRate = "115200";
    f100.usarts.front().rxneInterrupt = true;
    f100.usarts.front().tcInterrupt = true;
    f100.dmaChannels.front().channel = 7;
    f100.dmaChannels.front().request = "USART2_TX";
    f100.dmaChannels.front().peripheralSize = 1;
    f100.dmaChannels.front().memorySize = 1;
    f100.dmaChannels.front().halfTransferInterrupt = true;
    f100.dmaChannels.front().transferCompleteInterrupt = true;
    f100.dmaChannels.front().transferErrorInterrupt = true;
    f100.rtcs.front() = {rtc::RtcSource::Lsi, true, true, true};
    cases.push_back({"f100_prediv1_css",
                     f100,
                     {{"clock.c", "RCC_CFGR2_PREDIV1"},
                      {"clock.c", "void NMI_Handler"},
                      {"gpio_config.c", "LCKR"},
                      {"gpio_output.c", "BSRR"},
                      {"usart.c", "void USART2_IRQHandler"},
                      {"dma.c", "void DMA1_Channel7_IRQHandler"},
                      {"rtc.c", "void RTC_IRQHandler"}}});

    // F103 with PLLXTPRE: 16 MHz / 2 * 9, USB from 72 MHz / 1.5. Port C written
    // as a whole and read as a whole. USART3 receiving by interrupt, and by
    // DMA on channel 3, 32 bits, circular. The RTC from HSE/128 with the
    // second interrupt.
    Project half = F103At72MHz();
    half.clock.hseMHz = 16;
    half.clock.hseHalfToPll = true;
    half.clock.usbDivideBy1_5 = true;
    half.gpio = {{{'C', 0xFF00, project::PinMode::Output2MHz, project::InputConfig::Floating,
                   project::OutputConfig::PushPull, false}},
                 0,
                 {{"GpioOutput", 'C', 0x1200, 0x0300, false, true}},
                 0,
                 {{"GpioInput", 'C', 0, gpio::InputStatement::ReadPort}},
                 0};
    half.usarts.front().usart = 3;
    half.usarts.front().baudRate = "57600";
    half.usarts.front().rxneInterrupt = true;
    half.dmaChannels.front().channel = 3;
    half.dmaChannels.front().request = "USART3_RX";
    half.dmaChannels.front().peripheralSize = 2;
    half.dmaChannels.front().memorySize = 2;
    half.dmaChannels.front().readFromMemory = false;
    half.dmaChannels.front().circular = true;
    half.rtcs.front() = {rtc::RtcSource::HseDiv128, true, false, false};
    cases.push_back({"f103_pll_hse_half",
                     half,
                     {{"clock.c", "RCC_CFGR_PLLXTPRE;"},
                      {"clock.c", "~RCC_CFGR_USBPRE;"},
                      {"gpio_output.c", "GPIOC->ODR = 0x1200;"},
                      {"gpio_input.c", "tmp = GPIOC->IDR;"},
                      {"usart.c", "void USART3_IRQHandler(void)"},
                      {"dma.c", "PSIZE_1;"},
                      {"dma.c", "MSIZE_1;"}}});

    // F103 straight from HSE, with CSS. A pull-up input on port A read as one
    // pin. USART1 on its remapped pins with the transmit interrupt, 9 data
    // bits; USART1_RX on channel 5, 16-bit peripheral into 8-bit memory, the
    // error interrupt. The RTC from LSE with the alarm alone.
    Project hse = F103At72MHz();
    hse.clock.sysClk = clock::SysClkSource::Hse;
    hse.clock.pllOn = false;
    hse.gpio = {{{'A', 0x0101, project::PinMode::Input, project::InputConfig::PullUp,
                  project::OutputConfig::PushPull, false}},
                0,
                {{"GpioOutput", 'A', 0, 0, true, true}},
                0,
                {{"GpioInput", 'A', 8, gpio::InputStatement::ReadPin}},
                0};
    hse.usarts.front().remap = usart::UsartRemap::Full;
    hse.usarts.front().wordLength = usart::WordLength::Bits9;
    hse.usarts.front().stopBits = usart::StopBits::One;
    hse.usarts.front().tcInterrupt = true;
    hse.dmaChannels.front().channel = 5;
    hse.dmaChannels.front().request = "USART1_RX";
    hse.dmaChannels.front().peripheralSize = 1;
    hse.dmaChannels.front().memorySize = 0;
    hse.dmaChannels.front().readFromMemory = false;
    hse.dmaChannels.front().transferErrorInterrupt = true;
    hse.rtcs.front() = {rtc::RtcSource::Lse, false, true, false};
    cases.push_back({"f103_hse_remap",
                     hse,
                     {{"clock.c", "void NMI_Handler"},
                      {"usart.c", "AFIO_MAPR_USART1_REMAP"},
                      {"usart.c", "void USART1_IRQHandler"},
                      {"dma.c", "void DMA1_Channel5_IRQHandler"}}});

    // F100 from the PLL on HSI/2: no crystal, no CSS, no NMI handler. Analog
    // inputs; USART1 without its clock and module switched on by the page, so
    // no console; ADC1 on channel 1 with the half and complete interrupts.
    Project hsi = {};
    hsi.clock.pllMul = 6;
    hsi.clock.sysClk = clock::SysClkSource::Pll;
    hsi.clock.pllOn = true;
    hsi.gpio.chosen().pins = 0x0003;
    hsi.gpio.chosen().inputConfig = project::InputConfig::Analog;
    hsi.usarts.front().clockOn = false;
    hsi.usarts.front().moduleOn = false;
    hsi.dmaChannels.front().channel = 1;
    hsi.dmaChannels.front().request = "ADC1";
    hsi.dmaChannels.front().halfTransferInterrupt = true;
    hsi.dmaChannels.front().transferCompleteInterrupt = true;
    cases.push_back({"f100_pll_hsi",
                     hsi,
                     {{"clock.c", "~RCC_CFGR_PLLSRC;"},
                      {"dma.c", "void StartDMAChannel1(unsigned int LengthBufer)"},
                      {"dma.c", "void DMA1_Channel1_IRQHandler"}},
                     {{"clock.c", "NMI_Handler"}, {"vornesk.h", "VORNESK_CONSOLE"}}});

    // F103 on HSI alone; port D's pins at 10 MHz, open drain, and two more
    // groups; ADC1 on channel 1 without interrupts.
    Project f103hsi = {};
    f103hsi.clock.device = project::DeviceLine::F103;
    // Three groups on two ports: the second, chosen one locks.
    f103hsi.gpio = {{{'D', 0x00F0, project::PinMode::Output10MHz, project::InputConfig::Floating,
                      project::OutputConfig::OpenDrain, false},
                     {'B', 0x0300, project::PinMode::Output50MHz, project::InputConfig::Floating,
                      project::OutputConfig::AlternatePushPull, true},
                     {'D', 0x0003, project::PinMode::Input, project::InputConfig::PullUp,
                      project::OutputConfig::PushPull, false}},
                    1,
                    {{"GpioOutput", 'B', 0x0010, 0, true, true}},
                    0,
                    {{"GpioInput", 'B', 4, gpio::InputStatement::TestPinHigh}},
                    0};
    f103hsi.dmaChannels.front().channel = 1;
    f103hsi.dmaChannels.front().request = "ADC1";
    cases.push_back({"f103_hsi_adc",
                     f103hsi,
                     {{"clock.c", "RCC_CFGR_SW_HSI;"},
                      {"clock.c", "STM32F103xx"},
                      {"dma.c", "unsigned char GetStateDMAChannel1(void)"},
                      {"gpio_config.c", "GPIOB->LCKR|=  GPIO_LCKR_LCK9;"},
                      {"gpio_output.c", "GPIOB->BSRR"}},
                     {{"clock.c", "RCC_CR_CSSON"}, {"dma.c", "IRQHandler"}}});

    // Two of each: USART1 and USART3 with interrupts, the receive buffers of
    // both on channels 5 and 3, two outputs and two inputs; no RTC.
    Project several = F103At72MHz();
    several.usarts.front().rxneInterrupt = true;
    several.usarts.push_back(several.usarts.front());
    several.usarts.back().usart = 3;
    several.usarts.back().tcInterrupt = true;
    several.dmaChannels = {dma::ChannelSetUp(5, "32", {}), dma::ChannelSetUp(3, "8", {})};
    several.dmaChannels.back().transferCompleteInterrupt = true;
    several.gpio.outputs = {{"LedOn", 'B', 0x0001, 0, true, true}, {"AllOff", 'B', 0, 0x0003, false, false}};
    several.gpio.inputs = {{"ButtonPressed", 'A', 0, gpio::InputStatement::TestPinLow},
                           {"PortB", 'B', 0, gpio::InputStatement::ReadPort}};
    several.rtcs.clear();
    cases.push_back({"two_of_each",
                     several,
                     {{"usart.c", "void USART3_IRQHandler(void)"},
                      {"dma.c", "unsigned char BuffRxd[32];"},
                      {"dma.c", "unsigned char BuffRxd3[8];"},
                      {"dma.c", "void DMA1_Channel3_IRQHandler"},
                      {"gpio_output.c", "void AllOff(void)"},
                      {"gpio_input.c", "uint32_t PortB(void)"}},
                     {{"rtc.c", "Rtc"}, {"gpio_output.c", "GpioOutput"}}});
    return cases;
}

// The diagnostics of one compiler run, each with the source line it names.
std::string Diagnostics(const ProcessRun& run, const fs::path& dir) {
    static const std::regex located(R"(^(\S+\.[ch]):(\d+):(\d+): (.*)$)");
    std::istringstream lines(run.err);
    std::ostringstream out;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, located)) {
            out << "    " << line << "\n";
            continue;
        }
        const fs::path file = fs::path(m[1].str());
        const int number = std::stoi(m[2].str());
        std::istringstream source(ReadText(file.is_absolute() ? file : dir / file));
        std::string text;
        for (int i = 0; i < number && std::getline(source, text); ++i) {
        }
        out << "  " << fs::relative(file, dir).generic_string() << ":" << number << ": " << m[4].str() << "\n"
            << "      | " << text << "\n";
    }
    return out.str();
}

TEST(PageFilesCompile, EachFileAloneUnderBothHeaders) {
    const std::optional<DeviceToolchain> tools = vornesk::testing::FindDeviceToolchain();
    if (!tools)
        return;
    const TempDir temp;
    for (const CompileCase& c : Cases()) {
        for (const text::CmsisHeader header : {text::CmsisHeader::Classic, text::CmsisHeader::Current}) {
            Project p = c.project;
            p.options.header = header;
            const std::string headerName(text::HeaderFileName(header));
            SCOPED_TRACE(std::string(c.name) + ".vornesk, " + headerName);
            const fs::path dir = temp.path / c.name / headerName;

            std::vector<std::string> sources;
            std::map<std::string, std::string> written;
            for (const project::SourceFile& file : project::CodeFiles(p, std::string(c.name) + ".vornesk")) {
                ASSERT_TRUE(file.bytes) << file.name << ": " << file.bytes.error();
                WriteText(dir / file.name, *file.bytes);
                written[file.name] = *file.bytes;
                if (file.name.ends_with(".c"))
                    sources.push_back((dir / file.name).string());
            }
            // The firmware tree's stand-in for the CMSIS header; the register
            // header itself from the sources.
            const auto tree =
                project::FirmwareFiles(p, std::string(c.name) + ".vornesk", (dir / "tree").string());
            ASSERT_TRUE(tree) << tree.error();
            bool standIn = false;
            for (const auto& file : *tree)
                if (fs::path(file.path) == dir / "tree" / "generated" / "cmsis" / headerName) {
                    WriteText(dir / "cmsis" / headerName, file.bytes);
                    standIn = true;
                }
            ASSERT_TRUE(standIn) << "the firmware tree has no generated/cmsis/" << headerName;

            for (const Marker& m : c.holds)
                EXPECT_NE(written[m.file].find(m.text), std::string::npos)
                    << m.file << " no longer holds \"" << m.text << "\": the table lost its variant";
            for (const Marker& m : c.lacks)
                EXPECT_EQ(written[m.file].find(m.text), std::string::npos)
                    << m.file << " holds \"" << m.text << "\"";

            std::vector<std::string> argv{tools->cc,
                                          "-std=c11",
                                          "-mcpu=cortex-m3",
                                          "-mthumb",
                                          "-fsyntax-only",
                                          "-Wall",
                                          "-Wextra",
                                          "-Werror",
                                          "-Wmissing-prototypes",
                                          "-fno-diagnostics-show-caret",
                                          "-I" + dir.string(),
                                          "-I" + (dir / "cmsis").string(),
                                          "-I" VORNESK_SOURCE_DIR "/src/firmware/registers"};
            argv.insert(argv.end(), sources.begin(), sources.end());
            const ProcessRun run = RunProcess(argv, 120);
            EXPECT_EQ(run.exitCode, 0)
                << "the files of " << c.name << ".vornesk (" << headerName << ") do not compile alone:\n"
                << Diagnostics(run, dir);
        }
    }
}

} // namespace
