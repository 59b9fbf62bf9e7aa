#pragma once

#include "base/Result.h"
#include "clock/ClockTree.h"
#include "usart/BaudRate.h"
#include "usart/UsartCode.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Help in choosing a baud rate that the USART hits well: the rates a clock
// gives with no error at all, and the bus clocks that would do better for the
// rate asked. It joins the clock tree and the USART, so it lives here.
namespace vornesk::project {

// Whole baud rates that a clock gives with an error of 0 as ComputeBaudRate
// reckons it: the divider fPCLK / (16 × baud) is a whole number of sixteenths,
// that is BRR = fPCLK / baud exactly, with BRR in 0x0010..0xFFFF. Rates are
// nearest by value; round-looking ones get no preference.
struct ExactRates {
    std::optional<unsigned long> below; // the fastest exact rate under the asked one
    std::optional<unsigned long> above; // the slowest exact rate over it
};

// The exact rates next to `baud` (> 0) on the bus clock `clock`. A rate out
// of the register's reach has exact rates on one side only; a clock that is
// no whole number of hertz (8 MHz / 3) has none.
ExactRates NearestExactRates(const clock::Frequency& clock, unsigned long baud);

// Another AHB and APB divider in front of the USART, and what the asked rate
// gets from the bus clock they give.
struct BusClockChoice {
    int ahbDivider = 1;
    int apbDivider = 1; // of the USART's bus: APB2 for USART1, APB1 for USART2 and USART3
    clock::Frequency clock;
    std::string clockText; // the bus clock's read-out, "36MHz", to show it
    usart::BaudRate rate;
};

// A bus clock that other AHB and APB dividers give the USART.
struct BusClockOption {
    int ahbDivider = 1;
    int apbDivider = 1;
    clock::Frequency clock;
    std::string clockText; // its read-out
};

// Every bus clock this clock tree gives the USART with other AHB and APB
// dividers (nothing else changed), once each (by its exact value), the least change first, left
// out where it takes the bus clock over its limit or any other read-out over
// a limit it is within now. They do not depend on the baud rate: a caller
// that steps through rates on one tree can keep them.
std::vector<BusClockOption> BusClockOptions(const clock::ClockTreeSettings& tree, int usartNumber);

// The options whose error for the rate is nearer 0 than that of the current
// bus clock `clock`, smallest error first. Fails with ComputeBaudRate's
// message when the current clock refuses the rate.
Result<std::vector<BusClockChoice>> BetterBusClocks(const std::vector<BusClockOption>& options,
                                                    int usartNumber, const clock::Frequency& clock,
                                                    std::string_view baudText);

// The bus clocks this clock tree gives the USART with other AHB and APB
// dividers (nothing else changed) whose error for the rate is nearer 0 than
// the current one's, smallest error first. One setting per clock: the current
// AHB divider where it does, else the AHB divider nearest the current one.
// Settings that take the bus clock over its limit, or any other read-out over
// a limit it is within now, are left out. Fails with ComputeBaudRate's
// message when the current clock refuses the rate.
Result<std::vector<BusClockChoice>> BetterBusClocks(const clock::ClockTreeSettings& tree, int usartNumber,
                                                    std::string_view baudText);

} // namespace vornesk::project
