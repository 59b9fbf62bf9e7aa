#pragma once

#include "base/Result.h"

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace vornesk::project {

// The usage line and the help of `vornesk solve`.
extern const char* const kSolveUsage;
extern const char* const kSolveHelp;

// What `vornesk solve` is asked for.
struct SolveOptions {
    std::optional<bool> deviceIsF103;
    std::optional<long double> hseMHz;
    bool hsi = false;
    bool usb = false;
    std::optional<long double> sysclk;
    std::optional<long double> pclk1;
    std::optional<long double> pclk2;
    std::optional<long double> adcMax;
    std::string project;
};

// The arguments after "solve", or why they are wrong. Reads nothing.
Result<SolveOptions> ParseSolveArguments(std::span<const std::string> args);

// `vornesk solve --device f100|f103 (--hse MHZ | --hsi) --sysclk MHZ [--usb]
// [--pclk1 MHZ] [--pclk2 MHZ] [--adc-max MHZ] [--project FILE]`: prints the
// best clock settings for the goal, or writes the best into the project's
// clock part. `args` starts with "solve". Returns the exit code.
int RunSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vornesk::project
