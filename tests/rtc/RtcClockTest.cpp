/*
 * Checks the RTC clock figures shown to the user: captions for each source, the list of HSE
 * crystals, and the tamper output's caption. A list index goes through RtcHseFrequency to a
 * frequency in Hz, which RtcLabelCaptions and RtcClockText then turn into text.
 */
#include "rtc/RtcClock.h"

#include <gtest/gtest.h>

using namespace vornesk::rtc;

TEST(RtcLabelCaptions, EverySourceAndHseFrequency) {
    const struct {
        RtcSource source;
        // Ignored by the LSE and LSI rows, which still need a valid index because value() throws
        // on an empty optional.
        int hseItem;
        const char* clock;
        const char* prescaler;
        // The clock divided by 64 with the fraction dropped: 32768 / 64 = 512, and 62500 / 64 =
        // 976.56 gives "976".
        const char* calibration;
    } cases[] = {
        {RtcSource::Lse, 1, "32768", "/32768", "512"},
        {RtcSource::Lsi, 1, "40000", "/40000", "625"},
        {RtcSource::HseDiv128, 0, "31250", "/31250", "488"},
        {RtcSource::HseDiv128, 1, "62500", "/62500", "976"},
        {RtcSource::HseDiv128, 2, "93750", "/93750", "1464"},
        {RtcSource::HseDiv128, 3, "125000", "/125000", "1953"},
    };
    for (const auto& c : cases) {
        const std::uint32_t hse = RtcHseFrequency(c.hseItem).value();
        const RtcCaptions captions = RtcLabelCaptions(c.source, hse);
        EXPECT_EQ(captions.clockText, c.clock);
        EXPECT_EQ(captions.prescaler, c.prescaler);
        EXPECT_EQ(captions.calibration, c.calibration);
        // Both functions have to give the same clock text for the same input.
        EXPECT_EQ(RtcClockText(c.source, hse), c.clock);
    }
}

TEST(RtcLabelCaptions, HseFrequencyOnlyMattersForTheHseSource) {
    for (int item = 0; item < 4; ++item) {
        const std::uint32_t hse = RtcHseFrequency(item).value();
        EXPECT_EQ(RtcLabelCaptions(RtcSource::Lse, hse).clockText, "32768") << item;
        EXPECT_EQ(RtcLabelCaptions(RtcSource::Lsi, hse).clockText, "40000") << item;
    }
}

TEST(RtcHseFrequency, ListItemsAndIndexesOutsideTheList) {
    // In Hz and in list order; divided by 128 they give the clocks 31250, 62500, 93750 and 125000.
    const std::uint32_t hz[] = {4000000, 8000000, 12000000, 16000000};
    for (int item = 0; item < 4; ++item)
        EXPECT_EQ(RtcHseFrequency(item), hz[item]) << kRtcHseItems[item];
    EXPECT_EQ(kRtcHseItems[kRtcHseDefaultItem], "8MHz");
    // One step outside either end of the valid range 0 to 3 gives an empty optional, not a clamped
    // value.
    EXPECT_EQ(RtcHseFrequency(-1), std::nullopt);
    EXPECT_EQ(RtcHseFrequency(4), std::nullopt);
}

TEST(TamperCaption, EachOutput) {
    // Only this output uses the calibration text and adds the unit; SecondPulse returns the third
    // argument as it is, and Alarm uses neither.
    EXPECT_EQ(TamperCaption(TamperOutput::ClockDiv64, "976", "1 Hz"), "976 Hz");
    EXPECT_EQ(TamperCaption(TamperOutput::SecondPulse, "976", "1 Hz"), "1 Hz");
    EXPECT_EQ(TamperCaption(TamperOutput::Alarm, "976", "1 Hz"), "Alarm");
}
