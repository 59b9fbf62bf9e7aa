// The PSC and ARR search against a slower one written apart from it, the
// order of what it offers, the reasons it gives and the forms it reads.

#include "timer/TimerSolver.h"
#include "clock/ClockTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using vornesk::clock::Frequency;
using vornesk::timer::SolveTimer;
using vornesk::timer::TimerGoal;
using vornesk::timer::TimerSetting;

namespace {

// Cross-multiplied fractions outgrow 64 bits: P × M alone reaches 65536 × 131070, about 8.6e9, and
// a typed period can bring a numerator near 10^13. __extension__ keeps pedantic builds from
// warning about the non-standard type.
__extension__ typedef unsigned __int128 Wide;

// A relative error |f − g| / g as an exact fraction, f = clk / (P·M).
struct Error {
    Wide top = 0;
    Wide bottom = 1;
};

// At 72 MHz and a goal of 7 kHz, P 1 and M 10286 give 72000000 against 72002000: an error of 2000
// / 72002000, about 27.8 ppm. The direction is lost, as only the size matters for the order.
Error ErrorOf(const Frequency& clk, const Frequency& rate, std::uint64_t p, std::uint64_t m) {
    // f / g − 1 = (clkN · rateD) / (clkD · rateN · P · M) − 1.
    const Wide given = Wide{clk.numerator()} * rate.denominator();
    const Wide wanted = Wide{clk.denominator()} * rate.numerator() * p * m;
    // The type is unsigned, so the smaller is taken from the larger; the other way round would
    // wrap to a huge number.
    return {given > wanted ? given - wanted : wanted - given, wanted};
}

// a < b, cross-multiplied the long way round: both bottoms share the factor
// clkD · rateN, so each is divided out first.
bool Less(const Error& a, const Error& b, Wide common) {
    // Both errors must come from the clock and goal that `common` was built from; then each
    // division is exact and leaves P · M. The comparison is strict, so two errors are equal when
    // neither is less than the other.
    return a.top * (b.bottom / common) < b.top * (a.bottom / common);
}

// How the counter's period is made of ARR: ARR + 1 clocks counting up (ARR
// up to 65535, for PWM 65534), 2 × ARR counting up and down.
struct Counting {
    const char* name;
    // Has no part in the period. It lowers the limit of ARR when counting up, where 100 % duty
    // needs a CCR of ARR + 1 and CCR itself ends at 65535.
    bool pwm;
    bool centre;
    std::uint64_t maxArr;
    // ARR 1 gives a period of two clocks either way: 1 + 1 counting up, 2 × 1 counting up and
    // down.
    std::uint64_t period(std::uint64_t arr) const { return centre ? 2 * arr : arr + 1; }
};

constexpr Counting kCountings[] = {
    {"edge", false, false, 65535},
    {"edge PWM", true, false, 65534},
    {"centre PWM", true, true, 65535},
};

// For every prescaler, the ARR found by halving: the largest in 1..maxArr
// whose rate is still at or above the goal, and the one after it.
struct Brute {
    // Starts as an error of zero, which nothing could beat; BruteForce therefore replaces it
    // unconditionally with its first candidate.
    Error best;
    bool exact = false;
    // Stays 0 when no setting is exact, a value outside the valid range of ARR.
    std::uint32_t exactLargestArr = 0; // among the exact ones
};

// With the prescaler fixed, the rate falls as ARR grows, so the closest rate is one of the two
// neighbours on either side of the goal. Trying those two for each of the 65536 prescalers covers
// the whole range without visiting each ARR.
Brute BruteForce(const Frequency& clk, const Frequency& rate, const Counting& counting) {
    const Wide common = Wide{clk.denominator()} * rate.numerator();
    const Wide given = Wide{clk.numerator()} * rate.denominator();
    Brute brute;
    // Makes the first candidate the best one whatever its error.
    bool first = true;
    for (std::uint64_t p = 1; p <= 65536; ++p) {
        // rate(P, ARR) ≥ goal ⇔ given ≥ common · P · period(ARR).
        std::uint64_t lo = 1, hi = counting.maxArr;
        // At 72 MHz with a goal of 40 MHz and P 1, ARR 1 needs 80000000 and only 72000000 is
        // given. The search below would break its own rule that `lo` meets the goal, so it is
        // skipped and ARR stays at 1.
        if (given < common * p * counting.period(lo)) {
            hi = lo; // even the fastest reload is slower than the goal
        } else {
            while (lo < hi) {
                // Rounded up on purpose. With lo 1 and hi 2 it gives 2, so either branch narrows
                // the range; rounded down it would give 1 and `lo = mid` would loop for ever.
                const std::uint64_t mid = (lo + hi + 1) / 2;
                // Keeps `lo` at or above the goal and everything past `hi` below it. For 72 MHz, 7
                // kHz and P 1, a period of 10285 needs 71995000 and passes, 10286 needs 72002000
                // and fails, so edge counting ends at ARR 10284.
                if (given >= common * p * counting.period(mid))
                    lo = mid;
                else
                    hi = mid - 1;
            }
        }
        // At the limit the second candidate is the same ARR again, which changes neither the best
        // error nor the largest exact ARR.
        for (std::uint64_t arr : {lo, std::min<std::uint64_t>(lo + 1, counting.maxArr)}) {
            const Error e = ErrorOf(clk, rate, p, counting.period(arr));
            // The top is an integer difference, so zero means exactly the goal, with no tolerance.
            if (e.top == 0) {
                brute.exact = true;
                brute.exactLargestArr =
                    std::max<std::uint32_t>(brute.exactLargestArr, static_cast<std::uint32_t>(arr));
            }
            if (first || Less(e, brute.best, common))
                brute.best = e;
            first = false;
        }
    }
    return brute;
}

// The timer clocks of both lines as the clock tree gives them, with an APB
// divider of 1 and others that double PCLK.
std::vector<std::pair<std::string, Frequency>> TimerClocks() {
    std::vector<std::pair<std::string, Frequency>> clocks = {{"8 MHz", Frequency::MHz(8)},
                                                             {"24 MHz", Frequency::MHz(24)},
                                                             {"36 MHz", Frequency::MHz(36)},
                                                             {"72 MHz", Frequency::MHz(72)}};
    // 8 MHz × 3 is 24 MHz and the APB1 divider of 4 leaves 6 MHz, which the timers get doubled.
    vornesk::clock::ClockTreeSettings f100;
    f100.hseMHz = 8;
    f100.pllSourceHse = true;
    f100.pllMul = 3;
    f100.sysClk = vornesk::clock::SysClkSource::Pll;
    f100.apb1Divider = 4; // PCLK1 6 MHz, TIMxCLK 12 MHz
    const auto f100Tree = vornesk::clock::ComputeClockTree(f100);
    // Pins the premise: if the tree gave another clock, the search would still run, but on a case
    // nobody intended.
    EXPECT_EQ(f100Tree.clocks.timClk1, Frequency::MHz(12));
    clocks.emplace_back("STM32F100 APB1 /4", f100Tree.clocks.timClk1);
    // 12 MHz × 6 is 72 MHz; divided by 64 and by 16 that is 70312.5 Hz, and doubled 140625 Hz. It
    // adds a slow, odd clock to the round ones above.
    vornesk::clock::ClockTreeSettings f103;
    f103.deviceIsF103 = true;
    f103.hseMHz = 12;
    f103.pllSourceHse = true;
    f103.pllMul = 6;
    f103.sysClk = vornesk::clock::SysClkSource::Pll;
    f103.ahbDivider = 64;  // HCLK 1.125 MHz
    f103.apb2Divider = 16; // PCLK2 70.3125 kHz, TIMxCLK twice that
    const auto f103Tree = vornesk::clock::ComputeClockTree(f103);
    EXPECT_EQ(f103Tree.clocks.timClk2, Frequency::Ratio(140625, 1));
    clocks.emplace_back("STM32F103 AHB /64 APB2 /16", f103Tree.clocks.timClk2);
    return clocks;
}

// A number as a person types one: a few significant digits, anywhere from
// `from` to `to`.
Frequency Typed(std::mt19937_64& random, long double from, long double to) {
    // Drawn evenly over the logarithm, so each decade is equally likely. An even draw over the
    // values themselves would hardly ever give a slow rate.
    const long double low = std::log10(from), high = std::log10(to);
    const long double value = std::pow(10.0L, std::uniform_real_distribution<long double>(low, high)(random));
    const int digits = std::uniform_int_distribution<int>(1, 6)(random);
    // The power of ten that leaves `digits` digits before the point. For 0.0123456 and 3 digits
    // the exponent is −2, the shift is 4, and rounding 123.456 gives 123 / 10^4 = 0.0123. Rounding
    // may also pass `to`: 35.6 MHz to one digit is 40 MHz.
    const int shift = digits - 1 - static_cast<int>(std::floor(std::log10(value)));
    const long double scaled = std::round(value * std::pow(10.0L, shift));
    const auto whole = static_cast<std::uint64_t>(scaled);
    if (shift >= 0)
        return Frequency::Ratio(whole, static_cast<std::uint64_t>(std::llround(std::pow(10.0L, shift))));
    // A negative shift means trailing zeros: 7234567 to two digits has shift −5 and becomes 72 ×
    // 10^5. Both returns build the number from integers, so the goal is exact and carries no
    // floating-point remainder.
    return Frequency::Hz(whole * static_cast<std::uint64_t>(std::llround(std::pow(10.0L, -shift))));
}

// ARR 0 is refused because it stops the counter. PSC has one limit for all ways of counting, while
// that of ARR comes from the Counting.
bool Valid(const TimerSetting& s, const Counting& counting) {
    return s.psc <= 65535 && s.arr >= 1 && s.arr <= counting.maxArr;
}

TEST(TimerSolver, FindsTheSmallestErrorOfEveryPrescalerAndReload) {
    // A fixed seed, so that a failing goal comes up again on the next run.
    std::mt19937_64 random(20270104);
    for (const auto& [name, clk] : TimerClocks()) {
        // The fixed goals include the edges: the clock itself is out of reach, as the fastest
        // update is half of it, which is the goal after it. At 72 MHz, 0.01 Hz is slower than an
        // edge-aligned timer can go.
        std::vector<Frequency> goals = {Frequency::Ratio(1, 100), clk, clk / 2, Frequency::Hz(1000),
                                        Frequency::Hz(7000)};
        for (int i = 0; i < 6; ++i)
            goals.push_back(Typed(random, 0.01L, clk.hz()));
        // Periods from 20 ns to 100 s: a rate whose numerator is a power of ten.
        for (int i = 0; i < 3; ++i) {
            // The period is turned into a rate by swapping numerator and denominator, which keeps
            // it exact; dividing 1 by a floating-point number would not.
            const Frequency seconds = Typed(random, 2e-8L, 100);
            goals.push_back(Frequency::Ratio(seconds.denominator(), seconds.numerator()));
        }
        for (const Frequency& rate : goals) {
            for (const Counting& counting : kCountings) {
                SCOPED_TRACE(name + ", " + vornesk::timer::FrequencyText(rate) + ", " + counting.name);
                const Brute brute = BruteForce(clk, rate, counting);
                // PWM and centre are passed as the Counting has them, so the solver and the slow
                // search work under the same limit of ARR.
                const auto result = SolveTimer(
                    {.timerClock = clk, .rate = rate, .pwm = counting.pwm, .centre = counting.centre});
                ASSERT_TRUE(result.ok()) << result.error();
                const TimerSetting& best = result->settings.front();
                ASSERT_TRUE(Valid(best, counting));
                const Wide common = Wide{clk.denominator()} * rate.numerator();
                const Error found = ErrorOf(clk, rate, best.psc + 1, counting.period(best.arr));
                // Together with the next check this demands equal errors, not equal registers,
                // because several pairs may share the smallest error. The first fails if the
                // solver missed something better, the second if the slow search did.
                EXPECT_FALSE(Less(brute.best, found, common)) << "PSC " << best.psc << ", ARR " << best.arr;
                EXPECT_FALSE(Less(found, brute.best, common));
                EXPECT_EQ(best.exact, brute.exact);
                // A reason is given exactly when the goal is missed: an exact result with a text
                // fails just as an inexact one without it.
                EXPECT_EQ(result->whyNotExact.empty(), brute.exact) << result->whyNotExact;
                // For one divider the smallest PSC is the largest ARR: both
                // orders put the finest duty first.
                if (brute.exact) {
                    EXPECT_EQ(best.arr, brute.exactLargestArr);
                }
                // Each one's rate and error are what its PSC and ARR give, in order.
                for (std::size_t i = 0; i < result->settings.size(); ++i) {
                    const TimerSetting& s = result->settings[i];
                    EXPECT_TRUE(Valid(s, counting));
                    EXPECT_EQ(s.centre, counting.centre);
                    // Compared as exact fractions. The divider is widened to 64 bits before the
                    // multiplication, since 65536 × 131070 does not fit in 32.
                    EXPECT_EQ(s.rate, clk / (std::uint64_t{s.psc + 1} * counting.period(s.arr)));
                    // The sign counts here, unlike in ErrorOf: a rate below the goal has a
                    // negative ppm. The tolerance grows with the value, because near 676380 ppm a
                    // fixed 1e-6 would ask for more digits than the comparison needs; there it is
                    // about 0.0007.
                    EXPECT_NEAR(s.ppm, static_cast<double>((s.rate.hz() - rate.hz()) / rate.hz() * 1e6L),
                                1e-6 + std::fabs(s.ppm) * 1e-9);
                    if (i > 0) {
                        // Comparing each setting with the one before it is enough to prove the
                        // whole list sorted. Equal errors may follow each other.
                        const TimerSetting& before = result->settings[i - 1];
                        EXPECT_FALSE(Less(ErrorOf(clk, rate, s.psc + 1, counting.period(s.arr)),
                                          ErrorOf(clk, rate, before.psc + 1, counting.period(before.arr)),
                                          common));
                    }
                }
            }
        }
    }
}

TEST(TimerSolver, AmongEqualsPwmTakesTheLargestReloadAndTheRestTheSmallestPrescaler) {
    const struct {
        const char* name;
        Frequency clk;
        Frequency rate;
        bool pwm;
        // The expected start of the list; what the solver offers beyond it is not checked. For 1
        // kHz at 72 MHz the divider is 72000, and PSC 0 would need ARR 71999, past 65535, so the
        // list begins with PSC 1 and ARR 35999.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> settings; // PSC, ARR, best first
        // Stands last with a default, so the edge-aligned cases can leave it out.
        bool centre = false;
    } cases[] = {
        {"1 kHz at 72 MHz",
         Frequency::MHz(72),
         Frequency::Hz(1000),
         false,
         {{1, 35999}, {2, 23999}, {3, 17999}}},
        {"a 50 Hz servo, PWM",
         Frequency::MHz(72),
         Frequency::Hz(50),
         true,
         {{23, 59999}, {24, 57599}, {29, 47999}}},
        {"the fastest update", Frequency::MHz(8), Frequency::MHz(4), false, {{0, 1}}},
        {"the slowest update",
         Frequency::MHz(8),
         Frequency::Ratio(8'000'000, 65536ULL * 65536),
         false,
         {{65535, 65535}}},
        // Up and down: 3600 clocks are 2 × ARR, the largest ARR first.
        {"20 kHz centre-aligned PWM",
         Frequency::MHz(72),
         Frequency::Hz(20000),
         true,
         {{0, 1800}, {1, 900}, {2, 600}},
         true},
        // 65536 × 65536 would be exact, but ARR 65535 leaves no CCR for 100 %.
        {"the slowest edge-aligned PWM",
         Frequency::MHz(8),
         Frequency::Ratio(8'000'000, 65536ULL * 65536),
         true,
         {{65535, 65534}}},
    };
    // In the 50 Hz case the divider is 1440000. PSC + 1 must be at least 22 to bring ARR within
    // 65534, but 22 and 23 do not divide it; 24 does, which gives PSC 23 and ARR 59999, then 25
    // and 30 follow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result =
            SolveTimer({.timerClock = c.clk, .rate = c.rate, .pwm = c.pwm, .centre = c.centre}, 3);
        ASSERT_TRUE(result.ok());
        for (std::size_t i = 0; i < c.settings.size(); ++i) {
            // Too short a list ends the test here, before the index runs past its end.
            ASSERT_LT(i, result->settings.size());
            EXPECT_EQ(result->settings[i].psc, c.settings[i].first) << i;
            EXPECT_EQ(result->settings[i].arr, c.settings[i].second) << i;
        }
    }
}

