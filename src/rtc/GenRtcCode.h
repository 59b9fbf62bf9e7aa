#pragma once

#include "rtc/RtcClock.h"
#include "text/CodeDefinitions.h"

#include <string>
#include <vector>

namespace vornesk::rtc {

// What the RTC page feeds its generator.
struct RtcSettings {
    RtcSource source = RtcSource::Lse;
    // The RTC clock read-out as the labels last left it; the prescaler lines
    // are chosen by this text, not by the source.
    std::string clockText = "32768";
    bool secondInterrupt = false;   // "RTC_Second"
    bool alarmInterrupt = false;    // "RTC_Alarm"
    bool overflowInterrupt = false; // "RTC_Overflow"

    bool anyInterrupt() const { return secondInterrupt || alarmInterrupt || overflowInterrupt; }
};

// RtcInit: clocks and backup domain access; when the RTC is not yet running,
// its oscillator (waited for a bounded time), source and enable; on every call
// the wait for RSF (bounded), then on the first set-up the prescaler (RTOFF
// polled around configuration mode) and the alarm's backup copy, and the
// interrupt enables and the NVIC line, which every system reset clears. It
// returns 2 when the oscillator did not start or the RTC does not
// synchronise, leaving the RTC switched off so that the next start tries anew.
std::vector<std::string> GenRtcInit(const RtcSettings& settings);

// RTC_IRQHandler with one branch per chosen interrupt.
std::vector<std::string> GenRtcIrqHandler(const RtcSettings& settings);

// RTC_GetCounter, RTC_GetAlarm, RTC_SetCounter, RTC_SetAlarm. RTC_ALR is
// write-only: RTC_SetAlarm keeps a copy in BKP_DR10:BKP_DR9, which
// RTC_GetAlarm returns.
std::vector<std::string> GenRtcAccessors();

// The page's whole text: the initialisation, the handler when at least one
// interrupt is chosen, and the access functions.
std::vector<std::string> GenRtcCode(const RtcSettings& settings);
// The same text with what it defines; RtcInit is the set-up.
text::DefinedCode GenRtcDefinedCode(const RtcSettings& settings);

} // namespace vornesk::rtc
