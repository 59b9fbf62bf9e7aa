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

// Looks the timer up by line as well as by number, since the facts belong to a product line: the
// tests here take TIM15, TIM16 and TIM17 from F100 and TIM1 to TIM5 from F103. It returns a
// reference to the entry FindTimer found, not a copy, which lets a test compare addresses inside
// it.
const TimerFacts& Facts(Line line, int number) {
    const TimerFacts* facts = FindTimer(line, "TIM" + std::to_string(number));
    EXPECT_NE(facts, nullptr) << number;
    return *facts;
}

// The duty stays text, as a user would type it, so that "12,5", "100,5" and "50%" all go through
// the planner's own parsing. The complementary output is off unless asked for, because most timers
// refuse it.
PwmChannel Channel(int channel, const char* duty, Polarity polarity = Polarity::ActiveHigh,
                   bool complementary = false, Polarity complementaryPolarity = Polarity::ActiveHigh) {
    return {channel, duty, polarity, complementary, complementaryPolarity};
}

// Sets only what a PWM case needs; alignment, mode, remap and dead time keep the defaults of
// TimerSettings until a test changes them. The frequency is text for the same reason as the duty.
TimerSettings Pwm(int timer, std::vector<PwmChannel> channels, const char* frequency = "1000") {
    TimerSettings s;
    s.timer = timer;
    s.use = TimerUse::Pwm;
    s.frequency = frequency;
    s.channels = std::move(channels);
    return s;
}

TEST(GenTimerCode, EachUseAndEachLengthThatVariesMatchesItsFixture) {
    // Only the timer number is set, so this fixture also pins the defaults of TimerSettings: a
    // changed default shows up as a difference from the golden text.
    TimerSettings timeBase;
    timeBase.timer = 3;

    TimerSettings pwm = Pwm(2, {Channel(1, "25"), Channel(2, "50", Polarity::ActiveLow)});

    // Centre-aligned, the counter goes up and down in each period, so 20 kHz at 72 MHz gives ARR =
    // 72000000 / (2 x 20000) = 1800. The 500 ns of dead time are 36 clocks, DTG 0x24. The two
    // channels differ in both polarities, so that a swap of main and complementary outputs would
    // be seen.
    TimerSettings bridge = Pwm(1,
                               {Channel(1, "30", Polarity::ActiveHigh, true),
                                Channel(2, "70", Polarity::ActiveLow, true, Polarity::ActiveLow)},
                               "20000");
    bridge.alignment = CountAlignment::Centre;
    bridge.deadTimeNs = "500";

    // Covers the upper pair of channels, a decimal comma in the duty, and the period given in
    // place of the frequency. The frequency left by Pwm stays in the settings, but byPeriod makes
    // the period the one that counts.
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

    // Each capture field that has an alternative is moved away from the case above: second input,
    // falling edge, pulse width, no interrupt. A prescaler of 71 divides 72 MHz by 72, so the
    // counter runs at 1 MHz.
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
    // Comes to ARR 2399, counts minus one, so that the counter wraps once per revolution.
    encoder.countsPerRevolution = 2400;
    encoder.encoderInvert = true;
    encoder.encoderFilter = 6;

    // A copy of the TIM3 time base, so the timer number has to be set again. 50 Hz at 24 MHz is
    // 480000 clocks, more than a 16-bit counter holds, so this case needs a prescaler above zero.
    TimerSettings tim15 = timeBase;
    tim15.timer = 15;
    tim15.frequency = "50";
    tim15.updateDma = true;

    // At 24 MHz, 25 kHz is 960 clocks and 250 ns of dead time are 6 clocks. The only channel has
    // its complementary output on, which TIM16 allows for channel 1 alone.
    TimerSettings tim16 = Pwm(16, {Channel(1, "40", Polarity::ActiveHigh, true)}, "25000");
    tim16.remap = 1;
    tim16.deadTimeNs = "250";

    // The clock goes with the line: 72 MHz for the F103 rows and 24 MHz for the F100 ones. A
    // golden file holds numbers worked out from it, so changing a clock here means a new fixture.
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
        // Has to stop the test, because the next line reads the lines of a result that would hold
        // only an error. A mismatch with a fixture does not stop it, so one run reports each
        // fixture that differs.
        ASSERT_TRUE(code.ok()) << code.error();
        EXPECT_TRUE(vornesk::testing::MatchesFixture(code->lines, c.fixture));
    }
}

