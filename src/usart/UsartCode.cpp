#include "usart/UsartCode.h"

#include "text/Banner.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace vornesk::usart {

namespace {

using text::AddBanner;
using text::CodeWriter;
using text::PadTo;

// Trailing comments start at this column after the body indentation: one
// column further left in the send, receive and interrupt functions.
constexpr std::size_t kInitCommentColumn = 53;
constexpr std::size_t kDataCommentColumn = 52;

// A statement with its comment in the column; a statement that reaches the
// column is followed by the comment directly.
std::string Init(std::string_view code, std::string_view comment) {
    return text::Commented(code, comment, kInitCommentColumn);
}

std::string Data(std::string_view code, std::string_view comment) {
    return text::Commented(code, comment, kDataCommentColumn);
}

UsartRemap UsedRemap(const UsartSettings& settings) {
    return HasRemap(settings.usartNumber, settings.remap) ? settings.remap : UsartRemap::None;
}

// One pair of pins of a group (TX and RX, or CTS and RTS) and the
// configuration register (CRL for pins 0..7, CRH for 8..15) that holds both:
// in every group of every USART a pair shares its port and its register.
struct PinPair {
    char port;
    const char* reg;
    int first;
    int second;
};

PinPair Pair(const UsartPin& first, const UsartPin& second) {
    return {first.port, first.number < 8 ? "CRL" : "CRH", first.number, second.number};
}

const UsartPinGroup& PinsOf(const UsartSettings& settings) {
    return UsartPins(settings.usartNumber, UsedRemap(settings));
}

bool UsesFlowPins(const UsartSettings& settings) {
    return settings.ctsOn || settings.rtsOn;
}

// "CTS и RTS", "CTS" or "RTS": the flow-control pins that are configured.
std::string FlowPinsText(const UsartSettings& settings) {
    if (settings.ctsOn && settings.rtsOn)
        return "CTS и RTS";
    return settings.ctsOn ? "CTS" : "RTS";
}

std::string PortClockLine(char port, std::string_view comment) {
    return Init(std::string("RCC->APB2ENR |=   RCC_APB2ENR_IOP") + port + "EN;", comment);
}

void GenRemap(CodeWriter& out, const UsartSettings& settings) {
    switch (UsedRemap(settings)) {
    case UsartRemap::None:
        return;
    case UsartRemap::Partial: // USART3 alone: TX and RX on PC10, PC11
        out.add(Init("AFIO->MAPR   |=   AFIO_MAPR_USART3_REMAP_PARTIALREMAP;",
                     "//Подключиться ко второй группе выводов (частичный \"ремапинг\")"));
        return;
    case UsartRemap::Full:
        if (settings.usartNumber == 3)
            out.add(Init("AFIO->MAPR   |=   AFIO_MAPR_USART3_REMAP_FULLREMAP;",
                         "//Подключиться к третьей группе выводов (полный \"ремапинг\")"));
        else
            out.add(Init("AFIO->MAPR   |=   AFIO_MAPR_" + UsartName(settings.usartNumber) + "_REMAP;",
                         "//Подключиться ко второй группе выводов (выполнить \"ремапинг\")"));
        return;
    }
}

void GenClockEnable(CodeWriter& out, const UsartSettings& settings) {
    const std::string name = UsartName(settings.usartNumber);
    const UsartPinGroup& pins = PinsOf(settings);
    const std::string bus = OnApb2(settings.usartNumber) ? "APB2" : "APB1";
    out.add("//Включение тактирования");
    out.add(PortClockLine(pins.tx.port, "//Тактирование GPIO"));
    // CTS and RTS of USART1's remap and USART3's partial one sit on another port.
    if (UsesFlowPins(settings) && pins.cts.port != pins.tx.port)
        out.add(PortClockLine(pins.cts.port, "//Тактирование GPIO для " + FlowPinsText(settings)));
    out.add(Init("RCC->APB2ENR |=   RCC_APB2ENR_AFIOEN;", "//Тактирование альтернативных функций GPIO"));
    out.add(Init("RCC->" + bus + "ENR |=   RCC_" + bus + "ENR_" + name + "EN;", "//Тактирование " + name));
    GenRemap(out, settings);
}

// The lines that make `pin` of `pins` an output of the USART: alternate-function
// push-pull at 50 MHz.
void GenOutputPin(CodeWriter& out, const PinPair& pins, int pin) {
    const std::string gpio = std::string("GPIO") + pins.port + "->" + pins.reg + "   ";
    const std::string field = std::string("GPIO_") + pins.reg + "_";
    const std::string n = std::to_string(pin);
    out.add(Init(gpio + "&= ~(" + field + "MODE" + n + " | " + field + "CNF" + n + ");",
                 "//Предочистка MODE и CNF"));
    out.add(Init(gpio + "|=   " + field + "MODE" + n + " | " + field + "CNF" + n + "_1;",
                 "//Двухтактный выход с альтернативной ф-ей, 50MHz"));
}

// TX: alternate-function push-pull output at 50 MHz; RX: floating input.
// CTS, where it is on, is an input pulled up: with nothing connected the
// transmitter waits instead of reading a floating line as "clear to send".
// RTS, where it is on, is an output like TX.
void GenPins(CodeWriter& out, const UsartSettings& settings) {
    const UsartPinGroup& group = PinsOf(settings);
    const PinPair pins = Pair(group.tx, group.rx);
    const std::string port = std::string("PORT") + pins.port + ".";
    const std::string gpio = std::string("GPIO") + pins.port + "->" + pins.reg + "   ";
    const std::string field = std::string("GPIO_") + pins.reg + "_";
    const std::string tx = std::to_string(pins.first);
    const std::string rx = std::to_string(pins.second);
    out.add("//Конфигурирование " + port + tx + " для TX; " + port + rx + " для RX ");
    GenOutputPin(out, pins, pins.first);
    out.add(Init(gpio + "&= ~(" + field + "MODE" + rx + " | " + field + "CNF" + rx + ");",
                 "//Предочистка MODE и CNF"));
    out.add(Init(gpio + "|=   " + field + "CNF" + rx + "_0;", "//Вход, третье состояние"));
    if (!UsesFlowPins(settings))
        return;

    const PinPair flow = Pair(group.cts, group.rts);
    const std::string flowPort = std::string("PORT") + flow.port + ".";
    const std::string cts = std::to_string(flow.first);
    const std::string rts = std::to_string(flow.second);
    std::string head = "//Конфигурирование ";
    if (settings.ctsOn)
        head += flowPort + cts + " для CTS" + (settings.rtsOn ? "; " : " ");
    if (settings.rtsOn)
        head += flowPort + rts + " для RTS ";
    out.add(head);
    if (settings.ctsOn) {
        const std::string flowGpio = std::string("GPIO") + flow.port + "->";
        const std::string flowField = std::string("GPIO_") + flow.reg + "_";
        out.add(Init(flowGpio + flow.reg + "   &= ~(" + flowField + "MODE" + cts + " | " + flowField + "CNF" +
                         cts + ");",
                     "//Предочистка MODE и CNF"));
        out.add(
            Init(flowGpio + flow.reg + "   |=   " + flowField + "CNF" + cts + "_1;", "//Вход с подтяжкой"));
        out.add(Init(flowGpio + "BSRR  =   GPIO_BSRR_BS" + cts + ";",
                     "//Подтяжка к плюсу: без сигнала CTS передача ждёт"));
    }
    if (settings.rtsOn)
        GenOutputPin(out, flow, flow.second);
}

// CTSE and RTSE of CR3, each where it is on.
void GenFlowControl(CodeWriter& out, const UsartSettings& settings) {
    const std::string name = UsartName(settings.usartNumber);
    if (settings.ctsOn)
        out.add(Init(name + "->CR3  |=   USART_CR3_CTSE;", "//Передача, только пока на CTS низкий уровень"));
    if (settings.rtsOn)
        out.add(Init(name + "->CR3  |=   USART_CR3_RTSE;",
                     "//Низкий уровень на RTS, пока приемник готов к приему"));
}

// Writes one line per bit whether it is on or off, so the generated code states each bit outright
// and does not rely on what CR1 held before.
void GenControl(CodeWriter& out, const UsartSettings& settings) {
    const std::string name = UsartName(settings.usartNumber);
    const struct {
        bool on;
        const char* bit;
        std::string enable;
        std::string disable;
    } rows[] = {
        {settings.moduleOn, "UE", "//Включение модуля " + name, "//Отключить модуль " + name},
        {settings.transmitterOn, "TE", "//Включение передатчика", "//Отключить передатчик"},
        {settings.receiverOn, "RE", "//Включение приемника", "//Отключить приемник"},
    };
    for (const auto& row : rows) {
        if (row.on)
            out.add(Init(name + "->CR1  |=   USART_CR1_" + row.bit + ";", row.enable));
        else
            out.add(Init(name + "->CR1  &=  ~USART_CR1_" + row.bit + ";", row.disable));
    }
}

// Called only when at least one of the two interrupts is enabled; otherwise the NVIC line would
// open a vector for which no handler is generated.
void GenInterrupts(CodeWriter& out, const UsartSettings& settings) {
    const std::string name = UsartName(settings.usartNumber);
    out.add("//Разрешить прерывания");
    out.add(Init("NVIC_EnableIRQ (" + name + "_IRQn);", "//Прерывания " + name));
    if (settings.tcInterrupt)
        out.add(Init(name + "->CR1  |= USART_CR1_TCIE;", "//Прерывание по завершении передачи"));
    if (settings.rxneInterrupt)
        out.add(Init(name + "->CR1  |= USART_CR1_RXNEIE;", "//Прерывание по завершении приема"));
}

// The blanks at both ends separate this text from the rate before it and StopText after it. It
// counts data bits only, so 8 bits with parity still reads 8, though the frame has 9.
std::string DataText(WordLength length) {
    return length == WordLength::Bits8 ? " 8 бит данных; " : " 9 бит данных; ";
}

// The parity, where there is one, and the stop bits: 46 characters, so that
// the head line closes with "//" at its usual column.
std::string StopText(Parity parity, StopBits stop) {
    // Indexed by the enum's value, so the order must match Parity; at() throws for a value outside
    // the table.
    static constexpr std::array<std::string_view, 3> kParities{"", "контроль чётности (even); ",
                                                               "контроль нечётности (odd); "};
    // Follows StopBits, which is in register order and not by size: index 1 is 0.5 and index 2 is
    // 2.
    static constexpr std::array<std::string_view, 4> kCounts{"1 стоп-бит", "0.5 стоп-бита", "2 стоп-бита",
                                                             "1.5 стоп-бита"};
    // The longest pair, odd parity with 1.5 stop bits, takes 27 + 13 = 40 characters, so 44 leaves
    // room for every combination. A longer wording must stay within that width.
    return PadTo(std::string(kParities.at(static_cast<std::size_t>(parity))) +
                     std::string(kCounts.at(static_cast<std::size_t>(stop))),
                 44) +
           "//";
}

} // namespace

