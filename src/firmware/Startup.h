#pragma once

#include "firmware/Devices.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vornesk::firmware {

// startup.c for the device, without its first line: the vector table of its
// line and density in section .isr_vector (_estack first), every handler weak
// and aliased to one Default_Handler, and Reset_Handler, which copies .data,
// zeroes .bss and calls main. A handler named in `definedElsewhere` (one that
// a generated page file defines, weakly) gets a prototype only, so that it is
// defined once and a strong definition of the user's still wins; names that
// are no vector of this device, and Reset_Handler, are passed over.
std::string StartupSource(const Device& device, std::span<const std::string> definedElsewhere);

// The IRQ number of a peripheral handler in the device's vector table
// ("TIM2_IRQHandler": 28), or nothing where the device has no such word.
std::optional<int> IrqNumberOf(const Device& device, std::string_view handler);

} // namespace vornesk::firmware
