/*
 * Finds the SysTick LOAD whose period comes nearest to a wanted tick, using exact fractions until
 * the final ppm figure. TypedTick turns typed text into a rate, SolveSysTick tries both clock
 * sources for that rate and sorts what it finds by error, and PeriodText and SysTickSettingText
 * put the results into words. SolveSysTick checks for zeros and sizes before it multiplies or
 * inverts anything, and the later steps rely on those checks.
 */
#include "interrupts/SysTickSolver.h"

#include "text/NumberText.h"
#include "timer/TimerSolver.h"

#include <algorithm>

namespace vornesk::interrupts {

namespace {

// Every product below stays under 2^112: with HCLK = a / b and the rate
// c / d, a·d under 2^106, 8·b·c under 2^83, a count times that under 2^107.
using Wide = text::WideNumber;

// These limits give the bounds stated above: 46 + 60 bits for a·d, 3 + 20 + 60 bits for 8·b·c, and
// 24 more for a count. Raising one means redoing that sum.
constexpr std::uint64_t kClockNumeratorLimit = std::uint64_t{1} << 46;
constexpr std::uint64_t kClockDenominatorLimit = std::uint64_t{1} << 20;
constexpr std::uint64_t kRateLimit = std::uint64_t{1} << 60;

constexpr SysTickSource kSources[] = {SysTickSource::Hclk, SysTickSource::HclkDiv8};

std::uint64_t DividerOf(SysTickSource source) {
    return source == SysTickSource::Hclk ? 1 : 8;
}

// num / den with up to nine significant digits, "," before the fraction and
// "≈" before it where the digits are not all of it.
std::string DecimalText(Wide num, Wide den) {
    bool exact = true;
    // The call fills `exact`, so it has to finish before the return below reads the flag.
    const std::string digits = text::ExactDecimalText(num, den, 9, ',', &exact);
    return (exact ? "" : "≈") + digits;
}

// "1 такт", "2 такта", "72000 тактов".
std::string CountsText(std::uint64_t n) {
    const std::uint64_t last = n % 10, lastTwo = n % 100;
    const char* word = last == 1 && lastTwo != 11                                 ? "такт"
                       : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "такта"
                                                                                  : "тактов";
    return std::to_string(n) + " " + word;
}

// The counts of a period that need not be whole: "1,5 такта", "≈720000000,5 такта".
std::string IdealCountsText(Wide given, Wide unit) {
    // A whole count too large for 64 bits also goes to the decimal form, since CountsText takes
    // only a 64-bit number.
    if (given % unit == 0 && given / unit <= ~std::uint64_t{0})
        return CountsText(static_cast<std::uint64_t>(given / unit));
    return DecimalText(given, unit) + " такта";
}

std::string SourceText(const clock::Frequency& hclk, SysTickSource source) {
    return std::string(SysTickSourceName(source)) + " " + (source == SysTickSource::Hclk ? "" : "= ") +
           timer::FrequencyText(SysTickClock(hclk, source));
}

// The counts of HCLK / k in one wanted period: given / (k · unit).
struct Ideal {
    Wide given; // a·d
    Wide unit;  // b·c: one count of HCLK in the same measure
};

} // namespace

std::string_view SysTickSourceName(SysTickSource source) {
    return source == SysTickSource::Hclk ? "HCLK" : "HCLK/8";
}

clock::Frequency SysTickClock(const clock::Frequency& hclk, SysTickSource source) {
    return hclk / DividerOf(source);
}

// A typed rate is returned as it is, while a typed period is inverted, so callers get hertz either
// way.
Result<clock::Frequency> TypedTick(std::string_view text, TickUnit unit) {
    using Failure = Result<clock::Frequency>;
    if (unit == TickUnit::Hertz) {
        const Result<clock::Frequency> hz = timer::TypedDecimal(text, 12, "1000 или 0,5");
        if (!hz)
            return Failure::failure("частота " + hz.error());
        return hz;
    }
    const Result<clock::Frequency> typed = timer::TypedDecimal(text, 12, "1 или 0,5");
    if (!typed)
        return Failure::failure("период " + typed.error());
    // A period of p / q ms is a rate of 1000 · q / p Hz.
    const std::uint64_t perSecond = unit == TickUnit::Milliseconds ? 1000 : 1'000'000;
    // 0,5 ms is 1/2, which gives 2 · 1000 / 1 = 2000 Hz. With at most 12 decimals the denominator
    // is at most 10^12, and 10^12 · 10^6 = 10^18 still fits 64 bits and kRateLimit.
    return clock::Frequency::Ratio(typed->denominator() * perSecond, typed->numerator());
}

Result<SysTickSolution> SolveSysTick(const clock::Frequency& hclk, const clock::Frequency& rate) {
    using Failure = Result<SysTickSolution>;
    // Both numerators become denominators further down, in the periods, so zero must be turned
    // away first.
    if (hclk.isZero())
        return Failure::failure("HCLK 0 Гц: SysTick нечем считать");
    if (rate.isZero())
        return Failure::failure("тик 0 Гц: нужен период больше нуля");
    // The size checks come before the first Wide product, whose bounds depend on them.
    if (hclk.numerator() >= kClockNumeratorLimit || hclk.denominator() >= kClockDenominatorLimit)
        return Failure::failure("HCLK " + timer::FrequencyText(hclk) + " — не частота дерева тактирования");
    if (rate.numerator() >= kRateLimit || rate.denominator() >= kRateLimit)
        return Failure::failure("тик " + timer::FrequencyText(rate) +
                                ": слишком много цифр для точного счёта");

    const clock::Frequency wantedPeriod = clock::Frequency::Ratio(rate.denominator(), rate.numerator());
    // For 72 MHz and a 1 kHz tick, given is 72000000 and unit is 1000, so the ideal is 72000
    // counts of HCLK. Comparing products avoids rounding.
    const Ideal ideal{Wide{hclk.numerator()} * rate.denominator(),
                      Wide{hclk.denominator()} * rate.numerator()};
    const std::string periodText = PeriodText(wantedPeriod);

    struct Found {
        SysTickSetting setting;
        Wide error; // |N · k · unit − given|: the period's error over the common given
    };
    std::vector<Found> found;
    // Holds the reason of the last source that failed. It reaches the caller only if the other
    // source succeeded; when both fail, the message is built separately.
    std::string unreached;
    for (const SysTickSource source : kSources) {
        // A slower clock makes one count larger: with HCLK/8 the unit of the example is 8000 and
        // the ideal 9000 counts.
        const Wide unit = ideal.unit * DividerOf(source);
        const std::string counts = IdealCountsText(ideal.given, unit);
        // The ideal itself is tested, before rounding, so 1.5 counts are refused although they
        // would round to 2.
        if (ideal.given < unit * kMinSysTickCounts) {
            unreached = "от " + SourceText(hclk, source) + " " + periodText + " не отсчитать: это " + counts +
                        ", а тик SysTick — не меньше " + std::to_string(kMinSysTickCounts) + " тактов";
            continue;
        }
        // An ideal of at most 2^24 cannot round to more than 2^24, so the LOAD below fits 24 bits.
        // One second at 72 MHz needs 72000000 counts and fails here for HCLK, but HCLK/8 manages
        // it with 9000000.
        if (ideal.given > unit * kMaxSysTickCounts) {
            unreached =
                "от " + SourceText(hclk, source) + " " + periodText + " не отсчитать: это " + counts +
                ", а 24-битный счётчик SysTick отсчитывает не больше 2^24 = " + CountsText(kMaxSysTickCounts);
            continue;
        }
        // The nearer of the counts on either side of the ideal: the period's
        // error is |N · unit − given| over the same `given` for both.
        Wide n = ideal.given / unit;
        // n is the ideal rounded down. With given 11 and unit 4, n is 2 with error 3; the next
        // count is off by 12 − 11 = 1, so n becomes 3. A tie keeps the lower count, the shorter
        // period.
        Wide error = ideal.given - n * unit;
        if (error != 0 && (n + 1) * unit - ideal.given < error) {
            ++n;
            error = n * unit - ideal.given;
        }
        SysTickSetting s;
        s.source = source;
        s.clock = SysTickClock(hclk, source);
        // The counter needs LOAD + 1 counts per tick. The range checks above keep n at 2 or more,
        // so LOAD is never 0.
        s.load = static_cast<std::uint32_t>(n - 1);
        s.rate = s.clock / s.counts();
        // 1 · 8 · 9000 / 72000000 is 1/1000 s. The numerator stays below 2^20 · 2^3 · 2^24 = 2^47.
        s.period =
            clock::Frequency::Ratio(hclk.denominator() * DividerOf(source) * s.counts(), hclk.numerator());
        s.exact = error == 0;
        // `error` is only a distance, so the sign is found again by comparing: positive when the
        // count was rounded up and the tick is longer than wanted.
        const long double signedError =
            n * unit >= ideal.given ? static_cast<long double>(error) : -static_cast<long double>(error);
        s.ppm = static_cast<double>(signedError / static_cast<long double>(ideal.given) * 1e6L);
        found.push_back({s, error});
    }
    if (found.empty()) {
        // Testing HCLK alone is enough. A period too short for HCLK is too short for HCLK/8 as
        // well; one too long for HCLK is over 2^21 counts of HCLK/8, so that source can only have
        // failed for being too long.
        const bool tooShort = ideal.given < ideal.unit * kMinSysTickCounts;
        const clock::Frequency hclk8 = SysTickClock(hclk, SysTickSource::HclkDiv8);
        return Failure::failure(
            tooShort ? periodText + " — короче самого короткого тика SysTick: тик — не меньше " +
                           std::to_string(kMinSysTickCounts) +
                           " тактов (LOAD = 1; при LOAD 0 счётчик стоит), от HCLK " +
                           timer::FrequencyText(hclk) + " это " +
                           PeriodText(clock::Frequency::Ratio(hclk.denominator() * kMinSysTickCounts,
                                                              hclk.numerator()))
                     : periodText +
                           " — дольше самого долгого тика SysTick: 24-битный счётчик отсчитывает не "
                           "больше 2^24 = " +
                           CountsText(kMaxSysTickCounts) + ", от HCLK/8 = " + timer::FrequencyText(hclk8) +
                           " это " +
                           PeriodText(clock::Frequency::Ratio(hclk8.denominator() * kMaxSysTickCounts,
                                                              hclk8.numerator())) +
                           "; дольше — считать тики в программе");
    }
    // Stability matters: with equal errors the order of kSources remains, which puts HCLK first.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.error < b.error; });
    SysTickSolution solution;
    for (const Found& f : found)
        solution.settings.push_back(f.setting);
    solution.unreached = unreached;
    return solution;
}

std::string PeriodText(const clock::Frequency& seconds) {
    struct Unit {
        std::uint64_t scale;
        const char* name;
    };
    constexpr Unit kUnits[] = {{1, " с"}, {1000, " мс"}, {1'000'000, " мкс"}, {1'000'000'000, " нс"}};
    // Nanoseconds stay chosen when the period is below 1 ns and no unit brings it to 1.
    const Unit* unit = &kUnits[std::size(kUnits) - 1];
    // The first unit in which the value is at least 1 wins: 1/1000 s fails for seconds, as 1 <
    // 1000, and passes for milliseconds, as 1000 >= 1000.
    for (const Unit& u : kUnits)
        if (Wide{seconds.numerator()} * u.scale >= seconds.denominator()) {
            unit = &u;
            break;
        }
    return DecimalText(Wide{seconds.numerator()} * unit->scale, seconds.denominator()) + unit->name;
}

std::string SysTickSettingText(const SysTickSetting& s) {
    return std::string(SysTickSourceName(s.source)) + (s.source == SysTickSource::Hclk ? " " : " = ") +
           timer::FrequencyText(s.clock) + ", LOAD " + std::to_string(s.load) + " (" +
           CountsText(s.counts()) + "): " + PeriodText(s.period) +
           (s.exact ? "" : ", " + timer::PpmText(s.ppm));
}

} // namespace vornesk::interrupts
