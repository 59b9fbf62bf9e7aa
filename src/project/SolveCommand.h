#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vornesk::project {

// The usage line and the help of `vornesk solve`.
extern const char* const kSolveUsage;
extern const char* const kSolveHelp;

// `vornesk solve --device f100|f103 (--hse MHZ | --hsi) --sysclk MHZ [--usb]
// [--pclk1 MHZ] [--pclk2 MHZ] [--adc-max MHZ] [--project FILE]`: prints the
// best clock settings for the goal, or writes the best into the project's
// clock part. `args` starts with "solve". Returns the exit code.
int RunSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vornesk::project
