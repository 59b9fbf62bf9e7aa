#include "clock/ClockTree.h"
#include "clock/ClockLimits.h"

#include <gtest/gtest.h>

using namespace vornesk::clock;

namespace {

ClockTreeSettings F100() {
    return {};
}

ClockTreeSettings F103() {
    ClockTreeSettings s;
    s.deviceIsF103 = true;
    return s;
}

// HSE 8 MHz through the PLL to 72 MHz, the usual STM32F103xx set-up.
ClockTreeSettings F103At72() {
    ClockTreeSettings s = F103();
    s.pllSourceHse = true;
    s.pllMulIndex = 7;
    s.sysClk = SysClkSource::Pll;
    return s;
}

} // namespace

TEST(ClockTree, DefaultStateOfBothDiagrams) {
    for (bool f103 : {false, true}) {
        ClockTreeSettings s;
        s.deviceIsF103 = f103;
        const ClockTree t = ComputeClockTree(s);
        EXPECT_EQ(t.hseAtSwitch, "8MHz");
        EXPECT_EQ(t.hseDivided, "8MHz");
        EXPECT_EQ(t.pllInput.text, "4MHz");
        EXPECT_EQ(t.pllClk.text, "8MHz");
        EXPECT_EQ(t.sysClk.text, "8MHz");
        EXPECT_EQ(t.hclk.text, "8MHz");
        EXPECT_EQ(t.sysTimer, "1MHz");
        EXPECT_EQ(t.pclk1.text, "8MHz");
        EXPECT_EQ(t.pclk2.text, "8MHz");
        EXPECT_EQ(t.adcClk.text, "4MHz");
        for (const Readout& r : {t.sysClk, t.pclk1, t.pclk2, t.adcClk})
            EXPECT_FALSE(r.overLimit) << r.text;

        const ClockModel& m = t.model;
        EXPECT_EQ(m.deviceIsF103, f103);
        EXPECT_EQ(m.clockMode, ClockMode::Hsi);
        EXPECT_FALSE(m.pllSourceHse);
        EXPECT_EQ(m.hseFreqText, "8MHz");
        EXPECT_EQ(m.hseDivText, "1");
        EXPECT_EQ(m.pllMul, 2);
        EXPECT_EQ(m.ahbDivText, "1");
        EXPECT_EQ(m.apb1DivText, "1");
        EXPECT_EQ(m.apb2DivText, "1");
        EXPECT_EQ(m.adcDivText, "2");
        EXPECT_EQ(m.hclkMHz, 8);
    }
    EXPECT_EQ(ComputeClockTree(F100()).hseIntoPrediv, "8MHz");
    EXPECT_EQ(ComputeClockTree(F103()).usbClk.text, "8MHz");
    // Nothing uses USB in a new project: its 8 MHz breaks no limit.
    EXPECT_FALSE(ComputeClockTree(F103()).usbClk.overLimit);
    EXPECT_TRUE(ComputeClockTree(F103()).usbClk.breach.empty());
}

TEST(ClockTree, SysclkLimitIsThatOfSysclkItselfNotOfHclk) {
    ClockTreeSettings s = F100();
    s.pllMulIndex = 14;
    s.sysClk = SysClkSource::Pll;
    ClockTree t = ComputeClockTree(s);
    EXPECT_EQ(t.pllClk.text, "64MHz");
    EXPECT_EQ(t.sysClk.text, "64MHz");
    EXPECT_TRUE(t.sysClk.overLimit);
    EXPECT_EQ(t.model.clockMode, ClockMode::PllFromHsi);

    s.ahbIndex = 2; // AHB divides by 4: HCLK is within the limit, SYSCLK is not
    t = ComputeClockTree(s);
    EXPECT_EQ(t.hclk.text, "16MHz");
    EXPECT_EQ(t.model.hclkMHz, 16);
    EXPECT_EQ(t.model.ahbDivText, "4");
    EXPECT_TRUE(t.sysClk.overLimit);

    // Exactly at the limit is fine.
    s = F100();
    s.hseText = "24MHz";
    s.sysClk = SysClkSource::Hse;
    t = ComputeClockTree(s);
    EXPECT_EQ(t.sysClk.text, "24MHz");
    EXPECT_FALSE(t.sysClk.overLimit);
    EXPECT_EQ(t.model.clockMode, ClockMode::Hse);
    EXPECT_FALSE(t.adcClk.overLimit); // 12 MHz

    s = F103At72();
    EXPECT_FALSE(ComputeClockTree(s).sysClk.overLimit);
    s.hseText = "16MHz";
    t = ComputeClockTree(s);
    EXPECT_EQ(t.sysClk.text, "144MHz");
    EXPECT_TRUE(t.sysClk.overLimit);
}

