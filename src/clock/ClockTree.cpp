#include "clock/ClockTree.h"

#include "clock/ClockFields.h"
#include "clock/ClockLimits.h"
#include "text/NumberText.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace vornesk::clock {

using text::FormatMHz;

namespace {

constexpr std::string_view kHsiHalf = "4MHz";
constexpr std::string_view kHsi = "8MHz";
constexpr Frequency kHsiClock = Frequency::MHz(8);

// The lists only offer read-out texts, so a text that does not read is an
// empty read-out; it counts as no clock at all.
long double MHzOf(std::string_view text) {
    return text::FreqTextToMHz(text).value_or(0);
}

// STM32F103xx: PLLXTPRE halves the whole-MHz HSE text ("12MHz" -> "6MHz"),
// with no five-character cut.
std::string PllXtpreOutput(const std::string& hseText, bool half) {
    if (!half)
        return hseText;
    return std::to_string(static_cast<long long>(MHzOf(hseText)) / 2) + "MHz";
}

// The read-out of a clock with its colour, tip and breach from the line's
// limit, judged on the exact clock; `checked` false leaves it black and
// within (a PLL that drives nothing).
Readout Limited(bool deviceIsF103, ClockSignal signal, const Frequency& clock, std::string text,
                bool checked = true) {
    const ClockLimit* limit = FindLimit(deviceIsF103, signal);
    const bool outside = checked && limit && !WithinLimit(*limit, clock);
    const bool over = outside && limit->marksReadout;
    const long double mhz = clock.mhz();
    return {std::move(text), over, LimitTip(deviceIsF103, signal, over, mhz),
            outside ? LimitTip(deviceIsF103, signal, true, mhz) : std::string()};
}

// A timer clock: the bus clock, doubled where the bus is divided.
Frequency TimerClock(const Frequency& pclk, int apbDivider) {
    return apbDivider == 1 ? pclk : pclk * 2;
}

} // namespace

ClockTree ComputeClockTree(const ClockTreeSettings& s) {
    ClockTree tree;
    ClockModel& model = tree.model;
    TreeClocks& clocks = tree.clocks;
    const bool f103 = s.deviceIsF103;
    model.deviceIsF103 = f103;

    model.pllSourceHse = s.pllSourceHse;
    model.ahbDivider = AhbDivider(s.ahbIndex);

    tree.hseAtSwitch = s.hseText;
    model.hseMHz = static_cast<int>(MHzOf(s.hseText));
    clocks.hse = Frequency::MHz(static_cast<std::uint64_t>(model.hseMHz));
    if (s.deviceIsF103) {
        tree.hseDivided = PllXtpreOutput(s.hseText, s.pllXtpreHalf);
        model.hseDivider = s.pllXtpreHalf ? 2 : 1;
    } else {
        tree.hseIntoPrediv = s.hseText;
        model.hseDivider = s.prediv1Index + 1;
        tree.hseDivided = FormatMHz(MHzOf(s.hseText) / model.hseDivider);
    }
    const Frequency hseDivided = clocks.hse / static_cast<std::uint64_t>(model.hseDivider);

    // The PLL's limits count where it drives SYSCLK; otherwise InitClk
    // leaves it off.
    const bool pllUsed = s.sysClk == SysClkSource::Pll;
    const std::string pllInput = s.pllSourceHse ? tree.hseDivided : std::string(kHsiHalf);
    clocks.pllInput = s.pllSourceHse ? hseDivided : kHsiClock / 2;
    tree.pllInput = Limited(f103, ClockSignal::PllInput, clocks.pllInput, pllInput, pllUsed);
    model.pllMul = s.pllMulIndex + 2;
    clocks.pllClk = clocks.pllInput * static_cast<std::uint64_t>(model.pllMul);
    tree.pllClk = Limited(f103, ClockSignal::PllOutput, clocks.pllClk,
                          FormatMHz(MHzOf(pllInput) * model.pllMul), pllUsed);

    std::string source;
    switch (s.sysClk) {
    case SysClkSource::Hsi:
        source = kHsi;
        clocks.sysClk = kHsiClock;
        model.clockMode = ClockMode::Hsi;
        break;
    case SysClkSource::Hse:
        source = tree.hseAtSwitch;
        clocks.sysClk = clocks.hse;
        model.clockMode = ClockMode::Hse;
        break;
    case SysClkSource::Pll:
        source = tree.pllClk.text;
        clocks.sysClk = clocks.pllClk;
        model.clockMode = s.pllSourceHse ? ClockMode::PllFromHse : ClockMode::PllFromHsi;
        break;
    }
    model.sysClk = clocks.sysClk;
    // The limit is that of SYSCLK itself: the AHB divider does not make a
    // too fast PLL output legal.
    tree.sysClk = Limited(f103, ClockSignal::SysClk, clocks.sysClk, source);

    // The read-outs below go on from the SYSCLK read-out's text.
    const long double hclkShown = MHzOf(source) / model.ahbDivider;
    clocks.hclk = clocks.sysClk / static_cast<std::uint64_t>(model.ahbDivider);
    tree.hclk = Limited(f103, ClockSignal::Hclk, clocks.hclk, FormatMHz(hclkShown));
    tree.sysTimer = FormatMHz(hclkShown / 8);

    model.apb1Divider = ApbDivider(s.apb1Index);
    clocks.pclk1 = clocks.hclk / static_cast<std::uint64_t>(model.apb1Divider);
    clocks.timClk1 = TimerClock(clocks.pclk1, model.apb1Divider);
    tree.pclk1 = Limited(f103, ClockSignal::Pclk1, clocks.pclk1, FormatMHz(hclkShown / model.apb1Divider));

    model.apb2Divider = ApbDivider(s.apb2Index);
    const long double pclk2Shown = hclkShown / model.apb2Divider;
    clocks.pclk2 = clocks.hclk / static_cast<std::uint64_t>(model.apb2Divider);
    clocks.timClk2 = TimerClock(clocks.pclk2, model.apb2Divider);
    tree.pclk2 = Limited(f103, ClockSignal::Pclk2, clocks.pclk2, FormatMHz(pclk2Shown));

    model.adcDivider = AdcDivider(s.adcIndex);
    clocks.adcClk = clocks.pclk2 / static_cast<std::uint64_t>(model.adcDivider);
    tree.adcClk = Limited(f103, ClockSignal::AdcClk, clocks.adcClk, FormatMHz(pclk2Shown / model.adcDivider));

    if (f103) {
        model.usbDivideBy1_5 = s.usbIndex == 1;
        long double usbShown = MHzOf(tree.pllClk.text);
        clocks.usbClk = clocks.pllClk;
        if (model.usbDivideBy1_5) {
            usbShown /= 1.5L;
            clocks.usbClk = clocks.pllClk * 2 / 3;
        }
        tree.usbClk = Limited(f103, ClockSignal::UsbClk, clocks.usbClk, FormatMHz(usbShown));
    }
    return tree;
}

} // namespace vornesk::clock
