#pragma once

#include "text/CodeDefinitions.h"
#include "text/CodeWriter.h"
#include "usart/BaudRate.h"

#include <string>
#include <vector>

namespace vornesk::usart {

enum class WordLength { Bits8, Bits9 };
// The four values of the STOP field of USART_CR2, in register order.
enum class StopBits { One, Half, Two, OneAndHalf };
// PCE and PS of USART_CR1: no parity bit, or one that makes the count of ones
// in the data and parity bits even or odd.
enum class Parity { None, Even, Odd };

// The frame holds 9 bits at most (M = 1), the parity bit among them: with
// parity there is room for 8 data bits, not 9.
inline constexpr bool FrameHolds(WordLength length, Parity parity) {
    return length == WordLength::Bits8 || parity == Parity::None;
}
// Why a frame of 9 data bits takes no parity bit, for the page, the project
// file and the generator alike.
inline constexpr const char* kNoRoomForParity =
    "9 бит данных и бит чётности не помещаются в кадр USART (в нём не больше 9 бит): "
    "для контроля чётности выберите 8 бит данных";

// Which pins a USART uses (USARTx_REMAP of AFIO_MAPR): its default group, the
// partial remap (USART3 alone: TX and RX move, CTS and RTS stay) or the full
// one (the only remap of USART1 and USART2).
enum class UsartRemap { None, Partial, Full };

struct UsartSettings {
    int usartNumber = 1;                 // 1..3 for USART1..USART3
    UsartRemap remap = UsartRemap::None; // ignored where !HasRemap
    // Hardware flow control (CTSE, RTSE of USART_CR3) and its pins.
    bool ctsOn = false;
    bool rtsOn = false;
    std::string clockName = "PCLK2";
    clock::Frequency clock = clock::Frequency::MHz(8); // the PCLK that feeds the USART, exactly
    // That PCLK's read-out as the clock page shows it, for the USART page's
    // own read-out; nothing is computed from it.
    std::string clockReadout = "8MHz";
    std::string baudText = "9600"; // as typed; written unchanged in the head comment
    WordLength wordLength = WordLength::Bits8;
    StopBits stopBits = StopBits::Two;
    // With parity the frame is 9 bits, 8 of data: M is set for 8 data bits.
    Parity parity = Parity::None;
    bool clockOn = true; // "Тактирование USART"
    bool moduleOn = true;
    bool transmitterOn = true;
    bool receiverOn = true;
    bool tcInterrupt = false;
    bool rxneInterrupt = false;
};

// One run of the generator: the whole driver text and the register value of
// its baud rate.
struct UsartCode {
    std::vector<std::string> lines;
    BaudRate baudRate;
    text::CodeDefinitions defines = {};
};

inline constexpr int kUsartCount = 3;

// "USART1".."USART3" for 1..3.
std::string UsartName(int usartNumber);

struct UsartPin {
    char port;
    int number;
    std::string name() const; // "PA9"
};

struct UsartPinGroup {
    UsartPin tx;
    UsartPin rx;
    UsartPin cts;
    UsartPin rts;
};

// Whether the USART has this pin group: every USART its default one, USART1
// and USART2 a full remap, USART3 both a partial and a full one. A remap the
// USART lacks is refused by the project file and ignored by the generator.
// Whether the device's package has the pins is the pin map's question.
bool HasRemap(int usartNumber, UsartRemap remap);

// The pins of USART1..USART3 in the group `remap` (the default group where
// the USART lacks that one).
const UsartPinGroup& UsartPins(int usartNumber, UsartRemap remap);

// USART1 sits on APB2 (PCLK2), USART2 and USART3 on APB1 (PCLK1).
bool OnApb2(int usartNumber);

// The initialisation function, then either the polled send and receive
// functions or, with an interrupt enabled, the interrupt handler; or why
// there is none (a rate the register cannot take, a USART that does not
// exist, 9 data bits with parity).
Result<UsartCode> GenUsartCode(const UsartSettings& settings);

// The parts of the driver, each appending to `out` with its current indentation.
void GenUsartBaudRate(text::CodeWriter& out, const std::string& usartName, const BaudRate& rate);
void GenUsartMode(text::CodeWriter& out, const UsartSettings& settings);
void GenUsartClockSwitch(text::CodeWriter& out, const UsartSettings& settings);
void GenUsartSendData(text::CodeWriter& out, const std::string& usartName);
void GenUsartReceiveData(text::CodeWriter& out, const std::string& usartName);
void GenUsartIrqHandler(text::CodeWriter& out, const UsartSettings& settings);

} // namespace vornesk::usart
