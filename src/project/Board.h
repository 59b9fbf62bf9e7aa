#pragma once

#include "clock/ClockTree.h"
#include "clock/Frequency.h"
#include "firmware/Devices.h"
#include "project/Project.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the chip will run: the project as its firmware holds it. Each page
// generates as if it were alone on the chip; the board puts them together
// (which pages run, which oscillators, every clock, pin, DMA request and
// interrupt) and finds where one page counts on another that the firmware
// does not give it. The generators, the limits, the pin map, the firmware
// and the window all read it, so they never disagree.
//
// The board is always the firmware's, for plain `vornesk generate` too: it
// writes every page's file, each as the chip that runs the firmware's pages
// needs it (a USART's BRR without the clock page is the one of the reset
// HSI 8 MHz), and it warns of what that chip would do. The window shows the
// same texts and the same warnings.
namespace vornesk::project {

// The pages whose settings take pins or get warnings; DMA1 takes no pin.
enum class PinPage { Gpio, Clock, Usart, Rtc, Dma, Timer };

// The page's key in the project file ("gpio") and its caption in the window
// ("Порты"), as the table of subjects has them.
std::string_view PinPageKey(PinPage page);
std::string_view PinPageTitle(PinPage page);

// The oscillators and the PLL that run once VorneskInit has returned.
struct BoardOscillators {
    bool hsi = true; // the reset clock: it runs while nothing switches it off
    bool hse = false;
    bool pll = false;
    bool lse = false; // RtcInit starts it for the RTC
    bool lsi = false;
};
// Answered in this one place: InitClk starts the HSE and the PLL as
// clock::RunningOscillators says (where the route needs them or their "вкл"
// box is ticked), and only with the clock page in the firmware.
BoardOscillators RunningOscillatorsOf(const Project& project);

// Every clock as the chip runs it: the clock page's tree when the firmware
// holds it, else the reset state (HSI 8 MHz, every bus /1, ADC /2). The
// read-outs are those of that tree, for the texts that print them.
clock::ClockTree BoardClockTree(const Project& project);

// A peripheral whose clock an RCC enable of a page's code switches on.
struct ClockedPeripheral {
    std::string name;      // "USART2", "GPIOA", "AFIO", "DMA1", "PWR", "BKP"
    std::string register_; // "APB1ENR"
    PinPage page;
};

// Whom a pin other than a GPIO group's serves.
enum class PinRole { Boot1, Swd, Jtag, Hse, Usb, Usart, Lse, Timer };

// A pin a page or the chip takes.
struct PinClaim {
    PinRole role;
    std::optional<PinPage> page; // nothing: the chip
    char port = 0;               // 0: the pin has no GPIO (OSC_IN of the large packages)
    int bit = 0;
    std::string_view packagePin; // by name where it has no GPIO: "OSC_IN"
    std::string function; // "USART1_TX", "TIM2_CH1 (частичный ремап 1, AFIO_MAPR TIM2_REMAP = 1)"
};

enum class DmaDirection { MemoryToPeripheral, PeripheralToMemory };

// One DMA channel the firmware sets up (the DMA page's), or a request a
// timer raises (UDE) on the channel the manual routes it to.
struct DmaRequestUse {
    int controller = 1; // DMA1; DMA2 for TIM5, TIM8 and TIM6/TIM7 of the high-density parts
    int channel = 0;
    std::string request;    // "USART1_TX", "TIM2_UP"
    std::string peripheral; // "USART1", "ADC1", "TIM2"
    // A timer's request has none: the channel's direction is whoever sets it up.
    std::optional<DmaDirection> direction = DmaDirection::MemoryToPeripheral;
    std::string buffer;   // the buffer its code defines ("BuffTxd"), empty where none
    long bufferBytes = 0; // its size in RAM
    PinPage page = PinPage::Dma;
};

// One interrupt a page's code enables.
struct BoardInterrupt {
    std::string irq;     // "USART1_IRQn"
    int number = 0;      // its IRQn: -14 for the NMI
    std::string handler; // "USART1_IRQHandler"
    PinPage page;
};

enum class WarningKind {
    Unconfigured,     // a DMA request of a peripheral the firmware does not set up
    StoppedClock,     // a peripheral on an oscillator that does not run
    Missing,          // a peripheral or port the device lacks
    RamOverflow,      // the DMA buffers and the stack do not fit the RAM
    DirectionAgainst, // a DMA direction against its request
    ClockOffEarly,    // a USART switched off before its CR1 is set
    PlanRefused,      // a timer's numbers its clock or its kind cannot give
    SharedVector,     // two timers' handlers of one interrupt vector: the code would define it twice
    SharedDmaChannel, // a timer's DMA request on a channel the DMA page sets up for another
};

struct BoardWarning {
    WarningKind kind;
    PinPage page;
    std::string text; // "DMA1, канал 4: USART1_TX — USART1 не настроен в прошивке ..."

    bool operator==(const BoardWarning&) const = default;
};

struct Board {
    const firmware::Device* device = nullptr; // the firmware's, or the line's usual board
    FirmwareSettings pages;                   // which pages' code the firmware holds
    BoardOscillators oscillators;
    clock::ClockTree tree; // its `clocks` are exact
    std::vector<ClockedPeripheral> clocked;
    std::vector<PinClaim> claims; // the chip's first, then the pages' in their order
    std::vector<DmaRequestUse> dmaRequests;
    std::vector<BoardInterrupt> interrupts; // by number
    std::vector<BoardWarning> warnings;     // by page, then as the page lists its instances
};

Board BoardOf(const Project& project);

// The claims alone, as BoardOf finds them: cheap enough for the pin map's
// conflicts after every change in the window.
std::vector<PinClaim> PinClaimsOf(const Project& project);

// The warnings alone, as BoardOf finds them.
std::vector<BoardWarning> BoardWarnings(const Project& project);

// The warnings of one page, in order.
std::vector<BoardWarning> WarningsOf(const std::vector<BoardWarning>& warnings, PinPage page);

// The timers the device has, as a list to name them by: "TIM1–TIM4, TIM6".
std::string DeviceTimersText(const firmware::Device& device);

// Why the device has no such timer ("TIM5: нет у STM32F103C8 — у него
// TIM1–TIM4"), or nothing when it has.
std::optional<std::string> TimerMissing(const firmware::Device& device, int timer);

// Why the project's timers' code cannot be one file: two of them define the
// handler of one shared vector (TIM1's update and TIM16 on the value line),
// or nothing. Of the timer list itself, whether or not the firmware holds it.
std::optional<std::string> SharedTimerVector(const Project& project);

// The peripheral a DMA request serves: "USART1" of "USART1_TX", "ADC1",
// "TIM2" of "TIM2_CH3", "SPI1" of "SPI/I2SR_RX".
std::string RequestPeripheral(std::string_view request);

} // namespace vornesk::project
