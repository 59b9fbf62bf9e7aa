#include "project/ProjectLimits.h"

#include "clock/ClockLimits.h"
#include "clock/ClockTree.h"
#include "project/Board.h"

#include <cstdint>

namespace vornesk::project {

std::vector<std::string> ClockLimitBreaches(const Project& project) {
    // Without the clock page the chip keeps the reset clocks, all within
    // every limit, whatever the page's diagram would set.
    if (!project.firmware.clock)
        return {};
    return ClockLimitBreaches(project.clock, BoardClockTree(project));
}

std::vector<std::string> ClockLimitBreaches(const ClockPageSettings& settings, const clock::ClockTree& tree) {
    using clock::ClockSignal;
    const bool f103 = settings.deviceIsF103();
    std::vector<std::string> breaches;
    // The HSE list and the file reader offer only crystals within the line's
    // range; a project built some other way still hears of its crystal.
    const clock::Frequency hse =
        clock::Frequency::MHz(settings.hseMHz > 0 ? static_cast<std::uint64_t>(settings.hseMHz) : 0);
    if (!clock::WithinLimit(f103, ClockSignal::Hse, hse))
        breaches.push_back(clock::LimitTip(f103, ClockSignal::Hse, true, hse.mhz()));
    for (const clock::Readout* readout : {&tree.pllInput, &tree.pllClk, &tree.sysClk, &tree.hclk, &tree.pclk1,
                                          &tree.pclk2, &tree.adcClk, &tree.usbClk})
        if (!readout->breach.empty())
            breaches.push_back(readout->breach);
    return breaches;
}

} // namespace vornesk::project
