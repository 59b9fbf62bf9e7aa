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

struct DeadTimePlan {
    unsigned dtg = 0;    // BDTR DTG[7:0], in the encoding RM0008 gives
    unsigned ckd = 0;    // CR1 CKD: tDTS = 2^ckd / TIMxCLK
    double ns = 0;       // the dead time DTG gives
    bool reached = true; // false: beyond the largest DTG at the slowest tDTS
};

struct TimerPlan {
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
    // prescaler (one wrap of 65536 counts; two counts).
    clock::Frequency captureLowest;
    clock::Frequency captureHighest;
};

// Fails, with the reason in Russian, where a typed number is none or the use
// is one the timer cannot serve (PWM on a basic timer, a channel it lacks, a
// complementary output on a timer without one).
Result<TimerPlan> PlanTimer(const TimerSettings& settings, const TimerFacts& facts,
                            const clock::Frequency& timerClock);

} // namespace vornesk::timer
