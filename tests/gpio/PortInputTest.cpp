/*
 * Compares the single line of C that GenPortInput returns for a statement, a pin and a port letter
 * with a table of exact texts.
 */
#include "gpio/PortInput.h"

#include <gtest/gtest.h>

namespace {

using vornesk::gpio::GenPortInput;
using vornesk::gpio::InputStatement;

TEST(PortInput, EveryStatementForOneAndTwoDigitPins) {
    struct Case {
        InputStatement statement;
        int pin;
        char port;
        const char* line;
    };
    // The gap before each comment is fixed, so a two-digit pin pushes the comment to the right.
    // ReadPin shifts the masked bit down to 0 or 1: pin 10 gives 0x0400 >> 10 = 1. ReadPort
    // ignores the pin, so 0 and 11 differ only by port.
    const Case cases[] = {
        {InputStatement::TestPinHigh, 0, 'A',
         "if(GPIOA->IDR & GPIO_IDR_IDR0) {};     //Проверка пина на \"1\""},
        {InputStatement::TestPinHigh, 15, 'G',
         "if(GPIOG->IDR & GPIO_IDR_IDR15) {};     //Проверка пина на \"1\""},
        {InputStatement::TestPinLow, 3, 'B',
         "if(!(GPIOB->IDR & GPIO_IDR_IDR3)) {};  //Проверка пина на \"0\""},
        {InputStatement::TestPinLow, 12, 'B',
         "if(!(GPIOB->IDR & GPIO_IDR_IDR12)) {};  //Проверка пина на \"0\""},
        {InputStatement::ReadPin, 7, 'C', "tmp = (GPIOC->IDR & GPIO_IDR_IDR7)>>7; //Прочитать пин порта"},
        {InputStatement::ReadPin, 10, 'C', "tmp = (GPIOC->IDR & GPIO_IDR_IDR10)>>10; //Прочитать пин порта"},
        {InputStatement::ReadPort, 0, 'D', "tmp = GPIOD->IDR;      //Прочитать порт"},
        {InputStatement::ReadPort, 11, 'F', "tmp = GPIOF->IDR;      //Прочитать порт"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GenPortInput({c.statement, c.pin, c.port}), c.line) << "pin " << c.pin;
}

} // namespace
