/*
 * Keeps the fixed table of STM32F100 and STM32F103 microcontrollers and answers questions about
 * it. Lookups hand out references, pointers or a span into that one table, which is built at
 * compile time and lives as long as the program, so callers own nothing and need not copy. The
 * default boards are found by name during compilation, and a missing one stops the build. The
 * density tests look only at the flash size of the device they are given.
 */
#include "firmware/Devices.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vornesk::firmware {

namespace {

// The numbers are those of the datasheets' device summaries. The letter after
// the pin letter sets the flash: 4 = 16 KiB, 6 = 32, 8 = 64, B = 128, C = 256,
// D = 384, E = 512. The RAM goes with the flash within a line, not with the
// package. The macros follow the density: low up to 32 KiB, medium 64-128 KiB,
// high 256-512 KiB; the current header has one name for the low and medium
// value line.
constexpr std::array kDevices = {
    // STM32F100: 4 or 8 KiB of RAM up to 128 KiB of flash, 24 or 32 KiB above.
    Device{"STM32F100C4", Line::F100, 16, 4, "LQFP48", 48, "STM32F10X_LD_VL", "STM32F100xB"},
    Device{"STM32F100C6", Line::F100, 32, 4, "LQFP48", 48, "STM32F10X_LD_VL", "STM32F100xB"},
    Device{"STM32F100C8", Line::F100, 64, 8, "LQFP48", 48, "STM32F10X_MD_VL", "STM32F100xB"},
    Device{"STM32F100CB", Line::F100, 128, 8, "LQFP48", 48, "STM32F10X_MD_VL", "STM32F100xB"},
    Device{"STM32F100R4", Line::F100, 16, 4, "LQFP64", 64, "STM32F10X_LD_VL", "STM32F100xB"},
    Device{"STM32F100R6", Line::F100, 32, 4, "LQFP64", 64, "STM32F10X_LD_VL", "STM32F100xB"},
    Device{"STM32F100R8", Line::F100, 64, 8, "LQFP64", 64, "STM32F10X_MD_VL", "STM32F100xB"},
    Device{"STM32F100RB", Line::F100, 128, 8, "LQFP64", 64, "STM32F10X_MD_VL", "STM32F100xB"},
    Device{"STM32F100RC", Line::F100, 256, 24, "LQFP64", 64, "STM32F10X_HD_VL", "STM32F100xE"},
    Device{"STM32F100RD", Line::F100, 384, 32, "LQFP64", 64, "STM32F10X_HD_VL", "STM32F100xE"},
    Device{"STM32F100RE", Line::F100, 512, 32, "LQFP64", 64, "STM32F10X_HD_VL", "STM32F100xE"},
    Device{"STM32F100V8", Line::F100, 64, 8, "LQFP100", 100, "STM32F10X_MD_VL", "STM32F100xB"},
    Device{"STM32F100VB", Line::F100, 128, 8, "LQFP100", 100, "STM32F10X_MD_VL", "STM32F100xB"},
    Device{"STM32F100VC", Line::F100, 256, 24, "LQFP100", 100, "STM32F10X_HD_VL", "STM32F100xE"},
    Device{"STM32F100VD", Line::F100, 384, 32, "LQFP100", 100, "STM32F10X_HD_VL", "STM32F100xE"},
    Device{"STM32F100VE", Line::F100, 512, 32, "LQFP100", 100, "STM32F10X_HD_VL", "STM32F100xE"},
    Device{"STM32F100ZC", Line::F100, 256, 24, "LQFP144", 144, "STM32F10X_HD_VL", "STM32F100xE"},
    Device{"STM32F100ZD", Line::F100, 384, 32, "LQFP144", 144, "STM32F10X_HD_VL", "STM32F100xE"},
    Device{"STM32F100ZE", Line::F100, 512, 32, "LQFP144", 144, "STM32F10X_HD_VL", "STM32F100xE"},

    // STM32F103: 6 or 10 KiB of RAM at low density, 20 KiB at medium, 48 or 64 KiB at high.
    Device{"STM32F103T4", Line::F103, 16, 6, "VFQFPN36", 36, "STM32F10X_LD", "STM32F103x6"},
    Device{"STM32F103T6", Line::F103, 32, 10, "VFQFPN36", 36, "STM32F10X_LD", "STM32F103x6"},
    Device{"STM32F103T8", Line::F103, 64, 20, "VFQFPN36", 36, "STM32F10X_MD", "STM32F103xB"},
    Device{"STM32F103TB", Line::F103, 128, 20, "VFQFPN36", 36, "STM32F10X_MD", "STM32F103xB"},
    Device{"STM32F103C4", Line::F103, 16, 6, "LQFP48", 48, "STM32F10X_LD", "STM32F103x6"},
    Device{"STM32F103C6", Line::F103, 32, 10, "LQFP48", 48, "STM32F10X_LD", "STM32F103x6"},
    Device{"STM32F103C8", Line::F103, 64, 20, "LQFP48", 48, "STM32F10X_MD", "STM32F103xB"},
    Device{"STM32F103CB", Line::F103, 128, 20, "LQFP48", 48, "STM32F10X_MD", "STM32F103xB"},
    Device{"STM32F103R4", Line::F103, 16, 6, "LQFP64", 64, "STM32F10X_LD", "STM32F103x6"},
    Device{"STM32F103R6", Line::F103, 32, 10, "LQFP64", 64, "STM32F10X_LD", "STM32F103x6"},
    Device{"STM32F103R8", Line::F103, 64, 20, "LQFP64", 64, "STM32F10X_MD", "STM32F103xB"},
    Device{"STM32F103RB", Line::F103, 128, 20, "LQFP64", 64, "STM32F10X_MD", "STM32F103xB"},
    Device{"STM32F103RC", Line::F103, 256, 48, "LQFP64", 64, "STM32F10X_HD", "STM32F103xE"},
    Device{"STM32F103RD", Line::F103, 384, 64, "LQFP64", 64, "STM32F10X_HD", "STM32F103xE"},
    Device{"STM32F103RE", Line::F103, 512, 64, "LQFP64", 64, "STM32F10X_HD", "STM32F103xE"},
    Device{"STM32F103V8", Line::F103, 64, 20, "LQFP100", 100, "STM32F10X_MD", "STM32F103xB"},
    Device{"STM32F103VB", Line::F103, 128, 20, "LQFP100", 100, "STM32F10X_MD", "STM32F103xB"},
    Device{"STM32F103VC", Line::F103, 256, 48, "LQFP100", 100, "STM32F10X_HD", "STM32F103xE"},
    Device{"STM32F103VD", Line::F103, 384, 64, "LQFP100", 100, "STM32F10X_HD", "STM32F103xE"},
    Device{"STM32F103VE", Line::F103, 512, 64, "LQFP100", 100, "STM32F10X_HD", "STM32F103xE"},
    Device{"STM32F103ZC", Line::F103, 256, 48, "LQFP144", 144, "STM32F10X_HD", "STM32F103xE"},
    Device{"STM32F103ZD", Line::F103, 384, 64, "LQFP144", 144, "STM32F10X_HD", "STM32F103xE"},
    Device{"STM32F103ZE", Line::F103, 512, 64, "LQFP144", 144, "STM32F10X_HD", "STM32F103xE"},
};

// Runs at compile time for the two constants below. An unknown name gives kDevices.size(), one
// past the last valid index, in the way end() marks a failed search.
constexpr std::size_t IndexOf(std::string_view name) {
    for (std::size_t i = 0; i < kDevices.size(); ++i)
        if (kDevices[i].name == name)
            return i;
    // No entry matched; the static_assert below turns this value into a build error.
    return kDevices.size();
}

// Found by name and not written as a number, so adding or moving rows of the table cannot make it
// point at another device.
constexpr std::size_t kValueLineBoard = IndexOf("STM32F100RB");
constexpr std::size_t kPerformanceLineBoard = IndexOf("STM32F103C8");
// Guards the unchecked indexing in DefaultDevice: renaming or removing either board's row breaks
// the build here and not a run of the program.
static_assert(kValueLineBoard < kDevices.size() && kPerformanceLineBoard < kDevices.size());

} // namespace