std::string UsartPin::name() const {
    // The std::string is needed: a bare literal plus a char would be pointer arithmetic, not
    // joining.
    return std::string("P") + port + std::to_string(number);
}

const UsartPinGroup& UsartPins(int usartNumber, UsartRemap remap) {
    // TX, RX, CTS, RTS of USART1..USART3 in AFIO_MAPR's order: default,
    // partial, full remap. A group a USART lacks repeats its default one.
    static constexpr std::array<std::array<UsartPinGroup, 3>, kUsartCount> kPins{{
        {{{{'A', 9}, {'A', 10}, {'A', 11}, {'A', 12}},
          {{'A', 9}, {'A', 10}, {'A', 11}, {'A', 12}},
          // USART1's remap moves TX and RX to port B; CTS and RTS stay.
          {{'B', 6}, {'B', 7}, {'A', 11}, {'A', 12}}}},
        {{{{'A', 2}, {'A', 3}, {'A', 0}, {'A', 1}},
          {{'A', 2}, {'A', 3}, {'A', 0}, {'A', 1}},
          {{'D', 5}, {'D', 6}, {'D', 3}, {'D', 4}}}},
        {{{{'B', 10}, {'B', 11}, {'B', 13}, {'B', 14}},
          // The partial remap moves TX and RX to port C; CTS and RTS stay.
          {{'C', 10}, {'C', 11}, {'B', 13}, {'B', 14}},
          {{'D', 8}, {'D', 9}, {'D', 11}, {'D', 12}}}},
    }};
    const int usart = usartNumber >= 1 && usartNumber <= kUsartCount ? usartNumber : 1;
    const UsartRemap used = HasRemap(usart, remap) ? remap : UsartRemap::None;
    return kPins[static_cast<std::size_t>(usart - 1)][static_cast<std::size_t>(used)];
}

