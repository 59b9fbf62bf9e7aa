#pragma once

#include "clock/ClockModel.h"

#include <string>
#include <vector>

namespace vornesk::clock {

// The complete InitClk function (and NMI_Handler where HSE is used) for the
// clock tree described by the model.
std::vector<std::string> GenInitClk(const ClockModel& model);

// The PLL set-up block alone; the PLL multiplier lists show it as their snippet.
std::vector<std::string> GenPllSetup(const ClockModel& model);

} // namespace vornesk::clock
