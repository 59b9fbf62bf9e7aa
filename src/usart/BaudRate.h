#pragma once

#include "base/Result.h"
#include "clock/Frequency.h"
#include "text/NumberText.h"

#include <string>
#include <string_view>

namespace vornesk::usart {

// What USART_BRR gets for one baud rate: the divider fPCLK / (16 × baud) as a
// 12-bit mantissa above a 4-bit fraction, and how far the programmed rate is
// off the asked one.
struct BaudRate {
    unsigned long baud = 0; // the asked rate, leading zeros gone
    unsigned long brr = 0;  // 0x0010..0xFFFF
    std::string brrText;    // "0x0341"
    std::string errorText;  // percent in the general format: "0.04", "-0.16", "0"
    long double error = 0;  // the same percentage as a number
};

// A baud rate, or the Russian sentence that tells the user why there is none.
using BaudRateResult = Result<BaudRate>;

// The rates a project may hold, whatever its clock: the USART sends at most
// one bit per 16 clocks (USARTDIV >= 1), and no bus of either line runs
// faster than 72 MHz, so 72 MHz / 16 is the top.
inline constexpr text::WholeRange kBaudRates{1, 4'500'000};

// A typed baud rate as the number a project holds, or why it is none: a
// whole number (text::WholeNumber) within kBaudRates. The page, the project
// file and the generator all ask this, so no rate is shown that a file
// refuses.
Result<unsigned long> TypedBaudRate(std::string_view typed);

// The register value for the rate typed as `baudText` on the bus clock
// `clock`, exactly: USARTDIV = clock / (16 × baud) to the nearest sixteenth
// (a half rounds up), which is BRR = clock / baud to the nearest whole.
// `clockName` ("PCLK1", "PCLK2") names that clock in the message. The text
// must be a rate TypedBaudRate takes, no faster than the clock / 16
// (USARTDIV >= 1), and slow enough for BRR <= 0xFFFF.
BaudRateResult ComputeBaudRate(std::string_view clockName, const clock::Frequency& clock,
                               std::string_view baudText);

} // namespace vornesk::usart
