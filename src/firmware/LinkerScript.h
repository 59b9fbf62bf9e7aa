#pragma once

#include "firmware/Devices.h"

#include <string>

namespace vornesk::firmware {

// What RAM the linker script keeps for the stack beyond the variables.
inline constexpr int kMinimumStackBytes = 1024;

// The GNU ld script for the device, without its first line: flash from
// 0x08000000 and RAM from 0x20000000 at the device's sizes, the vector table
// first in flash, .data loaded from flash, .bss, `end` for newlib's sbrk,
// _estack at the end of RAM, and a link that fails when less than
// kMinimumStackBytes of RAM is left for the stack.
std::string LinkerScript(const Device& device);

} // namespace vornesk::firmware
