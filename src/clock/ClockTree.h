#pragma once

#include "clock/ClockModel.h"

#include <string>

namespace vornesk::clock {

// The three inputs of the system clock switch, top to bottom as drawn.
enum class SysClkSource { Hsi, Pll, Hse };

// The control state of one clock diagram as the values its lists and radio
// buttons stand for (ClockFields.h maps list items to them). Fields that
// belong to the other device line are ignored.
struct ClockTreeSettings {
    bool deviceIsF103 = false;
    int hseMHz = 8;            // the crystal, one of the HSE list's
    int prediv1 = 1;           // STM32F100xx: PREDIV1 divides by 1..16
    bool pllXtpreHalf = false; // STM32F103xx: HSE/2 into PLLSRC
    bool pllSourceHse = false; // PLLSRC lower input
    int pllMul = 2;            // 2..16
    SysClkSource sysClk = SysClkSource::Hsi;
    int ahbDivider = 1;  // 1, 2, 4, ... 512 (not 32)
    int apb1Divider = 1; // 1, 2, 4, 8, 16
    int apb2Divider = 1;
    int adcDivider = 2;          // 2, 4, 6, 8
    bool usbDivideBy1_5 = false; // STM32F103xx: USB from PLLCLK / 1.5
    bool usbUsed = false;        // STM32F103xx: USBCLK's limit counts only then
    bool hseOn = false;          // the "вкл" boxes: an oscillator the route does not need
    bool pllOn = false;          // runs only when ticked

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

// Every clock of the tree as the chip runs it, exactly. Zero where the line
// has no such clock (USBCLK on the STM32F100xx).
struct TreeClocks {
    Frequency hse;      // the crystal
    Frequency pllInput; // after PLLSRC, whether or not the PLL drives SYSCLK
    Frequency pllClk;
    Frequency sysClk;
    Frequency hclk;
    Frequency pclk1;
    Frequency pclk2;
    // TIM2..TIM4 and TIM1: twice PCLK where the APB divides (RM0008, the
    // clock tree's "x2"), PCLK itself where it does not.
    Frequency timClk1;
    Frequency timClk2;
    Frequency adcClk;
    Frequency usbClk;
};

// Every read-out the diagram shows, and what the InitClk generator needs.
struct ClockTree {
    std::string hseAtSwitch;   // HSE into the system clock switch
    std::string hseIntoPrediv; // STM32F100xx: HSE on the wire into PREDIV1
    std::string hseDivided;    // after PREDIV1 (F100) or PLLXTPRE (F103)
    Readout pllInput;          // red only while the PLL runs
    Readout pllClk;
    Readout sysClk;
    Readout hclk;
    std::string sysTimer;
    Readout pclk1;
    Readout pclk2;
    Readout adcClk;
    Readout usbClk; // STM32F103xx only; red only while USB is used
    TreeClocks clocks;
    ClockModel model;
};

// The whole frequency chain from the oscillators to the bus clocks, twice: as
// read-outs and as exact clocks. Each read-out is made from the previous
// read-out's text, so the five-character cut of one carries into the next, as
// the diagram has always shown it; nothing is computed from those texts. A
// read-out whose exact clock lies outside the range of its line's limit table
// (ClockLimits.h) is red.
ClockTree ComputeClockTree(const ClockTreeSettings& settings);

} // namespace vornesk::clock
