/*
 * Checks ComputeClockTree, which turns one ClockTreeSettings into three results held side by side:
 * read-out texts with their limit flags and tips, a ClockModel with the mode and dividers, and the
 * exact clocks as Frequency values. A test takes fresh settings from a helper, changes a few
 * fields and computes the tree again after a change. Texts are worked out from earlier texts that
 * are already shortened, whereas the exact clocks keep the whole fraction, so the two can differ
 * slightly. The limit flags go by the exact clocks.
 */
#include "clock/ClockTree.h"
#include "clock/ClockLimits.h"

#include <gtest/gtest.h>

#include <utility>

using namespace vornesk::clock;

namespace {

// Value-initialised settings stand for the STM32F100xx. Tests that start here rely on the
// defaults: HSE 8 MHz, SYSCLK from HSI, PLL x2 from HSI/2, bus dividers of 1 and an ADC divider of
// 2.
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
    // Only the PLL side is set: 8 MHz x 9 = 72 MHz. The APB1, ADC and USB dividers keep their
    // defaults, so PCLK1, ADCCLK and, once usbUsed is set, USBCLK break their limits until a test
    // changes them.
    ClockTreeSettings s = F103();
    s.pllSourceHse = true;
    s.pllMul = 9;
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
        // HSI is 8 MHz and reaches the PLL halved, so the idle PLL shows 4 MHz in and, with the
        // default x2, 8 MHz out.
        EXPECT_EQ(t.pllInput.text, "4MHz");
        EXPECT_EQ(t.pllClk.text, "8MHz");
        EXPECT_EQ(t.sysClk.text, "8MHz");
        EXPECT_EQ(t.hclk.text, "8MHz");
        // The system timer read-out is HCLK / 8.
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
        EXPECT_EQ(m.hseMHz, 8);
        EXPECT_EQ(m.hseDivider, 1);
        EXPECT_EQ(m.pllMul, 2);
        EXPECT_EQ(m.ahbDivider, 1);
        EXPECT_EQ(m.apb1Divider, 1);
        EXPECT_EQ(m.apb2Divider, 1);
        EXPECT_EQ(m.adcDivider, 2);
        EXPECT_EQ(t.clocks.hclk, Frequency::MHz(8));
    }
    // These two stages are each checked on one part only: the HSE feed into PREDIV1 on the F100,
    // USB on the F103.
    EXPECT_EQ(ComputeClockTree(F100()).hseIntoPrediv, "8MHz");
    EXPECT_EQ(ComputeClockTree(F103()).usbClk.text, "8MHz");
    // Nothing uses USB in a new project: its 8 MHz breaks no limit.
    EXPECT_FALSE(ComputeClockTree(F103()).usbClk.overLimit);
    EXPECT_TRUE(ComputeClockTree(F103()).usbClk.breach.empty());
}

TEST(ClockTree, SysclkLimitIsThatOfSysclkItselfNotOfHclk) {
    ClockTreeSettings s = F100();
    // HSI/2 x 16 = 4 x 16 = 64 MHz, above the 24 MHz of the value line.
    s.pllMul = 16;
    s.sysClk = SysClkSource::Pll;
    ClockTree t = ComputeClockTree(s);
    EXPECT_EQ(t.pllClk.text, "64MHz");
    EXPECT_EQ(t.sysClk.text, "64MHz");
    EXPECT_TRUE(t.sysClk.overLimit);
    EXPECT_EQ(t.model.clockMode, ClockMode::PllFromHsi);

    s.ahbDivider = 4; // AHB divides by 4: HCLK is within the limit, SYSCLK is not
    t = ComputeClockTree(s);
    EXPECT_EQ(t.hclk.text, "16MHz");
    EXPECT_EQ(t.clocks.hclk, Frequency::MHz(16));
    EXPECT_EQ(t.model.ahbDivider, 4);
    // SYSCLK is still 64 MHz here; a flag taken from the divided 16 MHz would be clear.
    EXPECT_TRUE(t.sysClk.overLimit);

    // Exactly at the limit is fine.
    s = F100();
    // HSE goes straight to SYSCLK, so the crystal value alone decides.
    s.hseMHz = 24;
    s.sysClk = SysClkSource::Hse;
    t = ComputeClockTree(s);
    EXPECT_EQ(t.sysClk.text, "24MHz");
    EXPECT_FALSE(t.sysClk.overLimit);
    EXPECT_EQ(t.model.clockMode, ClockMode::Hse);
    EXPECT_FALSE(t.adcClk.overLimit); // 12 MHz

    s = F103At72();
    EXPECT_FALSE(ComputeClockTree(s).sysClk.overLimit);
    // The multiplier stays at 9, so the larger crystal gives 16 x 9 = 144 MHz, twice the F103
    // limit.
    s.hseMHz = 16;
    t = ComputeClockTree(s);
    EXPECT_EQ(t.sysClk.text, "144MHz");
    EXPECT_TRUE(t.sysClk.overLimit);
}

