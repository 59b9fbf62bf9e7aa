#include "timer/GenTimerCode.h"

#include "timer/TimerPlan.h"

#include <string>

namespace vornesk::timer {

Result<text::DefinedCode> GenTimerCode(const TimerSettings& settings, const TimerFacts& facts,
                                       const clock::Frequency& timerClock) {
    const Result<TimerPlan> plan = PlanTimer(settings, facts, timerClock);
    if (!plan)
        return Result<text::DefinedCode>::failure(plan.error());
    const std::string name(facts.name);
    const std::string bus = facts.bus == Bus::APB1 ? "APB1" : "APB2";
    text::DefinedCode code;
    code.lines = {"void " + name + "_Init(void)", "{",
                  "  RCC->" + bus + "ENR |= " + std::string(facts.enableBit) + "; //Тактирование " + name,
                  "}"};
    code.defines.functions.push_back({"void", name + "_Init", "void", false, true});
    return code;
}

} // namespace vornesk::timer
