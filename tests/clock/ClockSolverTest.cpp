/*
 * Checks SolveClock, which turns a ClockGoal into a ranked list of clock tree settings, in two
 * ways. The first tests compare hand-written goals with the expected settings, their order, the
 * explanation given when no exact setting exists, or the error for an invalid goal. The last test
 * draws random goals, walks through the tree's settings by brute force and requires the solver to
 * reach the same exact routes. That enumeration does its own frequency arithmetic and borrows only
 * the limits, the divider lists and the diagram's texts.
 */
#include "clock/ClockSolver.h"
#include "clock/ClockFields.h"
#include "clock/ClockLimits.h"
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

using namespace vornesk::clock;

namespace {

// Sets the four fields that the cases here spell out; USB, bus clocks and the ADC maximum keep
// ClockGoal's defaults until a case changes them on its own copy.
ClockGoal Goal(bool f103, bool fromHse, int hseMHz, long double sysclk) {
    ClockGoal goal;
    goal.deviceIsF103 = f103;
    goal.fromHse = fromHse;
    goal.hseMHz = hseMHz;
    goal.sysclkMHz = sysclk;
    return goal;
}

ClockGoal F103Hse8(long double sysclk) {
    return Goal(true, true, 8, sysclk);
}

// For goals that must be accepted. gtest's ASSERT macros need a void function, so a refusal is
// recorded with EXPECT and an empty result is returned; callers therefore have to check solutions
// before calling front().
ClockSolverResult Solve(const ClockGoal& goal, int count = kDefaultSolutionCount) {
    const auto result = SolveClock(goal, count);
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? *result : ClockSolverResult{};
}

} // namespace

