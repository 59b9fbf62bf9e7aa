// What a timer's settings come to (PSC, ARR, CCR, DTG, the capture's range,
// the refusals) and the text written from them, against golden files.

#include "timer/GenTimerCode.h"
#include "timer/TimerPlan.h"

#include "support/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using vornesk::clock::Frequency;
using vornesk::firmware::Line;
using namespace vornesk::timer;
using Lines = std::vector<std::string>;

namespace {

const TimerFacts& Facts(Line line, int number) {
    const TimerFacts* facts = FindTimer(line, "TIM" + std::to_string(number));
    EXPECT_NE(facts, nullptr) << number;
    return *facts;
}

PwmChannel Channel(int channel, const char* duty, Polarity polarity = Polarity::ActiveHigh,
                   bool complementary = false, Polarity complementaryPolarity = Polarity::ActiveHigh) {
    return {channel, duty, polarity, complementary, complementaryPolarity};
}

TimerSettings Pwm(int timer, std::vector<PwmChannel> channels, const char* frequency = "1000") {
    TimerSettings s;
    s.timer = timer;
    s.use = TimerUse::Pwm;
    s.frequency = frequency;
    s.channels = std::move(channels);
    return s;
}

TEST(GenTimerCode, EachUseAndEachLengthThatVariesMatchesItsFixture) {
    TimerSettings timeBase;
    timeBase.timer = 3;

    TimerSettings pwm = Pwm(2, {Channel(1, "25"), Channel(2, "50", Polarity::ActiveLow)});

    TimerSettings bridge = Pwm(1,
                               {Channel(1, "30", Polarity::ActiveHigh, true),
                                Channel(2, "70", Polarity::ActiveLow, true, Polarity::ActiveLow)},
                               "20000");
    bridge.alignment = CountAlignment::Centre;
    bridge.deadTimeNs = "500";

    TimerSettings channels34 = Pwm(4, {Channel(3, "12,5"), Channel(4, "100")});
    channels34.pwmMode = PwmMode::Mode2;
    channels34.byPeriod = true;
    channels34.period = "0,02";

    // PA15 and PB3: the JTAG's pins after reset.
    TimerSettings remapped = Pwm(2, {Channel(1, "0"), Channel(2, "50")});
    remapped.remap = 3;

    TimerSettings period;
    period.timer = 2;
    period.use = TimerUse::Capture;
    period.captureFilter = 3;

    TimerSettings pulse;
    pulse.timer = 3;
    pulse.use = TimerUse::Capture;
    pulse.captureChannel = 2;
    pulse.measure = CaptureMeasure::PulseWidth;
    pulse.captureEdge = CaptureEdge::Falling;
    pulse.captureInterrupt = false;
    pulse.capturePrescaler = 71;

    TimerSettings encoder;
    encoder.timer = 4;
    encoder.use = TimerUse::Encoder;
    encoder.countsPerRevolution = 2400;
    encoder.encoderInvert = true;
    encoder.encoderFilter = 6;

    TimerSettings tim15 = timeBase;
    tim15.timer = 15;
    tim15.frequency = "50";
    tim15.updateDma = true;

    TimerSettings tim16 = Pwm(16, {Channel(1, "40", Polarity::ActiveHigh, true)}, "25000");
    tim16.remap = 1;
    tim16.deadTimeNs = "250";

    const struct {
        const char* fixture;
        Line line;
        TimerSettings settings;
        Frequency clock;
    } cases[] = {
        {"timer/timebase_tim3_1khz.txt", Line::F103, timeBase, Frequency::MHz(72)},
        {"timer/pwm_tim2_two_channels.txt", Line::F103, pwm, Frequency::MHz(72)},
        {"timer/pwm_tim1_centre_complementary_dead_time.txt", Line::F103, bridge, Frequency::MHz(72)},
        {"timer/pwm_tim4_channels_3_4_mode2.txt", Line::F103, channels34, Frequency::MHz(72)},
        {"timer/pwm_tim2_full_remap.txt", Line::F103, remapped, Frequency::MHz(72)},
        {"timer/capture_period_tim2.txt", Line::F103, period, Frequency::MHz(72)},
        {"timer/capture_pulse_width_tim3_polled.txt", Line::F103, pulse, Frequency::MHz(72)},
        {"timer/encoder_tim4.txt", Line::F103, encoder, Frequency::MHz(72)},
        {"timer/timebase_tim15_f100.txt", Line::F100, tim15, Frequency::MHz(24)},
        {"timer/pwm_tim16_f100_remap_complementary.txt", Line::F100, tim16, Frequency::MHz(24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto code = GenTimerCode(c.settings, Facts(c.line, c.settings.timer), c.clock);
        ASSERT_TRUE(code.ok()) << code.error();
        EXPECT_TRUE(vornesk::testing::MatchesFixture(code->lines, c.fixture));
    }
}

} // namespace
