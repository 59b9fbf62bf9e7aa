#pragma once

#include "base/Result.h"
#include "clock/Frequency.h"
#include "timer/TimerFacts.h"
#include "timer/TimerSettings.h"
#include "timer/TimerSolver.h"

#include <cstdint>
#include <string>
#include <vector>

// What a timer's settings come to on its clock: every number its registers
// take and every read-out the page shows, worked out once for the
// generator, the page and the board.
namespace vornesk::timer {

struct ChannelPlan {
    int channel = 1;
    std::uint32_t ccr = 0;
    double dutyPercent = 0; // what the CCR gives, which may differ from the typed duty
};

// The dead time is the value of DTG's four encodings (RM0008, TIMx_BDTR)
// nearest the one typed, in steps of tDTS = 2^CKD / TIMxCLK: DTG × tDTS up to
// 127, (64 + DTG[5:0]) × 2 tDTS, (32 + DTG[4:0]) × 8 tDTS, (32 + DTG[4:0]) ×
// 16 tDTS up to 1008; among equal values the smallest CKD (the finest step).
struct DeadTimePlan {
    unsigned dtg = 0;    // BDTR DTG[7:0], in the encoding RM0008 gives
    unsigned ckd = 0;    // CR1 CKD: tDTS = 2^ckd / TIMxCLK
    double ns = 0;       // the dead time DTG gives
    bool reached = true; // false: beyond the largest DTG at the slowest tDTS
    std::string why;     // when not reached: the largest there is, in Russian
};

struct TimerPlan {
    // The pins the use takes are those of this mapping (the remap chosen);
    // nullptr on the basic timers, which have none.
    const TimerMapping* mapping = nullptr;
    // The pins the use takes, in the order the code configures them: PWM
    // each channel's CHx and, where complementary, its CHxN (alternate
    // push-pull outputs); a capture its CH1 or CH2 (a floating input); an
    // encoder CH1 and CH2 (inputs pulled up); a time base none.
    std::vector<SignalPin> pins;
    // The vector the use's interrupt comes on ("TIM1_UP_TIM16_IRQn"); empty
    // where the use has no interrupt (PWM, the encoder, one turned off).
    std::string_view irq;
    clock::Frequency timerClock; // TIMxCLK, the ×2 rule applied
    std::uint32_t psc = 0;
    std::uint32_t arr = 0;
    clock::Frequency counterClock; // TIMxCLK / (PSC + 1)
    clock::Frequency rate;         // the update rate: the PWM frequency, the time base's
    double ppm = 0;
    bool exact = true;
    std::string whyNotExact;            // the solver's, when not exact
    std::vector<TimerSetting> settings; // the solver's list, best first (time base, PWM)
    std::vector<ChannelPlan> channels;  // PWM: in the order of the settings
    DeadTimePlan deadTime;              // PWM on an advanced timer
    // Capture: the slowest and the fastest signal the counter measures at its
    // prescaler. The counter runs free over 65536 counts, so a period longer
    // than one wrap of it reads as the period less 65536 counts: the lowest
    // frequency is the counter clock / 65536. The shortest period it tells
    // from none is two counts (the input's resynchronisation takes up to two
    // clocks more, and the filter more still): the highest is the counter
    // clock / 2.
    clock::Frequency captureLowest;
    clock::Frequency captureHighest;
};

// Fails, with the reason in Russian, where a typed number is none or the use
// is one the timer cannot serve: a basic timer (TIM6, TIM7) only has the time
// base; a PWM list with no channel, or with a channel the timer lacks, or one
// twice; a complementary output on a channel without CHxN; a dead time on a
// timer without BDTR; centre-aligned counting on a timer that counts up only;
// a pulse-width capture (which needs the slave mode controller and two
// channels) or an encoder (which needs the encoder interface) on a timer
// without them; a remap the timer does not have.
Result<TimerPlan> PlanTimer(const TimerSettings& settings, const TimerFacts& facts,
                            const clock::Frequency& timerClock);

} // namespace vornesk::timer
