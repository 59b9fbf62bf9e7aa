#pragma once

#include <span>
#include <string_view>

namespace vornesk::firmware {

// The two families the program writes for: the value line (STM32F100xx, at
// most 24 MHz, RM0041) and the performance line (STM32F103xx, 72 MHz, RM0008).
enum class Line { F100, F103 };

// One orderable microcontroller: what its firmware tree needs to know of it.
struct Device {
    std::string_view name; // "STM32F103C8"
    Line line;
    int flashKiB;                  // 64
    int ramKiB;                    // 20
    std::string_view package;      // "LQFP48"
    int pinCount;                  // 48
    std::string_view classicMacro; // what stm32f10x.h wants defined: "STM32F10X_MD"
    std::string_view currentMacro; // what stm32f1xx.h wants defined: "STM32F103xB"
};

// Every device offered: the STM32F100 first, then the STM32F103, each by pin
// count and then by flash size.
std::span<const Device> Devices();

// The device of exactly this name ("STM32F103C8"); nullptr for any other text.
const Device* FindDevice(std::string_view name);

// The line's usual board: STM32F100RB (VL Discovery), STM32F103C8 ("Blue Pill").
const Device& DefaultDevice(Line line);

// 256 KiB of flash and more: the high-density devices, whose vector table
// holds the second DMA controller, UART4/5, TIM5-TIM7 and the rest.
bool IsHighDensity(const Device& device);

// 32 KiB of flash and less: the low-density devices, which lack TIM4, I2C2,
// SPI2 and USART3.
bool IsLowDensity(const Device& device);

} // namespace vornesk::firmware