// Does no range check. The result also serves as the stem of register, bit and function names,
// such as USART2_IRQn.
std::string UsartName(int usartNumber) {
    return "USART" + std::to_string(usartNumber);
}

bool HasRemap(int usartNumber, UsartRemap remap) {
    if (usartNumber < 1 || usartNumber > kUsartCount)
        return false;
    return remap != UsartRemap::Partial || usartNumber == 3;
}

bool OnApb2(int usartNumber) {
    return usartNumber == 1;
}

void GenUsartBaudRate(CodeWriter& out, const std::string& usartName, const BaudRate& rate) {
    out.add("//Задание режима работы");
    // Shows the parsed rate, while the head comment keeps the typed text: for "09600" this line
    // says 9600.
    out.add(Init(usartName + "->BRR   =   " + rate.brrText + ";",
                 "//Cкорость обмена " + std::to_string(rate.baud) + " бод"));
}

// With parity on, wordLength is not read and M is set regardless. GenUsartCode turns down 9 data
// bits with parity beforehand; a direct caller has to check FrameHolds itself.
void GenUsartMode(CodeWriter& out, const UsartSettings& settings) {
    const std::string name = UsartName(settings.usartNumber);
    // The parity bit takes the frame's top bit: 8 data bits and parity need
    // the 9-bit frame.
    if (settings.parity != Parity::None) {
        out.add(Init(name + "->CR1  |=   USART_CR1_M;", "//9 бит в кадре: 8 бит данных и бит чётности"));
        out.add(Init(name + "->CR1  |=   USART_CR1_PCE;", "//Контроль чётности включён"));
        if (settings.parity == Parity::Even)
            out.add(Init(name + "->CR1  &=  ~USART_CR1_PS;", "//Контроль по чётности (even)"));
        else
            out.add(Init(name + "->CR1  |=   USART_CR1_PS;", "//Контроль по нечётности (odd)"));
    } else if (settings.wordLength == WordLength::Bits8) {
        out.add(Init(name + "->CR1  &=  ~USART_CR1_M;", "//8 бит данных"));
    } else {
        out.add(Init(name + "->CR1  |=   USART_CR1_M;", "//9 бит данных"));
    }

    // One stop bit is STOP = 00, so clearing the field is the whole setting.
    if (settings.stopBits == StopBits::One) {
        out.add(Init(name + "->CR2  &=  ~USART_CR2_STOP;", "//Количество стоп-битов: 1"));
        return;
    }
    // Without clearing, an old 01 (0.5) ORed with 10 (2) would become 11, which means 1.5.
    out.add(Init(name + "->CR2  &=  ~USART_CR2_STOP;", "//Предочистка числа стоп-битов"));
    switch (settings.stopBits) {
    case StopBits::Half:
        out.add(Init(name + "->CR2  |=   USART_CR2_STOP_0;", "//Количество стоп-битов: 0.5"));
        break;
    case StopBits::Two:
        out.add(Init(name + "->CR2  |=   USART_CR2_STOP_1;", "//Количество стоп-битов: 2"));
        break;
    case StopBits::OneAndHalf:
        out.add(
            Init(name + "->CR2  |=   USART_CR2_STOP_0|USART_CR2_STOP_1;", "//Количество стоп-битов: 1.5"));
        break;
    // Already returned above; listed so that the switch names every enumerator.
    case StopBits::One:
        break;
    }
}

