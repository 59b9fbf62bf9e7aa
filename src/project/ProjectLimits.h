#pragma once

#include "clock/ClockTree.h"
#include "project/Project.h"

#include <string>
#include <vector>

namespace vornesk::project {

// Every limit of its device line that the project's clock tree breaks, one
// text each, in the order of the tree from the crystal to USB: "SYSCLK: выше
// 24 МГц — предел STM32F100xx. Наибольшая частота ядра." The texts are those
// of the clock page's red read-outs' tool tips; a bus clock of the
// STM32F100xx, whose read-out SYSCLK marks, is named too. Empty when the
// tree keeps to every limit, and where the firmware leaves the clock page out
// (the chip then keeps its reset clocks: see Board.h). `vornesk generate`
// warns with them and the clock page lists them under its diagram.
std::vector<std::string> ClockLimitBreaches(const Project& project);
// The same for a clock whose tree is already worked out.
std::vector<std::string> ClockLimitBreaches(const ClockPageSettings& clock, const clock::ClockTree& tree);

} // namespace vornesk::project
