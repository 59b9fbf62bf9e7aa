/*
 * Checks the C lines GenPortOutput writes from a mask of pins to set, a mask of pins to reset and
 * a port letter. Bit by bit, it gives a title comment and one BSRR statement naming the marked
 * pins; for the whole port, one ODR assignment. Fixtures hold an example of each manner, and a
 * table covers the edge cases.
 */
#include "gpio/PortOutput.h"

#include "support/Golden.h"

#include <gtest/gtest.h>

namespace {

using vornesk::gpio::GenPortOutput;
using vornesk::gpio::PortOutputSettings;
using vornesk::testing::MatchesFixture;

// Pin 15 and pin 0 set, pin 5 reset.
constexpr std::uint16_t kSet = 0x8001;
constexpr std::uint16_t kReset = 0x0020;

TEST(PortOutput, BothMannersOfTheExample) {
    EXPECT_TRUE(
        MatchesFixture(GenPortOutput({kSet, kReset, 'C', true}), "gpio/port_output_bit_by_bit_portc.txt"));
    EXPECT_TRUE(
        MatchesFixture(GenPortOutput({kSet, kReset, 'C', false}), "gpio/port_output_whole_port_portc.txt"));
}

TEST(PortOutput, Cases) {
    struct Case {
        const char* name;
        // Filled by position: set mask, reset mask, port letter, bit by bit.
        PortOutputSettings settings;
        std::vector<std::string> lines;
    };
    // With nothing marked, bit by bit gives no line at all, while the whole port is still written
    // as 0x0000. The ODR value is the set mask alone, in four digits. In the titles the space
    // after the last pin counts.
    const Case cases[] = {
        {"bit by bit, nothing marked", {0, 0, 'A', true}, {}},
        {"whole port, nothing marked",
         {0, 0, 'A', false},
         {"GPIOA->ODR = 0x0000;      //Управление портом PORTA"}},
        {"whole port, reset pins stay 0",
         {0, 0x8421, 'B', false},
         {"GPIOB->ODR = 0x0000;      //Управление портом PORTB"}},
        {"whole port, every pin set",
         {0xFFFF, 0, 'G', false},
         {"GPIOG->ODR = 0xFFFF;      //Управление портом PORTG"}},
        {"whole port, leading zeros",
         {0x00A0, 0, 'F', false},
         {"GPIOF->ODR = 0x00A0;      //Управление портом PORTF"}},
        {"bit by bit, one reset pin",
         {0, 0x0400, 'D', true},
         {"//PORTD.10=0 ", "GPIOD->BSRR = GPIO_BSRR_BR10;"}},
        {"bit by bit, ascending pins",
         {0x4002, 0x8000, 'E', true},
         {"//PORTE.1=1 PORTE.14=1 PORTE.15=0 ",
          "GPIOE->BSRR = GPIO_BSRR_BS1 | GPIO_BSRR_BS14 | GPIO_BSRR_BR15;"}},
        // Not offered by the page (a box is either SET or RES), but the set term comes first.
        {"bit by bit, set and reset on one pin",
         {0x0008, 0x0008, 'A', true},
         {"//PORTA.3=1 PORTA.3=0 ", "GPIOA->BSRR = GPIO_BSRR_BS3 | GPIO_BSRR_BR3;"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GenPortOutput(c.settings), c.lines) << c.name;
}

} // namespace