void GenUsartClockSwitch(CodeWriter& out, const UsartSettings& settings) {
    // GenClockEnable has already written the enabling line, so a clock left on needs nothing more.
    if (settings.clockOn)
        return;
    const std::string name = UsartName(settings.usartNumber);
    const std::string bus = OnApb2(settings.usartNumber) ? "APB2" : "APB1";
    out.add(Init("RCC->" + bus + "ENR &=  ~RCC_" + bus + "ENR_" + name + "EN;",
                 "//Отключить тактирование " + name));
}

void GenUsartSendData(CodeWriter& out, const std::string& usartName) {
    AddBanner(out, {"//Function: " + usartName + " - передача байта", "//Argument: передаваемый байт"});
    const CodeWriter::Body body(out, "void " + usartName + "_SendData(unsigned char data)");
    out.add(Data(usartName + "->DR  =  data;", "//запустить процесс передачи"));
    // TC rises once the frame has left the shift register, so the generated function blocks for
    // the whole transmission of the byte.
    out.add(Data("while((" + usartName + "->SR & USART_SR_TC)==0) {}", "//ожидание передачи байта"));
    // A plain write: 0 clears TC, 1 leaves every other flag as it is. A
    // read-modify-write would clear an RXNE raised meanwhile and lose its byte.
    out.add(Data(usartName + "->SR  =  ~USART_SR_TC;", "//очистить флаг"));
}

