#include "clock/ClockTree.h"

#include "clock/ClockFields.h"
#include "clock/ClockLimits.h"
#include "clock/InitClk.h"
#include "text/NumberText.h"

#include <string_view>
#include <utility>

namespace vornesk::clock {

using text::FormatMHz;

namespace {

constexpr std::string_view kHsiHalf = "4MHz";
constexpr std::string_view kHsi = "8MHz";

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
// limit; `checked` false leaves it black and within (a PLL that drives
// nothing).
Readout Limited(bool deviceIsF103, ClockSignal signal, long double mhz, std::string text,
                bool checked = true) {
    const ClockLimit* limit = FindLimit(deviceIsF103, signal);
    const bool outside = checked && limit && !WithinLimit(*limit, mhz);
    const bool over = outside && limit->marksReadout;
    return {std::move(text), over, LimitTip(deviceIsF103, signal, over, mhz),
            outside ? LimitTip(deviceIsF103, signal, true, mhz) : std::string()};
}

} // namespace

ClockTree ComputeClockTree(const ClockTreeSettings& s) {
    ClockTree tree;
    ClockModel& model = tree.model;
    const bool f103 = s.deviceIsF103;
    model.deviceIsF103 = f103;

    model.pllSourceHse = s.pllSourceHse;
    model.usbUsed = f103 && s.usbUsed;
    model.hseOn = s.hseOn;
    model.pllOn = s.pllOn;
    model.clockMode = s.sysClk == SysClkSource::Hsi   ? ClockMode::Hsi
                      : s.sysClk == SysClkSource::Hse ? ClockMode::Hse
                      : s.pllSourceHse                ? ClockMode::PllFromHse
                                                      : ClockMode::PllFromHsi;
    const int ahbDivider = AhbDivider(s.ahbIndex);
    model.ahbDivText = std::to_string(ahbDivider);

    tree.hseAtSwitch = s.hseText;
    model.hseFreqText = s.hseText;
    if (s.deviceIsF103) {
        tree.hseDivided = PllXtpreOutput(s.hseText, s.pllXtpreHalf);
        model.hseDivText.assign(1, s.pllXtpreHalf ? '2' : '1');
    } else {
        tree.hseIntoPrediv = s.hseText;
        const int prediv1 = s.prediv1Index + 1;
        tree.hseDivided = FormatMHz(MHzOf(s.hseText) / prediv1);
        model.hseDivText = std::to_string(prediv1);
    }

    // The PLL's limits count where it runs: for SYSCLK, for USB or ticked.
    const bool pllUsed = RunningOscillators(model).pll;
    const std::string pllInput = s.pllSourceHse ? tree.hseDivided : std::string(kHsiHalf);
    tree.pllInput = Limited(f103, ClockSignal::PllInput, MHzOf(pllInput), pllInput, pllUsed);
    model.pllMul = s.pllMulIndex + 2;
    const long double pllClk = MHzOf(pllInput) * model.pllMul;
    tree.pllClk = Limited(f103, ClockSignal::PllOutput, pllClk, FormatMHz(pllClk), pllUsed);

    std::string source;
    switch (s.sysClk) {
    case SysClkSource::Hsi:
        source = kHsi;
        break;
    case SysClkSource::Hse:
        source = tree.hseAtSwitch;
        break;
    case SysClkSource::Pll:
        source = tree.pllClk.text;
        break;
    }
    const long double sysClk = MHzOf(source);
    // The limit is that of SYSCLK itself: the AHB divider does not make a
    // too fast PLL output legal.
    tree.sysClk = Limited(f103, ClockSignal::SysClk, sysClk, source);

    model.hclkMHz = sysClk / ahbDivider;
    tree.hclk = Limited(f103, ClockSignal::Hclk, model.hclkMHz, FormatMHz(model.hclkMHz));
    tree.sysTimer = FormatMHz(model.hclkMHz / 8);

    const int apb1Divider = ApbDivider(s.apb1Index);
    model.apb1DivText = std::to_string(apb1Divider);
    const long double pclk1 = model.hclkMHz / apb1Divider;
    tree.pclk1 = Limited(f103, ClockSignal::Pclk1, pclk1, FormatMHz(pclk1));

    const int apb2Divider = ApbDivider(s.apb2Index);
    model.apb2DivText = std::to_string(apb2Divider);
    const long double pclk2 = model.hclkMHz / apb2Divider;
    tree.pclk2 = Limited(f103, ClockSignal::Pclk2, pclk2, FormatMHz(pclk2));

    const int adcDivider = AdcDivider(s.adcIndex);
    model.adcDivText = std::to_string(adcDivider);
    const long double adcClk = pclk2 / adcDivider;
    tree.adcClk = Limited(f103, ClockSignal::AdcClk, adcClk, FormatMHz(adcClk));

    if (f103) {
        model.usbDivideBy1_5 = s.usbIndex == 1;
        long double usbClk = MHzOf(tree.pllClk.text);
        if (s.usbIndex == 1)
            usbClk /= 1.5L;
        tree.usbClk = Limited(f103, ClockSignal::UsbClk, usbClk, FormatMHz(usbClk), s.usbUsed);
    }
    return tree;
}

} // namespace vornesk::clock