TEST(TimerSolver, SaysWhatStandsInTheWay) {
    const struct {
        const char* name;
        Frequency clk;
        Frequency rate;
        // The whole sentence is compared, with its digits, signs and units, so a change of wording
        // in the solver has to be made here too.
        const char* says;
        bool centre = false;
    } cases[] = {
        {"no whole divider", Frequency::MHz(72), Frequency::Hz(7000),
         "72 МГц не делится на 7 кГц в пределах 65536 × 65536: 72 МГц / 7 кГц = 10285,7143…, а (PSC + 1) × "
         "(ARR + 1) — целое число; ближайшие: ниже — ≈6,99980556 кГц (PSC 0, ARR 10285, −27,8 ppm), выше — "
         "≈7,00048614 кГц (PSC 0, ARR 10284, +69,4 ppm)."},
        {"above half the clock", Frequency::MHz(72), Frequency::MHz(40),
         "40 МГц — выше предела: таймер от 72 МГц обновляется не чаще TIMxCLK / 2 = 36 МГц (PSC 0, ARR 1; "
         "ARR 0 "
         "останавливает счётчик); ближайшие: ниже — 36 МГц (PSC 0, ARR 1, −100000 ppm)."},
        {"below 65536 × 65536 clocks", Frequency::MHz(72), Frequency::Ratio(1, 100),
         "0,01 Гц — ниже предела: таймер от 72 МГц обновляется не реже TIMxCLK / (65536 × 65536) = "
         "≈0,0167638063 "
         "Гц (PSC 65535, ARR 65535); ближайшие: выше — ≈0,0167638063 Гц (PSC 65535, ARR 65535, +676380,6 "
         "ppm)."},
        {"a prime divider", Frequency::MHz(72), Frequency::Ratio(72'000'000, 65537),
         "72 МГц / ≈1,09861605 кГц = 65537, но 65537 не разложить на (PSC + 1) × (ARR + 1) с каждым "
         "множителем не больше 65536 (и ARR + 1 не меньше 2); ближайшие: ниже — ≈1,09859929 кГц (PSC 1, "
         "ARR 32768, −15,3 ppm), выше — ≈1,09863281 кГц (PSC 0, ARR 65535, +15,3 ppm)."},
        {"an odd divider, centre-aligned", Frequency::MHz(72), Frequency::Ratio(72'000'000, 3),
         "72 МГц / 24 МГц = 3, нечётное, а (PSC + 1) × 2 × ARR — чётное: при счёте вверх и вниз период — "
         "чётное число тактов; ближайшие: ниже — 18 МГц (PSC 0, ARR 2, −250000 ppm), выше — 36 МГц (PSC 0, "
         "ARR 1, +500000 ppm).",
         true},
        {"below 65536 × 2 × 65535 clocks", Frequency::MHz(72), Frequency::Ratio(1, 200),
         "0,005 Гц — ниже предела: таймер от 72 МГц обновляется не реже TIMxCLK / (65536 × 2 × 65535) = "
         "≈0,00838203107 Гц (PSC 65535, ARR 65535); ближайшие: выше — ≈0,00838203107 Гц (PSC 65535, ARR "
         "65535, +676406,2 ppm).",
         true},
    };
    // The prime case shows why a whole divider may still fail: 65537 splits only into 1 × 65537,
    // and neither factor may pass 65536. Its neighbours do split, 65538 as 2 × 32769 and 65536 as
    // 1 × 65536, and these are the settings the text offers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result =
            SolveTimer({.timerClock = c.clk, .rate = c.rate, .pwm = c.centre, .centre = c.centre});
        ASSERT_TRUE(result.ok());
        EXPECT_FALSE(result->settings.front().exact);
        EXPECT_EQ(result->whyNotExact, c.says);
    }
    // A zero clock or a zero rate is refused as an error, unlike a goal out of reach, which still
    // gets its nearest settings and a reason.
    EXPECT_FALSE(SolveTimer({.timerClock = Frequency(), .rate = Frequency::Hz(1)}).ok());
    EXPECT_FALSE(SolveTimer({.timerClock = Frequency::MHz(72), .rate = Frequency()}).ok());
}