TEST(ClockTree, EachStageReadsThePreviousReadoutText) {
    ClockTreeSettings s = F100();
    s.hseText = "12MHz";
    s.prediv1Index = 6;
    s.pllSourceHse = true;
    s.pllMulIndex = 14;
    s.sysClk = SysClkSource::Pll;
    const ClockTree t = ComputeClockTree(s);
    EXPECT_EQ(t.hseIntoPrediv, "12MHz");
    EXPECT_EQ(t.hseDivided, "1.714MHz");
    EXPECT_EQ(t.pllInput.text, "1.714MHz");
    EXPECT_EQ(t.pllClk.text, "27.42MHz"); // 1.714 x 16 = 27.424, not 12 / 7 x 16 = 27.43
    EXPECT_EQ(t.model.hclkMHz, 27.42L);
    EXPECT_EQ(t.model.clockMode, ClockMode::PllFromHse);
    EXPECT_EQ(t.model.hseDivText, "7");
    EXPECT_EQ(t.model.pllMul, 16);
}

TEST(ClockTree, SlowClocksReadInHertz) {
    ClockTreeSettings s = F100();
    s.hseText = "4MHz";
    s.prediv1Index = 15;
    s.pllSourceHse = true;
    s.sysClk = SysClkSource::Pll;
    s.ahbIndex = 8;
    s.apb2Index = 4;
    s.adcIndex = 3;
    const ClockTree t = ComputeClockTree(s);
    EXPECT_EQ(t.hseDivided, "0.25MHz");
    EXPECT_EQ(t.pllClk.text, "0.5MHz");
    EXPECT_EQ(t.hclk.text, "976.5Hz");
    EXPECT_EQ(t.sysTimer, "122.0Hz");
    EXPECT_EQ(t.pclk1.text, "976.5Hz");
    EXPECT_EQ(t.pclk2.text, "61.03Hz");
    EXPECT_EQ(t.adcClk.text, "7.629Hz");
    EXPECT_EQ(t.model.ahbDivText, "512");
    EXPECT_EQ(t.model.apb2DivText, "16");
    EXPECT_EQ(t.model.adcDivText, "8");
    EXPECT_EQ(t.model.hseDivText, "16");
}

TEST(ClockTree, F103BusAdcAndUsbLimits) {
    const struct {
        const char* name;
        int apb1, apb2, adc, usb;
        const char *pclk1, *pclk2, *adcClk, *usbClk;
        bool pclk1Red, pclk2Red, adcRed, usbRed;
    } cases[] = {
        {"undivided", 0, 0, 0, 0, "72MHz", "72MHz", "36MHz", "72MHz", true, false, true, true},
        {"usual", 1, 0, 2, 1, "36MHz", "72MHz", "12MHz", "48MHz", false, false, false, false},
        // ADCCLK under the datasheet's 0.6 MHz minimum
        {"slow", 4, 4, 3, 1, "4.5MHz", "4.5MHz", "0.562MHz", "48MHz", false, false, true, false},
    };
    for (const auto& c : cases) {
        ClockTreeSettings s = F103At72();
        s.apb1Index = c.apb1;
        s.apb2Index = c.apb2;
        s.adcIndex = c.adc;
        s.usbIndex = c.usb;
        s.usbUsed = true;
        const ClockTree t = ComputeClockTree(s);
        EXPECT_EQ(t.pclk1.text, c.pclk1) << c.name;
        EXPECT_EQ(t.pclk2.text, c.pclk2) << c.name;
        EXPECT_EQ(t.adcClk.text, c.adcClk) << c.name;
        EXPECT_EQ(t.usbClk.text, c.usbClk) << c.name;
        EXPECT_EQ(t.pclk1.overLimit, c.pclk1Red) << c.name;
        EXPECT_EQ(t.pclk2.overLimit, c.pclk2Red) << c.name;
        EXPECT_EQ(t.adcClk.overLimit, c.adcRed) << c.name;
        EXPECT_EQ(t.usbClk.overLimit, c.usbRed) << c.name;
    }

    // 56 MHz: ADC at exactly 14 MHz is fine; PCLK2 above 72 MHz is not.
    ClockTreeSettings s = F103At72();
    s.pllMulIndex = 5;
    s.adcIndex = 1;
    EXPECT_FALSE(ComputeClockTree(s).adcClk.overLimit);
    s.pllMulIndex = 8;
    EXPECT_TRUE(ComputeClockTree(s).pclk2.overLimit);

    // The F100 part checks neither bus clock.
    ClockTreeSettings f100 = F100();
    f100.pllMulIndex = 14;
    f100.sysClk = SysClkSource::Pll;
    const ClockTree t = ComputeClockTree(f100);
    EXPECT_FALSE(t.pclk1.overLimit);
    EXPECT_FALSE(t.pclk2.overLimit);
    EXPECT_TRUE(t.adcClk.overLimit); // 32 MHz
}

