#pragma once

#include "clock/ClockTree.h"
#include "text/NumberText.h"

#include <span>
#include <string>
#include <vector>

namespace vornesk::clock {

// The values behind the lists: what a project may hold.
inline constexpr text::WholeRange kPrediv1Range{1, 16}; // STM32F100xx PREDIV1
inline constexpr text::WholeRange kPllMulRange{2, 16};
std::span<const int> AhbDividers();
std::span<const int> ApbDividers();
std::span<const int> AdcDividers();
// The crystals of the HSE list in MHz, in list order.
std::vector<int> HseMHzList(bool deviceIsF103);

// Items of the clock diagram's lists, in order.
std::vector<std::string> HseItems(bool deviceIsF103);
std::vector<std::string> Prediv1Items();
std::vector<std::string> PllMulItems();
std::vector<std::string> AhbItems();
std::vector<std::string> ApbItems();
std::vector<std::string> AdcItems();
std::vector<std::string> UsbItems();

// Dividers behind the prescaler lists, by item index.
int AhbDivider(int index);
int ApbDivider(int index);
int AdcDivider(int index);
// The PREDIV1 divider and the PLL multiplier behind their lists' items.
int Prediv1Divider(int index);
int PllMultiplier(int index);
// The item index of a divider in its list, or -1 where the list has none.
int AhbIndexOf(int divider);
int ApbIndexOf(int divider);
int AdcIndexOf(int divider);
// The PREDIV1 and PLL lists start at 1 and at 2; the USB list is /1, /1.5.
int Prediv1IndexOf(int prediv1);
int PllMulIndexOf(int pllMul);
int UsbIndexOf(bool divideBy1_5);

// The prescalers that share one snippet shape: a clearing line, then the line
// of the chosen item.
enum class Prescaler { Ahb, Apb1, Apb2, Adc };

// Register field texts shown inside the blocks.
std::string PllMulFieldText(int index);       // "PLLMUL[3:0]=0111"
std::string Prediv1FieldText(int index);      // "PREDIV1[3:0]=1001"
std::string HseDividerCaption(int index);     // "HSE/10", the wire caption after PREDIV1
std::string PllSourceFieldText(bool hse);     // "PLLSRC=1"
std::string SwFieldText(SysClkSource source); // "SW[1:0]=10"
std::string PrescalerFieldText(Prescaler prescaler, int index);
std::string TimerMultiplierText(int apbIndex); // "x1" undivided, else "x2"
std::string UsbFieldText(int index);           // "USBPRE[0]=1"
std::string PllXtpreFieldText(bool half);      // "PLLXTPRE=1"

// Register snippets: what the memo shows after a change of one control.
std::string PllSourceSnippet(bool hse);
std::vector<std::string> Prediv1Snippet(int index);

enum class Oscillator { Hse, Hsi, Pll };
std::string EnableSnippet(Oscillator oscillator, bool on);

std::vector<std::string> SwSnippet(SysClkSource source);
std::string PrescalerClearLine(Prescaler prescaler);
std::string PrescalerItemLine(Prescaler prescaler, int index);
std::string UsbSnippet(int index);
std::string PllXtpreSnippet(bool half);

} // namespace vornesk::clock
