#include "clock/ClockSearch.h"

#include "clock/ClockFields.h"
#include "clock/ClockLimits.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace vornesk::clock {

namespace {

long double Deviation(long double value, const std::optional<long double>& wanted) {
    return wanted ? std::fabs(value - *wanted) / *wanted : 0;
}

// The line's limits that the search checks, looked up once per search.
struct SearchLimits {
    explicit SearchLimits(const ClockGoal& goal)
        : pllInput(Of(goal, ClockSignal::PllInput)), pllOutput(Of(goal, ClockSignal::PllOutput)),
          sysclk(Of(goal, ClockSignal::SysClk)), hclk(Of(goal, ClockSignal::Hclk)),
          pclk1(Of(goal, ClockSignal::Pclk1)), pclk2(Of(goal, ClockSignal::Pclk2)),
          adcclk(Of(goal, ClockSignal::AdcClk)) {}

    static ClockLimit Of(const ClockGoal& goal, ClockSignal signal) {
        const ClockLimit* limit = FindLimit(goal.deviceIsF103, signal);
        return limit ? *limit : ClockLimit{signal, 0, 1e9L, {}};
    }

    ClockLimit pllInput, pllOutput, sysclk, hclk, pclk1, pclk2, adcclk;
};

// The limits are judged on the exact clocks; the search ranks by the same
// clocks in floating point.
bool Fits(const ClockLimit& limit, const Frequency& clock) {
    return WithinLimit(limit, clock);
}

// The lexicographic order of the ranking, one step of it: -1 when `a` is the
// better of the two, 1 when `b` is, 0 when they tie.
int Smaller(long double a, long double b) {
    if (SameMHz(a, b))
        return 0;
    return a < b ? -1 : 1;
}

int Larger(long double a, long double b) {
    return -Smaller(a, b);
}

// The first step that tells two settings apart decides.
int FirstOf(std::initializer_list<int> orders) {
    for (const int order : orders)
        if (order != 0)
            return order;
    return 0;
}

// The bus dividers of one SYSCLK.
struct BusChoice {
    int ahb = 0, apb1 = 0, apb2 = 0, adc = 0;
    long double hclk = 0, pclk1 = 0, pclk2 = 0, adcclk = 0;
    long double error = 0;
    Frequency exactHclk;
};

// The APB1 divider of one HCLK: the wanted PCLK1 as near as can be, then the
// fastest PCLK1 within the limit. False when none is within.
bool ChooseApb1(const ClockGoal& goal, const SearchLimits& limits, BusChoice& c) {
    bool found = false;
    long double bestError = 0;
    for (int index = 0; index < kApbCount; ++index) {
        if (!Fits(limits.pclk1, c.exactHclk / static_cast<std::uint64_t>(ApbDivider(index))))
            continue;
        const long double pclk1 = c.hclk / ApbDivider(index);
        const long double error = Deviation(pclk1, goal.pclk1MHz);
        if (!found || FirstOf({Smaller(error, bestError), Larger(pclk1, c.pclk1)}) < 0) {
            found = true;
            bestError = error;
            c.apb1 = index;
            c.pclk1 = pclk1;
        }
    }
    c.error += bestError;
    return found;
}

// The APB2 and ADC dividers of one HCLK: the wanted PCLK2 as near as can be,
// the ADC clock within its limit and the wanted maximum, then the fastest
// PCLK2 and ADC clock.
bool ChooseApb2(const ClockGoal& goal, const SearchLimits& limits, BusChoice& c) {
    bool found = false;
    long double bestError = 0;
    for (int apb2 = 0; apb2 < kApbCount; ++apb2) {
        const Frequency exactPclk2 = c.exactHclk / static_cast<std::uint64_t>(ApbDivider(apb2));
        if (!Fits(limits.pclk2, exactPclk2))
            continue;
        const long double pclk2 = c.hclk / ApbDivider(apb2);
        const long double error = Deviation(pclk2, goal.pclk2MHz);
        for (int adc = 0; adc < kAdcCount; ++adc) {
            const long double adcclk = pclk2 / AdcDivider(adc);
            if (!Fits(limits.adcclk, exactPclk2 / static_cast<std::uint64_t>(AdcDivider(adc))) ||
                (goal.adcMaxMHz && Smaller(adcclk, *goal.adcMaxMHz) > 0))
                continue;
            if (!found ||
                FirstOf({Smaller(error, bestError), Larger(pclk2, c.pclk2), Larger(adcclk, c.adcclk)}) < 0) {
                found = true;
                bestError = error;
                c.apb2 = apb2;
                c.adc = adc;
                c.pclk2 = pclk2;
                c.adcclk = adcclk;
            }
        }
    }
    c.error += bestError;
    return found;
}

// APB1 and the APB2/ADC pair depend on HCLK only and not on each other, so
// each is chosen on its own for every AHB divider. The first AHB divider that
// reaches the least deviation keeps HCLK fastest.
std::optional<BusChoice> ChooseBuses(const ClockGoal& goal, const SearchLimits& limits, const Route& route) {
    std::optional<BusChoice> best;
    for (int ahb = 0; ahb < kAhbCount; ++ahb) {
        BusChoice c;
        c.ahb = ahb;
        c.hclk = route.sysclk / AhbDivider(ahb);
        c.exactHclk = route.exactSysclk / static_cast<std::uint64_t>(AhbDivider(ahb));
        if (!Fits(limits.hclk, c.exactHclk) || !ChooseApb1(goal, limits, c) || !ChooseApb2(goal, limits, c))
            continue;
        if (!best || Smaller(c.error, best->error) < 0)
            best = c;
    }
    return best;
}

// The USB divider of a route, or -1 when the route cannot give the wanted USB
// clock. Without the wish the divider that happens to give 48 MHz is taken.
int UsbIndexFor(const ClockGoal& goal, const Route& route) {
    const bool pll = route.sysClk == SysClkSource::Pll;
    const int index = !pll                                       ? -1
                      : SameMHz(route.pllOutput, kUsbMHz)        ? 0
                      : SameMHz(route.pllOutput, kUsbMHz * 1.5L) ? 1
                                                                 : -1;
    if (goal.usb48)
        return goal.deviceIsF103 ? index : -1;
    return std::max(index, 0);
}

ClockTreeSettings SettingsOf(const ClockGoal& goal, const Route& route, const BusChoice& buses,
                             int usbIndex) {
    ClockTreeSettings s;
    s.deviceIsF103 = goal.deviceIsF103;
    s.hseMHz = goal.hseMHz;
    s.pllSourceHse = goal.fromHse;
    s.sysClk = route.sysClk;
    if (route.sysClk == SysClkSource::Pll) {
        s.pllMul = route.pllMul;
        if (goal.fromHse && goal.deviceIsF103)
            s.pllXtpreHalf = route.hseDivider == 2;
        else if (goal.fromHse)
            s.prediv1 = route.hseDivider;
    }
    s.ahbDivider = AhbDivider(buses.ahb);
    s.apb1Divider = ApbDivider(buses.apb1);
    s.apb2Divider = ApbDivider(buses.apb2);
    s.adcDivider = AdcDivider(buses.adc);
    s.usbDivideBy1_5 = usbIndex == 1;
    s.usbUsed = goal.usb48;
    return s;
}

// A route without the PLL is the simplest; through it, the smaller input
// divider is.
int Complexity(const Route& route) {
    return route.sysClk == SysClkSource::Pll ? route.hseDivider : 0;
}

void AddPllRoutes(std::vector<Route>& routes, const SearchLimits& limits, const Frequency& exactInput,
                  long double input, int hseDivider) {
    if (!Fits(limits.pllInput, exactInput))
        return;
    for (int mul = kMinPllMul; mul <= kMaxPllMul; ++mul) {
        const long double output = input * mul;
        const Frequency exactOutput = exactInput * static_cast<std::uint64_t>(mul);
        if (Fits(limits.pllOutput, exactOutput) && Fits(limits.sysclk, exactOutput))
            routes.push_back({SysClkSource::Pll, hseDivider, mul, input, output, output, exactOutput});
    }
}

} // namespace

