// The USART driver text compiled and run against the register model.
#include "device/DeviceHarness.h"

#include "project/CodeFiles.h"
#include "project/ProjectSamples.h"
#include "project/ProjectSubjects.h"
#include "support/CodeReader.h"
#include "text/NumberText.h"
#include "usart/UsartCode.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vornesk::device {
namespace {

using usart::Parity;
using usart::StopBits;
using usart::UsartSettings;
using usart::WordLength;

struct UsartCase {
    const char* name;
    UsartSettings settings;
    // What the case does after USARTn_Init(), with the names of this USART.
    const char* afterInit;
};

// {USART} stands for the USART's name in `afterInit`.
const UsartCase kCases[] = {
    {"USART1 defaults, polled send and receive",
     {},
     "{USART}_SendData(0x41);\nhw_value(\"received\", {USART}_ReceiveData());"},
    {"USART1 remapped, 9 bits, 1.5 stop bits, 921600 on 72MHz",
     {.remap = usart::UsartRemap::Full,
      .clock = vornesk::clock::Frequency::MHz(72),
      .baudText = "921600",
      .wordLength = WordLength::Bits9,
      .stopBits = StopBits::OneAndHalf},
     "{USART}_SendData(0xC5);\nhw_value(\"received\", {USART}_ReceiveData());"},
    {"USART2, 0.5 stop bits, typed with a leading zero",
     {.usartNumber = 2,
      .clockName = "PCLK1",
      .clock = vornesk::clock::Frequency::MHz(36),
      .baudText = "019200",
      .stopBits = StopBits::Half},
     "{USART}_SendData(0x55);\nhw_value(\"received\", {USART}_ReceiveData());"},
    {"USART3, 1 stop bit, transfer-complete interrupt",
     {.usartNumber = 3,
      .clockName = "PCLK1",
      .clock = vornesk::clock::Frequency::MHz(24),
      .baudText = "57600",
      .stopBits = StopBits::One,
      .tcInterrupt = true},
     "{USART}_IRQHandler();"},
    {"USART1, receive interrupt",
     {.clock = vornesk::clock::Frequency::MHz(8), .baudText = "115200", .rxneInterrupt = true},
     "{USART}_IRQHandler();"},
    {"USART2, module, transmitter and receiver off",
     {.usartNumber = 2, .clockName = "PCLK1", .moduleOn = false, .transmitterOn = false, .receiverOn = false},
     ""},
    {"USART2, clock off, both interrupts",
     {.usartNumber = 2,
      .clockName = "PCLK1",
      .clock = vornesk::clock::Frequency::MHz(36),
      .baudText = "115200",
      .wordLength = WordLength::Bits9,
      .stopBits = StopBits::One,
      .clockOn = false,
      .receiverOn = false,
      .tcInterrupt = true,
      .rxneInterrupt = true},
     ""},
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The four CRL/CRH bits of a pin.
unsigned Nibble(const DeviceRun& run, char port, int pin) {
    const std::uint32_t cr = run.reg(std::string("GPIO") + port + (pin < 8 ? ".CRL" : ".CRH"));
    return (cr >> (4 * (pin % 8))) & 0xFu;
}

// SR's flags clear by writing 0. A byte that arrives between the send
// function's read of SR and its write must keep its RXNE: writing back what
// was read (SR &= ~TC) would clear it and lose the byte, as the second case
// shows of the model.
TEST(UsartDevice, ByteArrivingWhileTcIsClearedIsKept) {
    const auto code = usart::GenUsartCode(usart::UsartSettings{});
    ASSERT_TRUE(code.ok()) << code.error();
    std::vector<std::string> readModifyWrite = code->lines;
    for (const char* line :
         {"void ClearTcByReadModifyWrite(void)", "{", "  USART1->SR &= ~USART_SR_TC;", "}"})
        readModifyWrite.push_back(line);
    const std::string setup = "hw.rx_on_sr_write = 1;\nhw_usart_receive(1, 0x5A);";
    const std::string report = "hw_value(\"rxne\", (USART1->SR & USART_SR_RXNE) != 0);";
    RunEachInEachHeader(
        "usart_tc", Line::F103,
        {{"generated send function",
          code->lines,
          {"USART1_Init", "USART1_SendData", "USART1_ReceiveData"},
          setup,
          "USART1_Init();\nUSART1_SendData(0x41);\n" + report + "\nhw_value(\"rx\", USART1_ReceiveData());"},
         {"read-modify-write of SR",
          readModifyWrite,
          {"USART1_Init", "USART1_SendData", "USART1_ReceiveData", "ClearTcByReadModifyWrite"},
          setup,
          "USART1_Init();\nUSART1->DR = 0x41;\nwhile((USART1->SR & USART_SR_TC)==0) {}\n"
          "ClearTcByReadModifyWrite();\n" +
              report}},
        [](std::size_t i, const DeviceRun& run) {
            EXPECT_EQ(run.hungOn, "");
            if (i == 0) {
                EXPECT_EQ(run.value("rxne"), 1u) << "the byte's RXNE was cleared";
                EXPECT_EQ(run.value("rx"), 0x5Au);
                EXPECT_EQ(run.reg("USART1.SR") & 0x40u, 0u) << "TC stays set";
            } else {
                EXPECT_EQ(run.value("rxne"), 0u) << "the model does not clear flags written back as 0";
            }
        });
}

TEST(UsartDevice, DriverSetsUpTheUsartAndMovesBytes) {
    std::vector<DeviceCase> cases;
    for (const auto& c : kCases) {
        const auto code = usart::GenUsartCode(c.settings);
        ASSERT_TRUE(code.ok()) << c.name << ": " << code.error();
        const std::string name = usart::UsartName(c.settings.usartNumber);
        cases.push_back({c.name,
                         code->lines,
                         {name + "_Init", name + "_SendData", name + "_ReceiveData", name + "_IRQHandler"},
                         "hw_usart_receive(" + std::to_string(c.settings.usartNumber) + ", 0x5A);",
                         name + "_Init();\n" + Replace(c.afterInit, "{USART}", name)});
    }
    RunEachInEachHeader("usart", Line::F103, cases, [&](std::size_t i, const DeviceRun& run) {
        const auto& s = kCases[i].settings;
        const std::string name = usart::UsartName(s.usartNumber);
        const auto rate = usart::GenUsartCode(s)->baudRate;
        EXPECT_EQ(run.hungOn, "");

        // Clocks: the pin port, the alternate functions, the USART itself.
        const bool remapped = s.remap == usart::UsartRemap::Full && s.usartNumber == 1;
        const bool portB = s.usartNumber == 3 || remapped;
        const std::uint32_t apb2 = run.reg("RCC.APB2ENR"), apb1 = run.reg("RCC.APB1ENR");
        EXPECT_EQ(apb2 & 0xDu, portB ? 0x9u : 0x5u) << "IOPxEN and AFIOEN";
        const bool usartClock =
            s.usartNumber == 1 ? (apb2 & 0x4000u) != 0 : (apb1 & (1u << (15 + s.usartNumber))) != 0;
        EXPECT_EQ(usartClock, s.clockOn);
        EXPECT_EQ(run.reg("AFIO.MAPR"), remapped ? 0x4u : 0u);

        // Pins: TX alternate push-pull at 50 MHz, RX floating input.
        const char port = portB ? 'B' : 'A';
        const int tx = s.usartNumber == 2 ? 2 : s.usartNumber == 3 ? 10 : remapped ? 6 : 9;
        EXPECT_EQ(Nibble(run, port, tx), 0xBu) << "TX pin";
        EXPECT_EQ(Nibble(run, port, tx + 1), 0x4u) << "RX pin";

        // Baud rate: the value the page shows, and the rate it implies.
        const std::uint32_t brr = run.reg(name + ".BRR");
        EXPECT_EQ(brr, rate.brr);
        const long double pclk = s.clock.hz();
        EXPECT_NEAR(static_cast<double>(pclk / brr), static_cast<double>(rate.baud), rate.baud * 0.05);

        const std::uint32_t cr1 = run.reg(name + ".CR1"), cr2 = run.reg(name + ".CR2");
        EXPECT_EQ((cr1 >> 12) & 1u, s.wordLength == WordLength::Bits9 ? 1u : 0u) << "M";
        EXPECT_EQ((cr2 >> 12) & 3u, static_cast<unsigned>(s.stopBits)) << "STOP";
        const unsigned irqBit = 36 + static_cast<unsigned>(s.usartNumber) - 32; // USART1_IRQn is 37
        EXPECT_EQ((run.reg("NVIC.ISER1") >> irqBit) & 1u, s.tcInterrupt || s.rxneInterrupt ? 1u : 0u);

        if (!s.clockOn) {
            // What follows the clock switch-off cannot reach the USART: its
            // writes are lost, and its reads give 0.
            for (const auto& fault : run.faults)
                EXPECT_TRUE(fault == name + ".CR1 written while " + name + "EN is off" ||
                            fault == name + ".CR1 read while " + name + "EN is off")
                    << fault;
            return;
        }
        EXPECT_EQ(run.faults, std::vector<std::string>{});
        EXPECT_EQ((cr1 >> 13) & 1u, s.moduleOn ? 1u : 0u) << "UE";
        EXPECT_EQ((cr1 >> 3) & 1u, s.transmitterOn ? 1u : 0u) << "TE";
        EXPECT_EQ((cr1 >> 2) & 1u, s.receiverOn ? 1u : 0u) << "RE";
        EXPECT_EQ((cr1 >> 6) & 1u, s.tcInterrupt ? 1u : 0u) << "TCIE";
        EXPECT_EQ((cr1 >> 5) & 1u, s.rxneInterrupt ? 1u : 0u) << "RXNEIE";

        const std::uint32_t sr = run.reg(name + ".SR");
        if (s.tcInterrupt || s.rxneInterrupt) {
            // The handler leaves no flag of its causes standing.
            if (s.rxneInterrupt) {
                EXPECT_EQ(sr & 0x20u, 0u) << "RXNE, once the handler read the byte";
            }
            if (s.tcInterrupt) {
                EXPECT_EQ(sr & 0x40u, 0u) << "TC cleared by the handler";
            }
        } else if (std::string(kCases[i].afterInit).find("SendData") != std::string::npos) {
            ASSERT_EQ(run.events.size(), 1u);
            EXPECT_EQ(run.events[0].rfind(name + " sent 0x", 0), 0u) << run.events[0];
            EXPECT_EQ(sr & 0x40u, 0u) << "SendData clears TC after the byte";
            EXPECT_EQ(run.value("received"), 0x5Au);
        }
    });
}

// Each pin group of each USART, with flow control off, on, and half on:
// AFIO_MAPR selects the group, the ports its pins use are clocked (and no
// other), TX and RTS are alternate push-pull outputs, RX a floating input,
// CTS an input pulled up, and CR3 holds CTSE and RTSE as asked. A pin of
// flow control left off keeps its reset state, a floating input.
TEST(UsartDevice, PinGroupsAndFlowControlSetMaprPinsAndCr3) {
    using usart::UsartRemap;
    const struct {
        int usart;
        UsartRemap remap;
        std::uint32_t mapr;
        char txPort;
        int tx, rx;
        char flowPort;
        int cts, rts;
    } groups[] = {
        {1, UsartRemap::None, 0x00, 'A', 9, 10, 'A', 11, 12},
        {1, UsartRemap::Full, 0x04, 'B', 6, 7, 'A', 11, 12},
        {2, UsartRemap::None, 0x00, 'A', 2, 3, 'A', 0, 1},
        {2, UsartRemap::Full, 0x08, 'D', 5, 6, 'D', 3, 4},
        {3, UsartRemap::None, 0x00, 'B', 10, 11, 'B', 13, 14},
        {3, UsartRemap::Partial, 0x10, 'C', 10, 11, 'B', 13, 14},
        {3, UsartRemap::Full, 0x30, 'D', 8, 9, 'D', 11, 12},
    };
    const struct { bool cts, rts; } flows[] = {{false, false}, {true, true}, {true, false}, {false, true}};
    struct Case {
        std::size_t group;
        bool cts, rts;
    };
    std::vector<Case> runs;
    std::vector<DeviceCase> table;
    for (std::size_t g = 0; g < std::size(groups); ++g)
        for (const auto& flow : flows) {
            UsartSettings s{.usartNumber = groups[g].usart,
                            .remap = groups[g].remap,
                            .ctsOn = flow.cts,
                            .rtsOn = flow.rts};
            if (s.usartNumber != 1)
                s.clockName = "PCLK1";
            const auto code = usart::GenUsartCode(s);
            ASSERT_TRUE(code.ok()) << code.error();
            const std::string name = usart::UsartName(s.usartNumber);
            table.push_back({name + " group " + std::to_string(static_cast<int>(s.remap)) +
                                 (flow.cts ? ", CTS" : "") + (flow.rts ? ", RTS" : ""),
                             code->lines,
                             {name + "_Init", name + "_SendData", name + "_ReceiveData"},
                             "",
                             name + "_Init();"});
            runs.push_back({g, flow.cts, flow.rts});
        }
    RunEachInEachHeader("usart_pins", Line::F103, table, [&](std::size_t i, const DeviceRun& run) {
        const auto& g = groups[runs[i].group];
        const bool cts = runs[i].cts, rts = runs[i].rts;
        EXPECT_EQ(run.hungOn, "");
        EXPECT_EQ(run.faults, std::vector<std::string>{}) << "every write reaches a clocked peripheral";
        EXPECT_EQ(run.reg("AFIO.MAPR"), g.mapr);

        std::uint32_t ports = 1u << (2 + g.txPort - 'A');
        if (cts || rts)
            ports |= 1u << (2 + g.flowPort - 'A');
        EXPECT_EQ(run.reg("RCC.APB2ENR") & 0x1FDu, ports | 0x1u) << "IOPxEN and AFIOEN";

        EXPECT_EQ(Nibble(run, g.txPort, g.tx), 0xBu) << "TX";
        EXPECT_EQ(Nibble(run, g.txPort, g.rx), 0x4u) << "RX";
        EXPECT_EQ(Nibble(run, g.flowPort, g.cts), cts ? 0x8u : 0x4u) << "CTS";
        EXPECT_EQ((run.reg(std::string("GPIO") + g.flowPort + ".ODR") >> g.cts) & 1u, cts ? 1u : 0u)
            << "CTS pulled up";
        EXPECT_EQ(Nibble(run, g.flowPort, g.rts), rts ? 0xBu : 0x4u) << "RTS";

        const std::uint32_t cr3 = run.reg(usart::UsartName(g.usart) + ".CR3");
        EXPECT_EQ((cr3 >> 9) & 1u, cts ? 1u : 0u) << "CTSE";
        EXPECT_EQ((cr3 >> 8) & 1u, rts ? 1u : 0u) << "RTSE";
    });
}

// Parity sets PCE and PS as chosen, and M for the 9-bit frame that 8 data
// bits and the parity bit fill. The data register then holds the parity bit
// above the byte (the model puts it there, as the line carries it): the
// driver's receive function and the firmware's console read the byte alone.
TEST(UsartDevice, ParityFrameAndReceivedBytesWithoutTheParityBit) {
    const struct {
        const char* name;
        Parity parity;
        unsigned byte; // one whose parity bit is 1: 0xA4 holds three ones, 0xA5 four
        unsigned pce, ps, m;
    } cases[] = {
        {"none", Parity::None, 0xA5, 0, 0, 0},
        {"even", Parity::Even, 0xA4, 1, 0, 1},
        {"odd", Parity::Odd, 0xA5, 1, 1, 1},
    };
    // The console of vornesk_init.c, without its #include of vornesk.h.
    const std::vector<std::string> init = project::InitLines({}, project::Console{"USART1"});
    const std::vector<std::string> console(init.begin() + 2, init.end());
    std::vector<DeviceCase> table;
    for (const auto& c : cases) {
        const auto code = usart::GenUsartCode({.parity = c.parity});
        ASSERT_TRUE(code.ok()) << c.name << ": " << code.error();
        std::vector<std::string> lines = code->lines;
        lines.insert(lines.end(), console.begin(), console.end());
        const std::string byte = std::to_string(c.byte);
        table.push_back(
            {c.name,
             lines,
             {"USART1_Init", "USART1_SendData", "USART1_ReceiveData", "VorneskInit",
              "VorneskConsoleWriteByte", "VorneskConsoleWrite", "VorneskConsoleRead", "VorneskConsoleEcho"},
             "hw_usart_receive(1, " + byte + ");\nhw_usart_receive(1, " + byte + ");",
             "USART1_Init();\nhw_value(\"driver\", USART1_ReceiveData());\n"
             "hw_value(\"dr\", USART1->DR);\nhw_value(\"console\", (unsigned long)VorneskConsoleRead());"});
    }
    RunEachInEachHeader("usart_parity", Line::F103, table, [&](std::size_t i, const DeviceRun& run) {
        const auto& c = cases[i];
        EXPECT_EQ(run.hungOn, "");
        EXPECT_EQ(run.faults, std::vector<std::string>{});
        const std::uint32_t cr1 = run.reg("USART1.CR1");
        EXPECT_EQ((cr1 >> 10) & 1u, c.pce) << "PCE";
        EXPECT_EQ((cr1 >> 9) & 1u, c.ps) << "PS";
        EXPECT_EQ((cr1 >> 12) & 1u, c.m) << "M";
        EXPECT_EQ(run.value("dr"), c.byte | c.pce << 8) << "the word as received";
        EXPECT_EQ(run.value("driver"), c.byte);
        EXPECT_EQ(run.value("console"), c.byte);
    });
}

// The file's lines after its first comment, its #include of vornesk.h and the
// empty line that follows: what the cases compile against the model's header.
std::vector<std::string> AfterInclude(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\n', at);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return {lines.begin() + 3, lines.end()};
}

// The console's rate whether HSE starts or not: a project's InitClk, its
// USART driver and its VorneskInit, run as the firmware runs them. With a dead
// crystal InitClk stays on HSI, every bus at 8 MHz, and VorneskInit gives the
// USART the BRR for that; the bit time is then the bus clock over BRR, as the
// registers leave them, within 2 % of the rate the project asks.
TEST(UsartDevice, TheConsoleKeepsItsRateWhenHseDoesNotStart) {
    const auto project = [](bool f103, int usart, const char* baud) {
        project::Project p = testing::F103At72MHz(); // HSE 8 MHz through the PLL, APB1 / 2
        for (const project::FirmwarePage& page : project::FirmwarePages())
            p.firmware.*page.chosen =
                page.key == std::string_view("clock") || page.key == std::string_view("usart");
        p.usarts.front().usart = usart;
        p.usarts.front().baudRate = baud;
        if (!f103) {
            p.clock.device = project::DeviceLine::F100;
            p.clock.pllMul = 3; // 24 MHz
            p.clock.apb1Divider = 2;
            p.clock.adcDivider = 2;
        }
        return p;
    };
    const struct {
        const char* name;
        project::Project project;
    } projects[] = {
        {"Blue Pill: USART1 on PCLK2 72 MHz", project(true, 1, "115200")},
        {"USART2 on PCLK1 36 MHz", project(true, 2, "115200")},
        {"value line: USART1 on PCLK2 24 MHz", project(false, 1, "115200")},
        {"value line: USART2 on PCLK1 12 MHz", project(false, 2, "9600")},
    };
    for (const bool f103 : {true, false}) {
        struct Run {
            std::string usart;
            bool hseDead;
            unsigned long baud;
        };
        std::vector<Run> runs;
        std::vector<DeviceCase> table;
        for (const auto& p : projects) {
            if (p.project.clock.deviceIsF103() != f103)
                continue;
            const auto driver = project::UsartCodeOf(p.project, p.project.usarts.front());
            ASSERT_TRUE(driver.ok()) << p.name << ": " << driver.error();
            const auto files = project::CodeFiles(p.project, "p.vornesk", false);
            const auto init = std::find_if(files.begin(), files.end(), [](const project::SourceFile& f) {
                return f.name == project::kInitFile;
            });
            ASSERT_TRUE(init != files.end() && init->bytes.ok()) << p.name;
            std::vector<std::string> code = project::InitClkLines(p.project);
            code.insert(code.end(), driver->lines.begin(), driver->lines.end());
            const std::vector<std::string> initLines = AfterInclude(*init->bytes);
            code.insert(code.end(), initLines.begin(), initLines.end());
            std::vector<std::string> names;
            for (const project::CodeFunction& f : project::DefinitionsIn(code).functions)
                names.push_back(f.name);
            for (const bool dead : {false, true}) {
                table.push_back({std::string(p.name) + (dead ? ", HSE dead" : ", HSE running"), code, names,
                                 dead ? "hw.hse_dead = 1;" : "",
                                 "hw_value(\"VorneskInit\", VorneskInit());\nVorneskConsoleWrite(\"A\");"});
                runs.push_back(
                    {usart::UsartName(p.project.usarts.front().usart), dead, driver->baudRate.baud});
            }
        }
        RunEachInEachHeader(
            f103 ? "usart_no_hse_f103" : "usart_no_hse_f100", f103 ? Line::F103 : Line::F100, table,
            [&](std::size_t i, const DeviceRun& run) {
                const Run& r = runs[i];
                EXPECT_EQ(run.hungOn, "");
                EXPECT_EQ(run.faults, std::vector<std::string>{});
                EXPECT_EQ(run.value("VorneskInit"), r.hseDead ? 0u : 1u);
                EXPECT_EQ(run.events, std::vector<std::string>{r.usart + " sent 0x41"});
                const char* bus = r.usart == "USART1" ? "PCLK2" : "PCLK1";
                const long double pclk = run.clocks.at(bus);
                if (r.hseDead) {
                    EXPECT_EQ(pclk, 8e6L) << bus << " on HSI";
                }
                const std::uint32_t brr = run.reg(r.usart + ".BRR");
                ASSERT_NE(brr, 0u);
                const long double bitRate = pclk / brr;
                EXPECT_NEAR(static_cast<double>(bitRate), static_cast<double>(r.baud), r.baud * 0.02)
                    << bus << " " << pclk << " Hz over BRR 0x" << std::hex << brr;
            });
    }
}

} // namespace
} // namespace vornesk::device