TEST(ClockTree, EachStageReadsThePreviousReadoutText) {
    ClockTreeSettings s = F100();
    // 12 / 7 = 1.714285..., shown as 1.714. The PLL read-out multiplies that shown value, so what
    // the shortened text lost is carried on into later stages.
    s.hseMHz = 12;
    s.prediv1 = 7;
    s.pllSourceHse = true;
    s.pllMul = 16;
    s.sysClk = SysClkSource::Pll;
    const ClockTree t = ComputeClockTree(s);
    EXPECT_EQ(t.hseIntoPrediv, "12MHz");
    EXPECT_EQ(t.hseDivided, "1.714MHz");
    EXPECT_EQ(t.pllInput.text, "1.714MHz");
    EXPECT_EQ(t.pllClk.text, "27.42MHz"); // 1.714 x 16 = 27.424, not 12 / 7 x 16 = 27.43
    // The clock itself is not cut: 12 MHz / 7 x 16.
    EXPECT_EQ(t.clocks.pllClk, Frequency::MHz(192) / 7);
    EXPECT_EQ(t.clocks.hclk, Frequency::MHz(192) / 7);
    EXPECT_EQ(t.model.clockMode, ClockMode::PllFromHse);
    EXPECT_EQ(t.model.hseDivider, 7);
    EXPECT_EQ(t.model.pllMul, 16);
}

TEST(ClockTree, SlowClocksReadInHertz) {
    ClockTreeSettings s = F100();
    s.hseMHz = 4;
    s.prediv1 = 16;
    s.pllSourceHse = true;
    s.sysClk = SysClkSource::Pll;
    s.ahbDivider = 512;
    s.apb2Divider = 16;
    s.adcDivider = 8;
    const ClockTree t = ComputeClockTree(s);
    EXPECT_EQ(t.hseDivided, "0.25MHz");
    EXPECT_EQ(t.pllClk.text, "0.5MHz");
    // 500 000 Hz / 512 = 976.5625 Hz, cut to 976.5 rather than rounded up. A value this small
    // changes to Hz, while 0.25 and 0.5 above stay in MHz.
    EXPECT_EQ(t.hclk.text, "976.5Hz");
    // Four digits are kept: 976.5 / 8 = 122.06 gives 122.0, with its zero, and 976.5 / 16 = 61.031
    // gives 61.03.
    EXPECT_EQ(t.sysTimer, "122.0Hz");
    EXPECT_EQ(t.pclk1.text, "976.5Hz");
    EXPECT_EQ(t.pclk2.text, "61.03Hz");
    EXPECT_EQ(t.adcClk.text, "7.629Hz");
    EXPECT_EQ(t.model.ahbDivider, 512);
    EXPECT_EQ(t.model.apb2Divider, 16);
    EXPECT_EQ(t.model.adcDivider, 8);
    EXPECT_EQ(t.model.hseDivider, 16);
}

