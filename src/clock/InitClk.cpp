#include "clock/InitClk.h"

namespace vornesk::clock {

std::vector<std::string> GenInitClk(const ClockModel&) {
    return {};
}

std::vector<std::string> GenPllSetup(const ClockModel&) {
    return {};
}

} // namespace vornesk::clock
