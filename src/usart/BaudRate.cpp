#include "usart/BaudRate.h"

#include "text/NumberText.h"

#include <cmath>
#include <limits>

namespace vornesk::usart {

// The rounding below must give the same register values and error texts on
// every build: it relies on the 64-bit significand of x87 extended precision.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the baud-rate arithmetic needs long double with a 64-bit significand");

namespace {

constexpr unsigned long kMantissaMax = 0xFFF;
const std::string kAskForNumber = "введите целое число бод больше 0.";

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

BaudRateResult Failure(std::string message) {
    return BaudRateResult::failure(std::move(message));
}

// The whole rates the register can reach on this clock. BRR >= 0x0010 needs a
// divider that rounds to at least 1 (D >= 15.5 / 16); BRR <= 0xFFFF needs one
// that does not round up to 4096 (D < 4095 + 15.5 / 16).
std::string ReachableRange(long double hz) {
    const auto fastest = static_cast<unsigned long long>(std::floor(hz / 15.5L));
    const auto slowest = static_cast<unsigned long long>(std::floor(hz / 65535.5L)) + 1;
    if (fastest < slowest)
        return "Ни одна скорость обмена на этой частоте недостижима.";
    return "Допустимы скорости примерно от " + std::to_string(slowest) + " до " + std::to_string(fastest) +
           " бод.";
}

} // namespace

BaudRateResult ComputeBaudRate(std::string_view clockName, std::string_view clockText,
                               std::string_view baudText) {
    const std::string typed(baudText);
    if (baudText.empty())
        return Failure("Скорость обмена не задана: " + kAskForNumber);
    if (!AllDigits(baudText)) {
        if (baudText.front() == '-' && AllDigits(baudText.substr(1)))
            return Failure("Скорость обмена «" + typed + "» меньше 0: " + kAskForNumber);
        return Failure("Скорость обмена «" + typed + "» — не целое число: " + kAskForNumber);
    }
    const std::string_view digits = WithoutLeadingZeros(baudText);
    if (digits == "0")
        return Failure("Скорость обмена не может быть равна 0: " + kAskForNumber);

    const std::string clock(Trimmed(clockText));
    const auto mhz = text::FreqTextToMHz(clockText);
    if (!mhz)
        return Failure("Не удалось прочитать частоту " + std::string(clockName) + " «" + clock + "».");

    long double baud = 0;
    for (char c : digits)
        baud = baud * 10 + (c - '0');
    const long double hz = *mhz * 1'000'000.0L;
    const long double divider = hz / (16 * baud);

    long double mantissa = std::trunc(divider);
    long double fraction = (divider - mantissa) * 16;
    // A fraction whose first decimal is 5 or more is rounded up; sixteen
    // sixteenths carry into the mantissa.
    if (std::trunc((fraction - std::trunc(fraction)) * 10) > 4)
        fraction = std::trunc(fraction + 1);
    fraction = std::trunc(fraction);
    if (fraction > 15) {
        mantissa += 1;
        fraction = 0;
    }

    const std::string asked = "Скорость " + std::string(digits) + " бод недостижима при " +
                              std::string(clockName) + " = " + clock + ": ";
    if (mantissa < 1)
        return Failure(asked + "USART_BRR получается меньше 0x0010. " + ReachableRange(hz));
    if (mantissa > kMantissaMax)
        return Failure(asked + "USART_BRR получается больше 0xFFFF. " + ReachableRange(hz));

    BaudRate rate;
    rate.baud = static_cast<unsigned long>(baud);
    rate.brr = static_cast<unsigned long>(mantissa) * 16 + static_cast<unsigned long>(fraction);
    rate.brrText = "0x" + text::Hex(rate.brr, 4);
    const long double programmed = static_cast<long double>(rate.brr >> 4) + (rate.brr & 15) / 16.0L;
    rate.error = 100 - programmed * 100 / divider;
    rate.errorText = text::FormatGeneral(rate.error);
    return rate;
}

} // namespace vornesk::usart