TEST(ClockSolver, KnownSettings) {
    // Expected dividers follow from the limits. At 72 MHz, APB1 /2 gives 36, its maximum, and ADC
    // /6 gives 12, because /4 would give 18, above 14. With the ADC held to 10 and PCLK2 at 36, /4
    // gives 9 where /2 would give 18. From a 16 MHz crystal 40 is no whole multiple, so the route
    // is 16 / 2 × 5. USBCLK shows 40 there, which is allowed because that goal doesn't ask for
    // USB.
    const struct {
        const char* name;
        ClockGoal goal;
        const char* source;
        const char* dividers;
        const char* readouts;
        int waitStates;
    } cases[] = {
        {"F103 HSE 8 to 72 with USB",
         [] {
             // The lambda is called on the spot, so a goal with extra fields can be built inside
             // the table's initializer.
             ClockGoal g = F103Hse8(72);
             g.usb48 = true;
             return g;
         }(),
         "PLL: HSE 8 МГц × 9", "AHB /1, APB1 /2, APB2 /1, ADC /6, USB /1,5",
         "SYSCLK 72 МГц, HCLK 72 МГц, PCLK1 36 МГц, PCLK2 72 МГц, ADCCLK 12 МГц, USBCLK 48 МГц", 2},
        {"F100 HSE 8 to 24", Goal(false, true, 8, 24), "PLL: HSE 8 МГц × 3",
         "AHB /1, APB1 /1, APB2 /1, ADC /2",
         "SYSCLK 24 МГц, HCLK 24 МГц, PCLK1 24 МГц, PCLK2 24 МГц, ADCCLK 12 МГц", 0},
        {"F100 HSI to 24", Goal(false, false, 8, 24), "PLL: HSI/2 4 МГц × 6",
         "AHB /1, APB1 /1, APB2 /1, ADC /2",
         "SYSCLK 24 МГц, HCLK 24 МГц, PCLK1 24 МГц, PCLK2 24 МГц, ADCCLK 12 МГц", 0},
        {"F103 HSE 8 straight", F103Hse8(8), "HSE 8 МГц", "AHB /1, APB1 /1, APB2 /1, ADC /2",
         "SYSCLK 8 МГц, HCLK 8 МГц, PCLK1 8 МГц, PCLK2 8 МГц, ADCCLK 4 МГц", 0},
        {"F103 HSE 12 to 72, both buses at 36, ADC at most 10",
         [] {
             ClockGoal g = Goal(true, true, 12, 72);
             g.pclk1MHz = 36;
             g.pclk2MHz = 36;
             g.adcMaxMHz = 10;
             return g;
         }(),
         "PLL: HSE 12 МГц × 6", "AHB /1, APB1 /2, APB2 /2, ADC /4, USB /1,5",
         "SYSCLK 72 МГц, HCLK 72 МГц, PCLK1 36 МГц, PCLK2 36 МГц, ADCCLK 9 МГц, USBCLK 48 МГц", 2},
        {"F103 HSE 16 to 40 through HSE/2", Goal(true, true, 16, 40), "PLL: HSE 16 МГц / 2 × 5",
         "AHB /1, APB1 /2, APB2 /1, ADC /4, USB /1",
         "SYSCLK 40 МГц, HCLK 40 МГц, PCLK1 20 МГц, PCLK2 40 МГц, ADCCLK 10 МГц, USBCLK 40 МГц", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClockSolverResult result = Solve(c.goal);
        // Ends the test before front() is called on an empty vector, which would be undefined
        // behaviour.
        ASSERT_FALSE(result.solutions.empty());
        const ClockSolution& best = result.solutions.front();
        EXPECT_TRUE(best.exact);
        EXPECT_EQ(result.whyNotExact, "");
        EXPECT_EQ(SourceText(best.settings), c.source);
        EXPECT_EQ(DividersText(best.settings), c.dividers);
        EXPECT_EQ(ReadoutsText(best), c.readouts);
        EXPECT_EQ(best.flashWaitStates, c.waitStates);
    }
}

TEST(ClockSolver, ExactOnesFirstThenTheNearest) {
    // 24 MHz on the value line from HSE 8: through HSE/1, /2, /4 and /5 alike,
    // the simplest first; then the nearest below.
    const ClockSolverResult result = Solve(Goal(false, true, 8, 24));
    // Four exact routes and one near miss: 8 × 3, 4 × 6, 2 × 12 and 1.6 × 15 all give 24, and 1.6
    // × 14 gives 22.4. The " ~" appended below marks an inexact solution, so one comparison covers
    // order and exactness together.
    ASSERT_EQ(result.solutions.size(), 5u);
    std::vector<std::string> sources;
    for (const ClockSolution& s : result.solutions)
        sources.push_back(SourceText(s.settings) + (s.exact ? "" : " ~"));
    EXPECT_EQ(sources, (std::vector<std::string>{"PLL: HSE 8 МГц × 3", "PLL: HSE 8 МГц / 2 × 6",
                                                 "PLL: HSE 8 МГц / 4 × 12", "PLL: HSE 8 МГц / 5 × 15",
                                                 "PLL: HSE 8 МГц / 5 × 14 ~"}));

    // With no exact one the wanted SYSCLK comes first, the bus clock second.
    ClockGoal goal = F103Hse8(72);
    // 30 MHz isn't reachable from 72, where APB1 /2 gives 36 and /4 gives 18. SYSCLK 60 (8 / 2 ×
    // 15) would give exactly 30, so the expected 72 and 36 show that SYSCLK outweighs the bus
    // clock in the ranking.
    goal.pclk1MHz = 30;
    const ClockSolverResult near = Solve(goal);
    ASSERT_FALSE(near.solutions.empty());
    EXPECT_FALSE(near.solutions.front().exact);
    EXPECT_EQ(near.solutions.front().tree.sysClk.text, "72MHz");
    EXPECT_EQ(near.solutions.front().tree.pclk1.text, "36MHz");
}

// What stands in the way, in the order the requirements are added.
TEST(ClockSolver, ImpossibleGoalsSayWhy) {
    // Takes the goal by value, so the change applies to a copy that is then returned into the
    // table.
    const auto with = [](ClockGoal goal, auto change) {
        change(goal);
        return goal;
    };
    // Two rows fix how ties are settled: from HSI, 28 and 32 are equally far from 30, and with
    // USB, 48 and 72 are equally far from 60; the higher one is expected first. In the PCLK2 row
    // 1.125 is 72 / 64, but even the smallest ADC divider, 2, leaves 0.5625, under 0.6. In the
    // two-bus row 2.25 is 72 / 32, and APB1 divides by 16 at most, so AHB has to be at least 2,
    // while PCLK2 at 72 needs AHB 1.
    const struct {
        const char* name;
        ClockGoal goal;
        const char* why;
        const char* nearestSysclk; // empty: nothing meets the limits
    } cases[] = {
        {"beyond the PLL from HSI", Goal(true, false, 8, 72),
         "72 МГц от HSI не получить: PLL получает HSI/2 = 4 МГц, и 4 МГц × 16 = 64 МГц — наибольшее, что он "
         "даёт.",
         "64MHz"},
        {"between two PLL steps", Goal(true, false, 8, 30),
         "30 МГц от HSI не получить: без PLL SYSCLK равен 8 МГц, через PLL — HSI/2 = 4 МГц × 2…16 в пределах "
         "16…72 МГц; ближайшие — 28 МГц и 32 МГц.",
         "32MHz"},
        {"under the PLL", F103Hse8(3),
         "3 МГц от HSE 8 МГц не получить: без PLL SYSCLK равен 8 МГц, а PLL не даёт меньше 16 МГц — нижний "
         "предел "
         "его выхода на STM32F103xx. Медленнее работают шины: делители AHB и APB.",
         "8MHz"},
        {"over the value line's limit", Goal(false, true, 8, 48),
         "SYSCLK 48 МГц не получить: выше 24 МГц — предел STM32F100xx. Наибольшая частота ядра.", "24MHz"},
        {"USB on the value line", with(Goal(false, true, 8, 24), [](ClockGoal& g) { g.usb48 = true; }),
         "У STM32F100xx нет USB.", ""},
        {"USB at 60 MHz", with(F103Hse8(60), [](ClockGoal& g) { g.usb48 = true; }),
         "USB 48 МГц при SYSCLK 60 МГц не получить: делитель USB даёт PLLCLK / 1 или PLLCLK / 1,5, значит "
         "PLLCLK "
         "— 48 или 72 МГц; InitClk запускает PLL, только когда от него идёт SYSCLK, поэтому и SYSCLK — 48 "
         "или 72 "
         "МГц.",
         "72MHz"},
        {"PCLK1 over its limit", with(F103Hse8(72), [](ClockGoal& g) { g.pclk1MHz = 72; }),
         "PCLK1 72 МГц не получить: выше 36 МГц — предел STM32F103xx. Наибольшая частота шины APB1: USART2, "
         "USART3, I2C, SPI2, TIM2…TIM4.",
         "72MHz"},
        {"PCLK1 between two dividers", with(F103Hse8(72), [](ClockGoal& g) { g.pclk1MHz = 30; }),
         "PCLK1 30 МГц при SYSCLK 72 МГц не получить: PCLK1 = SYSCLK / AHB (1…512) / APB1 (1…16); ближайшие "
         "— "
         "18 МГц и 36 МГц.",
         "72MHz"},
        {"PCLK2 above SYSCLK", with(F103Hse8(36), [](ClockGoal& g) { g.pclk2MHz = 48; }),
         "PCLK2 48 МГц не получить при SYSCLK 36 МГц: шина делит HCLK, а HCLK — SYSCLK, так что она не "
         "быстрее "
         "SYSCLK.",
         "36MHz"},
        {"PCLK2 too slow for the ADC", with(F103Hse8(72), [](ClockGoal& g) { g.pclk2MHz = 1.125L; }),
         "PCLK2 1,125 МГц при SYSCLK 72 МГц не получить: от PCLK2 работает АЦП, а ADCCLK = PCLK2 / 2…8 "
         "должен "
         "быть 0,6…14 МГц на STM32F103xx.",
         "72MHz"},
        {"buses that need two AHB dividers",
         with(F103Hse8(72),
              [](ClockGoal& g) {
                  g.pclk1MHz = 2.25L;
                  g.pclk2MHz = 72;
              }),
         "PCLK1 2,25 МГц и PCLK2 72 МГц при SYSCLK 72 МГц вместе не получить: делитель AHB у шин общий, а "
         "PCLK1 "
         "нужен AHB /2, /4, /8, /16, PCLK2 — AHB /1.",
         "72MHz"},
        {"ADC under its minimum", with(F103Hse8(72), [](ClockGoal& g) { g.adcMaxMHz = 0.5L; }),
         "ADCCLK не выше 0,5 МГц не получить: ниже 0,6 МГц — предел STM32F103xx. АЦП преобразует с "
         "заявленной "
         "точностью только на этих частотах.",
         ""},
        {"ADC slower than the dividers reach", with(F103Hse8(72), [](ClockGoal& g) { g.adcMaxMHz = 0.6L; }),
         "ADCCLK не выше 0,6 МГц не получить: АЦП делит PCLK2 на 2…8, и самое медленное, что дают делители в "
         "пределах 0,6…14 МГц, — 0,75 МГц.",
         ""}, // no SYSCLK has the factor 5 that 0.6 MHz needs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClockSolverResult result = Solve(c.goal);
        EXPECT_EQ(result.whyNotExact, c.why);
        // Some requirements can't be relaxed, such as USB on a line without it or an ADC maximum
        // below what the dividers reach. Then the list is empty and only the explanation is left
        // to check.
        if (*c.nearestSysclk == '\0') {
            EXPECT_TRUE(result.solutions.empty());
            continue;
        }
        ASSERT_FALSE(result.solutions.empty());
        EXPECT_FALSE(result.solutions.front().exact);
        EXPECT_EQ(result.solutions.front().tree.sysClk.text, c.nearestSysclk);
    }
}

TEST(ClockSolver, RefusesWhatIsNoGoal) {
    // These goals are refused with an error instead of getting a nearest setting. The F100 crystal
    // row has HSI as its source, so the crystal is checked even when it doesn't drive SYSCLK. The
    // NaN row matters because every ordered comparison with NaN is false, so a plain "<= 0" test
    // would let it through.
    const struct {
        const char* name;
        ClockGoal goal;
        const char* error;
    } cases[] = {
        {"HSE off the F103 list", Goal(true, true, 20, 72),
         "Кварца HSE 20 МГц нет в списке STM32F103xx: 4, 8, 12, 16 МГц."},
        {"HSE off the F100 list", Goal(false, false, 10, 24),
         "Кварца HSE 10 МГц нет в списке STM32F100xx: 4, 8, 12, 16, 20, 24 МГц."},
        {"no SYSCLK", Goal(true, true, 8, 0), "Частота SYSCLK должна быть числом больше нуля."},
        {"SYSCLK not a number", Goal(true, true, 8, std::nanl("")),
         "Частота SYSCLK должна быть числом больше нуля."},
        {"negative PCLK2",
         [] {
             ClockGoal g = F103Hse8(72);
             g.pclk2MHz = -1;
             return g;
         }(),
         "Частота PCLK2 должна быть числом больше нуля."},
    };
    for (const auto& c : cases) {
        const auto result = SolveClock(c.goal);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
    }
}

namespace {

// An enumeration of every setting of the tree, independent of the solver:
// its own frequencies and its own check against the limit table.

// Which way SYSCLK goes: source, HSE divider, multiplier.
using RouteKey = std::tuple<int, int, bool, int>;

// Reduces a setting to what decides SYSCLK, with fields that have no effect set to a fixed value.
// Without the PLL the divider and multiplier are dropped; with it, F103 keeps the HSE/2 flag and
// F100 keeps prediv1. So HSE 16 / 2 × 5 on F103 becomes (Pll, 0, true, 5), and settings differing
// only in bus, ADC or USB dividers share one key.
RouteKey RouteOf(const ClockTreeSettings& s) {
    if (s.sysClk != SysClkSource::Pll)
        return {static_cast<int>(s.sysClk), 0, false, 0};
    return {static_cast<int>(s.sysClk), s.deviceIsF103 ? 0 : s.prediv1, s.deviceIsF103 && s.pllXtpreHalf,
            s.pllMul};
}

// Frequencies in MHz. The two PLL values and usb stay 0 when the PLL isn't the source of SYSCLK,
// so they must not be compared with a limit in that case.
struct Clocks {
    long double pllIn = 0, pllOut = 0, sys = 0, hclk = 0, pclk1 = 0, pclk2 = 0, adc = 0, usb = 0;
};

// Follows the tree from the source downwards, since each clock divides the one before it. The
// oscillator comes from the goal, the dividers from the setting. HSE 8 × 9 with AHB 1, APB1 2,
// APB2 1 and ADC 6 gives 72, 72, 36, 72 and 12.
Clocks ClocksOf(const ClockGoal& goal, const ClockTreeSettings& s) {
    Clocks c;
    const bool pll = s.sysClk == SysClkSource::Pll;
    if (pll) {
        // The HSE divider sits in a different field on each line: a flag for 1 or 2 on F103, a
        // number on F100. The internal oscillator reaches the PLL already halved, hence the fixed
        // 4.
        const int divider = goal.deviceIsF103 ? (s.pllXtpreHalf ? 2 : 1) : s.prediv1;
        c.pllIn = goal.fromHse ? static_cast<long double>(goal.hseMHz) / divider : 4;
        c.pllOut = c.pllIn * s.pllMul;
        c.usb = s.usbDivideBy1_5 ? c.pllOut * 2 / 3 : c.pllOut;
    }
    c.sys = pll ? c.pllOut : s.sysClk == SysClkSource::Hse ? goal.hseMHz : 8;
    c.hclk = c.sys / s.ahbDivider;
    c.pclk1 = c.hclk / s.apb1Divider;
    c.pclk2 = c.hclk / s.apb2Divider;
    c.adc = c.pclk2 / s.adcDivider;
    return c;
}

// Tolerance is relative to b but no tighter than 1e-9 MHz, so clocks below 1 MHz aren't held to
// less than that. It absorbs rounding in quotients such as 8 / 3 that have no exact binary form.
bool Near(long double a, long double b) {
    return std::fabs(a - b) <= 1e-9L * std::max(1.0L, std::fabs(b));
}

// Every limit of the line's table that the setting runs into: the PLL ones
// when the PLL drives SYSCLK, USB when it is wanted; the wanted ADC maximum.
bool MeetsEveryLimit(const ClockGoal& goal, const ClockTreeSettings& s, const Clocks& c) {
    const bool pll = s.sysClk == SysClkSource::Pll;
    // USB needs both the F103 line and a running PLL; any other setting is out, whatever its
    // frequencies.
    if (goal.usb48 && !(pll && goal.deviceIsF103))
        return false;
    for (const ClockLimit& limit : LimitsFor(goal.deviceIsF103).clocks) {
        long double value = 0;
        switch (limit.signal) {
        case ClockSignal::Hse:
            value = goal.hseMHz;
            break;
        case ClockSignal::PllInput:
            // When the PLL is idle its clocks are 0 and would fail the minimum. Substituting the
            // minimum makes the row pass, so it doesn't count; the PLL output and an unwanted USB
            // clock get the same treatment.
            value = pll ? c.pllIn : limit.minMHz;
            break;
        case ClockSignal::PllOutput:
            value = pll ? c.pllOut : limit.minMHz;
            break;
        case ClockSignal::SysClk:
            value = c.sys;
            break;
        case ClockSignal::Hclk:
            value = c.hclk;
            break;
        case ClockSignal::Pclk1:
            value = c.pclk1;
            break;
        case ClockSignal::Pclk2:
            value = c.pclk2;
            break;
        case ClockSignal::AdcClk:
            value = c.adc;
            break;
        case ClockSignal::UsbClk:
            value = goal.usb48 ? c.usb : limit.minMHz;
            break;
        }
        // The small margin on both sides keeps values lying exactly on a bound, above all USB,
        // whose two bounds are equal: 72 × 2 / 3 may differ from 48 in the last digits.
        if (value < limit.minMHz * (1 - 1e-9L) || value > limit.maxMHz * (1 + 1e-9L))
            return false;
    }
    // The wanted ADC maximum is a hard limit like those in the table, so a setting above it is
    // rejected rather than ranked lower.
    return !goal.adcMaxMHz || c.adc <= *goal.adcMaxMHz * (1 + 1e-9L);
}

// An unset bus clock accepts any value. USB and the ADC maximum don't appear because
// MeetsEveryLimit has already dealt with them.
bool MeetsExactly(const ClockGoal& goal, const Clocks& c) {
    return Near(c.sys, goal.sysclkMHz) && (!goal.pclk1MHz || Near(c.pclk1, *goal.pclk1MHz)) &&
           (!goal.pclk2MHz || Near(c.pclk2, *goal.pclk2MHz));
}

// The diagram shows the setting's clocks as they are.
bool ShowsAsComputed(const ClockTreeSettings& s, const Clocks& c) {
    using vornesk::text::FormatMHz;
    // Some routes are exact only on paper: 8 / 3 × 9 is 24, yet the ranking test above expects no
    // such route among the exact ones. Comparing the diagram's texts with the computed values
    // filters such routes out of the enumeration too.
    const ClockTree t = ComputeClockTree(s);
    const bool pll = s.sysClk == SysClkSource::Pll;
    return t.sysClk.text == FormatMHz(c.sys) && t.hclk.text == FormatMHz(c.hclk) &&
           t.pclk1.text == FormatMHz(c.pclk1) && t.pclk2.text == FormatMHz(c.pclk2) &&
           t.adcClk.text == FormatMHz(c.adc) && (!pll || t.pllInput.text == FormatMHz(c.pllIn));
}

// What the solver is measured against. The flag is also set by settings that miss the goal,
// because the solver should then still offer a nearest one.
struct Enumerated {
    std::set<RouteKey> exactRoutes; // routes with an exact setting the diagram shows as it is
    bool anyWithinLimits = false;
};

// Lists the routes to SYSCLK first, then tries the AHB, APB, ADC and USB dividers on each. An F100
// goal from HSE has 1 + 16 × 15 = 241 routes with 9 × 5 × 5 × 4 = 900 divider choices each, about
// 217,000 settings.
Enumerated EnumerateEverySetting(const ClockGoal& goal) {
    Enumerated found;
    const bool f103 = goal.deviceIsF103;
    std::vector<ClockTreeSettings> routes;
    ClockTreeSettings base;
    base.deviceIsF103 = f103;
    base.hseMHz = goal.hseMHz;
    base.pllSourceHse = goal.fromHse;
    base.sysClk = goal.fromHse ? SysClkSource::Hse : SysClkSource::Hsi;
    // The direct route is stored before base is switched to the PLL; the loop below copies base
    // and needs it switched.
    routes.push_back(base);
    base.sysClk = SysClkSource::Pll;
    // F103 offers HSE /1 or /2, F100 offers /1 to /16, and HSI has no choice of divider.
    const int dividers = goal.fromHse ? (f103 ? 2 : 16) : 1;
    for (int divider = 0; divider < dividers; ++divider)
        for (int mul = 0; mul < 15; ++mul) {
            ClockTreeSettings s = base;
            s.prediv1 = f103 || !goal.fromHse ? 1 : divider + 1;
            s.pllXtpreHalf = f103 && divider == 1;
            // Indexes 0 to 14 stand for multipliers 2 to 16.
            s.pllMul = mul + 2;
            routes.push_back(s);
        }
    for (const ClockTreeSettings& route : routes) {
        // The USB divider changes a clock only on F103 with the PLL running; elsewhere one pass is
        // enough.
        const bool usbList = f103 && route.sysClk == SysClkSource::Pll;
        for (int ahb = 0; ahb < 9; ++ahb)
            for (int apb1 = 0; apb1 < 5; ++apb1)
                for (int apb2 = 0; apb2 < 5; ++apb2)
                    for (int adc = 0; adc < 4; ++adc)
                        for (int usb = 0; usb < (usbList ? 2 : 1); ++usb) {
                            ClockTreeSettings s = route;
                            s.ahbDivider = AhbDivider(ahb);
                            s.apb1Divider = ApbDivider(apb1);
                            s.apb2Divider = ApbDivider(apb2);
                            s.adcDivider = AdcDivider(adc);
                            s.usbDivideBy1_5 = usb == 1;
                            const Clocks c = ClocksOf(goal, s);
                            if (!MeetsEveryLimit(goal, s, c))
                                continue;
                            found.anyWithinLimits = true;
                            // The order saves work: ComputeClockTree runs only for an exact
                            // setting whose route isn't recorded yet. One displayable setting is
                            // enough for a route, so later ones are skipped.
                            if (MeetsExactly(goal, c) && !found.exactRoutes.count(RouteOf(s)) &&
                                ShowsAsComputed(s, c))
                                found.exactRoutes.insert(RouteOf(s));
                        }
    }
    return found;
}

// A goal as a user might set it: often one that some route reaches.
ClockGoal RandomGoal(std::mt19937& random) {
    // Gives 0 to n - 1; the distribution's bounds are both inclusive, hence n - 1.
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const auto chance = [&](int percent) { return pick(100) < percent; };
    ClockGoal goal;
    goal.deviceIsF103 = chance(50);
    goal.fromHse = chance(75);
    const std::vector<std::string> hse = HseItems(goal.deviceIsF103);
    // Taken from the line's own list, as SolveClock refuses any other crystal and Solve would
    // report that as a failure.
    goal.hseMHz = std::stoi(hse[static_cast<std::size_t>(pick(static_cast<int>(hse.size())))]);
    const long double input =
        goal.fromHse ? static_cast<long double>(goal.hseMHz) / (1 + pick(goal.deviceIsF103 ? 2 : 16)) : 4;
    // Six goals in ten are a PLL input times 2 to 16, such as 8 / 2 × 7 = 28; the rest are whole
    // numbers from 1 to 80, which may be unreachable or over a limit.
    goal.sysclkMHz = chance(60) ? input * (2 + pick(15)) : 1 + pick(80);
    goal.usb48 = chance(goal.deviceIsF103 ? 25 : 5);
    const auto bus = [&]() -> std::optional<long double> {
        if (!chance(30))
            return std::nullopt;
        const int ahb[] = {1, 2, 4, 8, 16, 64};
        // Mostly a clock that real dividers give, for example 72 / 2 / 4 = 9, otherwise a whole
        // number from 1 to 40 that may not fit SYSCLK at all.
        return chance(70) ? goal.sysclkMHz / ahb[pick(6)] / (1 << pick(5)) : 1 + pick(40);
    };
    goal.pclk1MHz = bus();
    goal.pclk2MHz = bus();
    const long double adcMax[] = {0.7L, 1, 2, 4.5L, 9, 12, 14};
    if (chance(25))
        goal.adcMaxMHz = adcMax[pick(7)];
    return goal;
}

} // namespace

// Over random goals: every proposed setting meets every limit and gives the
// frequencies it claims, and the solver finds an exact setting on every route
// where the full enumeration finds one, and on no other.
TEST(ClockSolver, AgreesWithTheFullEnumeration) {
    // The fixed seed repeats the same goals on every run of one build. The generator's sequence is
    // set by the C++ standard but the distribution's isn't, so another standard library can draw
    // other goals. Adding or reordering draws in RandomGoal changes them as well.
    std::mt19937 random(20240611);
    int goalsWithExact = 0, goalsWithout = 0;
    for (int round = 0; round < 60; ++round) {
        const ClockGoal goal = RandomGoal(random);
        SCOPED_TRACE(GoalText(goal));
        // 1000 is more than the 241 routes a goal can have, so with one solution per route the
        // count cuts nothing off and the sets below can be compared whole.
        const ClockSolverResult result = Solve(goal, 1000);
        const Enumerated all = EnumerateEverySetting(goal);

        std::set<RouteKey> exactRoutes;
        for (const ClockSolution& solution : result.solutions) {
            const Clocks c = ClocksOf(goal, solution.settings);
            EXPECT_TRUE(MeetsEveryLimit(goal, solution.settings, c)) << SourceText(solution.settings);
            EXPECT_TRUE(Near(c.sys, solution.mhz.sysclk) && Near(c.pclk1, solution.mhz.pclk1) &&
                        Near(c.pclk2, solution.mhz.pclk2) && Near(c.adc, solution.mhz.adcclk));
            // The exact flag is worked out again from the setting, so a solution can't claim
            // exactness that its frequencies lack.
            EXPECT_EQ(solution.exact, MeetsExactly(goal, c)) << SourceText(solution.settings);
            for (const Readout* r : {&solution.tree.sysClk, &solution.tree.hclk, &solution.tree.pclk1,
                                     &solution.tree.pclk2, &solution.tree.adcClk})
                EXPECT_FALSE(r->overLimit) << r->text;
            if (solution.exact) {
                // second is false if the route is already in the set: dividers that differ below
                // SYSCLK must not yield two exact entries for one route.
                EXPECT_TRUE(exactRoutes.insert(RouteOf(solution.settings)).second) << "a route twice";
            }
        }
        // Equality works both ways: a missing route means the solver overlooked a setting, an
        // extra one that it claims something the enumeration rejects.
        EXPECT_EQ(exactRoutes, all.exactRoutes);
        EXPECT_EQ(result.solutions.empty(), !all.anyWithinLimits);
        // An explanation must be present exactly when no exact route exists, including when
        // nearest settings are offered.
        EXPECT_EQ(result.whyNotExact.empty(), !all.exactRoutes.empty()) << result.whyNotExact;
        (all.exactRoutes.empty() ? goalsWithout : goalsWithExact)++;
    }
    // The goals exercise both outcomes.
    EXPECT_GT(goalsWithExact, 10);
    EXPECT_GT(goalsWithout, 10);
}
