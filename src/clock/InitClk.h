#pragma once

#include "clock/ClockModel.h"
#include "text/CodeDefinitions.h"

#include <string>
#include <vector>

namespace vornesk::clock {

// Which oscillators InitClk leaves running, and why the route needs each one
// it needs (the tool tip of its "вкл" box, which shows it ticked and fixed).
// An oscillator the route does not need runs only when its box is ticked.
// HSI always runs: reset starts it, and InitClk never stops it, since the
// flash is erased and written only while HSI runs.
struct Oscillators {
    bool hse = false;
    bool pll = false;
    std::string hsiNeed; // never empty
    std::string hseNeed; // empty: the box is free
    std::string pllNeed;
};
Oscillators RunningOscillators(const ClockModel& model);

// The complete InitClk function (and NMI_Handler where HSE is used) for the
// clock tree described by the model.
std::vector<std::string> GenInitClk(const ClockModel& model);
// The same text with what it defines: InitClk (returning whether HSE started
// where HSE is used), the set-up VorneskInit calls, and NMI_Handler.
text::DefinedCode GenInitClkCode(const ClockModel& model);

// The PLL set-up block alone; the PLL multiplier lists show it as their snippet.
std::vector<std::string> GenPllSetup(const ClockModel& model);

// The blocks GenInitClk is made of. Body lines carry the two-blank indentation
// of the function body; empty lines are empty.

// Starts HSE with a bounded wait and enables the clock security system.
std::vector<std::string> GenHseStart();

// Flash wait states where SYSCLK needs them, the PLL set-up, the bus dividers,
// then the switch of SYSCLK to the PLL.
std::vector<std::string> GenSwitchToPll(const ClockModel& model);

// One section per bus divider that differs from its reset value.
std::vector<std::string> GenBusPrescalers(const ClockModel& model);

// The clock security interrupt handler that goes with the HSE variants.
std::vector<std::string> GenNmiHandler();

} // namespace vornesk::clock
