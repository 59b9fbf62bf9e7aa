// The SysTick's reload against a search written apart from it (the longest
// tick not above the wanted period found by halving, and the one after it),
// over both lines' HCLKs and periods from 1 µs to 10 s; the reasons where a
// source or both cannot count a period, and the typed forms.

#include "interrupts/SysTickSolver.h"
#include "clock/ClockTree.h"

#include <gtest/gtest.h>

#include <optional>

using vornesk::clock::Frequency;
using vornesk::interrupts::SolveSysTick;
using vornesk::interrupts::SysTickSetting;
using vornesk::interrupts::SysTickSource;
using vornesk::interrupts::TickUnit;
using vornesk::interrupts::TypedTick;

namespace {

// Unsigned 128 bits leave the cross-multiplied fractions ample room. Being unsigned, a difference
// must be taken as the larger minus the smaller, or it wraps to a huge value. The __extension__
// mark keeps GCC and Clang quiet about a non-standard type in pedantic builds.
__extension__ typedef unsigned __int128 Wide;

// The HCLKs of both lines as the clock tree gives them, a fraction among them.
std::vector<std::pair<std::string, Frequency>> Hclks() {
    std::vector<std::pair<std::string, Frequency>> hclks = {{"HSI 8 MHz", Frequency::MHz(8)},
                                                            {"F100 24 MHz", Frequency::MHz(24)},
                                                            {"F103 72 MHz", Frequency::MHz(72)}};
    vornesk::clock::ClockTreeSettings f100;
    f100.hseMHz = 8;
    f100.prediv1 = 3;
    f100.pllSourceHse = true;
    f100.pllMul = 7; // 8 MHz / 3 × 7 = 18,666… MHz
    f100.sysClk = vornesk::clock::SysClkSource::Pll;
    // The fraction comes from the real clock tree and is checked before use, so a wrong clock is
    // reported here and not as a wrong reload later. EXPECT is needed because ASSERT returns
    // without a value, which does not compile in a function returning a vector.
    const Frequency f100Hclk = vornesk::clock::ComputeClockTree(f100).clocks.hclk;
    EXPECT_EQ(f100Hclk, Frequency::Ratio(56'000'000, 3));
    hclks.emplace_back("F100 PREDIV1 /3", f100Hclk);
    vornesk::clock::ClockTreeSettings f103;
    f103.deviceIsF103 = true;
    f103.hseMHz = 12;
    f103.pllSourceHse = true;
    f103.pllMul = 6;
    f103.sysClk = vornesk::clock::SysClkSource::Pll;
    f103.ahbDivider = 64; // 1,125 MHz: HCLK/8 is a fraction
    // 12 MHz × 6 = 72 MHz, and 72 / 64 = 1.125 MHz, the slowest clock of the list. One microsecond
    // is then only 1.125 counts, so neither source reaches it and the refusal branch of the test
    // is exercised.
    const Frequency f103Hclk = vornesk::clock::ComputeClockTree(f103).clocks.hclk;
    EXPECT_EQ(f103Hclk, Frequency::Hz(1'125'000));
    hclks.emplace_back("F103 AHB /64", f103Hclk);
    return hclks;
}

// Periods in seconds, as numerator and denominator.
const std::pair<std::uint64_t, std::uint64_t> kPeriods[] = {
    {1, 1'000'000}, {5, 2'000'000}, {1, 100'000}, {1, 7000}, {333, 1'000'000}, {1, 1000}, {7, 1000},
    {1, 60},        {1, 10},        {1, 1},       {19, 10},  {2, 1},           {10, 1}};

// The best count of the source by halving, and its period error
// |N / clk − T| as a fraction over the common denominator T·clk, or nothing
// where no count of 2..2^24 lies on either side of the period.
struct Best {
    // The count N itself, 2 to 2^24; the register value LOAD is one less.
    std::uint64_t counts = 0;
    Wide error = 0; // over the same denominator for both sources
};

// Works in whole numbers only, so no rounding can hide a wrong reload. For 72 MHz and 1/7000 s,
// unit is 7000 and wanted 72,000,000: 10285 counts fall 5000 short, 10286 go 2000 over, so 10286
// is returned with error 2000. The divider is 1 for HCLK and 8 for HCLK/8.
std::optional<Best> Brute(const Frequency& hclk, std::uint64_t divider, const Frequency& period) {
    // N / clk against T: N · divider · hclkD · periodD against periodN · hclkN.
    const Wide unit = Wide{divider} * hclk.denominator() * period.denominator();
    const Wide wanted = Wide{period.numerator()} * hclk.numerator();
    // Both limits belong to the range: exactly 2 counts and exactly 2^24 counts are accepted. A
    // period of 1 µs on HCLK/8 of 8 MHz is 1 count and gives nothing.
    if (wanted < 2 * unit || wanted > (Wide{1} << 24) * unit)
        return std::nullopt;
    std::uint64_t lo = 2, hi = std::uint64_t{1} << 24; // the largest N with N · unit ≤ wanted
    while (lo < hi) {
        // The middle is rounded up because lo moves to mid itself. Rounded down, lo = 5 and hi = 6
        // would give mid = 5 again and the loop would not end.
        const std::uint64_t mid = (lo + hi + 1) / 2;
        if (mid * unit <= wanted)
            lo = mid;
        else
            hi = mid - 1;
    }
    // The range check and the halving keep lo · unit at or below wanted, so this unsigned
    // subtraction cannot wrap.
    Best best{lo, wanted - lo * unit};
    // The next count is tried only while it still fits the 24-bit counter. Since lo is the largest
    // count not above the period, lo + 1 is above it and the difference is positive. The strict
    // comparison leaves the shorter tick in a tie.
    if (lo < (std::uint64_t{1} << 24) && (lo + 1) * unit - wanted < best.error)
        best = {lo + 1, (lo + 1) * unit - wanted};
    return best;
}

// Runs every clock against every period and measures the solver's answer in the same fractions as
// Brute, so neither the reload nor its error is compared through floating point; only ppm is.
TEST(SysTickSolver, FindsTheNearestReloadOfEachSource) {
    for (const auto& [name, hclk] : Hclks()) {
        for (const auto& [num, den] : kPeriods) {
            const Frequency period = Frequency::Ratio(num, den);
            // The solver takes a rate, the search a period, so the fraction is turned over:
            // 333/1,000,000 s becomes 1,000,000/333 Hz.
            const Frequency rate = Frequency::Ratio(den, num);
            SCOPED_TRACE(name + ", " + std::to_string(num) + "/" + std::to_string(den) + " s");
            const std::optional<Best> fast = Brute(hclk, 1, period);
            const std::optional<Best> slow = Brute(hclk, 8, period);
            const auto solved = SolveSysTick(hclk, rate);
            // With both sources out of range the solver must return an error, and there is no
            // setting left to check.
            if (!fast && !slow) {
                EXPECT_FALSE(solved);
                continue;
            }
            ASSERT_TRUE(solved) << solved.error();
            // One setting for each source the search could reach. The next check ties the text
            // about an unreached source to the same two results.
            ASSERT_EQ(solved->settings.size(), (fast ? 1U : 0U) + (slow ? 1U : 0U));
            EXPECT_EQ(solved->unreached.empty(), fast && slow);
            for (const SysTickSetting& s : solved->settings) {
                const bool isFast = s.source == SysTickSource::Hclk;
                const Best& best = isFast ? *fast : *slow;
                const std::uint64_t divider = isFast ? 1 : 8;
                const Wide unit = Wide{divider} * hclk.denominator() * period.denominator();
                const Wide wanted = Wide{period.numerator()} * hclk.numerator();
                // The count goes back onto the scale of Brute's error, which makes the two errors
                // directly comparable.
                const Wide got = Wide{s.counts()} * unit;
                const Wide error = got > wanted ? got - wanted : wanted - got;
                // Errors are compared, not counts: where the period lies midway between two
                // counts, either neighbour is equally good and passes.
                EXPECT_EQ(error, best.error) << "LOAD " << s.load << ", the search's " << best.counts - 1;
                EXPECT_GE(s.load, 1U);
                EXPECT_LE(s.load, 0xFFFFFFU);
                EXPECT_EQ(s.clock, hclk / divider);
                EXPECT_EQ(s.rate, hclk / divider / s.counts());
                // The period is the exact inverse of the rate the reload gives, not the period
                // asked for.
                EXPECT_EQ(s.period, Frequency::Ratio(s.rate.denominator(), s.rate.numerator()));
                EXPECT_EQ(s.exact, error == 0);
                EXPECT_EQ(s.exact, s.period == period);
                // The sign says longer or shorter; the size is the error.
                const long double expected =
                    (static_cast<long double>(got) - static_cast<long double>(wanted)) /
                    static_cast<long double>(wanted) * 1e6L;
                // The difference above is taken in long double because an unsigned one would wrap
                // for a tick that is too short. The tolerance has a fixed part for errors at or
                // near zero and a relative part for large ones.
                EXPECT_NEAR(s.ppm, static_cast<double>(expected),
                            1e-9 + std::abs(static_cast<double>(expected)) * 1e-9);
            }
            // Exact first, then the smaller error; HCLK first among equals.
            if (solved->settings.size() == 2) {
                const SysTickSetting& first = solved->settings[0];
                const SysTickSetting& second = solved->settings[1];
                // Compared as booleans, true counts as 1, so an inexact setting may not stand
                // before an exact one.
                EXPECT_GE(first.exact, second.exact);
                EXPECT_LE(std::abs(first.ppm), std::abs(second.ppm));
                // For 1 ms at 72 MHz, 72000 counts of HCLK and 9000 of HCLK/8 are both exact at 0
                // ppm, and HCLK must come first.
                if (first.ppm == second.ppm) {
                    EXPECT_EQ(first.source, SysTickSource::Hclk);
                }
            }
        }
    }
}

// The rows sit on and beyond the limits. For example, 16.777216 s at 8 MHz is exactly 2^24 counts
// of HCLK/8 and still works, while 10 s at 72 MHz needs 90,000,000 of them and fails.
TEST(SysTickSolver, SaysWhyASourceOrBothCannotCountThePeriod) {
    const struct {
        const char* name;
        Frequency hclk;
        Frequency rate;
        const char* failure;   // empty where a setting is found
        const char* unreached; // why the other source cannot
        // The text of the first setting, the one the solver ranks best.
        const char* best;
    } cases[] = {
        {"a millisecond", Frequency::MHz(72), Frequency::Hz(1000), "", "",
         "HCLK 72 МГц, LOAD 71999 (72000 тактов): 1 мс"},
        {"no whole count", Frequency::MHz(72), Frequency::Hz(7000), "", "",
         "HCLK 72 МГц, LOAD 10285 (10286 тактов): ≈142,861111 мкс, +27,8 ppm"},
        {"a second: too long for HCLK", Frequency::MHz(72), Frequency::Hz(1), "",
         "от HCLK 72 МГц 1 с не отсчитать: это 72000000 тактов, а 24-битный счётчик SysTick отсчитывает не "
         "больше 2^24 = 16777216 тактов",
         "HCLK/8 = 9 МГц, LOAD 8999999 (9000000 тактов): 1 с"},
        {"a microsecond: too short for HCLK/8", Frequency::MHz(8), Frequency::MHz(1), "",
         "от HCLK/8 = 1 МГц 1 мкс не отсчитать: это 1 такт, а тик SysTick — не меньше 2 тактов",
         "HCLK 8 МГц, LOAD 7 (8 тактов): 1 мкс"},
        {"ten seconds", Frequency::MHz(72), Frequency::Ratio(1, 10),
         "10 с — дольше самого долгого тика SysTick: 24-битный счётчик отсчитывает не больше 2^24 = 16777216 "
         "тактов, от HCLK/8 = 9 МГц это ≈1,86413511 с; дольше — считать тики в программе",
         "", ""},
        {"a microsecond of a slow HCLK", Frequency::Hz(1'125'000), Frequency::MHz(1),
         "1 мкс — короче самого короткого тика SysTick: тик — не меньше 2 тактов (LOAD = 1; при LOAD 0 "
         "счётчик "
         "стоит), от HCLK 1,125 МГц это ≈1,77777778 мкс",
         "", ""},
        {"the longest tick", Frequency::MHz(8), Frequency::Ratio(1'000'000, 16'777'216), "",
         "от HCLK 8 МГц 16,777216 с не отсчитать: это 134217728 тактов, а 24-битный счётчик SysTick "
         "отсчитывает "
         "не больше 2^24 = 16777216 тактов",
         "HCLK/8 = 1 МГц, LOAD 16777215 (16777216 тактов): 16,777216 с"},
        {"no HCLK", Frequency(), Frequency::Hz(1000), "HCLK 0 Гц: SysTick нечем считать", "", ""},
        {"no rate", Frequency::MHz(8), Frequency(), "тик 0 Гц: нужен период больше нуля", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto solved = SolveSysTick(c.hclk, c.rate);
        // A non-empty failure text marks a row that must be refused. Such a row ends here, since
        // there is no result to read.
        if (*c.failure) {
            ASSERT_FALSE(solved);
            EXPECT_EQ(solved.error(), c.failure);
            continue;
        }
        ASSERT_TRUE(solved) << solved.error();
        EXPECT_EQ(solved->unreached, c.unreached);
        // The function has no using declaration above; it is found through the namespace of its
        // argument's type.
        EXPECT_EQ(SysTickSettingText(solved->settings.front()), c.best);
    }
}

// A typed period is turned into its rate, while hertz are taken as they stand: 0,5 ms gives 2000
// Hz and 3 µs gives 1,000,000/3 Hz without rounding. Both comma and point separate decimals.
TEST(SysTickSolver, ReadsTypedPeriodsAndRates) {
    const struct {
        const char* text;
        TickUnit unit;
        Frequency rate; // zero: refused
        const char* why;
    } cases[] = {
        {"1", TickUnit::Milliseconds, Frequency::Hz(1000), ""},
        {"0,5", TickUnit::Milliseconds, Frequency::Hz(2000), ""},
        {"2.5", TickUnit::Microseconds, Frequency::Hz(400'000), ""},
        {"3", TickUnit::Microseconds, Frequency::Ratio(1'000'000, 3), ""},
        {"0,000000000001", TickUnit::Microseconds, Frequency::Hz(1'000'000'000'000'000'000ULL), ""},
        {"60", TickUnit::Hertz, Frequency::Hz(60), ""},
        {"0,1", TickUnit::Hertz, Frequency::Ratio(1, 10), ""},
        {"0", TickUnit::Milliseconds, {}, "период «0»: нужно больше нуля"},
        {"1e3", TickUnit::Hertz, {}, "частота «1e3»: число пишется без порядка"},
        {"-1", TickUnit::Microseconds, {}, "период «-1» — не число"},
        {"", TickUnit::Milliseconds, {}, "период «» — не число"},
        {"1234567890123", TickUnit::Milliseconds, {}, "больше 12 значащих цифр"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto typed = TypedTick(c.text, c.unit);
        // Zero is free to mark a refused row because a typed zero is itself refused.
        if (c.rate.isZero()) {
            ASSERT_FALSE(typed);
            // Only a part of the message is looked for, so the wording around it may change.
            EXPECT_NE(typed.error().find(c.why), std::string::npos) << typed.error();
        } else {
            ASSERT_TRUE(typed) << typed.error();
            EXPECT_EQ(*typed, c.rate);
        }
    }
}

// The fraction here is a time in seconds, carried by the Frequency type. The unit changes at its
// whole value, so 1/1000 s is 1 мс but 999/1,000,000 s is 999 мкс, and a value that does not end
// is cut to nine digits and marked ≈.
TEST(SysTickSolver, WritesPeriodsInTheirUnit) {
    const std::pair<Frequency, const char*> cases[] = {
        {Frequency::Hz(10), "10 с"},
        {Frequency::Ratio(1, 1000), "1 мс"},
        {Frequency::Ratio(999, 1'000'000), "999 мкс"},
        {Frequency::Ratio(1, 72'000'000), "≈13,8888889 нс"},
        {Frequency::Ratio(3, 2), "1,5 с"},
        {Frequency::Ratio(1, 3), "≈333,333333 мс"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(vornesk::interrupts::PeriodText(seconds), text);
}

} // namespace
