#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornesk::gpio {

// What the "Вывод данных" sub-page asks for.
struct PortOutputSettings {
    // Bit n set: pin n is to be set (to 1) or reset (to 0).
    std::uint16_t setMask = 0;
    std::uint16_t resetMask = 0;
    char port = 'A';
    // true: the marked pins through BSRR, the others untouched;
    // false: the whole port through ODR, only the set pins high.
    bool bitByBit = true;
};

// Bit by bit: nothing when no pin is marked, otherwise a comment naming the
// new pin states and one BSRR write. Whole port: one ODR write.
std::vector<std::string> GenPortOutput(const PortOutputSettings& settings);

} // namespace vornesk::gpio
