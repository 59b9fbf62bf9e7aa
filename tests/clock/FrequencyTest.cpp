/*
 * Tests Frequency as an exact fraction of hertz: first equality in lowest terms, then ordering,
 * then WithinLimit and FlashWaitStatesFor, whose answers at a bound depend on exact comparison.
 * Since nothing is rounded, values a fraction of a hertz apart stay distinct, and the tests use
 * this to sit exactly on a bound or just beside it.
 */
#include "clock/Frequency.h"
#include "clock/ClockLimits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using vornesk::clock::Frequency;

namespace {

// Gives numerator over denominator in hertz, both for failure messages and to check the reduced
// form itself.
std::string Shown(const Frequency& f) {
    return std::to_string(f.numerator()) + "/" + std::to_string(f.denominator());
}

} // namespace

// The same clock reached by different dividers is one value, in lowest terms.
TEST(Frequency, SameClockByAnyRouteIsEqual) {
    // 8 MHz / 512 is 15 625 Hz, and 64 MHz / 512 / 16 is 7812.5 Hz, which has to be held as
    // 15625/2.
    const struct {
        Frequency a;
        Frequency b;
    } cases[] = {
        {Frequency::MHz(24) / 9 * 6, Frequency::MHz(16)},
        {Frequency::MHz(12) / 7 * 14, Frequency::MHz(24)},
        {Frequency::MHz(72) * 2 / 3, Frequency::MHz(48)},
        {Frequency::MHz(8) / 512, Frequency::Hz(15'625)},
        {Frequency::MHz(64) / 512 / 16, Frequency::Ratio(15'625, 2)},
        {Frequency::Ratio(0, 7), Frequency()},
        {Frequency::MHz(8) / 0, Frequency()}, // never a fraction over 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a, c.b) << Shown(c.a) << " " << Shown(c.b);
        EXPECT_FALSE(c.a < c.b || c.b < c.a) << Shown(c.a);
    }
    EXPECT_EQ(Shown(Frequency::MHz(12) / 7), "12000000/7");
    // 8 000 000 / 1536 shares the factor 512, which leaves 15625/3.
    EXPECT_EQ(Shown(Frequency::MHz(8) / 3 / 512), "15625/3");
}

// Order by value, also where the cross products would not fit in 64 bits:
// the largest clocks over the deepest dividers.
TEST(Frequency, OrderIsExact) {
    // 384 000 000 / 983 040 = 390.625 Hz.
    const Frequency deep = Frequency::MHz(384) / 15 / 512 / 16 / 8;
    // Numerators near 10^18 make cross products near 10^36, far past 64 bits. n / (n - 1) falls as
    // n grows, so the fraction with the larger numbers is the lower one.
    const struct {
        Frequency lower;
        Frequency higher;
    } cases[] = {
        {Frequency::Ratio(16'000'000 * 3ull - 1, 3), Frequency::MHz(16)},
        {Frequency::MHz(24), Frequency::Ratio(24'000'000 * 7ull + 1, 7)},
        {Frequency(), Frequency::Ratio(1, 1'000'000)},
        {Frequency::Ratio(2, 3), Frequency::Ratio(3, 4)},
        {Frequency::Ratio(1'000'000'000'000'000'000ull, 999'999'999'999'999'999ull),
         Frequency::Ratio(999'999'999'999'999'999ull, 999'999'999'999'999'998ull)},
        {deep, deep * 3 / 2},
        {Frequency::MHz(384) / 13 / 511, Frequency::MHz(384) / 13 / 509},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.lower) + " < " + Shown(c.higher));
        EXPECT_TRUE(c.lower < c.higher);
        EXPECT_TRUE(c.lower <= c.higher);
        EXPECT_TRUE(c.higher > c.lower);
        EXPECT_TRUE(c.higher >= c.lower);
        EXPECT_FALSE(c.higher < c.lower);
        EXPECT_FALSE(c.lower >= c.higher);
        EXPECT_NE(c.lower, c.higher);
    }
}

// A clock at a bound of its line is within it; the least step beyond is not.
TEST(Frequency, LimitsAndWaitStatesAtTheirBoundsExactly) {
    using namespace vornesk::clock;
    const Frequency justBelow16 = Frequency::Ratio(16'000'000 * 3ull - 1, 3);
    const Frequency justAbove72 = Frequency::Ratio(72'000'000 * 7ull + 1, 7);
    // The F100 PLL output has two bounds: 12 / 7 x 14 = 24 MHz is in, x 15 = 25.7 MHz is out. USB
    // on the F103 needs 48 MHz itself, so 64 x 2 / 3 = 42.7 MHz fails although it is lower.
    const struct {
        bool f103;
        ClockSignal signal;
        Frequency clock;
        bool within;
    } cases[] = {
        {false, ClockSignal::PllOutput, Frequency::MHz(24) / 9 * 6, true},
        {false, ClockSignal::PllOutput, justBelow16, false},
        {false, ClockSignal::PllOutput, Frequency::MHz(12) / 7 * 14, true},
        {false, ClockSignal::PllOutput, Frequency::MHz(12) / 7 * 15, false},
        {true, ClockSignal::SysClk, Frequency::MHz(72), true},
        {true, ClockSignal::SysClk, justAbove72, false},
        {true, ClockSignal::AdcClk, Frequency::Hz(600'000), true},
        {true, ClockSignal::AdcClk, Frequency::Ratio(600'000 * 3ull - 1, 3), false},
        {true, ClockSignal::UsbClk, Frequency::MHz(72) * 2 / 3, true},
        {true, ClockSignal::UsbClk, Frequency::MHz(64) * 2 / 3, false},
        {false, ClockSignal::UsbClk, Frequency::MHz(64), true}, // no limit on the value line
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithinLimit(c.f103, c.signal, c.clock), c.within)
            << SignalName(c.signal) << " " << Shown(c.clock) << (c.f103 ? " F103" : " F100");

    // One wait state starts just above 24 MHz and two just above 48 MHz; the bounds themselves
    // belong to the lower step.
    EXPECT_EQ(FlashWaitStatesFor(true, Frequency::MHz(24)), 0);
    EXPECT_EQ(FlashWaitStatesFor(true, Frequency::Ratio(24'000'000 * 3ull + 1, 3)), 1);
    EXPECT_EQ(FlashWaitStatesFor(true, Frequency::MHz(48)), 1);
    EXPECT_EQ(FlashWaitStatesFor(true, Frequency::Ratio(48'000'000 * 3ull + 1, 3)), 2);
    EXPECT_EQ(FlashWaitStatesFor(false, Frequency::MHz(24)), 0);
}