TEST(ClockTree, F103BusAdcAndUsbLimits) {
    // All rows start from SYSCLK at 72 MHz. Undivided, PCLK1 is over its 36 MHz, ADCCLK is over
    // its 14 MHz and USBCLK is not the 48 MHz it has to be, while PCLK2 may run at the full 72
    // MHz. In the slow row PCLK2 is 72 / 16 = 4.5 MHz and ADCCLK is 4.5 / 8 = 0.5625 MHz, shown as
    // 0.562.
    const struct {
        const char* name;
        int apb1, apb2, adc;
        bool usbBy1_5;
        const char *pclk1, *pclk2, *adcClk, *usbClk;
        bool pclk1Red, pclk2Red, adcRed, usbRed;
    } cases[] = {
        {"undivided", 1, 1, 2, false, "72MHz", "72MHz", "36MHz", "72MHz", true, false, true, true},
        {"usual", 2, 1, 6, true, "36MHz", "72MHz", "12MHz", "48MHz", false, false, false, false},
        // ADCCLK under the datasheet's 0.6 MHz minimum
        {"slow", 16, 16, 8, true, "4.5MHz", "4.5MHz", "0.562MHz", "48MHz", false, false, true, false},
    };
    for (const auto& c : cases) {
        ClockTreeSettings s = F103At72();
        s.apb1Divider = c.apb1;
        s.apb2Divider = c.apb2;
        s.adcDivider = c.adc;
        s.usbDivideBy1_5 = c.usbBy1_5;
        // The USB limit counts only once USB is in use; without this flag the 72 MHz of the first
        // row would not turn red.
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
    // 8 x 7 = 56 MHz and 56 / 4 = 14 MHz; the x10 below gives 80 MHz on the undivided APB2.
    s.pllMul = 7;
    s.adcDivider = 4;
    EXPECT_FALSE(ComputeClockTree(s).adcClk.overLimit);
    s.pllMul = 10;
    EXPECT_TRUE(ComputeClockTree(s).pclk2.overLimit);

    // The F100 part checks neither bus clock.
    ClockTreeSettings f100 = F100();
    // 64 MHz reaches both buses, yet neither is flagged: on this part the excess shows at SYSCLK
    // and HCLK.
    f100.pllMul = 16;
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
    s.hseMHz = 4;
    s.prediv1 = 16; // 0.25 MHz into the PLL, 0.5 MHz out
    s.pllSourceHse = true;
    // SYSCLK still comes from HSI, so the same out-of-range PLL values must appear without a flag.
    ClockTree t = ComputeClockTree(s);
    EXPECT_FALSE(t.pllInput.overLimit);
    EXPECT_FALSE(t.pllClk.overLimit);
    // Tip and colour have to agree: false as the third argument asks for the wording of a clock
    // that is not over its limit.
    EXPECT_EQ(t.pllInput.tip, LimitTip(false, ClockSignal::PllInput, false, 0));

    s.sysClk = SysClkSource::Pll;
    t = ComputeClockTree(s);
    // Only the SYSCLK source has changed, so the flags come from the PLL now being in use.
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
    s.pllMul = 16;
    s.sysClk = SysClkSource::Pll;
    ClockTree t = ComputeClockTree(s);
    EXPECT_TRUE(t.hclk.overLimit);
    // A tip over the limit names the bound that was passed: 64 MHz is above 24 MHz.
    EXPECT_EQ(t.sysClk.tip, "SYSCLK: выше 24 МГц — предел STM32F100xx. Наибольшая частота ядра.");
    EXPECT_EQ(t.hclk.tip, LimitTip(false, ClockSignal::Hclk, true, 64));
    EXPECT_EQ(t.pclk1.tip, LimitTip(false, ClockSignal::Pclk1, false, 64)); // black: SYSCLK carries it

    // 64 / 4 = 16 MHz, so the HCLK tip returns to the plain wording that states the bound.
    s.ahbDivider = 4;
    t = ComputeClockTree(s);
    EXPECT_FALSE(t.hclk.overLimit);
    EXPECT_EQ(t.hclk.tip, "HCLK: до 24 МГц на STM32F100xx. Наибольшая частота шины AHB: ядра, памяти и DMA.");

    // At the default 8 MHz USBCLK is off its required 48 MHz, and setting usbUsed is enough to
    // turn it red.
    ClockTreeSettings usbUsed = F103();
    usbUsed.usbUsed = true;
    const ClockTree usb = ComputeClockTree(usbUsed);
    EXPECT_EQ(usb.usbClk.tip, LimitTip(true, ClockSignal::UsbClk, true, 8));
}

TEST(ClockTree, PllXtpreHalvesTheHseText) {
    // The HSE text serves twice: std::stoi reads the number at its start and stops at the M, and
    // the whole string is the expected read-out. divText is the divider expected in the model, 2
    // with the halving on and 1 without.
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
        s.hseMHz = std::stoi(c.hse);
        s.pllXtpreHalf = c.half;
        s.pllSourceHse = true;
        const ClockTree t = ComputeClockTree(s);
        EXPECT_EQ(t.hseDivided, c.divided) << c.hse;
        EXPECT_EQ(t.pllInput.text, c.divided) << c.hse;
        // Halving applies on the way to the PLL; the branch to the SYSCLK switch keeps the full
        // HSE.
        EXPECT_EQ(t.hseAtSwitch, c.hse);
        EXPECT_EQ(std::to_string(t.model.hseDivider), c.divText);
        EXPECT_EQ(std::to_string(t.model.hseMHz) + "MHz", c.hse);
    }
    // With PLLSRC on HSI/2 the divided HSE does not reach the PLL.
    ClockTreeSettings s = F103();
    s.pllXtpreHalf = true;
    EXPECT_EQ(ComputeClockTree(s).pllInput.text, "4MHz");
}

