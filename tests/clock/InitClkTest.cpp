#include "clock/InitClk.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

using vornesk::clock::ClockMode;
using vornesk::clock::ClockModel;
using vornesk::clock::Frequency;
using vornesk::clock::GenInitClk;
using vornesk::testing::MatchesFixture;

namespace {

ClockModel F103(ClockModel model) {
    model.deviceIsF103 = true;
    return model;
}

ClockModel WithMode(ClockMode mode) {
    ClockModel model;
    model.clockMode = mode;
    return model;
}

// The whole text of every variant on both device lines, each with settings
// that bring out what that variant writes differently.
struct WholeTextCase {
    const char* fixture;
    ClockModel model;
};

ClockModel HsiAllPrescalers() {
    ClockModel m = F103(WithMode(ClockMode::Hsi));
    m.ahbDivider = 512;
    m.apb1Divider = 16;
    m.apb2Divider = 2;
    m.adcDivider = 8;
    return m;
}

ClockModel Hse12MHzF100() {
    ClockModel m = WithMode(ClockMode::Hse);
    m.hseMHz = 12;
    m.apb2Divider = 4;
    m.sysClk = Frequency::MHz(12);
    return m;
}

ClockModel Hse16MHzF103() {
    ClockModel m = F103(WithMode(ClockMode::Hse));
    m.hseMHz = 16;
    m.hseDivider = 2;
    m.sysClk = Frequency::MHz(16);
    return m;
}

ClockModel PllFromHse24MHzF100() {
    ClockModel m = WithMode(ClockMode::PllFromHse);
    m.pllSourceHse = true;
    m.pllMul = 3;
    m.sysClk = Frequency::MHz(24);
    return m;
}

// The example of a typical 72 MHz F103 set-up.
ClockModel PllFromHse72MHzF103() {
    ClockModel m = F103(WithMode(ClockMode::PllFromHse));
    m.pllSourceHse = true;
    m.pllMul = 9;
    m.apb1Divider = 2;
    m.adcDivider = 6;
    m.sysClk = Frequency::MHz(72);
    return m;
}

// The same 72 MHz from a two-digit crystal.
ClockModel PllFromHse12MHzF103() {
    ClockModel m = PllFromHse72MHzF103();
    m.hseMHz = 12;
    m.pllMul = 6;
    return m;
}

ClockModel PllFromHsi64MHz(bool f103) {
    ClockModel m = WithMode(ClockMode::PllFromHsi);
    m.deviceIsF103 = f103;
    m.pllMul = 16;
    m.sysClk = Frequency::MHz(64);
    if (f103)
        m.ahbDivider = 2;
    return m;
}

void PrintTo(const WholeTextCase& c, std::ostream* os) {
    *os << c.fixture;
}

class InitClkWholeText : public ::testing::TestWithParam<WholeTextCase> {};

TEST_P(InitClkWholeText, MatchesFixture) {
    EXPECT_TRUE(MatchesFixture(GenInitClk(GetParam().model), std::string("clock/") + GetParam().fixture));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, InitClkWholeText,
    ::testing::Values(
        // Default state: "}" right after the source switch, no prescaler section.
        WholeTextCase{"initclk_f100_hsi.txt", ClockModel{}},
        // All four sections, the AHB one with a three-digit divider.
        WholeTextCase{"initclk_f103_hsi_all_prescalers.txt", HsiAllPrescalers()},
        // A two-digit crystal pushes the closing "//" one column right.
        WholeTextCase{"initclk_f100_hse_12mhz.txt", Hse12MHzF100()},
        WholeTextCase{"initclk_f103_hse_16mhz.txt", Hse16MHzF103()},
        // PREDIV1 is written also when it does not divide; no FLASH block on the value line.
        WholeTextCase{"initclk_f100_pll_hse_prediv1.txt", PllFromHse24MHzF100()},
        WholeTextCase{"initclk_f103_pll_hse_72mhz.txt", PllFromHse72MHzF103()},
        // The source line is no banner line: its blanks are fixed, so through
        // the PLL too a two-digit crystal pushes the closing "//" one column right.
        WholeTextCase{"initclk_f103_pll_hse_12mhz_72mhz.txt", PllFromHse12MHzF103()},
        // The value line gets no FLASH block even when the PLL is set far too fast.
        WholeTextCase{"initclk_f100_pll_hsi_64mhz.txt", PllFromHsi64MHz(false)},
        // HCLK 32 but SYSCLK 64: two wait states before the switch.
        WholeTextCase{"initclk_f103_pll_hsi_64mhz_ahb2.txt", PllFromHsi64MHz(true)}),
    [](const ::testing::TestParamInfo<WholeTextCase>& info) {
        const std::string name = info.param.fixture;
        return name.substr(0, name.find('.'));
    });

} // namespace
