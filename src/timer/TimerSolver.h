#pragma once

#include "base/Result.h"
#include "clock/Frequency.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Finds the prescaler (PSC) and auto-reload (ARR) of a general-purpose or
// advanced timer that give a wanted update rate: the counter runs at
// TIMxCLK / (PSC + 1) and, counting up, overflows every ARR + 1 of its clocks;
// centre-aligned (CMS = 01: up to ARR, then down to 0) its period is 2 × ARR
// of them.
namespace vornesk::timer {

inline constexpr std::uint32_t kMaxDivider = 65536; // PSC + 1 and ARR + 1 at the most
inline constexpr std::uint32_t kMinReload = 2;      // ARR + 1: ARR = 0 stops the counter
// Edge-aligned PWM keeps ARR below 0xFFFF: 100 % in mode 1 (0 % in mode 2)
// needs a CCR above ARR, and CCR has 16 bits.
inline constexpr std::uint32_t kMaxPwmReload = 65535; // ARR + 1

struct TimerGoal {
    clock::Frequency timerClock; // TIMxCLK, exactly
    clock::Frequency rate;       // the wanted update rate (1 / the period)
    bool pwm = false;            // among equal errors the finest duty wins
    bool centre = false;         // centre-aligned: a period of 2 × ARR counter clocks
};

struct TimerSetting {
    std::uint32_t psc = 0; // 0..65535
    std::uint32_t arr = 0; // 1..65535
    clock::Frequency rate; // what the setting gives, exactly
    double ppm = 0;        // (rate - wanted) / wanted × 10^6: above is positive
    bool exact = false;
    bool centre = false; // counted up and down: 2 × ARR counter clocks
    // Duty steps of a PWM channel: CCR / (ARR + 1) edge-aligned, CCR / ARR centred.
    std::uint32_t steps() const { return centre ? arr : arr + 1; }
    double bits() const; // log2(steps): the duty resolution
};

struct TimerSolverResult {
    // Best first: the exact settings, then by the size of the error; among
    // equal errors the largest ARR for PWM (the finest duty), otherwise the
    // smallest PSC (the counter's tick nearest the timer clock, so a capture
    // or an output compare lands closest to where it is meant).
    std::vector<TimerSetting> settings;
    // Empty when the first setting is exact; otherwise what stands in the
    // way, in Russian, naming the nearest settings below and above.
    std::string whyNotExact;
};

inline constexpr int kDefaultSettingCount = 5;

// Every prescaler is tried, each with the nearest reloads. Fails when the
// clock or the rate is zero, or is given with more digits than the exact
// search holds (a clock's numerator below 2^46 and denominator below 2^20, a
// rate's both below 2^40: every typed form and every clock of the tree fits).
Result<TimerSolverResult> SolveTimer(const TimerGoal& goal, int count = kDefaultSettingCount);

// The typed forms of a frequency in hertz, a period in seconds and a timer
// clock in MHz: digits with "." or "," before a fraction ("7000", "0,01",
// "2.5"), no sign, no exponent, no blanks, at most 12 significant digits, not
// zero; the timer clock in whole hertz (six decimals of MHz at the most) and
// up to 1000 MHz. Anything else is refused with the reason in Russian.
// A typed decimal of at most 12 significant digits and `maxDecimals` after the
// point, above zero; the reason names `example` as the form to type.
Result<clock::Frequency> TypedDecimal(std::string_view text, int maxDecimals, std::string_view example);
Result<clock::Frequency> TypedFrequency(std::string_view text);
Result<clock::Frequency> TypedPeriod(std::string_view text); // the rate it is the period of
Result<clock::Frequency> TypedClockMHz(std::string_view text);

// A frequency in running Russian text, in Гц, кГц or МГц with up to 9
// significant digits: "7 кГц", "0,01 Гц", "≈6,99913 кГц" (the "≈" where the
// digits are not all of it).
std::string FrequencyText(const clock::Frequency& f);
// The same as a JSON number in hertz, with up to 12 significant digits:
// "7000", "0.01", "6999.12510936".
std::string FrequencyDecimal(const clock::Frequency& f);
// A signed error: "+97,2 ppm", "−0,014 ppm", "0 ppm".
std::string PpmText(double ppm);
// "PSC 0, ARR 10284: ≈7,00048614 кГц, +69,4 ppm" ("PSC 1, ARR 35999: 1 кГц"
// where it is exact) and for PWM the duty's "; ШИМ 10285 шагов (13,3 бит)".
std::string SettingText(const TimerSetting& setting, bool pwm);

} // namespace vornesk::timer
