#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornesk::rtc {

// Which oscillator clocks the RTC (the selector beside the source boxes).
enum class RtcSource { Lse, Lsi, HseDiv128 };

// What the TAMPER pin puts out when its output is on.
enum class TamperOutput { ClockDiv64, SecondPulse, Alarm };

// The items of the page's own HSE frequency list, in list order.
inline constexpr std::string_view kRtcHseItems[] = {"4MHz", "8MHz", "12MHz", "16MHz"};
inline constexpr int kRtcHseDefaultItem = 1;

// The HSE frequency in Hz of an item of the list; nothing for an index that
// names no item.
std::optional<std::uint32_t> RtcHseFrequency(int hseItem);

// The RTC clock in Hz as the labels show it: decimal digits, no unit.
std::string RtcClockText(RtcSource source, std::uint32_t hseFrequency);

// The captions the diagram shows for one clock choice.
struct RtcCaptions {
    std::string clockText;   // the read-out after the selector, also what the generator reads
    std::string prescaler;   // the prescaler box: "/" and the clock
    std::string calibration; // the clock after the "/64" divider
};

RtcCaptions RtcLabelCaptions(RtcSource source, std::uint32_t hseFrequency);

// The caption of the second pulse on the TAMPER branch.
inline constexpr std::string_view kSecondPulseCaption = "1 Hz";

// What the TAMPER read-out says for an output choice; `calibration` is the
// "/64" read-out and `secondPulse` the second pulse label.
std::string TamperCaption(TamperOutput output, std::string_view calibration, std::string_view secondPulse);

} // namespace vornesk::rtc