void GenUsartReceiveData(CodeWriter& out, const std::string& usartName) {
    AddBanner(out, {"//Function: " + usartName + " - прием байта", "//Result:   принятый байт"});
    const CodeWriter::Body body(out, "unsigned char " + usartName + "_ReceiveData(void)");
    out.add(Data("while((" + usartName + "->SR & USART_SR_RXNE)==0) {}", "//ожидание приема байта"));
    // Reading DR also clears RXNE, which is why no clearing line follows, unlike in the send
    // function.
    out.add(Data("return   " + usartName + "->DR;", "//прочитать принятый байт "));
}

void GenUsartIrqHandler(CodeWriter& out, const UsartSettings& settings) {
    // The same condition as `interrupts` in GenUsartCode; with both off nothing is appended, not
    // even a banner.
    if (!settings.tcInterrupt && !settings.rxneInterrupt)
        return;
    const std::string name = UsartName(settings.usartNumber);
    AddBanner(out, {"//Function: Прерывание, генерируемое " + name});
    const CodeWriter::Body body(out, "void " + name + "_IRQHandler(void)");
    // The blank-looking lines of the branches hold one blank after the indentation.
    if (settings.rxneInterrupt) {
        // Declared at the top of the function body and only with the branch that uses it, so a
        // TC-only handler has no unused variable.
        out.add(Data("unsigned char tmp;", "//для временного хранения "));
        out.add(" ");
        out.add("//Если причина прерывания окончание приема байта");
        // All interrupts of one USART share a vector, so the handler has to test the flags. The
        // two tests are independent: a single entry can serve both causes.
        out.add("if((" + name + "->SR & USART_SR_RXNE)!=0) ");
        out.add("{");
        // The two leading blanks indent the branch by hand. They are part of the statement, so the
        // trailing comment still lands in the common column.
        out.add(Data("  tmp = " + name + "->DR;", "//прочитать принятый байт "));
        out.add("  //можно выполнить другие действия");
        out.add("}");
        out.add(" ");
    }
    if (settings.tcInterrupt) {
        out.add("//Если причина прерывания окончание передачи байта");
        out.add("if((" + name + "->SR & USART_SR_TC)!=0) ");
        out.add("{");
        out.add(Data("  " + name + "->SR  =  ~USART_SR_TC;", "//очистить флаг"));
        out.add("  //выполнить какие-то действия");
        out.add("}");
        out.add(" ");
    }
}

Result<UsartCode> GenUsartCode(const UsartSettings& settings) {
    if (settings.usartNumber < 1 || settings.usartNumber > kUsartCount)
        return Result<UsartCode>::failure("USART" + std::to_string(settings.usartNumber) +
                                          " нет: у STM32F10x есть USART1, USART2 и USART3.");
    if (!FrameHolds(settings.wordLength, settings.parity))
        return Result<UsartCode>::failure(std::string(kNoRoomForParity) + ".");
    BaudRateResult rate = ComputeBaudRate(settings.clockName, settings.clock, settings.baudText);
    if (!rate)
        return Result<UsartCode>::failure(rate.error());
    UsartCode code;
    code.baudRate = std::move(rate).value();

    const std::string name = UsartName(settings.usartNumber);
    CodeWriter out;
    out.add(text::kBannerRule);
    out.add(text::BannerLine("//Function: инициализация модуля " + name));
    // Not padded: the line is as long as the typed rate makes it.
    out.add("//          " + settings.baudText + " бод;" + DataText(settings.wordLength) +
            StopText(settings.parity, settings.stopBits));
    out.add(text::kBannerRule);
    const bool interrupts = settings.tcInterrupt || settings.rxneInterrupt;
    {
        const CodeWriter::Body body(out, "void " + name + "_Init(void)");
        GenClockEnable(out, settings);
        GenPins(out, settings);
        GenUsartBaudRate(out, name, code.baudRate);
        GenUsartMode(out, settings);
        GenFlowControl(out, settings);
        out.add("//Управление работой");
        GenUsartClockSwitch(out, settings);
        GenControl(out, settings);
        if (interrupts)
            GenInterrupts(out, settings);
    }
    out.add(" ");
    std::vector<text::CodeFunction>& functions = code.defines.functions;
    functions.push_back({"void", name + "_Init", "void", false, true});
    if (interrupts) {
        GenUsartIrqHandler(out, settings);
        functions.push_back({"void", name + "_IRQHandler", "void", true});
    } else {
        GenUsartSendData(out, name);
        out.add(" ");
        GenUsartReceiveData(out, name);
        functions.push_back({"void", name + "_SendData", "unsigned char data"});
        functions.push_back({"unsigned char", name + "_ReceiveData", "void"});
    }
    code.lines = out.takeLines();
    return code;
}

} // namespace vornesk::usart
