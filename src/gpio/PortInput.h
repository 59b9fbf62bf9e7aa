#pragma once

#include <string>

namespace vornesk::gpio {

// The statements the "Чтение данных" sub-page offers.
enum class InputStatement {
    TestPinHigh, // if the pin reads 1
    TestPinLow,  // if the pin reads 0
    ReadPin,     // the pin's level as 0 or 1
    ReadPort,    // the whole input register
};

struct PortInputSettings {
    InputStatement statement = InputStatement::TestPinHigh;
    int pin = 0; // 0..15; not used by ReadPort
    char port = 'A';
};

// Exactly one line.
std::string GenPortInput(const PortInputSettings& settings);

} // namespace vornesk::gpio
