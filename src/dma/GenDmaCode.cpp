/*
 * Turns the settings of one DMA1 channel into C source text and a record of what that text
 * defines. GenDmaCode checks the channel, the request and the buffer size first, so a failure
 * carries a message and no partial text. After that a single CodeWriter collects the output in
 * order: for a USART request the buffer and its initialisation function, then the start function,
 * then an interrupt handler or a polling function. The line templates hold placeholders such as
 * {n}, which are set on the writer before the lines that use them are added. SetUpForRequest and
 * ChannelSetUp only prepare settings and write no text.
 */
#include "dma/GenDmaCode.h"
#include "text/Banner.h"

#include "dma/DmaRequests.h"

#include <array>

namespace vornesk::dma {

namespace {

using text::CodeWriter;

// The trailing comments of the configuration lines start in this column
// (counted after the body indentation).
constexpr std::size_t kCommentColumn = 53;

// Puts the "//" in front here, so the tables below keep their comment texts bare.
std::string Commented(const std::string& statement, std::string_view comment) {
    return text::Commented(statement, "//" + std::string(comment), kCommentColumn, 1);
}

// One bit of the channel's CCR register, set ("|=  ") or cleared ("&= ~").
struct CcrBit {
    // Chooses the operator: true ORs the mask in, false ANDs its complement.
    bool set;
    // What follows "DMA_CCR<n>" in the macro name, with its underscore: "_MINC" on channel 4 gives
    // DMA_CCR4_MINC.
    std::string_view suffix;
    std::string_view comment;
};

// The channel number occurs twice, in the register and in the macro, and both come from `n`. For n
// = "4" and {true, "_TCIE", ...} the statement is "DMA1_Channel4->CCR  |=  DMA_CCR4_TCIE;".
void AddCcrBit(CodeWriter& code, std::string_view n, const CcrBit& bit) {
    std::string statement =
        "DMA1_Channel" + std::string(n) + (bit.set ? "->CCR  |=  DMA_CCR" : "->CCR  &= ~DMA_CCR");
    statement.append(n).append(bit.suffix).append(";");
    code.add(Commented(std::move(statement), bit.comment));
}

// Item i of a data-size list; the register field is PSIZE or MSIZE. The last
// letter of "битa" is a Latin "a", as in every text this page has written:
// users compare and search the output, so it stays.
constexpr std::array<CcrBit, 3> kPeripheralSizes{{
    {false, "_PSIZE", "размерность данных 8 бит"},
    {true, "_PSIZE_0", "размерность данных 16 бит"},
    {true, "_PSIZE_1", "размерность данных 32 битa"},
}};
// The position is the value of memorySize, and BufferElementType must agree with it: index 1 sets
// MSIZE_0 here and gives an "unsigned short" buffer there.
constexpr std::array<CcrBit, 3> kMemorySizes{{
    {false, "_MSIZE", "размерность данных 8 бит"},
    {true, "_MSIZE_0", "размерность данных 16 бит"},
    {true, "_MSIZE_1", "размерность данных 32 битa"},
}};
// The position is the value of `priority`. The first and last entries share the mask of the whole
// two-bit field: index 0 clears both bits, index 3 sets both.
constexpr std::array<CcrBit, 4> kPriorities{{
    {false, "_PL", "самый низкий приоритет"},
    {true, "_PL_0", "средний приоритет"},
    {true, "_PL_1", "высокий приоритет"},
    {true, "_PL", "очень высокий приоритет"},
}};

// N comes from the table, so one function serves lists of three and of four entries. An index
// outside the list, such as -1 for "none chosen", writes no line, and the field keeps the 0 that
// the CCR = 0 line gave it.
template <std::size_t N>
void AddChoice(CodeWriter& code, std::string_view n, const std::array<CcrBit, N>& bits, int index) {
    // The sign is tested before the cast, since -1 as a size_t would be a huge number.
    if (index >= 0 && static_cast<std::size_t>(index) < N)
        AddCcrBit(code, n, bits[static_cast<std::size_t>(index)]);
}

// The classic stm32f10x.h (V3.5.0), which most projects include, defines
// DMA_CCR7_PSIZE with a stray comma before its value, so "~DMA_CCR7_PSIZE"
// does not compile against it. Its two bits are defined right there, and
// together they are the field.
void AddPeripheralSize(CodeWriter& code, std::string_view n, int index) {
    // Only the 8-bit choice names the whole-field macro. Sizes 16 and 32 use DMA_CCR7_PSIZE_0 and
    // DMA_CCR7_PSIZE_1, so on channel 7 they take the common path below.
    if (n == "7" && index == 0) {
        code.add(Commented("DMA1_Channel7->CCR  &= ~(DMA_CCR7_PSIZE_0 | DMA_CCR7_PSIZE_1);",
                           kPeripheralSizes[0].comment));
        return;
    }
    AddChoice(code, n, kPeripheralSizes, index);
}

// The suffix picks the side, "_PINC" for the peripheral or "_MINC" for memory; the comment text is
// the same for both.
CcrBit Increment(std::string_view suffix, bool on) {
    return on ? CcrBit{true, suffix, "использовать инкремент указателя"}
              : CcrBit{false, suffix, "неиспользовать инкремент указателя"};
}

// Written for every request, also when no initialisation function is. The transfer count is a
// parameter of the generated function, so it replaces whatever CNDTR held before.
void GenStartFunction(CodeWriter& code) {
    text::AddBanner(code,
                    {"//Function: старт обмена в канале №{n}", "//Argument: количество данных к обмену"});
    // Declared void: it returns nothing a caller could read.
    const CodeWriter::Body body(code, "void StartDMAChannel{n}(unsigned int LengthBufer)");
    // The order of these four lines matters. CNDTR can be written only while the channel is
    // disabled, so EN is cleared first. The completion flag is cleared before EN is set again,
    // otherwise the polling function could report the end of the previous transfer as the end of
    // this one.
    code.add({"DMA1_Channel{n}->CCR  &= ~DMA_CCR{n}_EN;          //запретить работу канала",
              "DMA1_Channel{n}->CNDTR =  LengthBufer;          //загрузить количество данных для обмена",
              "DMA1->IFCR          |= DMA_IFCR_CTCIF{n};       //сбросить флаг окончания обмена",
              "DMA1_Channel{n}->CCR  |=  DMA_CCR{n}_EN;          //разрешить работу канала"});
}

// The handler tests all three flags whatever interrupts are enabled, so the
// user finds a place for each event.
void GenInterruptHandler(CodeWriter& code) {
    code.add("  ");
    text::AddBanner(code, {"//Function: обработчик прерывания по событию в канале №{n}"});
    {
        // The inner braces end `body` before the spacer line below is added, which keeps that line
        // out of the generated function.
        const CodeWriter::Body body(code, "void DMA1_Channel{n}_IRQHandler (void) ");
        // The clearing line comes last because CGIF wipes the channel's flags together; a test
        // placed after it would find none of them set.
        code.add(
            {"  ", "//Если обмен завершен", "if(DMA1->ISR & DMA_ISR_TCIF{n}) { }             //что-то делаем",
             "  ", "//Если передана половина буфера",
             "if(DMA1->ISR & DMA_ISR_HTIF{n}) { }             //что-то делаем", "  ",
             "//Если произошла ошибка при обмене",
             "if(DMA1->ISR & DMA_ISR_TEIF{n}) { }             //что-то делаем", "  ",
             "DMA1->IFCR |= DMA_IFCR_CGIF{n};                 //очистка флагов GIF, TEIF, HTIF и TCIF    "});
    }
    code.add("  ");
}

// The generated function only reads TCIF and does not clear it. It therefore goes on returning 1
// after a finished transfer until StartDMAChannel clears the flag.
void GenStateFunction(CodeWriter& code) {
    text::AddBanner(code, {"//Function: проверка флага окончания обмена в канале №{n}",
                           "//Result  : 0 - обмен не закончен; 1 - обмен закончен;"});
    {
        const CodeWriter::Body body(code, "unsigned char GetStateDMAChannel{n}(void)");
        code.add({"if(DMA1->ISR & DMA_ISR_TCIF{n}) return 1;             //обмен окончен ",
                  "                              return 0;             //обмен продолжается "});
    }
    code.add("  ");
}

} // namespace

// The checks run from the coarsest to the finest, so each text gets the message that fits it best:
// "" is missing, "12a" is no whole number, "70000" is out of range, "+32" has a sign and "032" has
// a leading zero. Only a text that passes them all yields a count.
Result<int> ParseBufferSize(std::string_view text) {
    using Failure = Result<int>;
    const std::string range =
        "от " + std::to_string(kBufferSizes.min) + " до " + std::to_string(kBufferSizes.max);
    if (text.empty())
        return Failure::failure("Размер буфера не задан: нужно целое число " + range + ".");

    const std::string shown(text);
    // The sign is taken off before parsing, so that "+32" and "-5" are told apart from text that
    // is no number at all.
    const bool sign = text.front() == '-' || text.front() == '+';
    const std::optional<std::uint64_t> value = text::WholeNumber(sign ? text.substr(1) : text);
    if (!value)
        return Failure::failure("Размер буфера «" + shown + "» — не целое число: нужно " + range + ".");
    // A minus is tested here because only the magnitude was parsed: "-5" gives 5, which the range
    // alone would accept. "0" also ends here, so it does not reach the octal message.
    if (!kBufferSizes.contains(*value) || text.front() == '-')
        return Failure::failure("Размер буфера " + shown + " вне пределов: CNDTR считает " + range + ".");
    if (sign)
        return Failure::failure("Размер буфера «" + shown + "» — со знаком: нужно число без знака " + range +
                                ".");
    if (text.front() == '0')
        return Failure::failure("Размер буфера " + shown + " — с нулём впереди: в C это восьмеричное число.");
    // The range check has capped the value at 65535, so it fits an int.
    return static_cast<int>(*value);
}

// Works on its own copy and returns it. The channel, the buffer size and the three interrupt ticks
// pass through unchanged for every request.
DmaSettings SetUpForRequest(DmaSettings settings) {
    settings.peripheralIncrement = false;
    settings.memoryIncrement = true;
    settings.priority = 0;
    // Only a USART request knows its direction; any other request keeps the
    // sizes, direction and circular mode that were set.
    if (IsUsartRequest(settings.request)) {
        // Index 0 means 8 bits on both sides, and it also replaces a -1 left from "none chosen".
        settings.peripheralSize = 0;
        settings.memorySize = 0;
        settings.circular = false;
        settings.readFromMemory = IsTransmitRequest(settings.request);
    }
    return settings;
}

// The channel must be 1..7, because its request list is looked up without a check here. The buffer
// size is stored as typed, even if unusable; GenDmaCode judges it later. The request has to be in
// place before SetUpForRequest, which derives the direction from it.
DmaSettings ChannelSetUp(int channel, std::string bufferSize, DmaSettings settings) {
    settings.channel = channel;
    settings.request = std::string(DmaRequestsOf(channel)[0]);
    settings.bufferSize = std::move(bufferSize);
    return SetUpForRequest(std::move(settings));
}

// Gives the plain name; GenDmaUsartInit adds the channel number when a numbered buffer is asked
// for.
std::string BufferNameOf(const DmaSettings& settings) {
    if (!IsUsartRequest(settings.request))
        return {};
    return IsTransmitRequest(settings.request) ? "BuffTxd" : "BuffRxd";
}

Result<DmaCode> GenDmaCode(const DmaSettings& settings, bool numberedBuffer) {
    // Tested before the request: a wrong channel has no requests, so the next check would blame
    // the request instead.
    if (settings.channel < 1 || settings.channel > kDmaChannelCount)
        return Result<DmaCode>::failure("Канала " + std::to_string(settings.channel) +
                                        " у DMA1 нет: каналы от 1 до 7.");
    if (!IsRequestOf(settings.channel, settings.request))
        return Result<DmaCode>::failure("Запроса «" + settings.request + "» у канала " +
                                        std::to_string(settings.channel) + " DMA1 нет.");
    // Only the verdict is used. The number is dropped, and the text itself goes into the array
    // size and the CNDTR line.
    if (Result<int> size = ParseBufferSize(settings.bufferSize); !size)
        return Result<DmaCode>::failure(size.error());

    DmaCode result;

    CodeWriter code;
    // Set here because the start function needs {n} for every request, while GenDmaChannelSetup,
    // which also sets it, runs only for a USART.
    code.set("n", std::to_string(settings.channel));
    // The initialisation comes first, and it also appends its own buffer and function to
    // result.defines, so the list of functions follows the order of the text.
    if (IsUsartRequest(settings.request))
        GenDmaUsartInit(code, settings, result, numberedBuffer);
    GenStartFunction(code);
    const std::string n = std::to_string(settings.channel);
    std::vector<text::CodeFunction>& functions = result.defines.functions;
    functions.push_back({"void", "StartDMAChannel" + n, "unsigned int LengthBufer"});
    // Exactly one of the two is written. The handler clears TCIF, the very flag that the polling
    // function waits for, so together they would get in each other's way.
    if (settings.anyInterrupt()) {
        GenInterruptHandler(code);
        functions.push_back({"void", "DMA1_Channel" + n + "_IRQHandler", "void", true});
    } else {
        GenStateFunction(code);
        functions.push_back({"unsigned char", "GetStateDMAChannel" + n, "void"});
    }
    result.lines = code.takeLines();
    return result;
}

namespace {

// The buffer holds as many elements as the channel transfers, each as wide as
// the memory side of a transfer: a byte array would overrun with 16- or 32-bit
// transfers and would not be aligned for them.
std::string BufferElementType(int memorySize) {
    switch (memorySize) {
    case 1:
        return "unsigned short";
    case 2:
        return "unsigned int";
    // Also takes -1. No MSIZE line is written then, the field stays 0 and the channel moves bytes,
    // which matches this type.
    default:
        return "unsigned char";
    }
}

} // namespace

// Expects settings that GenDmaCode has accepted, since the request and the size text become C code
// unchanged. For USART1_TX on channel 4 with size "32" and a numbered buffer it declares "unsigned
// char BuffTxd4[32];" and writes USART1_TX_DMA_Init.
void GenDmaUsartInit(CodeWriter& code, const DmaSettings& settings, DmaCode& result, bool numberedBuffer) {
    // The peripheral is the first six characters: "USART1_TX" gives "USART1".
    const std::string periph = settings.request.substr(0, 6);
    const bool transmit = IsTransmitRequest(settings.request);
    const std::string buffer =
        BufferNameOf(settings) + (numberedBuffer ? std::to_string(settings.channel) : "");

    // One string serves the declaration and the panel's caption, so the two cannot differ.
    const std::string caption = buffer + "[" + settings.bufferSize + "]";
    result.bufferCaption = caption;

    code.set("periph", periph);
    result.defines.buffers.push_back({BufferElementType(settings.memorySize), buffer, settings.bufferSize});
    result.defines.functions.push_back({"void", settings.request + "_DMA_Init", "void", false, true});
    code.add(BufferElementType(settings.memorySize) + " " + caption +
             (transmit ? ";      //буфер передатчика" : ";      //буфер приемника"));
    text::AddBanner(code, {transmit ? "//Function: инициализация DMA1 для работы с {periph} (передача данных)"
                                    : "//Function: инициализация DMA1 для работы с {periph} (прием данных)"});
    {
        const CodeWriter::Body body(code, "void " + settings.request + "_DMA_Init(void)");
        // The channel is configured before the USART line below lets the peripheral raise DMA
        // requests. Neither step sets EN; the transfer begins with StartDMAChannel.
        result.priorityEnabled = GenDmaChannelSetup(code, settings, periph, buffer);
        code.add(transmit ? "{periph}->CR3  |=  USART_CR3_DMAT;                     //разрешить передачу "
                            "{periph} через DMA"
                          : "{periph}->CR3  |=  USART_CR3_DMAR;                     //разрешить прием "
                            "{periph} через DMA");
    }
    code.add("  ");
}

// Sets its three placeholders itself, so it depends on nothing the caller put on the writer.
// `periph` must name a peripheral with a DR register, and `buffer` an array.
bool GenDmaChannelSetup(CodeWriter& code, const DmaSettings& settings, std::string_view periph,
                        std::string_view buffer) {
    const std::string n = std::to_string(settings.channel);
    code.set("n", n);
    code.set("periph", periph);
    code.set("buffer", buffer);
    // The clock comes first: without it, writes to the DMA1 registers have no effect.
    code.add("//Включить тактирование DMA1");
    code.add("if ((RCC->AHBENR & RCC_AHBENR_DMA1EN) != RCC_AHBENR_DMA1EN)");
    code.add("                          RCC->AHBENR |= RCC_AHBENR_DMA1EN;");
    code.add("//Задать адрес источника и приемника и количество данных для обмена");
    // CPAR holds the peripheral's address and CMAR the memory's in both directions; the DIR bit
    // below decides which one is the source.
    code.add({"DMA1_Channel{n}->CPAR  =  (uint32_t) &{periph}->DR;      //адрес регистра перефирии",
              "DMA1_Channel{n}->CMAR  =  (uint32_t) &{buffer}[0];      //адрес буфера в памяти"});
    // The count's comment keeps its distance from the number, not a column.
    code.add("DMA1_Channel" + n + "->CNDTR =  " + settings.bufferSize +
             ";                          //количество данных для обмена");
    code.add(" ");
    code.add("//----------------- Манипуляции с регистром конфигурации  ----------------");
    code.add("//Следующие действия можно обьединить в одну команду (разбито для наглядности)");
    // Zeroing CCR also clears EN and gives every field a known start. The "&= ~" lines that follow
    // thus change nothing in the register; they show the choice made.
    code.add("DMA1_Channel{n}->CCR   =  0;                           //предочистка регистра конфигурации");

    AddCcrBit(code, n,
              settings.circular ? CcrBit{true, "_CIRC", "включить циклический режим "}
                                : CcrBit{false, "_CIRC", "выключить циклический режим "});
    AddCcrBit(code, n,
              settings.readFromMemory ? CcrBit{true, "_DIR", "направление: чтение из памяти"}
                                      : CcrBit{false, "_DIR", "направление: чтение из перефирии"});
    code.add("//Настроить работу с переферийным устройством");
    AddPeripheralSize(code, n, settings.peripheralSize);
    AddCcrBit(code, n, Increment("_PINC", settings.peripheralIncrement));
    code.add("//Настроить работу с памятью");
    AddChoice(code, n, kMemorySizes, settings.memorySize);
    AddCcrBit(code, n, Increment("_MINC", settings.memoryIncrement));

    // The priority only matters to the interrupt that the channel raises.
    const bool interrupts = settings.anyInterrupt();
    // With no interrupt ticked this whole block is left out, and the priority field keeps its 0,
    // the lowest level, whatever settings.priority says.
    if (interrupts) {
        code.add("//Уровень приоритета канала");
        AddChoice(code, n, kPriorities, settings.priority);
        code.add("//Управление прерываниями канала");
        // Each tick sets its own enable bit, so the events can be combined freely.
        if (settings.transferCompleteInterrupt)
            AddCcrBit(code, n, {true, "_TCIE", "событие \"конец обмена\""});
        if (settings.halfTransferInterrupt)
            AddCcrBit(code, n, {true, "_HTIE", "событие \"передана половина буфера\""});
        if (settings.transferErrorInterrupt)
            AddCcrBit(code, n, {true, "_TEIE", "событие \"ошибка обмена\""});
        // One NVIC line serves the whole channel, so it is written once however many events are
        // ticked.
        code.add(Commented("NVIC_EnableIRQ (DMA1_Channel" + n + "_IRQn);",
                           "разрешить прерывания от выбранного канала"));
    }
    code.add(" ");
    return interrupts;
}

} // namespace vornesk::dma
