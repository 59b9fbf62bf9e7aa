/*
 * Holds two fixed 48-row tables of pin texts and turns either into a grid of strings for display.
 * Callers pick a table through PinoutF100 or PinoutF103 and hand it to PinoutGrid, which puts the
 * shared header in row 0 and numbers the pins from their position in the table. The tables and the
 * header are constants made of views on string literals, so references to them stay valid for the
 * whole run. The grid holds its own copies, and changing it leaves the tables as they were.
 */
#include "reference/PinoutTables.h"

namespace vornesk::reference {

namespace {

// clang-format off
constexpr PinTable kF100 = {{
    {"Vbat", "", "", "", ""}, // 1
    {"PC13", "", "", "", ""}, // 2
    {"OSC32_IN", "", "PC14", "OSC32_IN", ""}, // 3
    {"OSC32_OUT", "", "PC15", "OSC32_OUT", ""}, // 4
    {"OSC_IN", "", "OSC_IN", "", ""}, // 5
    {"OSC_OUT", "", "OSC_OUT", "", ""}, // 6
    {"NRST", "", "NRST", "", ""}, // 7
    {"Vssa", "", "Vssa", "", ""}, // 8
    {"Vdda", "", "Vdda", "", ""}, // 9
    {"PA0-WKUP", "", "PA0", "USART2_CTS / ADC1_IN0 / TIM2_CH1_ETR / WKUP", ""}, // 10
    {"PA1", "", "PA1", "USART2_RTS / ADC1_IN1 / TIM2_CH2", ""}, // 11
    {"PA2", "", "PA2", "USART2_TX  / ADC1_IN2 / TIM2_CH3     / TIM15_CH1", ""}, // 12
    {"PA3", "", "PA3", "USART2_RX  / ADC1_IN3 / TIM2_CH4     / TIM15_CH2", ""}, // 13
    {"PA4", "", "PA4", "SPI1_NSS   / ADC1_IN4 / USART2_CK    / DAC1_OUT", ""}, // 14
    {"PA5", "", "PA5", "SPI1_SCK   / ADC1_IN5 / DAC2_OUT ", ""}, // 15
    {"PA6", "", "PA6", "SPI1_MISO  / ADC1_IN6 / TIM3_CH1 ", "TIM1_BKIN  / TIM16_CH1"}, // 16
    {"PA7", "", "PA7", "SPI1_MOSI  / ADC1_IN7 / TIM3_CH2 ", "TIM1_CH1N  / TIM17_CH1"}, // 17
    {"PB0", "", "PB0", "             ADC1_IN8 / TIM3_CH3 ", "TIM1_CH2N"}, // 18
    {"PB1", "", "PB1", "             ADC1_IN9 / TIM3_CH4 ", "TIM1_CH3N "}, // 19
    {"PB2", " FT  ", "PB2/BOOT1", "", ""}, // 20
    {"PB10", " FT  ", "PB10", "I2C2_SCL   / USART3_TX ", "TIM2_CH3   / CEC "}, // 21
    {"PB11", " FT  ", "PB11", "I2C2_SDA   / USART3_RX ", "TIM2_CH4  "}, // 22
    {"Vss_1", "", "Vss_1", "", ""}, // 23
    {"Vdd_1", "", "Vdd_1", "", ""}, // 24
    {"PB12", " FT  ", "PB12", "SPI2_NSS   / I2C2_SMBA / TIM1_BKIN   / USART3_CK", ""}, // 25
    {"PB13", " FT  ", "PB13", "SPI2_SCK   / TIM1_CH1N / USART3_CTS", ""}, // 26
    {"PB14", " FT  ", "PB14", "SPI2_MISO  / TIM1_CH2N / USART3_RTS", "TIM15_CH1  "}, // 27
    {"PB15", " FT  ", "PB15", "SPI2_MOSI  / TIM1_CH3N / TIM15_CH1N", "TIM15_CH2  "}, // 28
    {"PA8", " FT  ", "PA8", "USART1_CK  / MCO       / TIM1_CH1", ""}, // 29
    {"PA9", " FT  ", "PA9", "USART1_TX  / TIM1_CH2", "TIM15_BKIN  "}, // 30
    {"PA10", " FT  ", "PA10", "USART1_RX  / TIM1_CH3", "TIM17_BKIN  "}, // 31
    {"PA11", " FT  ", "PA11", "USART1_CTS / TIM1_CH4", ""}, // 32
    {"PA12", " FT  ", "PA12", "USART1_RTS / TIM1_ETR", ""}, // 33
    {"PA13", " FT  ", "JTMS-SWDIO", "", "PA13  "}, // 34
    {"Vss_2", "", "Vss_2", "", ""}, // 35
    {"Vdd_2", "", "Vdd_2", "", ""}, // 36
    {"PA14", " FT  ", "JTCK-SWCLK", "", "PA14  "}, // 37
    {"PA15", " FT  ", "JTDI", "", "TIM2_CH1_ETR/PA15/SPI1_NSS "}, // 38
    {"PB3", " FT  ", "JTDO", "", "TIM2_CH2/PB3/TRACESWO/SPI1_SCK"}, // 39
    {"PB4", " FT  ", "NJTRST", "", "PB4/TIM3_CH1/SPI1_MISO  "}, // 40
    {"PB5", "", "PB5", "I2C1_SMBA / TIM16_BKIN", "TIM3_CH2/SPI1_MOSI  "}, // 41
    {"PB6", " FT  ", "PB6", "I2C1_SCL  / TIM4_CH1   / TIM16_CH1N ", "USART1_TX  "}, // 42
    {"PB7", " FT  ", "PB7", "I2C1_SDA  / TIM17_CH1N / TIM4_CH2 ", "USART1_RX  "}, // 43
    {"BOOT0", "", "BOOT0", "", ""}, // 44
    {"PB8", " FT  ", "PB8", "TIM4_CH3  / TIM16_CH1  / CEC ", "I2C1_SCL  "}, // 45
    {"PB9", " FT  ", "PB9", "TIM4_CH4  / TIM17_CH1   ", "I2C1_SDA "}, // 46
    {"Vss_3", "", "Vss_3", "", ""}, // 47
    {"Vdd_3", "", "Vdd_3", "", ""}, // 48
}};

// The position of a row is its pin number: the trailing numbers are comments that nothing checks,
// so a row moved or inserted renumbers the pins after it. A row too many does not compile, but a
// row too few leaves an empty one at the end. The five texts of a row have the same type, so two
// swapped texts compile as well. The rows are not a copy of kF100 with other peripherals: "PA13  "
// for pin 34 stands here under the default functions, there under the remapped ones.
constexpr PinTable kF103 = {{
    {"Vbat", "", "", "", ""}, // 1
    {"PC13", "", "", "", ""}, // 2
    {"OSC32_IN", "", "PC14", "OSC32_IN", ""}, // 3
    {"OSC32_OUT", "", "PC15", "OSC32_OUT", ""}, // 4
    {"OSC_IN", "", "OSC_IN", "", ""}, // 5
    {"OSC_OUT", "", "OSC_OUT", "", ""}, // 6
    {"NRST", "", "NRST", "", ""}, // 7
    {"Vssa", "", "Vssa", "", ""}, // 8
    {"Vdda", "", "Vdda", "", ""}, // 9
    {"PA0-WKUP", "", "PA0", "USART2_CTS / ADC12_IN0 / TIM2_CH1_ETR / WKUP", ""}, // 10
    {"PA1", "", "PA1", "USART2_RTS / ADC12_IN1 / TIM2_CH2", ""}, // 11
    {"PA2", "", "PA2", "USART2_TX  / ADC12_IN2 / TIM2_CH3  ", ""}, // 12
    {"PA3", "", "PA3", "USART2_RX  / ADC12_IN3 / TIM2_CH4  ", ""}, // 13
    {"PA4", "", "PA4", "SPI1_NSS   / ADC12_IN4 / USART2_CK  ", ""}, // 14
    {"PA5", "", "PA5", "SPI1_SCK   / ADC12_IN5 ", ""}, // 15
    {"PA6", "", "PA6", "SPI1_MISO  / ADC12_IN6 / TIM3_CH1 ", "TIM1_BKIN "}, // 16
    {"PA7", "", "PA7", "SPI1_MOSI  / ADC12_IN7 / TIM3_CH2 ", "TIM1_CH1N "}, // 17
    {"PB0", "", "PB0", "             ADC12_IN8 / TIM3_CH3 ", "TIM1_CH2N"}, // 18
    {"PB1", "", "PB1", "             ADC12_IN9 / TIM3_CH4 ", "TIM1_CH3N "}, // 19
    {"PB2", " FT  ", "PB2/BOOT1", "", ""}, // 20
    {"PB10", " FT  ", "PB10", "I2C2_SCL   / USART3_TX ", "TIM2_CH3  "}, // 21
    {"PB11", " FT  ", "PB11", "I2C2_SDA   / USART3_RX ", "TIM2_CH4  "}, // 22
    {"Vss_1", "", "Vss_1", "", ""}, // 23
    {"Vdd_1", "", "Vdd_1", "", ""}, // 24
    {"PB12", " FT  ", "PB12", "SPI2_NSS   / I2C2_SMBA / TIM1_BKIN   / USART3_CK", ""}, // 25
    {"PB13", " FT  ", "PB13", "SPI2_SCK   / TIM1_CH1N / USART3_CTS", ""}, // 26
    {"PB14", " FT  ", "PB14", "SPI2_MISO  / TIM1_CH2N / USART3_RTS", ""}, // 27
    {"PB15", " FT  ", "PB15", "SPI2_MOSI  / TIM1_CH3N ", ""}, // 28
    {"PA8", " FT  ", "PA8", "USART1_CK  / MCO       / TIM1_CH1", ""}, // 29
    {"PA9", " FT  ", "PA9", "USART1_TX  / TIM1_CH2", ""}, // 30
    {"PA10", " FT  ", "PA10", "USART1_RX  / TIM1_CH3", ""}, // 31
    {"PA11", " FT  ", "PA11", "USART1_CTS / CANRX / TIM1_CH4 / USBDM", ""}, // 32
    {"PA12", " FT  ", "PA12", "USART1_RTS / CANTX / TIM1_ETR / USBDP ", ""}, // 33
    {"PA13", " FT  ", "JTMS-SWDIO", "PA13  ", ""}, // 34
    {"Vss_2", "", "Vss_2", "", ""}, // 35
    {"Vdd_2", "", "Vdd_2", "", ""}, // 36
    {"PA14", " FT  ", "JTCK-SWCLK", "PA14  ", ""}, // 37
    {"PA15", " FT  ", "JTDI", "PA15  ", "TIM2_CH1_ETR/SPI1_NSS"}, // 38
    {"PB3", " FT  ", "JTDO", "PB3/TRACESWO", "TIM2_CH2/SPI1_SCK"}, // 39
    {"PB4", " FT  ", "NJTRST", "PB4", "TIM3_CH1/SPI1_MISO  "}, // 40
    {"PB5", "", "PB5", "I2C1_SMBA ", "TIM3_CH2/SPI1_MOSI  "}, // 41
    {"PB6", " FT  ", "PB6", "I2C1_SCL  / TIM4_CH1  ", "USART1_TX  "}, // 42
    {"PB7", " FT  ", "PB7", "I2C1_SDA  / TIM4_CH2 ", "USART1_RX  "}, // 43
    {"BOOT0", "", "BOOT0", "", ""}, // 44
    {"PB8", " FT  ", "PB8", "TIM4_CH3 ", "I2C1_SCL / CANRX "}, // 45
    {"PB9", " FT  ", "PB9", "TIM4_CH4 ", "I2C1_SDA / CANTX "}, // 46
    {"Vss_3", "", "Vss_3", "", ""}, // 47
    {"Vdd_3", "", "Vdd_3", "", ""}, // 48
}};

// The order must match the cells that PinoutGrid writes: the number first, then the fields of
// PinRow. The blanks in front of the last two titles are part of the text, just as the 13 blanks
// before ADC12_IN8 of PB0 stand for the missing "SPI1_MOSI  / " of the row above and keep the ADC
// names in one column.
constexpr std::array<std::string_view, kColumnCount> kHeader = {
    "Pins", "Pin name", "Level", "Main function", "          Alternate functions default",
    "  Alternate functions remap"};
// clang-format on

} // namespace

// Hands out the constant itself without copying. The tables are initialized at compile time, so
// this also works from the initializer of another static object.
const PinTable& PinoutF100() {
    return kF100;
}

// Has the same type and row order as PinoutF100, so one index gives the same pin number in both:
// index 10 is PA1 on either line.
const PinTable& PinoutF103() {
    return kF103;
}

// The same array that PinoutGrid copies into row 0, for a caller that wants the titles without
// building a grid.
const std::array<std::string_view, kColumnCount>& PinoutHeader() {
    return kHeader;
}

// Works for any PinTable, since the header does not depend on the table. The strings start out
// empty and the two loops then assign each of the 49 x 6 cells, so an empty text in the table ends
// up as an empty cell. Pin 2, for example, becomes "2", "PC13" and four empty cells.
PinGrid PinoutGrid(const PinTable& table) {
    PinGrid grid;
    for (int column = 0; column < kColumnCount; ++column)
        grid[0][column] = kHeader[column];
    // Counts from 1 because the pin number is also the grid row, while the table counts from 0:
    // pin 34 reads table[33] and fills grid[34]. The last pass reads table[47] and fills grid[48],
    // the last row of each.
    for (int pin = 1; pin <= kPinCount; ++pin) {
        const PinRow& row = table[pin - 1];
        // The explicit std::string is needed because a string_view does not convert to a string by
        // itself. The six values must stay in the order of kHeader, or texts appear under the
        // wrong title.
        grid[pin] = {std::to_string(pin),           std::string(row.pinName),    std::string(row.level),
                     std::string(row.mainFunction), std::string(row.altDefault), std::string(row.altRemap)};
    }
    // Returned by value, so the caller owns the texts and may edit them.
    return grid;
}

} // namespace vornesk::reference
