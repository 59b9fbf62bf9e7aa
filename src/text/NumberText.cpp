/*
 * Converts numbers to text and back, keeping nothing between calls. FormatGeneral is the base of
 * the frequency read-outs: FormatMHz cuts its result and appends a unit, and FreqTextToMHz goes
 * back through ParseDecimal, so a round trip returns just the digits that survived the cut. The
 * parsers answer malformed text with an empty optional. WideText and ExactDecimalText work in
 * 128-bit integers throughout, so no floating-point rounding enters their digits.
 */
#include "text/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vornesk::text {

namespace {

constexpr int kSignificantDigits = 15;

// Cuts without rounding: "2.66666666666667" cut to 5 becomes "2.666".
std::string CutTo(std::string text, std::size_t length) {
    if (text.size() > length)
        text.resize(length);
    return text;
}

} // namespace

std::string FormatGeneral(long double value) {
    // Handled apart because "inf" and "nan" have no 'e' for the search below, and a negative zero
    // would come out as "-0".
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? "0" : (std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF"));

    // "d.dddddddddddddde±x": the digits rounded to 15 places and the exponent.
    char buffer[64];
    // The precision counts the digits after the first, hence one less. Rounding may carry into the
    // exponent (9.99… becomes 1.0e+01), so the exponent is read from this text.
    std::snprintf(buffer, sizeof buffer, "%.*Le", kSignificantDigits - 1, value);
    std::string scientific(buffer);
    const bool negative = scientific.front() == '-';
    if (negative)
        scientific.erase(0, 1);
    const auto ePos = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + ePos + 1);
    std::string digits(1, scientific.front());
    // Starts at index 2 to skip the separator, whichever character the locale puts there.
    digits.append(scientific, 2, ePos - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string result;
    if (negative)
        result.push_back('-');
    // 0.00001 has exponent -5 and is still written out; so is a number with exponent 14, which has
    // 15 integer digits.
    if (exponent < -5 || exponent >= kSignificantDigits) {
        result.push_back(digits.front());
        if (digits.size() > 1)
            result.append(".").append(digits, 1);
        result.append("E").append(std::to_string(exponent));
    } else if (exponent < 0) {
        // 0.0025 has digits "25" and exponent -3: two zeros follow "0.".
        result.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    } else {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        // 72000 has digits "72" and exponent 4, so three zeros fill up its five integer digits.
        if (digits.size() <= integerDigits) {
            result.append(digits).append(integerDigits - digits.size(), '0');
        } else {
            result.append(digits, 0, integerDigits).append(".").append(digits, integerDigits);
        }
    }
    return result;
}

std::optional<long double> ParseDecimal(std::string_view text) {
    // Only the plain decimal form: strtold would also take blanks, hex and "inf".
    std::size_t i = 0;
    auto digitsAt = [&](std::size_t from) {
        std::size_t n = 0;
        while (from + n < text.size() && text[from + n] >= '0' && text[from + n] <= '9')
            ++n;
        return n;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissaDigits = digitsAt(i);
    i += mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const auto fraction = digitsAt(i);
        mantissaDigits += fraction;
        i += fraction;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" do not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const auto exponentDigits = digitsAt(i);
        if (exponentDigits == 0)
            return std::nullopt;
        i += exponentDigits;
    }
    if (i != text.size())
        return std::nullopt;

    const std::string copy(text);
    // strtold leaves errno alone on success, so an old ERANGE would be taken for this call's.
    errno = 0;
    const long double value = std::strtold(copy.c_str(), nullptr);
    // ERANGE is also reported for underflow; there the tiny or zero result is kept.
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> WholeNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    constexpr std::uint64_t kLargest = UINT64_MAX;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The division tests for overflow before it can happen. Once the value is the largest it
        // stays so, while the loop goes on to refuse a later non-digit.
        value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
    }
    return value;
}

std::string FormatMHz(long double mhz) {
    constexpr long double kHzBelow = 0.01L;
    if (mhz > 0 && mhz < kHzBelow) {
        // 0.0078125 MHz is 7812.5 Hz, cut to "7812."; the bare point is then dropped.
        std::string hz = CutTo(FormatGeneral(mhz * 1'000'000.0L), 5);
        if (hz.back() == '.')
            hz.pop_back();
        return hz + "Hz";
    }
    return CutTo(FormatGeneral(mhz), 5) + "MHz";
}

std::optional<long double> FreqTextToMHz(std::string_view text) {
    constexpr std::string_view kMHz = "MHz";
    constexpr std::string_view kHz = "Hz";
    // Read-outs are drawn with a leading blank at start (" 8MHz").
    auto number = [](std::string_view digits) {
        while (!digits.empty() && digits.front() == ' ')
            digits.remove_prefix(1);
        while (!digits.empty() && digits.back() == ' ')
            digits.remove_suffix(1);
        return ParseDecimal(digits);
    };
    // Must be tested before "Hz", which also ends every "MHz" text and would leave "8M" as the
    // number.
    if (text.ends_with(kMHz))
        return number(text.substr(0, text.size() - kMHz.size()));
    if (text.ends_with(kHz)) {
        const auto hz = number(text.substr(0, text.size() - kHz.size()));
        if (!hz)
            return std::nullopt;
        return *hz / 1'000'000.0L;
    }
    return std::nullopt;
}

std::string Hex(unsigned long value, int digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lX", digits, value);
    return buffer;
}

std::string SettledDecimal(std::string_view typed) {
    const std::size_t point = typed.find_first_of(".,");
    std::string_view whole = typed.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : typed.substr(point + 1);
    // The last zero stays, so "000" becomes "0".
    while (whole.size() > 1 && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    std::string settled(whole.empty() ? std::string_view("0") : whole);
    if (!fraction.empty()) {
        settled.push_back('.');
        settled.append(fraction);
    }
    return settled;
}

std::string WideText(WideNumber value) {
    std::string digits;
    // Runs at least once, so 0 gives "0". The digits come lowest first and are reversed
    // afterwards.
    do {
        digits += static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string ExactDecimalText(WideNumber num, WideNumber den, int significant, char point, bool* exact) {
    if (num == 0) { // no digit to count the zeros after the point up to
        if (exact)
            *exact = true;
        return "0";
    }
    int fraction = 0;
    if (num / den != 0) {
        fraction = std::max(0, significant - static_cast<int>(WideText(num / den).size()));
    } else {
        // As many more decimals as there are zeros after the point.
        fraction = significant;
        // For 1/300 with 3 digits, 10 and 100 are below 300, so two decimals are added: 5 in all,
        // giving "0.00333".
        for (WideNumber scaled = num * 10; scaled < den; scaled *= 10)
            ++fraction;
    }
    WideNumber power = 1;
    for (int i = 0; i < fraction; ++i)
        power *= 10;
    // The product has to fit in 128 bits, which limits the numerator and digit count a caller may
    // pass.
    const WideNumber scaled = num * power;
    if (exact)
        *exact = scaled % den == 0;
    const WideNumber rounded = (scaled + den / 2) / den;
    std::string digits = WideText(rounded);
    if (fraction == 0)
        return digits;
    // Pads so that one digit is left before the point: 333 with 5 decimals becomes "000333".
    if (digits.size() <= static_cast<std::size_t>(fraction))
        digits.insert(0, static_cast<std::size_t>(fraction) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(fraction));
    std::string tail = digits.substr(whole.size());
    while (!tail.empty() && tail.back() == '0')
        tail.pop_back();
    return tail.empty() ? whole : whole + point + tail;
}

} // namespace vornesk::text
