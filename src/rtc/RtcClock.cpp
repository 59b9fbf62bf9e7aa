/*
 * Turns the chosen clock source into a frequency in Hz and that into the texts the page shows. The
 * read-out and the diagram captions both go through ClockHz, so they agree for the same source and
 * HSE frequency.
 */
#include "rtc/RtcClock.h"

namespace vornesk::rtc {

namespace {

constexpr std::uint32_t kLseHz = 32768;
constexpr std::uint32_t kLsiHz = 40000;
constexpr std::uint32_t kHseDivider = 128;
constexpr std::uint32_t kCalibrationDivider = 64;
constexpr std::uint32_t kHseHz[] = {4000000, 8000000, 12000000, 16000000};

std::uint32_t ClockHz(RtcSource source, std::uint32_t hseFrequency) {
    switch (source) {
    case RtcSource::Lse:
        return kLseHz;
    case RtcSource::Lsi:
        return kLsiHz;
    case RtcSource::HseDiv128:
        break;
    }
    // Only HseDiv128 gets here, so hseFrequency has no effect on the other two sources: 8000000 /
    // 128 gives 62500.
    return hseFrequency / kHseDivider;
}

} // namespace

std::optional<std::uint32_t> RtcHseFrequency(int hseItem) {
    if (hseItem < 0 || hseItem >= static_cast<int>(std::size(kHseHz)))
        return std::nullopt;
    return kHseHz[hseItem];
}

std::string RtcClockText(RtcSource source, std::uint32_t hseFrequency) {
    return std::to_string(ClockHz(source, hseFrequency));
}

RtcCaptions RtcLabelCaptions(RtcSource source, std::uint32_t hseFrequency) {
    const std::uint32_t hz = ClockHz(source, hseFrequency);
    RtcCaptions captions;
    captions.clockText = std::to_string(hz);
    captions.prescaler = "/" + captions.clockText;
    // Whole-number division drops the fraction: a 12 MHz HSE gives 93750 Hz, and 93750 / 64 shows
    // as 1464.
    captions.calibration = std::to_string(hz / kCalibrationDivider);
    return captions;
}

std::string TamperCaption(TamperOutput output, std::string_view calibration, std::string_view secondPulse) {
    switch (output) {
    case TamperOutput::ClockDiv64:
        return std::string(calibration) + " Hz";
    case TamperOutput::SecondPulse:
        return std::string(secondPulse);
    case TamperOutput::Alarm:
        break;
    }
    return "Alarm";
}

} // namespace vornesk::rtc