bool SameMHz(long double a, long double b) {
    return std::fabs(a - b) <= kSameShare * std::max({1.0L, std::fabs(a), std::fabs(b)});
}

bool Allowed(const ClockGoal& goal, ClockSignal signal, long double mhz) {
    return WithinLimit(goal.deviceIsF103, signal, mhz, mhz * kSameShare);
}

std::vector<Route> RoutesFor(const ClockGoal& goal) {
    const SearchLimits limits(goal);
    std::vector<Route> routes;
    const long double oscillator = goal.fromHse ? goal.hseMHz : kHsiMHz;
    const Frequency exactOscillator =
        Frequency::MHz(goal.fromHse ? static_cast<std::uint64_t>(std::max(goal.hseMHz, 0)) : 8);
    if (Fits(limits.sysclk, exactOscillator))
        routes.push_back({goal.fromHse ? SysClkSource::Hse : SysClkSource::Hsi, 1, kMinPllMul, 0, 0,
                          oscillator, exactOscillator});
    if (!goal.fromHse) {
        AddPllRoutes(routes, limits, exactOscillator / 2, kHsiMHz / 2, 1);
        return routes;
    }
    const int dividers = goal.deviceIsF103 ? 2 : kMaxPrediv1;
    for (int divider = 1; divider <= dividers; ++divider)
        AddPllRoutes(routes, limits, exactOscillator / static_cast<std::uint64_t>(divider),
                     oscillator / divider, divider);
    return routes;
}

