/*
 * Turns a ClockGoal into a short ranked list of settings, and words goals and settings in Russian.
 * SolveClock rejects a malformed goal, then takes the output of RankedCandidates in order and
 * keeps what ShownSolution accepts; when the first kept setting is not exact, WhyNotExact supplies
 * the reason. FrequenciesOf is the arithmetic beneath: the search calls it for its candidates, and
 * the read-outs are compared with its values. The text functions only format their argument and
 * keep no state.
 */
#include "clock/ClockSolver.h"

#include "clock/ClockFields.h"
#include "clock/ClockLimits.h"
#include "clock/ClockSearch.h"

#include <algorithm>
#include <cmath>

namespace vornesk::clock {

namespace {

std::string DeviceName(bool deviceIsF103) {
    // Copied into a std::string because callers join it with +, while the table holds a
    // string_view.
    return std::string(LimitsFor(deviceIsF103).device);
}

std::string HseListText(bool deviceIsF103) {
    std::string list;
    for (const int mhz : HseMHzList(deviceIsF103))
        list += (list.empty() ? "" : ", ") + std::to_string(mhz);
    return list + " МГц";
}

// A wanted frequency that is no frequency, with the sentence that says so.
std::optional<std::string> BadFrequency(const char* what, const std::optional<long double>& mhz) {
    // An unset wish passes. Zero has to stop here because the search divides by the wanted
    // frequency to get a relative deviation; NaN and infinity fail isfinite.
    if (mhz && !(std::isfinite(*mhz) && *mhz > 0))
        return std::string("Частота ") + what + " должна быть числом больше нуля.";
    return std::nullopt;
}

// Reports the first fault found, or nothing when the goal is usable. The crystal is checked for an
// HSI goal too.
std::optional<std::string> BadGoal(const ClockGoal& goal) {
    if (const Result<int> hse = ListedHseMHz(goal.deviceIsF103, goal.hseMHz); !hse)
        return hse.error();
    for (const auto& [what, mhz] :
         {std::pair{"SYSCLK", std::optional(goal.sysclkMHz)}, std::pair{"PCLK1", goal.pclk1MHz},
          std::pair{"PCLK2", goal.pclk2MHz}, std::pair{"ADCCLK", goal.adcMaxMHz}})
        if (auto bad = BadFrequency(what, mhz))
            return bad;
    return std::nullopt;
}

// Widens the whole megahertz so that later divisions keep their fraction: 8 / 3 gives 2.666...,
// not 2.
long double HseMHz(const ClockTreeSettings& s) {
    return s.hseMHz;
}

// "HSE 8 МГц / 2" or "HSE 8 МГц" or "HSI/2 4 МГц".
std::string PllInputText(const ClockTreeSettings& s) {
    if (!s.pllSourceHse)
        return "HSI/2 " + MHzText(kHsiMHz / 2);
    // Each line has its own divider field: pllXtpreHalf on the STM32F103xx, prediv1 on the other.
    // The field of the other line is ignored.
    const int divider = s.deviceIsF103 ? (s.pllXtpreHalf ? 2 : 1) : s.prediv1;
    const std::string hse = "HSE " + MHzText(HseMHz(s));
    return divider == 1 ? hse : hse + " / " + std::to_string(divider);
}

} // namespace

Result<int> ListedHseMHz(bool deviceIsF103, long double mhz) {
    // The comparison is exact, without rounding: 8.5 does not match a listed 8.
    for (const int listed : HseMHzList(deviceIsF103))
        if (listed == mhz)
            return listed;
    return Result<int>::failure("Кварца HSE " + MHzText(mhz) + " нет в списке " + DeviceName(deviceIsF103) +
                                ": " + HseListText(deviceIsF103) + ".");
}

// For an STM32F103xx with HSE 8, no input halving, multiplier 9, AHB 1, APB1 2, APB2 1, ADC 6 and
// USB 1.5: PLL 72, HCLK 72, PCLK1 36, PCLK2 72, ADCCLK 12, USBCLK 48 MHz.
ClockFrequencies FrequenciesOf(const ClockTreeSettings& s) {
    ClockFrequencies f;
    const long double hse = HseMHz(s);
    const bool pll = s.sysClk == SysClkSource::Pll;
    if (pll) {
        const int hseDivider = s.deviceIsF103 ? (s.pllXtpreHalf ? 2 : 1) : s.prediv1;
        f.pllInput = s.pllSourceHse ? hse / hseDivider : kHsiMHz / 2;
        f.pllOutput = f.pllInput * s.pllMul;
    }
    f.sysclk = pll ? f.pllOutput : s.sysClk == SysClkSource::Hse ? hse : kHsiMHz;
    f.hclk = f.sysclk / s.ahbDivider;
    f.pclk1 = f.hclk / s.apb1Divider;
    f.pclk2 = f.hclk / s.apb2Divider;
    f.adcclk = f.pclk2 / s.adcDivider;
    // Otherwise usbclk stays 0, which ReadoutsText takes as the sign to leave USB out.
    if (pll && s.deviceIsF103)
        f.usbclk = s.usbDivideBy1_5 ? f.pllOutput / 1.5L : f.pllOutput;
    return f;
}

OscillatorsUsed OscillatorsOf(const ClockTreeSettings& s) {
    OscillatorsUsed used;
    used.pll = s.sysClk == SysClkSource::Pll;
    used.hse = s.sysClk == SysClkSource::Hse || (used.pll && s.pllSourceHse);
    // HSI and HSE exclude each other here; the PLL is reported together with whichever feeds it.
    used.hsi = !used.hse;
    return used;
}

Result<ClockSolverResult> SolveClock(const ClockGoal& goal, int count) {
    if (const std::optional<std::string> bad = BadGoal(goal))
        return Result<ClockSolverResult>::failure(*bad);
    ClockSolverResult result;
    for (const Candidate& candidate : RankedCandidates(goal)) {
        // Tested against the kept solutions, so a candidate that ShownSolution drops does not use
        // up a place.
        if (static_cast<int>(result.solutions.size()) >= count)
            break;
        // A setting whose read-outs would show other numbers than its clocks
        // (a cut PLL input multiplied on) is left out.
        if (std::optional<ClockSolution> solution = ShownSolution(candidate, goal))
            result.solutions.push_back(std::move(*solution));
    }
    // Exact candidates rank first, so looking at the front is enough.
    if (result.solutions.empty() || !result.solutions.front().exact)
        result.whyNotExact = WhyNotExact(goal);
    return result;
}

std::string GoalText(const ClockGoal& goal) {
    std::string text = DeviceName(goal.deviceIsF103) + ", " +
                       (goal.fromHse ? "HSE " + MHzText(goal.hseMHz) : std::string("HSI")) + ": SYSCLK " +
                       MHzText(goal.sysclkMHz);
    if (goal.usb48)
        text += ", USB 48 МГц";
    if (goal.pclk1MHz)
        text += ", PCLK1 " + MHzText(*goal.pclk1MHz);
    if (goal.pclk2MHz)
        text += ", PCLK2 " + MHzText(*goal.pclk2MHz);
    if (goal.adcMaxMHz)
        text += ", ADCCLK не выше " + MHzText(*goal.adcMaxMHz);
    return text;
}

std::string SourceText(const ClockTreeSettings& s) {
    switch (s.sysClk) {
    case SysClkSource::Hsi:
        return "HSI " + MHzText(kHsiMHz);
    case SysClkSource::Hse:
        return "HSE " + MHzText(HseMHz(s));
    case SysClkSource::Pll:
        return "PLL: " + PllInputText(s) + " × " + std::to_string(s.pllMul);
    }
    return {};
}

std::string DividersText(const ClockTreeSettings& s) {
    std::string text = "AHB /" + std::to_string(s.ahbDivider) + ", APB1 /" + std::to_string(s.apb1Divider) +
                       ", APB2 /" + std::to_string(s.apb2Divider) + ", ADC /" + std::to_string(s.adcDivider);
    // The same condition under which FrequenciesOf computes a USB clock.
    if (s.deviceIsF103 && s.sysClk == SysClkSource::Pll)
        text += s.usbDivideBy1_5 ? ", USB /1,5" : ", USB /1";
    return text;
}

std::string ReadoutsText(const ClockSolution& solution) {
    const ClockTree& t = solution.tree;
    std::string text;
    const auto add = [&text](std::string_view name, const std::string& readout) {
        // Works on the read-out's text rather than the computed number, so a cut "2.666MHz" stays
        // 2,666 and is not rounded to 2,6667.
        text += (text.empty() ? "" : ", ") + std::string(name) + " " + ReadoutMHzText(readout);
    };
    add("SYSCLK", t.sysClk.text);
    add("HCLK", t.hclk.text);
    add("PCLK1", t.pclk1.text);
    add("PCLK2", t.pclk2.text);
    add("ADCCLK", t.adcClk.text);
    if (solution.mhz.usbclk > 0)
        add("USBCLK", t.usbClk.text);
    return text;
}

std::string FlashText(const ClockSolution& solution) {
    if (!solution.settings.deviceIsF103)
        return {};
    const int n = solution.flashWaitStates;
    // Russian plural forms: 1 такт, 0 тактов, and такта, which suits 2 to 4.
    return "FLASH: " + std::to_string(n) + (n == 1 ? " такт" : n == 0 ? " тактов" : " такта") + " ожидания";
}

} // namespace vornesk::clock
