/*
 * Turns one choice of port reading into one line of C text: a test of a pin's bit in IDR, or an
 * assignment to tmp, which the line uses but does not declare.
 */
#include "gpio/PortInput.h"

namespace vornesk::gpio {

std::string GenPortInput(const PortInputSettings& settings) {
    const std::string idr = "GPIO" + std::string(1, settings.port) + "->IDR";
    const std::string n = std::to_string(settings.pin);
    switch (settings.statement) {
    case InputStatement::TestPinHigh:
        return "if(" + idr + " & GPIO_IDR_IDR" + n + ") {};     //Проверка пина на \"1\"";
    case InputStatement::TestPinLow:
        return "if(!(" + idr + " & GPIO_IDR_IDR" + n + ")) {};  //Проверка пина на \"0\"";
    // For pin 5, masking leaves bit 5 and >>5 brings it down to 0 or 1.
    case InputStatement::ReadPin:
        return "tmp = (" + idr + " & GPIO_IDR_IDR" + n + ")>>" + n + "; //Прочитать пин порта";
    case InputStatement::ReadPort:
        break;
    }
    return "tmp = " + idr + ";      //Прочитать порт";
}

} // namespace vornesk::gpio