TEST(TimerSolver, ReadsTypedNumbersExactlyAndRefusesTheRest) {
    const struct {
        const char* text;
        // Zero can mark a refusal because zero is no valid input either: "0,000" is refused in its
        // own right.
        Frequency frequency; // zero: refused
        const char* refusal;
    } frequencies[] = {
        {"7000", Frequency::Hz(7000), ""},
        {"0,01", Frequency::Ratio(1, 100), ""},
        {"0.010", Frequency::Ratio(1, 100), ""},
        {"0012.5", Frequency::Ratio(25, 2), ""},
        {"999999999999", Frequency::Hz(999999999999), ""},
        {"0.000000000001", Frequency::Ratio(1, 1'000'000'000'000), ""},
        {"1e-3", {}, "частота «1e-3»: число пишется без порядка, полностью (например 7000 или 0,01)"},
        {"-5",
         {},
         "частота «-5» — не число: цифры, а перед дробной частью «,» или «.» (например 7000 или 0,01)"},
        {"7 000",
         {},
         "частота «7 000» — не число: цифры, а перед дробной частью «,» или «.» (например 7000 или 0,01)"},
        {"7.",
         {},
         "частота «7.» — не число: цифры, а перед дробной частью «,» или «.» (например 7000 или 0,01)"},
        {"1.2.3",
         {},
         "частота «1.2.3» — не число: цифры, а перед дробной частью «,» или «.» (например 7000 или 0,01)"},
        {"0,000", {}, "частота «0,000»: нужно больше нуля"},
        {"1234567890123", {}, "частота «1234567890123»: больше 12 значащих цифр"},
        {"0.0000000000001", {}, "частота «0.0000000000001»: больше 12 знаков после запятой"},
    };
    // The rows sit on both sides of each limit: 12 digits are read and 13 refused, 12 decimals are
    // read and 13 refused. Leading and trailing zeros do not change the value, so "0012.5" is 25/2
    // and "0.010" is 1/100.
    for (const auto& c : frequencies) {
        SCOPED_TRACE(c.text);
        const auto read = vornesk::timer::TypedFrequency(c.text);
        // The refusal text is compared in full; it quotes the input as it was typed.
        if (c.frequency.isZero()) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error(), c.refusal);
        } else {
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_EQ(*read, c.frequency);
        }
    }
    // A period in seconds comes back as its rate, exactly: 0.001 s is 1000 Hz and 2.5 s is 2/5 Hz.
    EXPECT_EQ(*vornesk::timer::TypedPeriod("0,001"), Frequency::Hz(1000));
    EXPECT_EQ(*vornesk::timer::TypedPeriod("2.5"), Frequency::Ratio(2, 5));
    EXPECT_EQ(*vornesk::timer::TypedClockMHz("72"), Frequency::MHz(72));
    // Six decimals of a megahertz reach down to one hertz, so an accepted clock is a whole number
    // of hertz; the seventh decimal in the next case is refused.
    EXPECT_EQ(*vornesk::timer::TypedClockMHz("0.140625"), Frequency::Hz(140625));
    EXPECT_EQ(vornesk::timer::TypedClockMHz("2.6666667").error(),
              "частота таймера «2.6666667»: больше 6 знаков после запятой");
    EXPECT_EQ(vornesk::timer::TypedClockMHz("1000.5").error(),
              "частота таймера «1000.5» МГц: больше 1000 МГц");
}