std::vector<Candidate> RankedCandidates(const ClockGoal& goal) {
    const SearchLimits limits(goal);
    struct Ranked {
        Candidate candidate;
        BusChoice buses;
        int complexity;
    };
    std::vector<Ranked> ranked;
    // Routes through the PLL often share their SYSCLK: the buses are chosen
    // once per SYSCLK.
    std::vector<std::pair<long double, std::optional<BusChoice>>> busesOf;
    for (const Route& route : RoutesFor(goal)) {
        const int usbIndex = UsbIndexFor(goal, route);
        if (usbIndex < 0)
            continue;
        auto known = std::find_if(busesOf.begin(), busesOf.end(),
                                  [&](const auto& entry) { return SameMHz(entry.first, route.sysclk); });
        if (known == busesOf.end())
            known = busesOf.insert(busesOf.end(), {route.sysclk, ChooseBuses(goal, limits, route)});
        if (!known->second)
            continue;
        Candidate c;
        c.settings = SettingsOf(goal, route, *known->second, usbIndex);
        c.sysclkError = Deviation(route.sysclk, goal.sysclkMHz);
        c.busError = known->second->error;
        c.exact = c.sysclkError + c.busError <= 3 * kSameShare;
        ranked.push_back({std::move(c), *known->second, Complexity(route)});
    }

    const auto unwanted = [](const std::optional<long double>& wanted, long double mhz) {
        return wanted ? 0 : mhz;
    };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
        const BusChoice& x = a.buses;
        const BusChoice& y = b.buses;
        if (a.candidate.exact != b.candidate.exact)
            return a.candidate.exact;
        const int order =
            FirstOf({Smaller(a.candidate.sysclkError, b.candidate.sysclkError),
                     Smaller(a.candidate.busError, b.candidate.busError), Larger(x.hclk, y.hclk),
                     Larger(unwanted(goal.pclk1MHz, x.pclk1), unwanted(goal.pclk1MHz, y.pclk1)),
                     Larger(unwanted(goal.pclk2MHz, x.pclk2), unwanted(goal.pclk2MHz, y.pclk2)),
                     Larger(x.adcclk, y.adcclk)});
        return order != 0 ? order < 0 : a.complexity < b.complexity;
    });
    std::vector<Candidate> candidates;
    candidates.reserve(ranked.size());
    for (Ranked& r : ranked) {
        r.candidate.mhz = FrequenciesOf(r.candidate.settings);
        candidates.push_back(std::move(r.candidate));
    }
    return candidates;
}

std::optional<ClockSolution> ShownSolution(const Candidate& candidate, const ClockGoal& goal) {
    ClockTree tree = ComputeClockTree(candidate.settings);
    const int waitStates = FlashWaitStatesFor(goal.deviceIsF103, tree.clocks.sysClk);
    ClockSolution solution{candidate.settings, candidate.mhz, std::move(tree), candidate.exact, waitStates};
    const ClockTree& t = solution.tree;
    const ClockFrequencies& f = solution.mhz;
    std::vector<std::pair<const Readout*, long double>> shown{{&t.sysClk, f.sysclk},
                                                              {&t.hclk, f.hclk},
                                                              {&t.pclk1, f.pclk1},
                                                              {&t.pclk2, f.pclk2},
                                                              {&t.adcClk, f.adcclk}};
    if (candidate.settings.sysClk == SysClkSource::Pll) {
        shown.emplace_back(&t.pllInput, f.pllInput);
        shown.emplace_back(&t.pllClk, f.pllOutput);
    }
    if (goal.usb48)
        shown.emplace_back(&t.usbClk, f.usbclk);
    for (const auto& [readout, mhz] : shown)
        if (readout->overLimit || readout->text != text::FormatMHz(mhz))
            return std::nullopt;
    return solution;
}

bool HasExactSolution(const ClockGoal& goal) {
    for (const Candidate& candidate : RankedCandidates(goal)) {
        if (!candidate.exact)
            return false;
        if (ShownSolution(candidate, goal))
            return true;
    }
    return false;
}

} // namespace vornesk::clock
