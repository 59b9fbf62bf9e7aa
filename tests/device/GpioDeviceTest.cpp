// The GPIO generators' text compiled and run against the register model.
#include "device/DeviceHarness.h"

#include "gpio/PinConfig.h"
#include "gpio/PortInput.h"
#include "gpio/PortOutput.h"
#include "project/CodeFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vornesk::device {
namespace {

// The result goes into the generated C text as a literal as well as into labels. Sixteen bytes are
// enough for 0x, the eight digits of a 32-bit value and the terminator.
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string PortReg(char port, const char* reg) {
    return std::string("GPIO") + port + "." + reg;
}

// The four bits of a pin in CRL/CRH: MODE in the low pair, CNF in the high pair.
unsigned ExpectedNibble(int modeCode, int cnfCode) {
    // The index runs by speed while the hardware codes do not: 10 MHz is 01 and 2 MHz is 10, so
    // mode codes 1 and 2 can't be passed through.
    static const unsigned modeBits[] = {0b00, 0b10, 0b01, 0b11}; // input, 2, 10, 50 MHz
    // Input configurations count from 0 and output ones from 4. Pull-down, code 3, shares CNF 2
    // with pull-up, as the ODR bit chooses between them. Mode 2 with configuration 5 gives CNF 1,
    // and the result is 1 << 2 | 1 = 5.
    const unsigned cnf = modeCode == 0 ? (cnfCode == 3 ? 2u : static_cast<unsigned>(cnfCode))
                                       : static_cast<unsigned>(cnfCode - 4);
    return cnf << 2 | modeBits[modeCode];
}

constexpr unsigned kOdrBefore = 0x5AA5; // pull-ups and pull-downs must move these bits

std::string Describe(const gpio::PinConfigSettings& s) {
    return std::string("port ") + s.port + ", pins " + Hex(s.pinMask) + ", mode " +
           std::to_string(s.pinModeCode) + ", cnf " + std::to_string(s.pinCnfCode) + (s.lock ? ", lock" : "");
}

// Sixteen rows come from the loops and seven are written out. Each holds the mode, configuration,
// port, lock and pin mask in that order.
std::vector<gpio::PinConfigSettings> PinConfigTable() {
    std::vector<gpio::PinConfigSettings> rows;
    // Every mode with every configuration it offers, on all sixteen pins.
    const char ports[] = "ABCDEFG";
    // k runs on over both loops so the ports take turns; the modulus 7 also keeps the index off
    // the string's terminator.
    int k = 0;
    for (int mode = 0; mode <= 3; ++mode) {
        for (int cnf = mode == 0 ? 0 : 4; cnf <= (mode == 0 ? 3 : 7); ++cnf)
            rows.push_back({mode, cnf, ports[k++ % 7], false, 0xFFFF});
    }
    // A few pins: the others keep their reset configuration; pins 7 and 8 sit
    // on both sides of the CRL/CRH boundary.
    rows.push_back({2, 5, 'G', false, 0x8181});
    rows.push_back({0, 2, 'B', false, 0x0240});
    rows.push_back({0, 0, 'A', false, 0x0001});
    // Lock: every ticked pin must be locked, whatever the mode.
    rows.push_back({0, 1, 'A', true, 0x0401});
    rows.push_back({3, 7, 'C', true, 0xFFFF});
    rows.push_back({0, 0, 'F', true, 0x8000});
    rows.push_back({1, 4, 'E', true, 0x00FF});
    return rows;
}

TEST(GpioDevice, PinConfigurationLeavesEveryPinAsSet) {
    const auto table = PinConfigTable();
    std::vector<DeviceCase> cases;
    for (const auto& s : table) {
        // The setup seeds ODR but enables no clock, so the APB2ENR check shows that the generated
        // text turned the port's clock on itself.
        cases.push_back({Describe(s),
                         WrapInFunction("configure", gpio::GenPinConfig(s)),
                         {"configure"},
                         std::string("GPIO") + s.port + "->ODR = " + Hex(kOdrBefore) + ";",
                         "configure();"});
    }
    RunEachInEachHeader("gpio_config", Line::F103, cases, [&](std::size_t i, const DeviceRun& run) {
        const auto& s = table[i];
        EXPECT_EQ(run.faults, std::vector<std::string>{});
        EXPECT_EQ(run.hungOn, "");
        // IOPAEN is bit 2 and the ports follow in order, so port C is tested with 0x4 << 2 = 0x10.
        EXPECT_NE(run.reg("RCC.APB2ENR") & (0x4u << (s.port - 'A')), 0u) << "the port clock";
        const unsigned nibble = ExpectedNibble(s.pinModeCode, s.pinCnfCode);
        unsigned odr = kOdrBefore;
        for (int pin = 0; pin < 16; ++pin) {
            const std::uint32_t cr = run.reg(PortReg(s.port, pin < 8 ? "CRL" : "CRH"));
            // Each pin has four bits, counted anew in each register: pin 10 is read from CRH at
            // shift 8. Pins outside the mask must still hold 4, the reset value.
            const unsigned actual = (cr >> (4 * (pin % 8))) & 0xFu;
            const bool ticked = (s.pinMask >> pin) & 1u;
            EXPECT_EQ(actual, ticked ? nibble : 0x4u) << "pin " << pin;
            // Only pull-up and pull-down inputs may move ODR. Pins 6 and 9 as pull-ups on port B
            // turn 0x5AA5 into 0x5AE5, as bit 9 was already set.
            if (ticked && s.pinModeCode == 0 && s.pinCnfCode == 2)
                odr |= 1u << pin;
            if (ticked && s.pinModeCode == 0 && s.pinCnfCode == 3)
                odr &= ~(1u << pin);
        }
        EXPECT_EQ(run.reg(PortReg(s.port, "ODR")), odr) << "pull-up sets, pull-down clears the pin's ODR bit";
        // Bit 16 is LCKK. The mask 0x0401 with a lock gives 0x10401, and a row without a lock must
        // leave the register at 0.
        EXPECT_EQ(run.reg(PortReg(s.port, "LCKR")), s.lock ? 0x10000u | s.pinMask : 0u)
            << "LCKK and the ticked pins";
    });
}

// A board's groups on two ports, two of them on port A and both locking:
// every port ends as its groups say, and LCKR locks the pins of both groups
// although a port takes only its first key sequence.
TEST(GpioDevice, GroupsOnTwoPortsLeaveEveryPortAsTheySay) {
    // Port A's two locking masks, 0x0003 and 0x0600, must end together as 0x10603, so the text has
    // to gather both before the key sequence. No pin is in two groups, so the order of the groups
    // doesn't change the expected state.
    const std::vector<gpio::PinConfigSettings> groups = {
        {0, 2, 'A', true, 0x0003},  // PA0, PA1: pull-up inputs, locked
        {1, 4, 'C', false, 0x2000}, // PC13: the LED, 2 MHz push-pull
        {3, 6, 'A', true, 0x0600},  // PA9, PA10: 50 MHz alternate push-pull, locked
        {0, 3, 'C', false, 0x0101}, // PC0, PC8: pull-down inputs
    };
    const DeviceCase run{"two ports, four groups",
                         WrapInFunction("configure", gpio::GenPinGroups(groups)),
                         {"configure"},
                         "GPIOA->ODR = " + Hex(kOdrBefore) + "; GPIOC->ODR = " + Hex(kOdrBefore) + ";",
                         "configure();"};
    RunEachInEachHeader("gpio_groups", Line::F103, {run}, [&](std::size_t, const DeviceRun& result) {
        EXPECT_EQ(result.faults, std::vector<std::string>{});
        EXPECT_EQ(result.hungOn, "");
        for (const char port : {'A', 'C'}) {
            SCOPED_TRACE(std::string("port ") + port);
            EXPECT_NE(result.reg("RCC.APB2ENR") & (0x4u << (port - 'A')), 0u) << "the port clock";
            unsigned odr = kOdrBefore;
            unsigned locked = 0;
            for (int pin = 0; pin < 16; ++pin) {
                unsigned expected = 0x4u; // the reset state: a floating input
                for (const auto& g : groups) {
                    if (g.port != port || ((g.pinMask >> pin) & 1u) == 0)
                        continue;
                    expected = ExpectedNibble(g.pinModeCode, g.pinCnfCode);
                    if (g.pinModeCode == 0 && g.pinCnfCode == 2)
                        odr |= 1u << pin;
                    if (g.pinModeCode == 0 && g.pinCnfCode == 3)
                        odr &= ~(1u << pin);
                    if (g.lock)
                        locked |= 1u << pin;
                }
                const std::uint32_t cr = result.reg(PortReg(port, pin < 8 ? "CRL" : "CRH"));
                EXPECT_EQ((cr >> (4 * (pin % 8))) & 0xFu, expected) << "pin " << pin;
            }
            // Port A ends at 0x5AA7 because its pull-ups set bits 0 and 1. Port C ends at 0x5AA4:
            // pull-down clears bit 0, and bit 8 was clear before.
            EXPECT_EQ(result.reg(PortReg(port, "ODR")), odr);
            EXPECT_EQ(result.reg(PortReg(port, "LCKR")), locked ? 0x10000u | locked : 0u);
        }
    });
}

// On a 36-, 48- or 64-pin package a firmware's GpioConfig first puts PD0
// and PD1 onto the oscillator pins; then they are outputs like any other.
TEST(GpioDevice, Pd01RemapComesWithItsClockAndLeavesThePinsAsSet) {
    std::vector<std::string> lines = project::Pd01RemapLines();
    const std::vector<gpio::PinConfigSettings> outputs = {{1, 4, 'D', false, 0x0003}}; // 2 MHz push-pull
    const std::vector<std::string> groups = gpio::GenPinGroups(outputs);
    // The groups go behind the remap lines, so the pins are configured after the remap is written.
    lines.insert(lines.end(), groups.begin(), groups.end());
    const DeviceCase run{"PD0 and PD1 on OSC_IN/OSC_OUT",
                         WrapInFunction("configure", lines),
                         {"configure"},
                         "",
                         "configure();"};
    RunEachInEachHeader("gpio_pd01", Line::F103, {run}, [&](std::size_t, const DeviceRun& result) {
        EXPECT_EQ(result.faults, std::vector<std::string>{});
        // AFIOEN is bit 0 and IOPDEN bit 5. MAPR is then compared as a whole, so a remap of
        // something else would show.
        EXPECT_EQ(result.reg("RCC.APB2ENR") & 0x21u, 0x21u) << "AFIOEN and IOPDEN";
        EXPECT_EQ(result.reg("AFIO.MAPR"), 0x8000u) << "PD01_REMAP alone";
        EXPECT_EQ(result.reg(PortReg('D', "CRL")) & 0xFFu, 0x22u) << "PD0 and PD1 as 2 MHz outputs";
    });
}

// In bit-by-bit form only the marked pins change: 0x00F0 with 0x8001 set and 0x0020 reset becomes
// 0x80D1. In whole-port form unmarked pins become 0 too, so the same masks give 0x8001. Two empty
// masks therefore leave ODR alone in the first form and clear it in the second.
TEST(GpioDevice, OutputStatementsDriveTheMarkedPins) {
    const struct {
        gpio::PortOutputSettings settings;
        unsigned odrBefore, odrAfter;
    } rows[] = {
        {{0x8001, 0x0020, 'C', true}, 0x00F0, 0x80D1},  // others untouched
        {{0x8001, 0x0020, 'C', false}, 0x00F0, 0x8001}, // the whole port: RES and blank both 0
        {{0x0000, 0xFFFF, 'G', true}, 0xFFFF, 0x0000},  {{0xFFFF, 0x0000, 'D', true}, 0x0000, 0xFFFF},
        {{0x0000, 0x0000, 'A', true}, 0x1234, 0x1234}, // no line at all
        {{0x0000, 0x0000, 'B', false}, 0x1234, 0x0000},
    };
    std::vector<DeviceCase> cases;
    for (const auto& row : rows) {
        const auto& s = row.settings;
        // The port's clock comes first in the setup, ahead of the ODR value; the output statements
        // are tested by themselves, without a pin configuration.
        cases.push_back({std::string("port ") + s.port + " set " + Hex(s.setMask) + " reset " +
                             Hex(s.resetMask) + (s.bitByBit ? " bit by bit" : " whole port"),
                         WrapInFunction("drive", gpio::GenPortOutput(s)),
                         {"drive"},
                         "RCC->APB2ENR = RCC_APB2ENR_IOP" + std::string(1, s.port) + "EN;\nGPIO" + s.port +
                             "->ODR = " + Hex(row.odrBefore) + ";",
                         "drive();"});
    }
    RunEachInEachHeader("gpio_output", Line::F100, cases, [&](std::size_t i, const DeviceRun& run) {
        EXPECT_EQ(run.faults, std::vector<std::string>{});
        EXPECT_EQ(run.reg(PortReg(rows[i].settings.port, "ODR")), rows[i].odrAfter);
    });
}

TEST(GpioDevice, InputStatementsReadThePin) {
    constexpr unsigned kIdr = 0xA5C3;
    const struct {
        gpio::PortInputSettings settings;
        bool readsTmp;
        unsigned tmp;
    } rows[] = {
        {{gpio::InputStatement::ReadPin, 0, 'A'}, true, 1},
        {{gpio::InputStatement::ReadPin, 2, 'B'}, true, 0},
        {{gpio::InputStatement::ReadPin, 15, 'G'}, true, 1},
        {{gpio::InputStatement::ReadPin, 14, 'C'}, true, 0},
        {{gpio::InputStatement::ReadPort, 0, 'E'}, true, kIdr},
        {{gpio::InputStatement::TestPinHigh, 9, 'D'}, false, 0},
        {{gpio::InputStatement::TestPinLow, 10, 'F'}, false, 0},
    };
    std::vector<DeviceCase> cases;
    for (const auto& row : rows) {
        const auto& s = row.settings;
        cases.push_back({std::string("port ") + s.port + " pin " + std::to_string(s.pin) + " statement " +
                             std::to_string(static_cast<int>(s.statement)),
                         WrapInFunction("sample", {gpio::GenPortInput(s)}),
                         {"sample"},
                         // GpioConfig has clocked the port before the statement reads it
                         std::string("RCC->APB2ENR = RCC_APB2ENR_IOP") + s.port + "EN;\nGPIO" + s.port +
                             "->IDR = " + Hex(kIdr) + ";",
                         "sample();"});
    }
    RunEachInEachHeader("gpio_input", Line::F103, cases, [&](std::size_t i, const DeviceRun& run) {
        EXPECT_EQ(run.faults, std::vector<std::string>{});
        if (rows[i].readsTmp) {
            EXPECT_EQ(run.value("tmp"), rows[i].tmp);
        }
    });
}

} // namespace
} // namespace vornesk::device
