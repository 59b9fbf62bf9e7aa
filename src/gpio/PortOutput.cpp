/*
 * Writes the C text that drives a port's outputs: one ODR write for the whole port, or one BSRR
 * write whose terms are gathered pin by pin.
 */
#include "gpio/PortOutput.h"

#include "text/NumberText.h"

namespace vornesk::gpio {

std::vector<std::string> GenPortOutput(const PortOutputSettings& settings) {
    const std::string port(1, settings.port);
    // resetMask is not read in this mode: a pin missing from setMask goes low.
    if (!settings.bitByBit)
        return {"GPIO" + port + "->ODR = 0x" + text::Hex(settings.setMask, 4) +
                ";      //Управление портом PORT" + port};

    // With no pin marked, terms would stay empty and terms.substr(3) below would throw
    // std::out_of_range.
    if (settings.setMask == 0 && settings.resetMask == 0)
        return {};
    std::string states = "//";
    std::string terms;
    for (int pin = 0; pin < 16; ++pin) {
        const std::string n = std::to_string(pin);
        const bool set = (settings.setMask >> pin & 1U) != 0;
        const bool reset = (settings.resetMask >> pin & 1U) != 0;
        if (set)
            terms += " | GPIO_BSRR_BS" + n;
        if (reset)
            terms += " | GPIO_BSRR_BR" + n;
        if (set)
            states += "PORT" + port + "." + n + "=1 ";
        if (reset)
            states += "PORT" + port + "." + n + "=0 ";
    }
    // Every term was written with a leading " | "; the first one has nothing before it.
    return {states, "GPIO" + port + "->BSRR = " + terms.substr(3) + ";"};
}

} // namespace vornesk::gpio
