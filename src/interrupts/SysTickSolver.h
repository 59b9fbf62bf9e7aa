#pragma once

#include "base/Result.h"
#include "clock/Frequency.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The SysTick of the Cortex-M3 as a periodic tick: its 24-bit counter counts
// down from LOAD to 0 and reloads, so it ticks every LOAD + 1 counts of its
// clock, HCLK (CTRL.CLKSOURCE = 1) or HCLK/8 (CLKSOURCE = 0, the STM32F1's
// external reference, PM0056).
namespace vornesk::interrupts {

inline constexpr std::uint32_t kMaxSysTickLoad = 0xFFFFFF; // 24 bits
// LOAD 0 never ticks (the counter stays at 0), so a tick lasts 2 counts at
// the fewest.
inline constexpr std::uint32_t kMinSysTickCounts = 2;
inline constexpr std::uint32_t kMaxSysTickCounts = kMaxSysTickLoad + 1;

enum class SysTickSource { Hclk, HclkDiv8 };

// "HCLK", "HCLK/8".
std::string_view SysTickSourceName(SysTickSource source);
// The clock the counter counts: HCLK or HCLK / 8, exactly.
clock::Frequency SysTickClock(const clock::Frequency& hclk, SysTickSource source);

// How the wanted tick is typed: a period in milliseconds or microseconds, or
// a rate in hertz.
enum class TickUnit { Milliseconds, Microseconds, Hertz };

// The tick rate of a typed period or rate: the digits of the timer's typed
// numbers ("1", "0,5", "2.5": no sign, no exponent, at most 12 significant
// digits and 12 decimals, above zero), or why not in Russian.
Result<clock::Frequency> TypedTick(std::string_view text, TickUnit unit);

struct SysTickSetting {
    SysTickSource source = SysTickSource::Hclk;
    clock::Frequency clock;  // what the counter counts, exactly
    std::uint32_t load = 0;  // 1..0xFFFFFF
    clock::Frequency rate;   // the tick it gives: clock / (LOAD + 1), exactly
    clock::Frequency period; // its period in seconds, exactly (1 / rate)
    double ppm = 0;          // (period − wanted) / wanted × 10^6: a longer tick is positive
    bool exact = false;
    std::uint32_t counts() const { return load + 1; }
};

struct SysTickSolution {
    // One setting per source that reaches the period (the nearest LOAD of
    // each), best first: the exact ones, then the smaller error; HCLK before
    // HCLK/8 where they are equal. HCLK, which counts eight times finer, is
    // never worse where it reaches at all; HCLK/8 counts eight times longer.
    std::vector<SysTickSetting> settings;
    // Why the source missing from `settings` cannot count the period, in
    // Russian; empty where both can.
    std::string unreached;
};

// The nearest LOAD of each source. Fails, with the reason in Russian, where
// neither reaches the period (longer than 2^24 counts of HCLK/8, shorter than
// 2 of HCLK), and where HCLK or the rate is zero or has more digits than the
// exact search holds (HCLK's numerator below 2^46 and denominator below 2^20,
// the rate's both below 2^60: every clock of the tree and every typed tick
// fits).
Result<SysTickSolution> SolveSysTick(const clock::Frequency& hclk, const clock::Frequency& rate);

// A period in seconds as running Russian text in с, мс, мкс or нс with up to
// 9 significant digits, "≈" where the digits are not all of it: "1 мс",
// "≈1,86413511 с".
std::string PeriodText(const clock::Frequency& seconds);

// "HCLK 72 МГц, LOAD 71999 (72000 тактов): 1 мс", "HCLK/8 = 9 МГц, LOAD …"
// and, where it is not exact,
// "…: ≈1,00000556 мс, +5,6 ppm".
std::string SysTickSettingText(const SysTickSetting& setting);

} // namespace vornesk::interrupts
