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
//
// A timer on PA15, PB3 or PB4 turns JTAG off (SWD stays). SWJ_CFG reads
// back undefined, so another timer's later `AFIO->MAPR |=` of its remap
// would write it back and hand those pins to JTAG again: `keepJtagOff` (the
// project has such a timer) makes every remap in AFIO_MAPR write JTAG off
// again after it.
Result<text::DefinedCode> GenTimerCode(const TimerSettings& settings, const TimerFacts& facts,
                                       const clock::Frequency& timerClock, bool keepJtagOff = false);

// Whether the timer's use takes PA15, PB3 or PB4, which reset gives JTAG.
bool TakesJtagPins(const TimerSettings& settings, const TimerFacts& facts,
                   const clock::Frequency& timerClock);

} // namespace vornesk::timer
