#pragma once

// The clock solver's search, shared by the solver and its explanations.

#include "clock/ClockLimits.h"
#include "clock/ClockSolver.h"

#include <string>
#include <vector>

namespace vornesk::clock {

// Frequencies computed in floating point compare equal within this share.
inline constexpr long double kSameShare = 1e-9L;

// The tree's fixed parts and the lengths of its lists (ClockFields.h).
inline constexpr long double kHsiMHz = 8;
inline constexpr long double kUsbMHz = 48;
inline constexpr int kMinPllMul = 2;
inline constexpr int kMaxPllMul = 16;
inline constexpr int kMaxPrediv1 = 16;
inline constexpr int kAhbCount = 9;
inline constexpr int kApbCount = 5;
inline constexpr int kAdcCount = 4;

bool SameMHz(long double a, long double b);

// Whether the line allows the clock this frequency, computed in floating point.
bool Allowed(const ClockGoal& goal, ClockSignal signal, long double mhz);

// One way to SYSCLK from the goal's oscillator: straight, or through the PLL
// with its input divider (PREDIV1, or PLLXTPRE as 1 or 2) and multiplier.
struct Route {
    SysClkSource sysClk = SysClkSource::Hsi;
    int hseDivider = 1;
    int pllMul = 2;
    long double pllInput = 0; // 0 without the PLL
    long double pllOutput = 0;
    long double sysclk = 0;
    Frequency exactSysclk; // the same SYSCLK exactly, which the limits judge
};

// Every route the goal's oscillator offers whose PLL input, PLL output and
// SYSCLK lie within the line's limits.
std::vector<Route> RoutesFor(const ClockGoal& goal);

struct Candidate {
    ClockTreeSettings settings;
    ClockFrequencies mhz;
    bool exact = false;
    long double sysclkError = 0; // relative deviation from the wanted SYSCLK
    long double busError = 0;    // the wanted bus clocks' relative deviations, summed
};

// For every route, the bus dividers that meet the goal best within every
// limit; best first: exact, then the nearest SYSCLK, the nearest bus clocks,
// the faster HCLK, the faster unwanted bus clocks and ADC clock, then the
// simpler route.
std::vector<Candidate> RankedCandidates(const ClockGoal& goal);

// The solution a candidate makes, when the diagram shows it as computed: no
// read-out in use red, every read-out the text of its frequency.
std::optional<ClockSolution> ShownSolution(const Candidate& candidate, const ClockGoal& goal);

// Whether some setting meets the goal exactly and shows as computed.
bool HasExactSolution(const ClockGoal& goal);

// Why no setting meets the goal exactly: the first requirement, in the order
// SYSCLK, USB, PCLK1, PCLK2, both bus clocks together, ADCCLK, that cannot be
// met with those before it, with the limit or divider that stands in the way.
std::string WhyNotExact(const ClockGoal& goal);

} // namespace vornesk::clock
