/*
 * Holds the clock limits of the two device families and answers from them whether a frequency is
 * allowed, how many flash wait states it needs and how to word the limit for the user. Each lookup
 * picks the device's tables through LimitsFor, and FindLimit then searches them for the signal. A
 * signal without a row has no limit: the checks pass and the limit texts are empty. Checks come in
 * two forms, one on Frequency values and one on plain MHz numbers with a tolerance. The tables are
 * constant, so pointers into them stay valid.
 */
#include "clock/ClockLimits.h"

#include "text/NumberText.h"

#include <algorithm>
#include <cmath>

namespace vornesk::clock {

namespace {

// Reasons that both devices share. They are full sentences because the messages put them last,
// after the limit.
constexpr std::string_view kCore = "Наибольшая частота ядра.";
constexpr std::string_view kAhb = "Наибольшая частота шины AHB: ядра, памяти и DMA.";
constexpr std::string_view kPllInput = "PLL захватывает частоту только на входе в этих пределах.";
constexpr std::string_view kPllOutput = "Выход PLL работает только в этих пределах.";
constexpr std::string_view kAdc = "АЦП преобразует с заявленной точностью только на этих частотах.";

// STM32F100xx datasheet: the value line runs everything at 24 MHz at most.
constexpr ClockLimit kF100Clocks[] = {
    {ClockSignal::Hse, 4, 24, "Кварцевый генератор HSE работает с резонатором только в этих пределах."},
    {ClockSignal::PllInput, 1, 24, kPllInput},
    {ClockSignal::PllOutput, 16, 24, kPllOutput},
    {ClockSignal::SysClk, 0, 24, kCore},
    {ClockSignal::Hclk, 0, 24, kAhb},
    {ClockSignal::Pclk1, 0, 24,
     "Наибольшая частота шины APB1; шина не бывает быстрее SYSCLK, поэтому этот предел отмечает SYSCLK.",
     false},
    {ClockSignal::Pclk2, 0, 24,
     "Наибольшая частота шины APB2; шина не бывает быстрее SYSCLK, поэтому этот предел отмечает SYSCLK.",
     false},
    {ClockSignal::AdcClk, 0.6L, 12, kAdc},
};

// STM32F103xx datasheet; the flash wait states from RM0008 (FLASH_ACR.LATENCY).
constexpr ClockLimit kF103Clocks[] = {
    {ClockSignal::Hse, 4, 16, "Кварцевый генератор HSE работает с резонатором только в этих пределах."},
    {ClockSignal::PllInput, 1, 25, kPllInput},
    {ClockSignal::PllOutput, 16, 72, kPllOutput},
    {ClockSignal::SysClk, 0, 72, kCore},
    {ClockSignal::Hclk, 0, 72, kAhb},
    {ClockSignal::Pclk1, 0, 36, "Наибольшая частота шины APB1: USART2, USART3, I2C, SPI2, TIM2…TIM4."},
    {ClockSignal::Pclk2, 0, 72, "Наибольшая частота шины APB2: USART1, SPI1, АЦП, TIM1."},
    {ClockSignal::AdcClk, 0.6L, 14, kAdc},
    {ClockSignal::UsbClk, 48, 48, "Контроллер USB работает только от 48 МГц."},
};
// Rows must rise in frequency, because FlashWaitStatesFor stops at the first one that fits.
constexpr FlashWaitStates kF103Flash[] = {{24, 0}, {48, 1}, {72, 2}};

// The empty flash table makes FlashWaitStatesFor answer 0 at every frequency on this device.
constexpr DeviceLimits kF100{"STM32F100xx", kF100Clocks, {}};
constexpr DeviceLimits kF103{"STM32F103xx", kF103Clocks, kF103Flash};

} // namespace

const DeviceLimits& LimitsFor(bool deviceIsF103) {
    return deviceIsF103 ? kF103 : kF100;
}

// Null means the device has no row for the signal, as with UsbClk on the F100, so callers test the
// result before using it.
const ClockLimit* FindLimit(bool deviceIsF103, ClockSignal signal) {
    for (const ClockLimit& limit : LimitsFor(deviceIsF103).clocks)
        if (limit.signal == signal)
            return &limit;
    return nullptr;
}

// Rounds to the nearest hertz, because 0.6 has no exact binary form and plain truncation could
// turn it into 599999 Hz. The bound must not be negative, since the result is unsigned.
Frequency BoundOf(long double mhz) {
    return Frequency::Hz(static_cast<std::uint64_t>(std::llround(mhz * 1'000'000.0L)));
}

// Both ends belong to the range, so the USB row, 48 to 48, accepts 48 MHz and nothing else.
bool WithinLimit(const ClockLimit& limit, const Frequency& clock) {
    return clock >= BoundOf(limit.minMHz) && clock <= BoundOf(limit.maxMHz);
}

bool WithinLimit(bool deviceIsF103, ClockSignal signal, const Frequency& clock) {
    const ClockLimit* limit = FindLimit(deviceIsF103, signal);
    return !limit || WithinLimit(*limit, clock);
}

// The tolerance widens the range at both ends, for numbers that carry a rounding error: with
// 0.001, a clock of 72.0005 still passes a maximum of 72.
bool WithinLimit(const ClockLimit& limit, long double mhz, long double tolerance) {
    return mhz >= limit.minMHz - tolerance && mhz <= limit.maxMHz + tolerance;
}

bool WithinLimit(bool deviceIsF103, ClockSignal signal, long double mhz, long double tolerance) {
    const ClockLimit* limit = FindLimit(deviceIsF103, signal);
    return !limit || WithinLimit(*limit, mhz, tolerance);
}

int FlashWaitStatesFor(bool deviceIsF103, const Frequency& sysclk) {
    int waitStates = 0;
    for (const FlashWaitStates& step : LimitsFor(deviceIsF103).flash) {
        // Taken before the test, so a clock above the last row keeps that row's value. On the
        // F103, 48 MHz stops at the second row with 1, 56 MHz gets 2, and so does anything above
        // 72 MHz.
        waitStates = step.waitStates;
        if (sysclk <= BoundOf(step.sysclkUpToMHz))
            break;
    }
    return waitStates;
}

std::string_view SignalName(ClockSignal signal) {
    switch (signal) {
    case ClockSignal::Hse:
        return "HSE";
    case ClockSignal::PllInput:
        return "Вход PLL";
    case ClockSignal::PllOutput:
        return "PLLCLK";
    case ClockSignal::SysClk:
        return "SYSCLK";
    case ClockSignal::Hclk:
        return "HCLK";
    case ClockSignal::Pclk1:
        return "PCLK1";
    case ClockSignal::Pclk2:
        return "PCLK2";
    case ClockSignal::AdcClk:
        return "ADCCLK";
    case ClockSignal::UsbClk:
        return "USBCLK";
    }
    return {};
}

namespace {

// "2.5" as running Russian text writes a frequency: "2,5 МГц".
std::string RussianMHz(std::string number) {
    std::replace(number.begin(), number.end(), '.', ',');
    return number + " МГц";
}

} // namespace

std::string MHzText(long double mhz) {
    // Four decimals are finer than any divider here tells apart.
    return RussianMHz(text::FormatGeneral(std::round(mhz * 10000) / 10000));
}

// A readout that doesn't end in the unit is passed through unchanged; "2.5MHz" becomes "2,5 МГц".
std::string ReadoutMHzText(std::string_view readout) {
    constexpr std::string_view kUnit = "MHz";
    if (!readout.ends_with(kUnit))
        return std::string(readout);
    return RussianMHz(std::string(readout.substr(0, readout.size() - kUnit.size())));
}

// The exact case is tested first, otherwise USB would read as a range from 48 to 48. A minimum of
// 0 means there is no lower limit, so only the maximum is named.
std::string RangeText(const ClockLimit& limit) {
    if (limit.exact())
        return "ровно " + MHzText(limit.maxMHz);
    if (limit.minMHz <= 0)
        return "до " + MHzText(limit.maxMHz);
    std::string low = MHzText(limit.minMHz);
    // Cuts the unit off the lower number so that it appears once, as in "0,6…14 МГц". The length
    // is taken in bytes from the same text RussianMHz appends, as Cyrillic letters take more than
    // one byte in UTF-8.
    low.resize(low.size() - std::string_view(" МГц").size());
    return low + "…" + MHzText(limit.maxMHz);
}

// The caller decides whether the limit is broken; overLimit is not checked against mhz, which
// matters only when the flag is set.
std::string LimitTip(bool deviceIsF103, ClockSignal signal, bool overLimit, long double mhz) {
    const ClockLimit* limit = FindLimit(deviceIsF103, signal);
    if (!limit)
        return {};
    const std::string name(SignalName(signal));
    const std::string device(LimitsFor(deviceIsF103).device);
    const std::string reason(limit->reason);
    if (!overLimit)
        return name + ": " + RangeText(*limit) + " на " + device + ". " + reason;
    return name + ": " + OutsideLimitText(deviceIsF103, signal, mhz);
}

// Expects a clock already known to be outside its limit. Whatever isn't below the minimum is
// reported as above the maximum: on the F103, a PLL input of 0.5 MHz is "ниже 1 МГц" and a SYSCLK
// of 80 MHz is "выше 72 МГц".
std::string OutsideLimitText(bool deviceIsF103, ClockSignal signal, long double mhz) {
    const ClockLimit* limit = FindLimit(deviceIsF103, signal);
    if (!limit)
        return {};
    const std::string device(LimitsFor(deviceIsF103).device);
    const std::string reason(limit->reason);
    // An exact limit names no direction, because a miss on either side breaks the same
    // requirement.
    if (limit->exact())
        return "не " + RangeText(*limit) + " — требование " + device + ". " + reason;
    if (mhz < limit->minMHz)
        return "ниже " + MHzText(limit->minMHz) + " — предел " + device + ". " + reason;
    return "выше " + MHzText(limit->maxMHz) + " — предел " + device + ". " + reason;
}

} // namespace vornesk::clock
