#include "usart/BaudRate.h"

#include "text/NumberText.h"

#include <algorithm>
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

// The whole rates the register can reach on this clock, as far as a project
// may hold them. USARTDIV >= 1 puts the fastest at the clock / 16; BRR <=
// 0xFFFF needs a divider that does not round up to 4096 (D < 4095 + 15.5 / 16).
std::string ReachableRange(long double hz) {
    const auto fastest = std::min(static_cast<unsigned long long>(std::floor(hz / 16)),
                                  static_cast<unsigned long long>(kBaudRates.max));
    const auto slowest = static_cast<unsigned long long>(std::floor(hz / 65535.5L)) + 1;
    if (fastest < slowest)
        return "Ни одна скорость обмена на этой частоте недостижима.";
    return "Допустимы скорости примерно от " + std::to_string(slowest) + " до " + std::to_string(fastest) +
           " бод.";
}

} // namespace

Result<unsigned long> TypedBaudRate(std::string_view typed) {
    using Refused = Result<unsigned long>;
    const std::string shown(typed);
    if (typed.empty())
        return Refused::failure("Скорость обмена не задана: " + kAskForNumber);
    const std::optional<std::uint64_t> number = text::WholeNumber(typed);
    if (!number) {
        if (typed.front() == '-' && text::WholeNumber(typed.substr(1)))
            return Refused::failure("Скорость обмена «" + shown + "» меньше 0: " + kAskForNumber);
        return Refused::failure("Скорость обмена «" + shown + "» — не целое число: " + kAskForNumber);
    }
    if (*number == 0)
        return Refused::failure("Скорость обмена не может быть равна 0: " + kAskForNumber);
    if (!kBaudRates.contains(*number))
        return Refused::failure("Скорость обмена " + std::string(WithoutLeadingZeros(typed)) +
                                " бод больше " + std::to_string(kBaudRates.max) +
                                ": быстрее USART не работает ни на одной шине (72 МГц / 16).");
    return static_cast<unsigned long>(*number);
}

BaudRateResult ComputeBaudRate(std::string_view clockName, std::string_view clockText,
                               std::string_view baudText) {
    const Result<unsigned long> typed = TypedBaudRate(baudText);
    if (!typed)
        return Failure(typed.error());

    const std::string clock(Trimmed(clockText));
    const auto mhz = text::FreqTextToMHz(clockText);
    if (!mhz)
        return Failure("Не удалось прочитать частоту " + std::string(clockName) + " «" + clock + "».");

    const auto baud = static_cast<long double>(*typed);
    const long double hz = *mhz * 1'000'000.0L;
    const long double divider = hz / (16 * baud);
    const std::string asked = "Скорость " + std::to_string(*typed) + " бод недостижима при " +
                              std::string(clockName) + " = " + clock + ": ";
    // USARTDIV below 1 is no setting at all, even where rounding the
    // fraction would carry it up to 0x0010.
    if (divider < 1)
        return Failure(asked + "USART_BRR получается меньше 0x0010 (быстрее " + std::string(clockName) +
                       " / 16 USART не работает). " + ReachableRange(hz));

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

    if (mantissa > kMantissaMax)
        return Failure(asked + "USART_BRR получается больше 0xFFFF. " + ReachableRange(hz));

    BaudRate rate;
    rate.baud = *typed;
    rate.brr = static_cast<unsigned long>(mantissa) * 16 + static_cast<unsigned long>(fraction);
    rate.brrText = "0x" + text::Hex(rate.brr, 4);
    const long double programmed = static_cast<long double>(rate.brr >> 4) + (rate.brr & 15) / 16.0L;
    rate.error = 100 - programmed * 100 / divider;
    rate.errorText = text::FormatGeneral(rate.error);
    return rate;
}

} // namespace vornesk::usart
