#pragma once

#include "clock/Frequency.h"

#include <span>
#include <string>
#include <string_view>

// What the datasheets of the two device lines and RM0008 allow each clock of
// the tree: one table per line. The diagram's red read-outs and their tool
// tips, the InitClk flash wait states and the clock solver all read it.
namespace vornesk::clock {

// The clocks of the tree that have a limit.
enum class ClockSignal { Hse, PllInput, PllOutput, SysClk, Hclk, Pclk1, Pclk2, AdcClk, UsbClk };

struct ClockLimit {
    ClockSignal signal;
    long double minMHz;      // 0: no lower limit
    long double maxMHz;      // equal to minMHz: exactly this value
    std::string_view reason; // one Russian sentence
    // Whether the read-out of this clock turns red outside the range. The
    // STM32F100xx bus clocks never run faster than SYSCLK, whose read-out
    // already turns red above the same 24 MHz.
    bool marksReadout = true;

    bool exact() const { return minMHz == maxMHz; }
};

// The flash needs this many wait states up to this SYSCLK.
struct FlashWaitStates {
    long double sysclkUpToMHz;
    int waitStates;
};

struct DeviceLimits {
    std::string_view device; // "STM32F103xx"
    std::span<const ClockLimit> clocks;
    std::span<const FlashWaitStates> flash; // by SYSCLK, ascending; empty: never any
};

const DeviceLimits& LimitsFor(bool deviceIsF103);

// The line's limit of the clock, or null when it has none.
const ClockLimit* FindLimit(bool deviceIsF103, ClockSignal signal);

// A limit's bound as an exact frequency: every bound of the tables is a whole
// number of hertz.
Frequency BoundOf(long double mhz);

// Whether the clock lies within the limit, compared exactly: 16 MHz is not
// below 16 MHz.
bool WithinLimit(const ClockLimit& limit, const Frequency& clock);
// The same by line and clock; a clock without a limit is always within.
bool WithinLimit(bool deviceIsF103, ClockSignal signal, const Frequency& clock);

// Whether `mhz` lies within the limit; `tolerance` (MHz) widens it for values
// computed in floating point (the clock solver's search).
bool WithinLimit(const ClockLimit& limit, long double mhz, long double tolerance = 0);
// The same by line and clock; a clock without a limit is always within.
bool WithinLimit(bool deviceIsF103, ClockSignal signal, long double mhz, long double tolerance = 0);

// Wait states the flash needs at this SYSCLK (0 on the STM32F100xx).
int FlashWaitStatesFor(bool deviceIsF103, const Frequency& sysclk);

// "SYSCLK", "PLLCLK", "вход PLL", ...
std::string_view SignalName(ClockSignal signal);

// A frequency in running Russian text: "72 МГц", "0,6 МГц", "2,6667 МГц".
std::string MHzText(long double mhz);

// A diagram's read-out ("2.666MHz") in running Russian text with its digits
// as shown: "2,666 МГц". A text that is no read-out stays as it is.
std::string ReadoutMHzText(std::string_view readout);

// "до 24 МГц", "0,6…14 МГц", "ровно 48 МГц", "4…16 МГц".
std::string RangeText(const ClockLimit& limit);

// Why a frequency of the clock is not allowed on the line, after a colon:
// "выше 24 МГц — предел STM32F100xx. Наибольшая частота ядра."
std::string OutsideLimitText(bool deviceIsF103, ClockSignal signal, long double mhz);

// The tool tip of a read-out: its allowed range while it is black; when it is
// red, which side of the limit it is on, the limit and the device line. Each
// ends with the limit's reason. Empty for a clock without a limit.
std::string LimitTip(bool deviceIsF103, ClockSignal signal, bool overLimit, long double mhz);

} // namespace vornesk::clock
