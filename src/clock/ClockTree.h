#pragma once

#include "clock/ClockModel.h"

#include <string>

namespace vornesk::clock {

// The three inputs of the system clock switch, top to bottom as drawn.
enum class SysClkSource { Hsi, Pll, Hse };

// The control state of one clock diagram: list item indexes, the HSE list's
// text, the radio choices. Fields that belong to the other device line are
// ignored.
struct ClockTreeSettings {
    bool deviceIsF103 = false;
    std::string hseText = "8MHz";
    int prediv1Index = 0;      // STM32F100xx: PREDIV1 divides by index + 1
    bool pllXtpreHalf = false; // STM32F103xx: HSE/2 into PLLSRC
    bool pllSourceHse = false; // PLLSRC lower input
    int pllMulIndex = 0;       // multiplier = index + 2
    SysClkSource sysClk = SysClkSource::Hsi;
    int ahbIndex = 0;
    int apb1Index = 0;
    int apb2Index = 0;
    int adcIndex = 0;
    int usbIndex = 0;     // STM32F103xx: 0 divides by 1, 1 by 1.5
    bool usbUsed = false; // STM32F103xx: USBCLK's limit counts only then
    bool hseOn = false;   // the "вкл" boxes: an oscillator the route does not need
    bool pllOn = false;   // runs only when ticked

    friend bool operator==(const ClockTreeSettings&, const ClockTreeSettings&) = default;
};

// A read-out that has a limit in the device line's table.
struct Readout {
    std::string text;
    bool overLimit = false; // drawn red
    std::string tip;        // the limit, for the read-out's tool tip
    // Why the clock breaks its line's limit, as the tip of a red read-out
    // says it; empty within the limit. Set also where the read-out stays
    // black because another one marks the same limit (the STM32F100xx bus
    // clocks), never for a PLL that drives nothing.
    std::string breach;
};

// Every read-out the diagram shows, and what the InitClk generator needs.
struct ClockTree {
    std::string hseAtSwitch;   // HSE into the system clock switch
    std::string hseIntoPrediv; // STM32F100xx: HSE on the wire into PREDIV1
    std::string hseDivided;    // after PREDIV1 (F100) or PLLXTPRE (F103)
    Readout pllInput;          // red only while the PLL drives SYSCLK
    Readout pllClk;
    Readout sysClk;
    Readout hclk;
    std::string sysTimer;
    Readout pclk1;
    Readout pclk2;
    Readout adcClk;
    Readout usbClk; // STM32F103xx only; red only while USB is used
    ClockModel model;
};

// The whole frequency chain from the oscillators to the bus clocks. Each stage
// reads the previous stage back from its read-out text, so the five-character
// cut of one read-out carries into the next, as the user sees it. A read-out
// outside the range of its line's limit table (ClockLimits.h) is red.
ClockTree ComputeClockTree(const ClockTreeSettings& settings);

} // namespace vornesk::clock
