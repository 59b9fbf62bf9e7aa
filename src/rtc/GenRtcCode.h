#pragma once

#include "rtc/RtcClock.h"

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

// RtcInit: clocks, backup domain access and, when the RTC is not yet running,
// its complete set-up; the NVIC line when an interrupt is chosen.
std::vector<std::string> GenRtcInit(const RtcSettings& settings);

// RTC_IRQHandler with one branch per chosen interrupt.
std::vector<std::string> GenRtcIrqHandler(const RtcSettings& settings);

// RTC_GetCounter, RTC_GetAlarm, RTC_SetCounter, RTC_SetAlarm.
std::vector<std::string> GenRtcAccessors();

// The page's whole text: the initialisation, the handler when at least one
// interrupt is chosen, and the access functions.
std::vector<std::string> GenRtcCode(const RtcSettings& settings);

} // namespace vornesk::rtc
