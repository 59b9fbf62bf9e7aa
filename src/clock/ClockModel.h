#pragma once

#include <string>

namespace vornesk::clock {

// Where SYSCLK comes from. The numbers are those the clock page has always
// used for the four generator variants.
enum class ClockMode { Hsi = 0, Hse = 1, PllFromHsi = 2, PllFromHse = 5 };

// What one recomputation of the clock tree leaves for the InitClk generator.
struct ClockModel {
    bool deviceIsF103 = false;
    ClockMode clockMode = ClockMode::Hsi;
    bool pllSourceHse = false;        // PLLSRC: false = HSI/2, true = the HSE path
    std::string hseFreqText = "8MHz"; // the HSE list's text
    std::string hseDivText = "1";     // PREDIV1 divider (F100) or "1"/"2" for PLLXTPRE (F103)
    int pllMul = 2;                   // 2..16
    std::string ahbDivText = "1";
    std::string apb1DivText = "1";
    std::string apb2DivText = "1";
    std::string adcDivText = "2";
    long double hclkMHz = 8;
    bool usbDivideBy1_5 = false; // STM32F103xx: the USB prescaler list
    bool usbUsed = false;        // STM32F103xx: the firmware uses USB, which runs from the PLL
    // The "вкл" boxes of HSE and the PLL: an oscillator the route does not
    // need runs only when its box is ticked (RunningOscillators).
    bool hseOn = false;
    bool pllOn = false;
};

} // namespace vornesk::clock