TEST(TimerSolver, TextsSayWhenTheirDigitsAreNotAllOfIt) {
    const struct {
        Frequency f;
        // For reading: a decimal comma, a unit that suits the size, nine significant digits, and
        // "≈" when those are not the whole value.
        const char* text;
        // The plain number in hertz with a point and no unit. It keeps up to twelve significant
        // digits and has no mark for rounding, so 8 MHz / 3 is "2666666.66667".
        const char* decimal;
    } cases[] = {
        {Frequency::Hz(7000), "7 кГц", "7000"},
        {Frequency::Ratio(1, 100), "0,01 Гц", "0.01"},
        {Frequency::MHz(72) / 10287, "≈6,99912511 кГц", "6999.12510936"},
        {Frequency::MHz(8) / 3, "≈2,66666667 МГц", "2666666.66667"},
        {Frequency::Ratio(999'999'9995, 10), "≈1000 МГц", "999999999.5"},
        {Frequency{}, "0 Гц", "0"}, // no clock at all: once a loop that never ended
    };
    // The 999999999.5 Hz case parts the two forms: nine digits round it up to "≈1000 МГц", while
    // twelve hold it in full.
    for (const auto& c : cases) {
        EXPECT_EQ(vornesk::timer::FrequencyText(c.f), c.text);
        EXPECT_EQ(vornesk::timer::FrequencyDecimal(c.f), c.decimal);
    }
    // Counting up, the steps are ARR + 1, here 60000, and the bits are their base-2 logarithm,
    // about 15.87. An exact setting shows no ppm.
    TimerSetting s{.psc = 23, .arr = 59999, .rate = Frequency::Hz(50), .ppm = 0, .exact = true};
    EXPECT_EQ(vornesk::timer::SettingText(s, true), "PSC 23, ARR 59999: 50 Гц; ШИМ 60000 шагов (15,9 бит)");
    // An inexact setting adds its ppm, shortened to −0,0123. Three steps are log2 3, about 1.6
    // bits, and take another Russian plural than 60000 does.
    s = {.psc = 0, .arr = 2, .rate = Frequency::MHz(24), .ppm = -0.0123456, .exact = false};
    EXPECT_EQ(vornesk::timer::SettingText(s, true),
              "PSC 0, ARR 2: 24 МГц, −0,0123 ppm; ШИМ 3 шага (1,6 бит)");
    // Centred, CCR / ARR: ARR steps.
    s = {.psc = 0, .arr = 1800, .rate = Frequency::Hz(20000), .ppm = 0, .exact = true, .centre = true};
    // With ARR + 1 the text would say 1801 steps; counting up and down it must be 1800, whose
    // logarithm is about 10.8.
    EXPECT_EQ(vornesk::timer::SettingText(s, true), "PSC 0, ARR 1800: 20 кГц; ШИМ 1800 шагов (10,8 бит)");
}

} // namespace