// Every clock of the tree exactly, whatever its read-out shows; the timers
// run at twice a divided PCLK.
TEST(ClockTree, ExactClocksOfEveryStage) {
    const Frequency mhz = Frequency::MHz(1);
    // 24 / 9 x 6 is exactly 16 MHz, but the texts go 24 / 9 = 2.666, then 2.666 x 6 = 15.996,
    // shown as 15.99. The read-out so lands just under the PLL's 16 MHz minimum, which makes this
    // case reveal which value the limit uses.
    const auto f100Cut = [] {
        ClockTreeSettings s = F100();
        s.hseMHz = 24;
        s.prediv1 = 9;
        s.pllSourceHse = true;
        s.pllMul = 6;
        s.sysClk = SysClkSource::Pll;
        s.ahbDivider = 4;
        s.apb1Divider = 16;
        s.apb2Divider = 2;
        s.adcDivider = 8;
        return s;
    };
    const auto f103Usual = [] {
        ClockTreeSettings s = F103At72();
        s.apb1Divider = 2;
        s.adcDivider = 6;
        s.usbDivideBy1_5 = true;
        return s;
    };
    // HSE drives SYSCLK and the PLL is idle, yet its clocks are still worked out: 12 / 2 = 6 MHz
    // in, x2 = 12 MHz out.
    const auto f103Hse = [] {
        ClockTreeSettings s = F103();
        s.hseMHz = 12;
        s.pllXtpreHalf = true;
        s.pllSourceHse = true;
        s.sysClk = SysClkSource::Hse;
        return s;
    };
    // In the first case HCLK is 4 MHz: APB1 / 16 gives 0.25 MHz and its timers 0.5 MHz, APB2 / 2
    // gives 2 MHz and its timers 4 MHz. With a divider of 1 the timers run at PCLK itself, as on
    // APB2 at 72 MHz. The ADC divides PCLK2, here 2 / 8 = 0.25 MHz.
    const struct {
        const char* name;
        ClockTreeSettings settings;
        TreeClocks clocks;
    } cases[] = {
        {"STM32F100xx 24 MHz / 9 x 6, every divider",
         f100Cut(),
         {.hse = mhz * 24,
          .pllInput = mhz * 8 / 3,
          .pllClk = mhz * 16,
          .sysClk = mhz * 16,
          .hclk = mhz * 4,
          .pclk1 = mhz / 4,
          .pclk2 = mhz * 2,
          .timClk1 = mhz / 2,
          .timClk2 = mhz * 4,
          .adcClk = mhz / 4,
          .usbClk = Frequency()}}, // no USB on the value line
        {"STM32F100xx as it starts: the idle PLL from HSI/2",
         F100(),
         {.hse = mhz * 8,
          .pllInput = mhz * 4,
          .pllClk = mhz * 8,
          .sysClk = mhz * 8,
          .hclk = mhz * 8,
          .pclk1 = mhz * 8,
          .pclk2 = mhz * 8,
          .timClk1 = mhz * 8,
          .timClk2 = mhz * 8,
          .adcClk = mhz * 4,
          .usbClk = Frequency()}},
        {"STM32F103xx at 72 MHz, USB / 1.5",
         f103Usual(),
         {.hse = mhz * 8,
          .pllInput = mhz * 8,
          .pllClk = mhz * 72,
          .sysClk = mhz * 72,
          .hclk = mhz * 72,
          .pclk1 = mhz * 36,
          .pclk2 = mhz * 72,
          .timClk1 = mhz * 72,
          .timClk2 = mhz * 72,
          .adcClk = mhz * 12,
          .usbClk = mhz * 48}},
        {"STM32F103xx on a 12 MHz crystal, HSE/2 into the idle PLL",
         f103Hse(),
         {.hse = mhz * 12,
          .pllInput = mhz * 6,
          .pllClk = mhz * 12,
          .sysClk = mhz * 12,
          .hclk = mhz * 12,
          .pclk1 = mhz * 12,
          .pclk2 = mhz * 12,
          .timClk1 = mhz * 12,
          .timClk2 = mhz * 12,
          .adcClk = mhz * 6,
          .usbClk = mhz * 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClockTree t = ComputeClockTree(c.settings);
        const TreeClocks& got = t.clocks;
        const TreeClocks& want = c.clocks;
        // Pointers to members let one loop compare the clocks by name, so a failure tells which
        // stage is off. A clock added to TreeClocks is compared only if it also joins this list.
        for (const auto& [name, field] :
             {std::pair{"HSE", &TreeClocks::hse}, std::pair{"PLL input", &TreeClocks::pllInput},
              std::pair{"PLLCLK", &TreeClocks::pllClk}, std::pair{"SYSCLK", &TreeClocks::sysClk},
              std::pair{"HCLK", &TreeClocks::hclk}, std::pair{"PCLK1", &TreeClocks::pclk1},
              std::pair{"PCLK2", &TreeClocks::pclk2}, std::pair{"TIMxCLK on APB1", &TreeClocks::timClk1},
              std::pair{"TIMxCLK on APB2", &TreeClocks::timClk2}, std::pair{"ADCCLK", &TreeClocks::adcClk},
              std::pair{"USBCLK", &TreeClocks::usbClk}})
            EXPECT_EQ(got.*field, want.*field) << name << ": " << (got.*field).hz() << " Hz";
        // The model hands on the exact SYSCLK, not the value of its text.
        EXPECT_EQ(t.model.sysClk, want.sysClk);
    }
    // The read-outs of the first case still go by the cut texts.
    const ClockTree cut = ComputeClockTree(f100Cut());
    EXPECT_EQ(cut.pllClk.text, "15.99MHz");
    // Judged by its text, 15.99 MHz would be too low; the exact 16 MHz sits on the bound, so
    // neither flag nor breach appears.
    EXPECT_FALSE(cut.pllClk.overLimit);
    EXPECT_TRUE(cut.pllClk.breach.empty());
}
