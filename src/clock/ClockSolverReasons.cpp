// Why a clock goal has no exact solution: the requirements are added one by
// one, and the first that the search cannot meet with those before it is
// explained with the limit or the divider that stands in the way.

#include "clock/ClockFields.h"
#include "clock/ClockLimits.h"
#include "clock/ClockSearch.h"

#include <algorithm>
#include <optional>

namespace vornesk::clock {

namespace {

std::string Device(const ClockGoal& goal) {
    return std::string(LimitsFor(goal.deviceIsF103).device);
}

std::string SourceName(const ClockGoal& goal) {
    return goal.fromHse ? "HSE " + MHzText(goal.hseMHz) : std::string("HSI");
}

// FindLimit returns a pointer that is dereferenced unchecked, so the signal must have a row in the
// table of the goal's device line. The callers here ask only for the PLL output and the ADC clock.
const ClockLimit& LimitOf(const ClockGoal& goal, ClockSignal signal) {
    return *FindLimit(goal.deviceIsF103, signal);
}

// "ближайшие — 28 МГц и 32 МГц": the reachable values on either side.
std::string NearestText(std::vector<long double> values, long double wanted) {
    // Works on its own copy, because upper_bound needs sorted values. It finds the first value
    // strictly above the wanted one, and the element before that is the nearest at or below. For
    // 24, 28, 32, 36 and wanted 30, above points to 32 and the one before it is 28. Repeated
    // values do no harm.
    std::sort(values.begin(), values.end());
    const auto above = std::upper_bound(values.begin(), values.end(), wanted);
    std::vector<std::string> nearest;
    // Each side is checked before it is read: a wanted value below the whole list has no lower
    // neighbour, and one above it has no upper one. An empty list leaves both out.
    if (above != values.begin())
        nearest.push_back(MHzText(*(above - 1)));
    if (above != values.end())
        nearest.push_back(MHzText(*above));
    if (nearest.size() == 2)
        return "ближайшие — " + nearest[0] + " и " + nearest[1];
    return nearest.empty() ? "делители не дают ни одной допустимой частоты" : "ближайшая — " + nearest[0];
}

// A goal's frequency above its clock's limit, or a bus clock above SYSCLK:
// no setting can help.
std::optional<std::string> GoalOutsideLimits(const ClockGoal& goal) {
    if (goal.usb48 && !goal.deviceIsF103)
        return "У " + Device(goal) + " нет USB.";
    const struct {
        ClockSignal signal;
        std::optional<long double> mhz;
    } wanted[] = {{ClockSignal::SysClk, goal.sysclkMHz},
                  {ClockSignal::Pclk1, goal.pclk1MHz},
                  {ClockSignal::Pclk2, goal.pclk2MHz}};
    // The order decides which sentence the user gets when several wishes are out of range: SYSCLK,
    // then PCLK1, then PCLK2, and ADCCLK last.
    for (const auto& [signal, mhz] : wanted) {
        if (mhz && !Allowed(goal, signal, *mhz))
            return std::string(SignalName(signal)) + " " + MHzText(*mhz) +
                   " не получить: " + OutsideLimitText(goal.deviceIsF103, signal, *mhz);
        // The kSameShare margin lets a bus clock equal to SYSCLK through even when the two differ
        // by a rounding error.
        if (mhz && signal != ClockSignal::SysClk && *mhz > goal.sysclkMHz * (1 + kSameShare))
            return std::string(SignalName(signal)) + " " + MHzText(*mhz) + " не получить при SYSCLK " +
                   MHzText(goal.sysclkMHz) +
                   ": шина делит HCLK, а HCLK — SYSCLK, так что она не быстрее SYSCLK.";
    }
    // The ADC wish is a ceiling, so only one below the line's minimum is hopeless. A ceiling above
    // the line's maximum can still be met by a slower clock.
    const ClockLimit& adc = LimitOf(goal, ClockSignal::AdcClk);
    if (goal.adcMaxMHz && *goal.adcMaxMHz < adc.minMHz * (1 - kSameShare))
        return "ADCCLK не выше " + MHzText(*goal.adcMaxMHz) +
               " не получить: " + OutsideLimitText(goal.deviceIsF103, ClockSignal::AdcClk, *goal.adcMaxMHz);
    return std::nullopt;
}

// "HSI/2 = 4 МГц", "HSE = 8 МГц", "HSE/2 = 4 МГц", "HSE/3 = 2,6667 МГц".
std::string PllInputName(const ClockGoal& goal, const Route& route) {
    if (!goal.fromHse)
        return "HSI/2 = " + MHzText(route.pllInput);
    const std::string hse = route.hseDivider == 1 ? "HSE" : "HSE/" + std::to_string(route.hseDivider);
    return hse + " = " + MHzText(route.pllInput);
}

// How the PLL can be fed: "HSI/2 = 4 МГц", "HSE = 8 МГц или HSE/2 = 4 МГц",
// "HSE 8 МГц / 1…8".
std::string PllInputsText(const ClockGoal& goal, const std::vector<Route>& routes) {
    // Routes that differ only in the multiplier share one PLL input, so an input is added only
    // when the divider changes from the previous PLL route. This needs routes with the same
    // divider to stand next to each other.
    int lastDivider = 0;
    std::vector<std::string> inputs;
    for (const Route& route : routes) {
        if (route.sysClk != SysClkSource::Pll || route.hseDivider == lastDivider)
            continue;
        lastDivider = route.hseDivider;
        inputs.push_back(PllInputName(goal, route));
    }
    // Three or more inputs are shortened to a range that ends at the divider of the last PLL
    // route, so the dividers have to rise along the list.
    if (inputs.size() > 2)
        return "HSE " + MHzText(goal.hseMHz) + " / 1…" + std::to_string(lastDivider);
    return inputs.size() == 2 ? inputs[0] + " или " + inputs[1] : inputs.empty() ? std::string() : inputs[0];
}

// Expects a SYSCLK that no route reaches, and tells four cases apart: no route at all, a goal
// above the fastest route, one below the slowest, and one in a gap between two routes.
std::string SysclkReason(const ClockGoal& goal) {
    const std::vector<Route> routes = RoutesFor(goal);
    const std::string head = MHzText(goal.sysclkMHz) + " от " + SourceName(goal) + " не получить: ";
    const long double oscillator = goal.fromHse ? goal.hseMHz : kHsiMHz;
    const ClockLimit& pllOutput = LimitOf(goal, ClockSignal::PllOutput);
    if (routes.empty())
        return head + "ни один путь к SYSCLK не укладывается в пределы " + Device(goal) + ".";
    // The empty list has been dealt with above; otherwise both iterators would be the end and
    // could not be dereferenced.
    const auto [lowest, highest] = std::minmax_element(
        routes.begin(), routes.end(), [](const Route& a, const Route& b) { return a.sysclk < b.sysclk; });
    // For 72 MHz from HSI on the STM32F103xx the fastest route is 4 × 16 = 64 MHz, and the
    // sentence shows that product. When the fastest route does not use the PLL there is no product
    // to show, only its frequency.
    if (goal.sysclkMHz > highest->sysclk) {
        if (highest->sysClk != SysClkSource::Pll)
            return head + "наибольшее, что он даёт, — " + MHzText(highest->sysclk) + ".";
        return head + "PLL получает " + PllInputName(goal, *highest) + ", и " + MHzText(highest->pllInput) +
               " × " + std::to_string(highest->pllMul) + " = " + MHzText(highest->sysclk) +
               " — наибольшее, что он даёт.";
    }
    const std::string straight = "без PLL SYSCLK равен " + MHzText(oscillator);
    if (goal.sysclkMHz < lowest->sysclk)
        return head + straight + ", а PLL не даёт меньше " + MHzText(pllOutput.minMHz) +
               " — нижний предел его выхода на " + Device(goal) +
               ". Медленнее работают шины: делители AHB и APB.";
    // The goal lies in a gap. For example, 30 MHz from HSI falls between 4 × 7 = 28 and 4 × 8 = 32
    // MHz, and NearestText names both.
    std::vector<long double> values;
    for (const Route& route : routes)
        values.push_back(route.sysclk);
    return head + straight + ", через PLL — " + PllInputsText(goal, routes) + " × 2…16 в пределах " +
           RangeText(pllOutput) + "; " + NearestText(values, goal.sysclkMHz) + ".";
}

// SYSCLK itself is reachable here, so the route is not what stands in the way.
std::string UsbReason(const ClockGoal& goal) {
    // The two PLLCLK values follow from 48 × 1 = 48 and 48 × 1.5 = 72. With SYSCLK at 64 MHz, for
    // instance, the USB divider could give only 64 or about 42.67 MHz.
    return "USB 48 МГц при SYSCLK " + MHzText(goal.sysclkMHz) +
           " не получить: делитель USB даёт PLLCLK / 1 или PLLCLK / 1,5, значит PLLCLK — 48 или 72 МГц; "
           "InitClk запускает PLL, только когда от него идёт SYSCLK, поэтому и SYSCLK — 48 или 72 МГц.";
}

// Every frequency of the bus that SYSCLK gives through AHB and its APB
// divider within the limits; for APB2, with `adcFits` only those from which
// some ADC divider gives an allowed ADC clock.
std::vector<long double> BusValues(const ClockGoal& goal, ClockSignal bus, bool adcFits) {
    // The list can hold the same frequency more than once: from 72 MHz, AHB 1 with APB 2 and AHB 2
    // with APB 1 both give 36 MHz. The callers look only for a match, the neighbours or the
    // minimum, so repeats do not matter.
    std::vector<long double> values;
    for (int ahb = 0; ahb < kAhbCount; ++ahb) {
        const long double hclk = goal.sysclkMHz / AhbDivider(ahb);
        // The HCLK test in the loop condition skips an AHB divider altogether when its HCLK is
        // outside the limits.
        for (int apb = 0; apb < kApbCount && Allowed(goal, ClockSignal::Hclk, hclk); ++apb) {
            const long double pclk = hclk / ApbDivider(apb);
            bool fits = Allowed(goal, bus, pclk);
            // One fitting ADC divider is enough. A PCLK2 of 72 MHz passes on the STM32F103xx
            // because 72 / 6 = 12 MHz is allowed, although 72 / 2 = 36 MHz is not.
            if (adcFits) {
                bool anyAdc = false;
                for (int adc = 0; adc < kAdcCount; ++adc)
                    anyAdc = anyAdc || Allowed(goal, ClockSignal::AdcClk, pclk / AdcDivider(adc));
                fits = fits && anyAdc;
            }
            if (fits)
                values.push_back(pclk);
        }
    }
    return values;
}

bool Contains(const std::vector<long double>& values, long double mhz) {
    // Compares with SameMHz rather than ==, since the values come from divisions and may differ
    // from the wanted one in the last digits.
    return std::any_of(values.begin(), values.end(), [mhz](long double v) { return SameMHz(v, mhz); });
}

std::string BusReason(const ClockGoal& goal, ClockSignal bus, long double wanted) {
    const std::string name(SignalName(bus));
    const std::string head =
        name + " " + MHzText(wanted) + " при SYSCLK " + MHzText(goal.sysclkMHz) + " не получить: ";
    // If the dividers do reach the wanted PCLK2 once the ADC is disregarded, the bus is not the
    // obstacle, and the reason names the ADC range instead.
    if (bus == ClockSignal::Pclk2 && Contains(BusValues(goal, bus, false), wanted)) {
        const ClockLimit& adc = LimitOf(goal, ClockSignal::AdcClk);
        return head + "от PCLK2 работает АЦП, а ADCCLK = PCLK2 / 2…8 должен быть " + RangeText(adc) + " на " +
               Device(goal) + ".";
    }
    const std::string apb = bus == ClockSignal::Pclk1 ? "APB1" : "APB2";
    // For PCLK2 the neighbours are taken only from values that also leave a working ADC clock, so
    // the advice does not lead to another refusal over the ADC. PCLK1 does not feed the ADC and
    // needs no such filter.
    return head + name + " = SYSCLK / AHB (1…512) / " + apb + " (1…16); " +
           NearestText(BusValues(goal, bus, bus == ClockSignal::Pclk2), wanted) + ".";
}

// The AHB dividers with which the bus reaches `wanted` exactly.
std::string AhbDividersFor(const ClockGoal& goal, long double wanted) {
    // With SYSCLK 72 MHz and 36 MHz wanted, AHB 1 works with APB 2 and AHB 2 with APB 1, which
    // gives "/1, /2". Limits are not checked here.
    std::string dividers;
    for (int ahb = 0; ahb < kAhbCount; ++ahb)
        for (int apb = 0; apb < kApbCount; ++apb)
            if (SameMHz(goal.sysclkMHz / AhbDivider(ahb) / ApbDivider(apb), wanted)) {
                dividers += (dividers.empty() ? "/" : ", /") + std::to_string(AhbDivider(ahb));
                // One APB divider is enough, and stopping there keeps an AHB divider from being
                // listed twice.
                break;
            }
    return dividers;
}

// Both bus wishes must be set, as they are dereferenced. With SYSCLK 72 MHz, PCLK2 72 MHz needs
// AHB /1, while PCLK1 2.25 MHz needs a total division by 32, which takes AHB /2, /4, /8 or /16, so
// no AHB divider serves both.
std::string BothBusesReason(const ClockGoal& goal) {
    return "PCLK1 " + MHzText(*goal.pclk1MHz) + " и PCLK2 " + MHzText(*goal.pclk2MHz) + " при SYSCLK " +
           MHzText(goal.sysclkMHz) + " вместе не получить: делитель AHB у шин общий, а PCLK1 нужен AHB " +
           AhbDividersFor(goal, *goal.pclk1MHz) + ", PCLK2 — AHB " + AhbDividersFor(goal, *goal.pclk2MHz) +
           ".";
}

std::string AdcReason(const ClockGoal& goal) {
    std::vector<long double> values;
    // A wanted PCLK2 is the only source considered; without one, every PCLK2 that SYSCLK can give
    // is tried.
    const std::vector<long double> pclk2s =
        goal.pclk2MHz ? std::vector<long double>{*goal.pclk2MHz} : BusValues(goal, ClockSignal::Pclk2, false);
    for (const long double pclk2 : pclk2s)
        for (int adc = 0; adc < kAdcCount; ++adc)
            if (Allowed(goal, ClockSignal::AdcClk, pclk2 / AdcDivider(adc)))
                values.push_back(pclk2 / AdcDivider(adc));
    const std::string context = goal.pclk2MHz ? " при PCLK2 " + MHzText(*goal.pclk2MHz) : std::string();
    const auto slowest = std::min_element(values.begin(), values.end());
    const std::string adc = RangeText(LimitOf(goal, ClockSignal::AdcClk));
    // With no allowed ADC clock min_element returns the end, which must not be dereferenced.
    // Otherwise, for PCLK2 72 MHz and a ceiling of 5 MHz on the STM32F103xx, the allowed clocks
    // are 12 and 9 MHz, and 9 is named as the slowest.
    if (slowest == values.end())
        return "ADCCLK" + context + " не получить в пределах " + adc + ".";
    return "ADCCLK не выше " + MHzText(*goal.adcMaxMHz) + context +
           " не получить: АЦП делит PCLK2 на 2…8, и самое медленное, что дают делители в пределах " + adc +
           ", — " + MHzText(*slowest) + ".";
}

} // namespace

// Meant for a goal without an exact solution; for one that has it, the checks would all pass and
// the closing sentence would be wrong. The order of the checks matters, because each reason text
// takes the earlier requirements as met.
std::string WhyNotExact(const ClockGoal& goal) {
    if (std::optional<std::string> outside = GoalOutsideLimits(goal))
        return *outside;
    // SYSCLK alone first.
    ClockGoal step = goal;
    step.usb48 = false;
    step.pclk1MHz.reset();
    step.pclk2MHz.reset();
    step.adcMaxMHz.reset();
    if (!HasExactSolution(step)) {
        const std::vector<Route> routes = RoutesFor(step);
        // A route may reach SYSCLK although no exact solution exists. Then the route is not to
        // blame, and control falls through to the closing sentence about the fractional PLL input.
        const bool reachable = std::any_of(routes.begin(), routes.end(),
                                           [&](const Route& r) { return SameMHz(r.sysclk, goal.sysclkMHz); });
        if (!reachable)
            return SysclkReason(goal);
    } else {
        step.usb48 = goal.usb48;
        if (goal.usb48 && !HasExactSolution(step))
            return UsbReason(goal);
        for (const auto& [bus, wanted] :
             {std::pair{ClockSignal::Pclk1, goal.pclk1MHz}, std::pair{ClockSignal::Pclk2, goal.pclk2MHz}}) {
            // Each bus is tried alone on a copy, so a failure is blamed on that bus and not on the
            // other one.
            ClockGoal withBus = step;
            (bus == ClockSignal::Pclk1 ? withBus.pclk1MHz : withBus.pclk2MHz) = wanted;
            if (wanted && !HasExactSolution(withBus))
                return BusReason(goal, bus, *wanted);
        }
        // Each bus works alone by now, so a failure with both set can be put down to the AHB
        // divider they share.
        step.pclk1MHz = goal.pclk1MHz;
        step.pclk2MHz = goal.pclk2MHz;
        if (goal.pclk1MHz && goal.pclk2MHz && !HasExactSolution(step))
            return BothBusesReason(goal);
        // The ADC ceiling comes last, on top of the USB and bus wishes already shown to work
        // together.
        step.adcMaxMHz = goal.adcMaxMHz;
        if (goal.adcMaxMHz && !HasExactSolution(step))
            return AdcReason(goal);
    }
    // Left: settings that reach the goal only through a PLL input with a
    // fraction, which the diagram's five-character read-outs would round.
    return "Точно " + GoalText(goal) +
           " дают только настройки с дробной частотой на входе PLL, а диаграмма " +
           "показала бы её округлённой; выберите другой делитель HSE.";
}

} // namespace vornesk::clock