// The span covers the table itself, in table order, without a copy.
std::span<const Device> Devices() {
    return kDevices;
}

// Compares whole names, case included: "STM32F103C8" is found, while "stm32f103c8" and
// "STM32F103C8T6" give nullptr. The result points into the table and stays valid for the whole
// run, so it must not be deleted.
const Device* FindDevice(std::string_view name) {
    const auto it = std::find_if(kDevices.begin(), kDevices.end(),
                                 [name](const Device& device) { return device.name == name; });
    // Turns the iterator into a plain pointer, so that callers test for nullptr and need no access
    // to the table's end.
    return it == kDevices.end() ? nullptr : &*it;
}

// Always has an answer, unlike FindDevice, so it can return a reference. Any line other than F100
// gets the performance-line board; a third line added to the enum would need its own case here.
const Device& DefaultDevice(Line line) {
    return kDevices[line == Line::F100 ? kValueLineBoard : kPerformanceLineBoard];
}

// The bounds of this test and IsLowDensity leave a gap on purpose: 64 and 128 KiB satisfy neither,
// and that is how medium density is recognised. STM32F103RC with 256 KiB is high, STM32F103RB with
// 128 KiB is not.
bool IsHighDensity(const Device& device) {
    return device.flashKiB >= 256;
}

// Cannot be true together with IsHighDensity. STM32F103C6 with 32 KiB is low, STM32F103C8 with 64
// KiB is not.
bool IsLowDensity(const Device& device) {
    return device.flashKiB <= 32;
}

} // namespace vornesk::firmware
