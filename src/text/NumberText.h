#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornesk::text {

// A number in the general format with up to 15 significant digits: no
// trailing zeros, no decimal point for whole numbers, "." as the decimal
// separator, scientific notation ("7.62939453125E-6") only below 0.00001 or
// for 15 and more integer digits.
std::string FormatGeneral(long double value);

// Reads a decimal number (optional sign, digits, optional "." and fraction,
// optional exponent) that makes up the whole text. Nothing else is accepted.
std::optional<long double> ParseDecimal(std::string_view text);

// What a whole number is wherever one is typed or stored as text (a baud
// rate, a buffer size, an RTC clock): decimal digits and nothing else — no
// sign, no blank, no point, at least one digit; leading zeros are allowed.
// A number too large for 64 bits reads as the largest one: it is beyond
// every limit anyway.
std::optional<std::uint64_t> WholeNumber(std::string_view text);

// The form a project file keeps a typed decimal in, of a text its parser took:
// "." before the fraction, no leading zeros before the point, no trailing
// zeros after it ("0,010" → "0.01", "007" → "7", ",5" → "0.5").
std::string SettledDecimal(std::string_view typed);

// Whole numbers of 128 bits, for the exact searches of the timer's and the
// SysTick's settings, and their decimal digits.
__extension__ typedef unsigned __int128 WideNumber;
std::string WideText(WideNumber value);

// num / den with `significant` digits (fewer where the tail is zeros),
// rounded half up, `point` before the fraction; `exact` says whether the
// digits are all of it. 0 is "0".
std::string ExactDecimalText(WideNumber num, WideNumber den, int significant, char point,
                             bool* exact = nullptr);

// The whole numbers from `min` to `max`, both included.
struct WholeRange {
    std::uint64_t min = 0;
    std::uint64_t max = 0;

    constexpr bool contains(std::uint64_t value) const { return value >= min && value <= max; }
};

// The read-out text of a frequency given in MHz: the general format cut to five
// characters, then "MHz" ("8MHz", "2.666MHz"). Below 0.01 MHz the value is
// shown in Hz the same way, a dangling "." dropped ("976.5Hz", "7812Hz"), so
// that slow clocks never read as "0.000MHz".
std::string FormatMHz(long double mhz);

// The frequency in MHz of a read-out text written by FormatMHz ("...MHz" or
// "...Hz", blanks around the number allowed); nothing when the text is not
// such a read-out.
std::optional<long double> FreqTextToMHz(std::string_view text);

// Upper-case hexadecimal with at least `digits` digits, no prefix.
std::string Hex(unsigned long value, int digits);

} // namespace vornesk::text
