#pragma once

#include "base/Result.h"
#include "clock/ClockTree.h"

#include <optional>
#include <string>
#include <vector>

// Finds the clock tree settings that give wanted frequencies: every
// combination of the tree's settings that the device line's limit table
// allows, searched completely.
namespace vornesk::clock {

struct ClockGoal {
    bool deviceIsF103 = false;
    bool fromHse = true; // the oscillator behind SYSCLK: HSE, or else HSI
    // One of the HSE list's frequencies; it stays on the list also when the
    // goal is from HSI.
    int hseMHz = 8;
    long double sysclkMHz = 0;
    bool usb48 = false; // STM32F103xx: USBCLK exactly 48 MHz
    std::optional<long double> pclk1MHz;
    std::optional<long double> pclk2MHz;
    std::optional<long double> adcMaxMHz; // ADCCLK at most this
};

// The clocks of one setting, computed from the dividers, not from read-outs.
struct ClockFrequencies {
    long double pllInput = 0; // 0 when the PLL is not used
    long double pllOutput = 0;
    long double sysclk = 0;
    long double hclk = 0;
    long double pclk1 = 0;
    long double pclk2 = 0;
    long double adcclk = 0;
    long double usbclk = 0; // STM32F103xx with the PLL only
};

// The oscillators a setting runs; InitClk starts them, the page's "вкл"
// boxes show them.
struct OscillatorsUsed {
    bool hsi = false;
    bool hse = false;
    bool pll = false;
};

struct ClockSolution {
    ClockTreeSettings settings;
    ClockFrequencies mhz;
    ClockTree tree; // what the diagram shows for the settings
    bool exact = false;
    int flashWaitStates = 0;
};

struct ClockSolverResult {
    // Best first: the exact ones, then the nearest. Every one meets every limit
    // of the line (the USB one only when USB is wanted) and its read-outs on
    // the diagram show its frequencies.
    std::vector<ClockSolution> solutions;
    // Empty when the first solution is exact; otherwise the limit or the
    // divider that stands in the way, in Russian.
    std::string whyNotExact;
};

inline constexpr int kDefaultSolutionCount = 5;

// The best `count` settings for the goal. Fails when the goal itself is no
// goal: an HSE frequency the list does not offer, a frequency that is not a
// positive number, USB on a line that has none.
Result<ClockSolverResult> SolveClock(const ClockGoal& goal, int count = kDefaultSolutionCount);

// The crystal in MHz when the HSE list of the line offers it, or why not:
// "Кварца HSE 10 МГц нет в списке STM32F103xx: 4, 8, 12, 16 МГц."
Result<int> ListedHseMHz(bool deviceIsF103, long double mhz);

// The clocks a setting gives, from its dividers.
ClockFrequencies FrequenciesOf(const ClockTreeSettings& settings);

OscillatorsUsed OscillatorsOf(const ClockTreeSettings& settings);

// The goal in one line: "STM32F103xx, HSE 8 МГц: SYSCLK 72 МГц, USB 48 МГц".
std::string GoalText(const ClockGoal& goal);
// Where SYSCLK comes from: "PLL: HSE 8 МГц / 2 × 9", "HSI 8 МГц".
std::string SourceText(const ClockTreeSettings& settings);
// The prescalers: "AHB /1, APB1 /2, APB2 /1, ADC /6, USB /1,5".
std::string DividersText(const ClockTreeSettings& settings);
// The clocks with the diagram's digits: "SYSCLK 72 МГц, HCLK 72 МГц, ...".
std::string ReadoutsText(const ClockSolution& solution);
// "FLASH: 2 такта ожидания" on the STM32F103xx, empty on the value line.
std::string FlashText(const ClockSolution& solution);

} // namespace vornesk::clock
