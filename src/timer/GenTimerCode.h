#pragma once

#include "base/Result.h"
#include "clock/Frequency.h"
#include "text/CodeDefinitions.h"
#include "timer/TimerFacts.h"
#include "timer/TimerSettings.h"

namespace vornesk::timer {

// The page's whole text for one timer: TIMn_Init (its clock, its pins and
// their remap, the counter, the channels of its use, the interrupt), its
// handler where an interrupt is used, and the access functions of its use.
// TIMn_Init is the set-up. Fails as PlanTimer does.
Result<text::DefinedCode> GenTimerCode(const TimerSettings& settings, const TimerFacts& facts,
                                       const clock::Frequency& timerClock);

} // namespace vornesk::timer
