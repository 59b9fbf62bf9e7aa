#include "usart/BaudRate.h"

#include "text/NumberText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vornesk::usart {

// The register value is whole-number arithmetic; the error text must still be
// the same on every build: it relies on the 64-bit significand of x87
// extended precision.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the baud-rate arithmetic needs long double with a 64-bit significand");

namespace {

constexpr std::uint64_t kBrrMax = 0xFFFF;
const std::string kAskForNumber = "введите целое число бод больше 0.";

std::string_view WithoutLeadingZeros(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

BaudRateResult Failure(std::string message) {
    return BaudRateResult::failure(std::move(message));
}

// The whole rates the register can reach on this clock, as far as a project
// may hold them. USARTDIV >= 1 puts the fastest at the clock / 16; BRR <=
// 0xFFFF needs clock / baud below 65535.5, which is 131071 half-steps.
std::string ReachableRange(const clock::Frequency& clock) {
    const std::uint64_t fastest =
        std::min<std::uint64_t>(clock.numerator() / (16 * clock.denominator()), kBaudRates.max);
    const std::uint64_t slowest = 2 * clock.numerator() / (131071 * clock.denominator()) + 1;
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

BaudRateResult ComputeBaudRate(std::string_view clockName, const clock::Frequency& clock,
                               std::string_view baudText) {
    const Result<unsigned long> typed = TypedBaudRate(baudText);
    if (!typed)
        return Failure(typed.error());

    // clock / baud in sixteenths of USARTDIV, as num / (den × baud).
    const std::uint64_t num = clock.numerator();
    const std::uint64_t den = clock.denominator() * *typed;
    const std::string asked = "Скорость " + std::to_string(*typed) + " бод недостижима при " +
                              std::string(clockName) + " = " + text::FormatMHz(clock.mhz()) + ": ";
    // USARTDIV below 1 is no setting at all, even where rounding the
    // fraction would carry it up to 0x0010.
    if (num < 16 * den)
        return Failure(asked + "USART_BRR получается меньше 0x0010 (быстрее " + std::string(clockName) +
                       " / 16 USART не работает). " + ReachableRange(clock));

    // The nearest whole, a half up: floor(num / den + 1/2).
    const std::uint64_t brr = (2 * num + den) / (2 * den);
    if (brr > kBrrMax)
        return Failure(asked + "USART_BRR получается больше 0xFFFF. " + ReachableRange(clock));

    BaudRate rate;
    rate.baud = *typed;
    rate.brr = static_cast<unsigned long>(brr);
    rate.brrText = "0x" + text::Hex(rate.brr, 4);
    // The error as the page has always printed it, now of the exact clock.
    const long double divider = clock.hz() / (16 * static_cast<long double>(*typed));
    const long double programmed = static_cast<long double>(rate.brr >> 4) + (rate.brr & 15) / 16.0L;
    rate.error = 100 - programmed * 100 / divider;
    rate.errorText = text::FormatGeneral(rate.error);
    return rate;
}

} // namespace vornesk::usart
