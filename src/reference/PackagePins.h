#pragma once

// The pins of each package of both device lines as the datasheets list them
// (STM32F100 low and medium density, STM32F103 medium density): number,
// name, 5-volt tolerance, the function after reset and the alternate
// functions without and with remapping. The LQFP48 and LQFP64 packages are
// complete. Of VFQFPN36, LQFP100 and LQFP144 the program knows which port pins
// the package has and lists them (with OSC_IN and OSC_OUT) without numbers.

#include <array>
#include <span>
#include <string_view>

namespace vornesk::reference {

struct PinFacts {
    int number = 0;                // 0: listed without the package's numbering
    std::string_view name;         // "PC13-TAMPER-RTC", "OSC_IN", "VSS_1"
    bool fiveVoltTolerant = false; // FT
    std::string_view mainFunction; // after reset: "PC13", "JTMS-SWDIO", "OSC_IN"
    std::string_view alternate;    // "USART1_TX / TIM1_CH2"
    std::string_view remap;        // "USART1_TX"; "PD0" for OSC_IN
    char port = 0;                 // the GPIO behind the pin ('A'..'G'), 0 for power and control pins
    int bit = 0;                   // its number in the port

    bool isPortPin() const { return port != 0; }
};

// The packages of the table of devices: "VFQFPN36", "LQFP48", "LQFP64",
// "LQFP100", "LQFP144". Empty for any other name. `f103` chooses the
// STM32F103 table, else the STM32F100 one (the value line has no VFQFPN36:
// the performance line's stands in).
std::span<const PinFacts> PackagePins(std::string_view package, bool f103);

// Where the package has port pin P<port><bit>: its index in PackagePins, or
// -1. Constant time.
int PackagePinIndex(std::string_view package, bool f103, char port, int bit);

// The same for every port pin at once, [port - 'A'][bit], for a caller that
// looks up many: nullptr for an unknown package.
using PortPinIndexes = std::array<std::array<short, 16>, 7>;
const PortPinIndexes* PackagePinIndexes(std::string_view package, bool f103);

} // namespace vornesk::reference