// The PLL read-outs turn red only while the PLL drives SYSCLK: otherwise
// InitClk leaves the PLL off, whatever its lists show.
TEST(ClockTree, PllLimitsCountWhileThePllDrivesSysclk) {
    ClockTreeSettings s = F100();
    s.hseText = "4MHz";
    s.prediv1Index = 15; // 0.25 MHz into the PLL, 0.5 MHz out
    s.pllSourceHse = true;
    ClockTree t = ComputeClockTree(s);
    EXPECT_FALSE(t.pllInput.overLimit);
    EXPECT_FALSE(t.pllClk.overLimit);
    EXPECT_EQ(t.pllInput.tip, LimitTip(false, ClockSignal::PllInput, false, 0));

    s.sysClk = SysClkSource::Pll;
    t = ComputeClockTree(s);
    EXPECT_TRUE(t.pllInput.overLimit);
    EXPECT_TRUE(t.pllClk.overLimit);
    EXPECT_EQ(t.pllClk.tip,
              "PLLCLK: ниже 16 МГц — предел STM32F100xx. Выход PLL работает только в этих пределах.");
    EXPECT_TRUE(t.adcClk.overLimit); // 0.125 MHz, under the ADC's 0.6 MHz

    s = F103At72();
    t = ComputeClockTree(s);
    EXPECT_FALSE(t.pllInput.overLimit);
    EXPECT_FALSE(t.pllClk.overLimit);
}

// HCLK has the limit of SYSCLK; an AHB divider brings it back.
TEST(ClockTree, HclkAndTipsFollowTheirColour) {
    ClockTreeSettings s = F100();
    s.pllMulIndex = 14;
    s.sysClk = SysClkSource::Pll;
    ClockTree t = ComputeClockTree(s);
    EXPECT_TRUE(t.hclk.overLimit);
    EXPECT_EQ(t.sysClk.tip, "SYSCLK: выше 24 МГц — предел STM32F100xx. Наибольшая частота ядра.");
    EXPECT_EQ(t.hclk.tip, LimitTip(false, ClockSignal::Hclk, true, 64));
    EXPECT_EQ(t.pclk1.tip, LimitTip(false, ClockSignal::Pclk1, false, 64)); // black: SYSCLK carries it

    s.ahbIndex = 2;
    t = ComputeClockTree(s);
    EXPECT_FALSE(t.hclk.overLimit);
    EXPECT_EQ(t.hclk.tip, "HCLK: до 24 МГц на STM32F100xx. Наибольшая частота шины AHB: ядра, памяти и DMA.");

    ClockTreeSettings usbUsed = F103();
    usbUsed.usbUsed = true;
    const ClockTree usb = ComputeClockTree(usbUsed);
    EXPECT_EQ(usb.usbClk.tip, LimitTip(true, ClockSignal::UsbClk, true, 8));
}

TEST(ClockTree, PllXtpreHalvesTheHseText) {
    const struct {
        const char* hse;
        bool half;
        const char* divided;
        const char* divText;
    } cases[] = {
        {"12MHz", true, "6MHz", "2"},
        {"12MHz", false, "12MHz", "1"},
        {"4MHz", true, "2MHz", "2"},
        {"16MHz", true, "8MHz", "2"},
    };
    for (const auto& c : cases) {
        ClockTreeSettings s = F103();
        s.hseText = c.hse;
        s.pllXtpreHalf = c.half;
        s.pllSourceHse = true;
        const ClockTree t = ComputeClockTree(s);
        EXPECT_EQ(t.hseDivided, c.divided) << c.hse;
        EXPECT_EQ(t.pllInput.text, c.divided) << c.hse;
        EXPECT_EQ(t.hseAtSwitch, c.hse);
        EXPECT_EQ(t.model.hseDivText, c.divText);
        EXPECT_EQ(t.model.hseFreqText, c.hse);
    }
    // With PLLSRC on HSI/2 the divided HSE does not reach the PLL.
    ClockTreeSettings s = F103();
    s.pllXtpreHalf = true;
    EXPECT_EQ(ComputeClockTree(s).pllInput.text, "4MHz");
}
