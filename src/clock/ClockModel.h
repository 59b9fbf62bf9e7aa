#pragma once

#include "clock/Frequency.h"

namespace vornesk::clock {

// Where SYSCLK comes from. The numbers are those the clock page has always
// used for the four generator variants.
enum class ClockMode { Hsi = 0, Hse = 1, PllFromHsi = 2, PllFromHse = 5 };

// What one recomputation of the clock tree leaves for the InitClk generator:
// the values the lists stand for, not their items.
struct ClockModel {
    bool deviceIsF103 = false;
    ClockMode clockMode = ClockMode::Hsi;
    bool pllSourceHse = false; // PLLSRC: false = HSI/2, true = the HSE path
    int hseMHz = 8;            // the crystal
    int hseDivider = 1;        // PREDIV1 (F100: 1..16) or PLLXTPRE (F103: 1 or 2)
    int pllMul = 2;            // 2..16
    int ahbDivider = 1;
    int apb1Divider = 1;
    int apb2Divider = 1;
    int adcDivider = 2;
    Frequency sysClk = Frequency::MHz(8); // sets the flash wait states
    bool usbDivideBy1_5 = false;          // STM32F103xx: the USB prescaler
    bool usbUsed = false;                 // STM32F103xx: the firmware uses USB, which runs from the PLL
    // The "вкл" boxes of HSE and the PLL: an oscillator the route does not
    // need runs only when its box is ticked (RunningOscillators).
    bool hseOn = false;
    bool pllOn = false;
};

} // namespace vornesk::clock
