#include "clock/ClockTree.h"

#include "clock/ClockLimits.h"
#include "clock/InitClk.h"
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

// The read-outs go on from the texts of the read-outs before them, as the
// diagram has always drawn them; a text that does not read is no clock.
long double MHzOf(std::string_view text) {
    return text::FreqTextToMHz(text).value_or(0);
}

// STM32F103xx: the read-out after PLLXTPRE halves the whole-MHz crystal in
// whole MHz ("12MHz" -> "6MHz"), with no five-character cut.
std::string PllXtpreOutput(int hseMHz, bool half) {
    return std::to_string(half ? hseMHz / 2 : hseMHz) + "MHz";
}

// A divider or multiplier as both chains take it: a project never holds one
// below 1, and nothing may divide by 0.
std::uint64_t AtLeastOne(int factor) {
    return factor > 1 ? static_cast<std::uint64_t>(factor) : 1;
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
Frequency TimerClock(const Frequency& pclk, std::uint64_t apbDivider) {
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
    model.usbUsed = f103 && s.usbUsed;
    model.hseOn = s.hseOn;
    model.pllOn = s.pllOn;
    // The route first: which oscillators run follows from it.
    model.clockMode = s.sysClk == SysClkSource::Hsi   ? ClockMode::Hsi
                      : s.sysClk == SysClkSource::Hse ? ClockMode::Hse
                      : s.pllSourceHse                ? ClockMode::PllFromHse
                                                      : ClockMode::PllFromHsi;
    model.ahbDivider = s.ahbDivider;

    const std::string hseText = std::to_string(s.hseMHz) + "MHz";
    tree.hseAtSwitch = hseText;
    model.hseMHz = s.hseMHz;
    clocks.hse = Frequency::MHz(s.hseMHz > 0 ? static_cast<std::uint64_t>(s.hseMHz) : 0);
    if (s.deviceIsF103) {
        tree.hseDivided = PllXtpreOutput(s.hseMHz, s.pllXtpreHalf);
        model.hseDivider = s.pllXtpreHalf ? 2 : 1;
    } else {
        tree.hseIntoPrediv = hseText;
        model.hseDivider = s.prediv1;
        tree.hseDivided = FormatMHz(static_cast<long double>(s.hseMHz) / AtLeastOne(s.prediv1));
    }
    const Frequency hseDivided = clocks.hse / AtLeastOne(model.hseDivider);

    // The PLL's limits count where it runs: for SYSCLK, for USB or ticked.
    const bool pllUsed = RunningOscillators(model).pll;
    const std::string pllInput = s.pllSourceHse ? tree.hseDivided : std::string(kHsiHalf);
    clocks.pllInput = s.pllSourceHse ? hseDivided : kHsiClock / 2;
    tree.pllInput = Limited(f103, ClockSignal::PllInput, clocks.pllInput, pllInput, pllUsed);
    model.pllMul = s.pllMul;
    clocks.pllClk = clocks.pllInput * AtLeastOne(model.pllMul);
    tree.pllClk = Limited(f103, ClockSignal::PllOutput, clocks.pllClk,
                          FormatMHz(MHzOf(pllInput) * AtLeastOne(model.pllMul)), pllUsed);

    std::string source;
    switch (s.sysClk) {
    case SysClkSource::Hsi:
        source = kHsi;
        clocks.sysClk = kHsiClock;
        break;
    case SysClkSource::Hse:
        source = tree.hseAtSwitch;
        clocks.sysClk = clocks.hse;
        break;
    case SysClkSource::Pll:
        source = tree.pllClk.text;
        clocks.sysClk = clocks.pllClk;
        break;
    }
    model.sysClk = clocks.sysClk;
    // The limit is that of SYSCLK itself: the AHB divider does not make a
    // too fast PLL output legal.
    tree.sysClk = Limited(f103, ClockSignal::SysClk, clocks.sysClk, source);

    // The read-outs below go on from the SYSCLK read-out's text.
    const std::uint64_t ahb = AtLeastOne(model.ahbDivider);
    const long double hclkShown = MHzOf(source) / ahb;
    clocks.hclk = clocks.sysClk / ahb;
    tree.hclk = Limited(f103, ClockSignal::Hclk, clocks.hclk, FormatMHz(hclkShown));
    tree.sysTimer = FormatMHz(hclkShown / 8);

    model.apb1Divider = s.apb1Divider;
    const std::uint64_t apb1 = AtLeastOne(model.apb1Divider);
    clocks.pclk1 = clocks.hclk / apb1;
    clocks.timClk1 = TimerClock(clocks.pclk1, apb1);
    tree.pclk1 = Limited(f103, ClockSignal::Pclk1, clocks.pclk1, FormatMHz(hclkShown / apb1));

    model.apb2Divider = s.apb2Divider;
    const std::uint64_t apb2 = AtLeastOne(model.apb2Divider);
    const long double pclk2Shown = hclkShown / apb2;
    clocks.pclk2 = clocks.hclk / apb2;
    clocks.timClk2 = TimerClock(clocks.pclk2, apb2);
    tree.pclk2 = Limited(f103, ClockSignal::Pclk2, clocks.pclk2, FormatMHz(pclk2Shown));

    model.adcDivider = s.adcDivider;
    const std::uint64_t adc = AtLeastOne(model.adcDivider);
    clocks.adcClk = clocks.pclk2 / adc;
    tree.adcClk = Limited(f103, ClockSignal::AdcClk, clocks.adcClk, FormatMHz(pclk2Shown / adc));

    if (f103) {
        model.usbDivideBy1_5 = s.usbDivideBy1_5;
        long double usbShown = MHzOf(tree.pllClk.text);
        clocks.usbClk = clocks.pllClk;
        if (model.usbDivideBy1_5) {
            usbShown /= 1.5L;
            clocks.usbClk = clocks.pllClk * 2 / 3;
        }
        tree.usbClk = Limited(f103, ClockSignal::UsbClk, clocks.usbClk, FormatMHz(usbShown), model.usbUsed);
    }
    return tree;
}

} // namespace vornesk::clock
