/*
 * Turns the typed duty and dead time into exact values, or into a reason in Russian. TypedDuty
 * adds zero and a 100 % ceiling to what TypedDecimal reads, while TypedDeadTime holds whole
 * nanoseconds to kDeadTimesNs. PlanTimer puts the timer's name before these reasons.
 */
#include "timer/TimerSettings.h"

#include "text/MessageText.h"
#include "timer/TimerSolver.h"

#include <algorithm>

namespace vornesk::timer {

bool IsTimerNumber(int timer) {
    return (timer >= 1 && timer <= 8) || (timer >= 12 && timer <= 17);
}

Result<clock::Frequency> TypedDuty(std::string_view text) {
    using Failure = Result<clock::Frequency>;
    // "0", "0,0": no duty at all, which TypedDecimal (a rate above zero) refuses.
    if (!text.empty() && text.find_first_not_of("0.,") == std::string_view::npos &&
        std::count_if(text.begin(), text.end(), [](char c) { return c == '.' || c == ','; }) <= 1 &&
        text.front() != '.' && text.front() != ',' && text.back() != '.' && text.back() != ',')
        return clock::Frequency{};
    // At most three decimals pass, and "12,5" becomes the fraction 25/2, so nothing is rounded
    // before PlanChannel.
    const Result<clock::Frequency> duty = TypedDecimal(text, 3, "50 или 12,5");
    if (!duty)
        return Failure::failure("заполнение " + duty.error());
    if (*duty > clock::Frequency::Hz(100))
        return Failure::failure("заполнение «" + text::Shown(text) + "» %: больше 100 %");
    return duty;
}

Result<unsigned long> TypedDeadTime(std::string_view text) {
    using Failure = Result<unsigned long>;
    const std::optional<std::uint64_t> ns = text::WholeNumber(text);
    if (!ns)
        return Failure::failure("мёртвое время «" + text::Shown(text) + "» — не целое число наносекунд");
    if (!kDeadTimesNs.contains(*ns))
        return Failure::failure("мёртвое время «" + text::Shown(text) + "» нс: больше " +
                                std::to_string(kDeadTimesNs.max) + " нс");
    // The range check above caps the value at 100000, so it fits even a 32-bit unsigned long.
    return static_cast<unsigned long>(*ns);
}

} // namespace vornesk::timer