// The duty is the share of the period at the active level, whatever the mode:
// edge-aligned CCR / (ARR + 1), centred CCR / ARR, mode 2 the rest of it;
// 100 % needs a CCR above ARR edge-aligned, ARR itself centred.
TEST(PlanTimer, DutyComesToTheNearestCcrAndTheDutyItGives) {
    const struct {
        const char* name;
        const char* frequency;
        CountAlignment alignment;
        PwmMode mode;
        const char* duty;
        // 1 kHz at 72 MHz is 72000 clocks, too many for 16 bits, so the prescaler halves the clock
        // and 36000 counts remain: ARR 35999. At 24 MHz only three clocks fit, so ARR is 2.
        std::uint32_t arr;
        // Worked from the counts in a period: 25 % in mode 2 is 36000 - 9000 = 27000, as the
        // output is active for the part after the match. Half of three counts is 1.5 and rounds up
        // to 2.
        std::uint32_t ccr;
        // The duty the rounded CCR really gives, not the one asked for: 33,333 % becomes 12000 of
        // 36000, exactly a third, and 50 % of three counts becomes two thirds.
        double shown;
    } cases[] = {
        {"half", "1000", CountAlignment::Edge, PwmMode::Mode1, "50", 35999, 18000, 50},
        {"nothing", "1000", CountAlignment::Edge, PwmMode::Mode1, "0", 35999, 0, 0},
        {"all of it, above ARR", "1000", CountAlignment::Edge, PwmMode::Mode1, "100", 35999, 36000, 100},
        {"a third, rounded", "1000", CountAlignment::Edge, PwmMode::Mode1, "33,333", 35999, 12000, 100.0 / 3},
        {"mode 2, all of it", "1000", CountAlignment::Edge, PwmMode::Mode2, "100", 35999, 0, 100},
        {"mode 2, nothing", "1000", CountAlignment::Edge, PwmMode::Mode2, "0", 35999, 36000, 0},
        {"mode 2, a quarter", "1000", CountAlignment::Edge, PwmMode::Mode2, "25", 35999, 27000, 25},
        {"three steps: half rounds up", "24000000", CountAlignment::Edge, PwmMode::Mode1, "50", 2, 2,
         200.0 / 3},
        {"centred, all of it at ARR", "20000", CountAlignment::Centre, PwmMode::Mode1, "100", 1800, 1800,
         100},
        {"centred, a tenth", "20000", CountAlignment::Centre, PwmMode::Mode1, "10", 1800, 180, 10},
        {"centred mode 2, nothing", "20000", CountAlignment::Centre, PwmMode::Mode2, "0", 1800, 1800, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimerSettings s = Pwm(1, {Channel(1, c.duty)}, c.frequency);
        s.alignment = c.alignment;
        s.pwmMode = c.mode;
        const auto plan = PlanTimer(s, Facts(Line::F103, 1), Frequency::MHz(72));
        ASSERT_TRUE(plan.ok()) << plan.error();
        EXPECT_EQ(plan->arr, c.arr);
        // Guards the indexing below: with no channel in the plan, reading the first one would be
        // undefined.
        ASSERT_EQ(plan->channels.size(), 1u);
        EXPECT_EQ(plan->channels[0].ccr, c.ccr);
        // A tolerance, because values such as 100 / 3 have no exact binary form and may be reached
        // by different arithmetic.
        EXPECT_NEAR(plan->channels[0].dutyPercent, c.shown, 1e-9);
        EXPECT_EQ(plan->settings.front().centre, c.alignment == CountAlignment::Centre);
    }
}

// The nearest value wins first, and CKD decides only between equals. 500 ns is 36 clocks, which
// CKD 0 and CKD 1 both reach exactly, so CKD 0 is taken. tDTS is 1, 2 or 4 timer clocks for CKD 0,
// 1 and 2.
TEST(PlanTimer, DeadTimeIsTheNearestOfTheFourEncodingsAtTheSmallestCkd) {
    const struct {
        const char* name;
        Frequency clock;
        const char* ns;
        // The high bits choose the encoding and the low bits the multiplier. 3000 ns is 216 clocks
        // = (64 + 44) x 2, so 0x80 + 44 = 0xAC; 10000 ns is 720 clocks = (32 + 13) x 16, so 0xE0 +
        // 13 = 0xED.
        unsigned dtg;
        unsigned ckd;
        // 50000 ns is 3600 clocks, or 900 tDTS at CKD 2. Steps are 16 tDTS there, so the nearest
        // is 896, and the plan must report that time, not the one asked for.
        double shown;
        // False only when the request lies beyond the largest setting. The plan still succeeds
        // then, with the largest dead time, and a rounded value counts as reached.
        bool reached;
    } cases[] = {
        {"none", Frequency::MHz(72), "0", 0, 0, 0, true},
        {"DTG x tDTS, exact", Frequency::MHz(72), "500", 0x24, 0, 500, true},
        {"the largest of the first encoding", Frequency::MHz(72), "1763", 0x7F, 0, 127 * 1e9 / 72e6, true},
        {"(64 + DTG[5:0]) x 2 tDTS", Frequency::MHz(72), "3000", 0xAC, 0, 3000, true},
        {"(32 + DTG[4:0]) x 16 tDTS", Frequency::MHz(72), "10000", 0xED, 0, 10000, true},
        // 260 clocks: CKD 0 steps by 8 there (256, 264), CKD 1 by 4.
        {"a finer step at CKD 1", Frequency::MHz(72), "3611", 0x81, 1, 260 * 1e9 / 72e6, true},
        {"beyond CKD 0", Frequency::MHz(72), "20000", 0xED, 1, 20000, true},
        {"CKD 2, the nearest", Frequency::MHz(72), "50000", 0xF8, 2, 896 * 4 * 1e9 / 72e6, true},
        {"beyond DTG 0xFF at CKD 2", Frequency::MHz(72), "60000", 0xFF, 2, 56000, false},
        {"value line, 24 MHz", Frequency::MHz(24), "250", 0x06, 0, 250, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimerSettings s = Pwm(1, {Channel(1, "50", Polarity::ActiveHigh, true)});
        s.deadTimeNs = c.ns;
        // The facts are those of TIM1 on F103 in every row, the 24 MHz one included: the encoding
        // depends on the clock passed in, not on the line.
        const auto plan = PlanTimer(s, Facts(Line::F103, 1), c.clock);
        ASSERT_TRUE(plan.ok()) << plan.error();
        EXPECT_EQ(plan->deadTime.dtg, c.dtg);
        EXPECT_EQ(plan->deadTime.ckd, c.ckd);
        EXPECT_NEAR(plan->deadTime.ns, c.shown, 1e-6);
        EXPECT_EQ(plan->deadTime.reached, c.reached);
        // The reason is present exactly when the time was not reached, so a caller may test either
        // one.
        EXPECT_EQ(plan->deadTime.why.empty(), c.reached) << plan->deadTime.why;
    }
    // The table checks only that a reason exists; this pins its full text. The limit it names is
    // (32 + 31) x 16 = 1008 tDTS of 4 clocks: 4032 / 72 MHz = 56000 ns.
    TimerSettings far = Pwm(1, {Channel(1, "50", Polarity::ActiveHigh, true)});
    far.deadTimeNs = "60000";
    EXPECT_EQ(
        PlanTimer(far, Facts(Line::F103, 1), Frequency::MHz(72))->deadTime.why,
        "мёртвое время 60000 нс больше наибольшего при TIMxCLK 72 МГц: 56000 нс (DTG 0xFF при tDTS = 4 / "
        "TIMxCLK)");
}

// The counter runs freely over 16 bits, so the longest period it can tell is one wrap, 65536
// counts: 1 MHz / 65536, about 15.3 Hz. The shortest is taken as two counts, 500 kHz. Both limits
// move with the prescaler.
TEST(PlanTimer, CaptureRangeIsOneWrapToTwoCounts) {
    TimerSettings s;
    s.timer = 2;
    s.use = TimerUse::Capture;
    s.capturePrescaler = 71;
    const auto plan = PlanTimer(s, Facts(Line::F103, 2), Frequency::MHz(72));
    ASSERT_TRUE(plan.ok()) << plan.error();
    EXPECT_EQ(plan->psc, 71u);
    EXPECT_EQ(plan->arr, 0xFFFFu);
    EXPECT_EQ(plan->counterClock, Frequency::MHz(1));
    // Kept as a ratio, since 1000000 / 65536 is not a whole number of hertz and the comparison is
    // exact.
    EXPECT_EQ(plan->captureLowest, Frequency::Ratio(1'000'000, 65536));
    EXPECT_EQ(plan->captureHighest, Frequency::Hz(500'000));
    // Compares addresses: the plan points into the timer's facts and holds no copy, so those facts
    // must outlive it. With the remap left at its default, the first mapping is the one chosen.
    EXPECT_EQ(plan->mapping, &Facts(Line::F103, 2).mappings.front());
}

TEST(PlanTimer, RefusesWhatTheTimerCannotServe) {
    // Takes the settings by value and returns the changed copy, so the shared bases below stay as
    // they were and no row affects another.
    auto with = [](TimerSettings s, auto&& change) {
        change(s);
        return s;
    };
    // A valid base for the PWM rows: each one changes just what leads to its refusal. A second
    // fault in a row would make the expected text depend on the order of the planner's checks.
    const TimerSettings pwm2 = Pwm(2, {Channel(1, "50")});
    TimerSettings capture;
    capture.use = TimerUse::Capture;
    TimerSettings encoder;
    encoder.use = TimerUse::Encoder;
    const struct {
        const char* name;
        Line line;
        TimerSettings settings;
        const char* refusal;
    } cases[] = {
        {"PWM on a basic timer", Line::F103, with(pwm2, [](TimerSettings& s) { s.timer = 6; }),
         "TIM6 — базовый таймер без каналов: он годится только для базы времени, не для ШИМ."},
        {"an encoder on a basic timer", Line::F100, with(encoder, [](TimerSettings& s) { s.timer = 7; }),
         "TIM7 — базовый таймер без каналов: он годится только для базы времени, не для энкодера."},
        {"a reserved remap", Line::F103, with(pwm2, [](TimerSettings& s) { s.timer = 3, s.remap = 1; }),
         "У TIM3 нет ремапа 1: есть 0, 2, 3."},
        {"a PWM list with no channel", Line::F103, with(pwm2, [](TimerSettings& s) { s.channels.clear(); }),
         "TIM2: ШИМ без каналов — добавьте хотя бы один."},
        {"a channel the timer lacks", Line::F100,
         with(pwm2, [](TimerSettings& s) { s.timer = 16, s.channels = {Channel(2, "50")}; }),
         "У TIM16 нет канала 2: у него только канал 1."},
        {"a channel twice", Line::F103,
         with(pwm2,
              [](TimerSettings& s) {
                  // The duties differ on purpose: the channel number alone makes a duplicate.
                  s.channels = {Channel(3, "50"), Channel(3, "20")};
              }),
         "TIM2: канал 3 задан дважды."},
        {"CH1N on a general-purpose timer", Line::F103,
         with(pwm2, [](TimerSettings& s) { s.channels = {Channel(1, "50", Polarity::ActiveHigh, true)}; }),
         "У TIM2 нет выхода CH1N: дополняющие выходы есть только у TIM1 и TIM8 (CH1N–CH3N) и у TIM15–TIM17 "
         "(CH1N)."},
        {"CH4N", Line::F103,
         with(pwm2,
              [](TimerSettings& s) {
                  s.timer = 1, s.channels = {Channel(4, "50", Polarity::ActiveHigh, true)};
              }),
         "У TIM1 нет выхода CH4N: дополняющие выходы у него — CH1N–CH3N."},
        {"CH2N on TIM15", Line::F100,
         with(pwm2,
              [](TimerSettings& s) {
                  // Channel 2 itself exists on TIM15, so the refusal must come from its
                  // complementary output, not from the missing-channel check.
                  s.timer = 15, s.channels = {Channel(2, "50", Polarity::ActiveHigh, true)};
              }),
         "У TIM15 нет выхода CH2N: дополняющие выходы у него — только CH1N."},
        {"dead time without BDTR", Line::F103, with(pwm2, [](TimerSettings& s) { s.deadTimeNs = "100"; }),
         "У TIM2 нет регистра BDTR: мёртвое время вставляют только TIM1, TIM8 и TIM15–TIM17."},
        {"centred on a timer that counts up only", Line::F100,
         with(pwm2, [](TimerSettings& s) { s.timer = 15, s.alignment = CountAlignment::Centre; }),
         "TIM15 считает только вверх: выравнивание по центру есть у TIM1–TIM5 и TIM8."},
        {"CH4 taken by the LSI", Line::F103,
         with(pwm2, [](TimerSettings& s) { s.timer = 5, s.remap = 1, s.channels = {Channel(4, "50")}; }),
         "У TIM5 (CH4 от LSI) нет вывода CH4."},
        {"a duty that is none", Line::F103,
         with(pwm2, [](TimerSettings& s) { s.channels = {Channel(2, "50%")}; }),
         "TIM2, канал 2: заполнение «50%» — не число: цифры, а перед дробной частью «,» или «.» (например 50 "
         "или 12,5)."},
        {"a duty above 100", Line::F103,
         with(pwm2, [](TimerSettings& s) { s.channels = {Channel(1, "100,5")}; }),
         "TIM2, канал 1: заполнение «100,5» %: больше 100 %."},
        {"a dead time that is none", Line::F103,
         with(pwm2, [](TimerSettings& s) { s.timer = 1, s.deadTimeNs = "1,5"; }),
         "TIM1: мёртвое время «1,5» — не целое число наносекунд."},
        {"a frequency that is none", Line::F103, with(pwm2, [](TimerSettings& s) { s.frequency = "1 кГц"; }),
         "TIM2: частота «1 кГц» — не число: цифры, а перед дробной частью «,» или «.» (например 7000 или "
         "0,01)."},
        {"a period that is none", Line::F103,
         with(TimerSettings{}, [](TimerSettings& s) { s.byPeriod = true, s.period = "0"; }),
         "TIM2: период «0»: нужно больше нуля."},
        {"a capture on channel 3", Line::F103, with(capture, [](TimerSettings& s) { s.captureChannel = 3; }),
         "TIM2: захват — на канале 1 или 2 (вход TI1 или TI2), не на канале 3."},
        {"a pulse width on a one-channel timer", Line::F100,
         with(capture, [](TimerSettings& s) { s.timer = 17, s.measure = CaptureMeasure::PulseWidth; }),
         "TIM17 не измерит длительность импульса: для неё нужны контроллер ведомого режима (сброс счётчика "
         "фронтом) и два канала, а у TIM17 канал один."},
        {"a capture filter out of range", Line::F103,
         with(capture, [](TimerSettings& s) { s.captureFilter = 16; }), "TIM2: фильтр 16 — вне 0…15 (ICxF)."},
        {"a capture prescaler out of range", Line::F103,
         with(capture, [](TimerSettings& s) { s.capturePrescaler = 65536; }),
         "TIM2: предделитель 65536 — вне 0…65535."},
        {"an encoder on TIM15", Line::F100, with(encoder, [](TimerSettings& s) { s.timer = 15; }),
         "У TIM15 нет интерфейса энкодера: он есть у TIM1–TIM5 и TIM8."},
        {"an encoder of one count", Line::F103,
         with(encoder, [](TimerSettings& s) { s.countsPerRevolution = 1; }),
         "TIM2: отсчётов на оборот 1 — вне 2…65536 (ARR = отсчёты − 1, а ARR 0 останавливает счётчик)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TimerFacts& facts = Facts(c.line, c.settings.timer);
        // One clock serves the rows of both lines; none of the refusals names it or depends on it.
        const auto plan = PlanTimer(c.settings, facts, Frequency::MHz(24));
        ASSERT_FALSE(plan.ok());
        EXPECT_EQ(plan.error(), c.refusal);
        // The generator must refuse with the planner's own words, so that a user reads the same
        // reason whichever of the two was asked, and no code is written for settings that have no
        // plan.
        const auto code = GenTimerCode(c.settings, facts, Frequency::MHz(24));
        ASSERT_FALSE(code.ok());
        EXPECT_EQ(code.error(), c.refusal);
    }
}

} // namespace
