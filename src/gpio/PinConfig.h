#pragma once

#include "text/CodeDefinitions.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vornesk::gpio {

// The output configurations follow the input ones in pinCnfCode.
inline constexpr int kFirstOutputCnfCode = 4;

// What the "Конфигурирование выводов" sub-page asks for. Every ticked pin gets
// the same mode and configuration.
struct PinConfigSettings {
    // 0 input, 1 output 2 MHz, 2 output 10 MHz, 3 output 50 MHz.
    int pinModeCode = 0;
    // Input: 0 analog, 1 floating, 2 pull-up, 3 pull-down.
    // Output, from kFirstOutputCnfCode: push-pull, open drain, alternate
    // push-pull, alternate open drain.
    int pinCnfCode = 1;
    char port = 'A';
    bool lock = false;
    // Bit n set: pin n is configured.
    std::uint16_t pinMask = 0;
};

// The port clock enable, one block per ticked pin in ascending order, and with
// lock on the LCKR sequence for all ticked pins. LCKR freezes as soon as the
// LCKK sequence completes, so every LCK bit is set first and the key sequence
// is written once at the end.
std::vector<std::string> GenPinConfig(const PinConfigSettings& settings);

// Every group in order, as GenPinConfig writes one: each port's clock enabled
// before its first group only, then the group's pin blocks. The lock comes
// last, once per port (in the order the ports first appear) with the pins of
// all its locking groups: after its key sequence a port's LCKR takes nothing
// until the next reset, so a second sequence would lock nothing. One group
// gives exactly what GenPinConfig gives. A port letter is 'A'..'Z'.
std::vector<std::string> GenPinGroups(std::span<const PinConfigSettings> groups);
// The same statements; the lock reads LCKR into `tmp`.
text::DefinedCode GenPinGroupsCode(std::span<const PinConfigSettings> groups);

} // namespace vornesk::gpio
