#include "timer/TimerPlan.h"

namespace vornesk::timer {

Result<TimerPlan> PlanTimer(const TimerSettings& settings, const TimerFacts&,
                            const clock::Frequency& timerClock) {
    const Result<clock::Frequency> rate =
        settings.byPeriod ? TypedPeriod(settings.period) : TypedFrequency(settings.frequency);
    if (!rate)
        return Result<TimerPlan>::failure(rate.error());
    const Result<TimerSolverResult> solved = SolveTimer({timerClock, *rate, settings.use == TimerUse::Pwm});
    if (!solved)
        return Result<TimerPlan>::failure(solved.error());
    TimerPlan plan;
    plan.timerClock = timerClock;
    plan.settings = solved->settings;
    plan.psc = plan.settings.front().psc;
    plan.arr = plan.settings.front().arr;
    plan.rate = plan.settings.front().rate;
    plan.ppm = plan.settings.front().ppm;
    plan.exact = plan.settings.front().exact;
    plan.whyNotExact = solved->whyNotExact;
    return plan;
}

} // namespace vornesk::timer
