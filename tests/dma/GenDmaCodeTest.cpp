/*
 * Runs GenDmaCode on chosen DmaSettings values and checks the C text it returns, together with two
 * optional results for the page: the buffer caption and whether the priority list is enabled.
 * Whole texts are compared with fixture files. The parameterised suite instead applies one small
 * change to default settings and compares only the block that ConfigurationLines cuts out. The
 * later tests cover the typed buffer size, the channel 7 exception, the element type and the
 * refused sizes, and the last one checks the request predicates on their own.
 */
#include "dma/GenDmaCode.h"
#include "dma/DmaRequests.h"
#include "text/HeaderNames.h"

#include "support/Golden.h"

#include <algorithm>
#include <functional>

using vornesk::dma::DmaCode;
using vornesk::dma::DmaSettings;
using vornesk::dma::GenDmaCode;
using vornesk::testing::MatchesFixture;

namespace {

// A receive set-up far from the defaults, shared by three tests. The fixture test depends on each
// value here, so a change needs a new fixture; the two buffer size tests overwrite bufferSize and
// keep the rest.
DmaSettings Usart2RxChannel6() {
    DmaSettings s;
    s.channel = 6;
    s.request = "USART2_RX";
    s.bufferSize = "128";
    s.readFromMemory = false;
    s.circular = true;
    // Index 2 is the high priority. It reaches the text only because interrupts are switched on as
    // well.
    s.priority = 2;
    s.halfTransferInterrupt = s.transferCompleteInterrupt = s.transferErrorInterrupt = true;
    return s;
}

// Sets only the channel and the request, so the interrupts stay off as in the defaults. The
// non-USART test needs that for its first fixture and then switches one on itself.
DmaSettings Adc1Channel1() {
    DmaSettings s;
    s.channel = 1;
    s.request = "ADC1";
    return s;
}

// The configuration lines of the initialisation function: after the register
// is cleared, up to the blank line that ends the set-up.
std::vector<std::string> ConfigurationLines(const std::vector<std::string>& lines) {
    // The search relies on the exact spacing of the clearing assignment. The |= and &= lines that
    // follow it do not contain this text.
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("CCR   =  0;") != std::string::npos;
    });
    // Looks for a line of exactly three spaces, starting from the clearing line so that an earlier
    // blank line cannot end the block. If the first search failed, this one covers an empty range
    // and also gives end().
    const auto last = std::find(first, lines.end(), "   ");
    // With either marker missing, the placeholder line comes back. It equals no expected block, so
    // the comparison fails with readable text and first + 1 is not formed from end().
    if (first == lines.end() || last == lines.end())
        return {"<no configuration block>"};
    // Both markers are left out: the block starts after the clearing line and stops before the
    // blank one. At the start state that leaves eight lines, with the peripheral size at index 3.
    return {first + 1, last};
}

// Compares whole lines, so column padding and trailing spaces count; a fragment of a line is not
// found.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(GenDmaCode, StartStateOfThePage) {
    const auto code = GenDmaCode(DmaSettings{});
    // An ASSERT, because the lines below reach into the result, which holds lines only on success.
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_TRUE(MatchesFixture(code->lines, "dma/usart1_tx_channel4_start.txt"));
    EXPECT_EQ(code->bufferCaption, "BuffTxd[32]");
    // An optional equals false only when it holds false. An empty one would fail here, which keeps
    // "disable the list" apart from "leave the list alone".
    EXPECT_EQ(code->priorityEnabled, false);
}

TEST(GenDmaCode, ReceiveRequestWithCircularModeHighPriorityAndAllInterrupts) {
    const auto code = GenDmaCode(Usart2RxChannel6());
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_TRUE(MatchesFixture(code->lines, "dma/usart2_rx_channel6_circular_high_all_interrupts.txt"));
    EXPECT_EQ(code->bufferCaption, "BuffRxd[128]");
    EXPECT_EQ(code->priorityEnabled, true);
}

// A request outside the USARTs gets no buffer and no initialisation, and
// leaves the memory panel and the priority list alone.
TEST(GenDmaCode, NonUsartRequestWritesOnlyStartAndStateOrHandler) {
    DmaSettings s = Adc1Channel1();
    // A priority other than the default is chosen to show that even then priorityEnabled stays
    // empty for this request.
    s.priority = 3;
    auto code = GenDmaCode(s);
    EXPECT_TRUE(MatchesFixture(code->lines, "dma/adc1_channel1.txt"));
    EXPECT_FALSE(code->bufferCaption.has_value());
    EXPECT_FALSE(code->priorityEnabled.has_value());

    // For a USART request one interrupt would make priorityEnabled true; here it changes the text
    // but both optionals must stay empty.
    s.transferErrorInterrupt = true;
    code = GenDmaCode(s);
    EXPECT_TRUE(MatchesFixture(code->lines, "dma/adc1_channel1_interrupts.txt"));
    EXPECT_FALSE(code->bufferCaption.has_value());
    EXPECT_FALSE(code->priorityEnabled.has_value());
}

namespace {

// Lines of channel 4 at the page's start state.
const std::string kCircularOff =
    "  DMA1_Channel4->CCR  &= ~DMA_CCR4_CIRC;               //выключить циклический режим ";
const std::string kFromMemory =
    "  DMA1_Channel4->CCR  |=  DMA_CCR4_DIR;                //направление: чтение из памяти";
// This heading and the memory one are written even when no size is chosen, as the NoSizeChosen
// case expects.
const std::string kPeripheralPart = "  //Настроить работу с переферийным устройством";
const std::string kPeripheral8 =
    "  DMA1_Channel4->CCR  &= ~DMA_CCR4_PSIZE;              //размерность данных 8 бит";
const std::string kNoPeripheralInc =
    "  DMA1_Channel4->CCR  &= ~DMA_CCR4_PINC;               //неиспользовать инкремент указателя";
const std::string kMemoryPart = "  //Настроить работу с памятью";
const std::string kMemory8 =
    "  DMA1_Channel4->CCR  &= ~DMA_CCR4_MSIZE;              //размерность данных 8 бит";
const std::string kMemoryInc =
    "  DMA1_Channel4->CCR  |=  DMA_CCR4_MINC;               //использовать инкремент указателя";
// Appears only with an interrupt enabled, and then stays even if no priority is chosen.
const std::string kPriorityPart = "  //Уровень приоритета канала";
const std::string kLow = "  DMA1_Channel4->CCR  &= ~DMA_CCR4_PL;                 //самый низкий приоритет";
const std::string kInterruptPart = "  //Управление прерываниями канала";
const std::string kComplete =
    "  DMA1_Channel4->CCR  |=  DMA_CCR4_TCIE;               //событие \"конец обмена\"";
const std::string kHalf =
    "  DMA1_Channel4->CCR  |=  DMA_CCR4_HTIE;               //событие \"передана половина буфера\"";
const std::string kError =
    "  DMA1_Channel4->CCR  |=  DMA_CCR4_TEIE;               //событие \"ошибка обмена\"";
// Closes the block whenever at least one interrupt is on, after the lines that enable the single
// events.
const std::string kNvic =
    "  NVIC_EnableIRQ (DMA1_Channel4_IRQn);                 //разрешить прерывания от выбранного канала";

// One row of the table: change is applied to fresh default settings, and expected is the complete
// configuration block that must result, in order.
struct SettingCase {
    std::string name;
    std::function<void(DmaSettings&)> change;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SettingCase. Without it, a failure would show the parameter as raw bytes.
void PrintTo(const SettingCase& c, std::ostream* os) {
    *os << c.name;
}

class ChannelSettingLines : public ::testing::TestWithParam<SettingCase> {};

// Each row is checked twice over: its block against the expected lines, and the rest of the text
// against anyInterrupt(), which decides between handler and polling function.
TEST_P(ChannelSettingLines, FollowTheControls) {
    DmaSettings s;
    GetParam().change(s);
    const auto code = GenDmaCode(s);
    ASSERT_TRUE(code.ok()) << code.error();
    // Compares the whole vectors, so an extra, missing or reordered line fails, not just a wrong
    // one.
    EXPECT_EQ(ConfigurationLines(code->lines), GetParam().expected);
    EXPECT_EQ(code->priorityEnabled, s.anyInterrupt());
    // An interrupt replaces the polling function by the handler, which always
    // tests all three flags.
    EXPECT_EQ(Contains(code->lines, "void DMA1_Channel4_IRQHandler (void) "), s.anyInterrupt());
    // Together with the check above, this demands exactly one of the two functions, never both and
    // never neither.
    EXPECT_EQ(Contains(code->lines, "unsigned char GetStateDMAChannel4(void)"), !s.anyInterrupt());
    if (s.anyInterrupt()) {
        for (const char* flag : {"TCIF4", "HTIF4", "TEIF4"})
            EXPECT_TRUE(Contains(code->lines, std::string("  if(DMA1->ISR & DMA_ISR_") + flag +
                                                  ") { }             //что-то делаем"))
                << flag;
    }
}

// The eight lines of the start state with tail appended. It suits rows that leave sizes,
// increments, direction and circular mode alone; rows that change one of those spell out the
// block.
std::vector<std::string> Base(std::initializer_list<std::string> tail = {}) {
    std::vector<std::string> lines{kCircularOff,     kFromMemory, kPeripheralPart, kPeripheral8,
                                   kNoPeripheralInc, kMemoryPart, kMemory8,        kMemoryInc};
    lines.insert(lines.end(), tail);
    return lines;
}

// Expects the transfer complete event and no other, so a row using it must switch on just that
// interrupt. The block then has 8 + 5 = 13 lines.
std::vector<std::string> WithPriority(const std::string& priority) {
    return Base({kPriorityPart, priority, kInterruptPart, kComplete, kNvic});
}

// Copies the line constants above during dynamic initialisation, which runs in order of definition
// within a source file. Moved above them, the table would read strings not yet constructed.
const SettingCase kSettingCases[] = {
    {"StartState", [](DmaSettings&) {}, Base()},
    {"Peripheral16",
     [](DmaSettings& s) { s.peripheralSize = 1; },
     {kCircularOff, kFromMemory, kPeripheralPart,
      "  DMA1_Channel4->CCR  |=  DMA_CCR4_PSIZE_0;            //размерность данных 16 бит", kNoPeripheralInc,
      kMemoryPart, kMemory8, kMemoryInc}},
    {"Peripheral32",
     [](DmaSettings& s) { s.peripheralSize = 2; },
     {kCircularOff, kFromMemory, kPeripheralPart,
      "  DMA1_Channel4->CCR  |=  DMA_CCR4_PSIZE_1;            //размерность данных 32 битa", kNoPeripheralInc,
      kMemoryPart, kMemory8, kMemoryInc}},
    {"Memory16",
     [](DmaSettings& s) { s.memorySize = 1; },
     {kCircularOff, kFromMemory, kPeripheralPart, kPeripheral8, kNoPeripheralInc, kMemoryPart,
      "  DMA1_Channel4->CCR  |=  DMA_CCR4_MSIZE_0;            //размерность данных 16 бит", kMemoryInc}},
    {"Memory32",
     [](DmaSettings& s) { s.memorySize = 2; },
     {kCircularOff, kFromMemory, kPeripheralPart, kPeripheral8, kNoPeripheralInc, kMemoryPart,
      "  DMA1_Channel4->CCR  |=  DMA_CCR4_MSIZE_1;            //размерность данных 32 битa", kMemoryInc}},
    {"NoSizeChosen",
     [](DmaSettings& s) { s.peripheralSize = s.memorySize = -1; },
     {kCircularOff, kFromMemory, kPeripheralPart, kNoPeripheralInc, kMemoryPart, kMemoryInc}},
    {"IncrementsSwapped",
     [](DmaSettings& s) {
         // Both increment flags write a line whether on or off, so swapping them changes two lines
         // and the length stays eight.
         s.peripheralIncrement = true;
         s.memoryIncrement = false;
     },
     {kCircularOff, kFromMemory, kPeripheralPart, kPeripheral8,
      "  DMA1_Channel4->CCR  |=  DMA_CCR4_PINC;               //использовать инкремент указателя",
      kMemoryPart, kMemory8,
      "  DMA1_Channel4->CCR  &= ~DMA_CCR4_MINC;               //неиспользовать инкремент указателя"}},
    {"CircularAndFromPeripheral",
     [](DmaSettings& s) {
         s.circular = true;
         s.readFromMemory = false;
     },
     {"  DMA1_Channel4->CCR  |=  DMA_CCR4_CIRC;               //включить циклический режим ",
      "  DMA1_Channel4->CCR  &= ~DMA_CCR4_DIR;                //направление: чтение из перефирии",
      kPeripheralPart, kPeripheral8, kNoPeripheralInc, kMemoryPart, kMemory8, kMemoryInc}},
    {"PriorityLow", [](DmaSettings& s) { s.transferCompleteInterrupt = true; }, WithPriority(kLow)},
    {"PriorityMedium",
     [](DmaSettings& s) {
         // The interrupt is needed for the priority line to be written at all. Index 1 sets the
         // low bit of the field, 2 the high bit and 3 the whole field.
         s.transferCompleteInterrupt = true;
         s.priority = 1;
     },
     WithPriority("  DMA1_Channel4->CCR  |=  DMA_CCR4_PL_0;               //средний приоритет")},
    {"PriorityHigh",
     [](DmaSettings& s) {
         s.transferCompleteInterrupt = true;
         s.priority = 2;
     },
     WithPriority("  DMA1_Channel4->CCR  |=  DMA_CCR4_PL_1;               //высокий приоритет")},
    {"PriorityVeryHigh",
     [](DmaSettings& s) {
         s.transferCompleteInterrupt = true;
         s.priority = 3;
     },
     WithPriority("  DMA1_Channel4->CCR  |=  DMA_CCR4_PL;                 //очень высокий приоритет")},
    {"PriorityNoneChosen",
     [](DmaSettings& s) {
         // With -1 the heading remains but no priority line follows, so the block has 12 lines
         // instead of 13.
         s.transferCompleteInterrupt = true;
         s.priority = -1;
     },
     Base({kPriorityPart, kInterruptPart, kComplete, kNvic})},
    // Without an interrupt the priority is not written, whatever is chosen.
    {"PriorityWithoutInterrupt", [](DmaSettings& s) { s.priority = 3; }, Base()},
    {"HalfOnly", [](DmaSettings& s) { s.halfTransferInterrupt = true; },
     Base({kPriorityPart, kLow, kInterruptPart, kHalf, kNvic})},
    {"ErrorOnly", [](DmaSettings& s) { s.transferErrorInterrupt = true; },
     Base({kPriorityPart, kLow, kInterruptPart, kError, kNvic})},
    {"CompleteAndHalf", [](DmaSettings& s) { s.transferCompleteInterrupt = s.halfTransferInterrupt = true; },
     Base({kPriorityPart, kLow, kInterruptPart, kComplete, kHalf, kNvic})},
    {"CompleteAndError",
     [](DmaSettings& s) { s.transferCompleteInterrupt = s.transferErrorInterrupt = true; },
     Base({kPriorityPart, kLow, kInterruptPart, kComplete, kError, kNvic})},
    {"HalfAndError", [](DmaSettings& s) { s.halfTransferInterrupt = s.transferErrorInterrupt = true; },
     Base({kPriorityPart, kLow, kInterruptPart, kHalf, kError, kNvic})},
    {"AllInterrupts",
     [](DmaSettings& s) {
         // The expected order is complete, half, error, whatever the order of assignment here.
         s.halfTransferInterrupt = s.transferCompleteInterrupt = s.transferErrorInterrupt = true;
     },
     Base({kPriorityPart, kLow, kInterruptPart, kComplete, kHalf, kError, kNvic})},
};

// The row's name becomes the end of the test name, as in FollowTheControls/StartState. GoogleTest
// therefore needs names that are unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(GenDmaCode, ChannelSettingLines, ::testing::ValuesIn(kSettingCases),
                         [](const auto& info) { return info.param.name; });

} // namespace

// A typed size goes into the code as it stands; the count's comment keeps its
// distance from the number instead of a column.
TEST(GenDmaCode, TypedBufferSizeIsWrittenAsTyped) {
    DmaSettings s;
    s.bufferSize = "100";
    auto code = GenDmaCode(s);
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_EQ(code->bufferCaption, "BuffTxd[100]");
    EXPECT_EQ(code->lines.at(0), "unsigned char BuffTxd[100];      //буфер передатчика");
    EXPECT_TRUE(
        Contains(code->lines,
                 "  DMA1_Channel4->CNDTR =  100;                          //количество данных для обмена"));

    s = Usart2RxChannel6();
    // The two ends of the accepted range. Their neighbours 0 and 65536 are refused in
    // UnusableBufferSizeWritesNoCode.
    for (const char* size : {"1", "65535"}) {
        s.bufferSize = size;
        code = GenDmaCode(s);
        ASSERT_TRUE(code.ok()) << size << ": " << code.error();
        EXPECT_EQ(code->bufferCaption, std::string("BuffRxd[") + size + "]");
        EXPECT_EQ(code->lines.at(0),
                  std::string("unsigned char BuffRxd[") + size + "];      //буфер приемника");
    }
}

// The classic header's DMA_CCR7_PSIZE carries a stray comma, so channel 7
// clears its 8-bit peripheral size by the two bits of the field; its comment
// and the other channels' lines stay as they were. Under the current header
// both bits are renamed and the comment keeps its column.
TEST(GenDmaCode, Channel7ClearsThePeripheralSizeByItsTwoBits) {
    // This statement runs past the column where the comments of the other lines start, so a single
    // space separates it from its comment.
    const std::string channel7 =
        "  DMA1_Channel7->CCR  &= ~(DMA_CCR7_PSIZE_0 | DMA_CCR7_PSIZE_1); //размерность данных 8 бит";
    const struct {
        int channel;
        const char* request;
        int peripheralSize;
        std::string line;
    } cases[] = {
        {7, "USART2_TX", 0, channel7},
        {7, "USART2_TX", 1,
         "  DMA1_Channel7->CCR  |=  DMA_CCR7_PSIZE_0;            //размерность данных 16 бит"},
        {7, "USART2_TX", 2,
         "  DMA1_Channel7->CCR  |=  DMA_CCR7_PSIZE_1;            //размерность данных 32 битa"},
        {6, "USART2_RX", 0,
         "  DMA1_Channel6->CCR  &= ~DMA_CCR6_PSIZE;              //размерность данных 8 бит"},
        {2, "USART3_TX", 0,
         "  DMA1_Channel2->CCR  &= ~DMA_CCR2_PSIZE;              //размерность данных 8 бит"},
    };
    for (const auto& c : cases) {
        DmaSettings s;
        s.channel = c.channel;
        s.request = c.request;
        s.peripheralSize = c.peripheralSize;
        const auto code = GenDmaCode(s);
        ASSERT_TRUE(code.ok()) << code.error();
        const std::vector<std::string> lines = ConfigurationLines(code->lines);
        // Guards the index below. Circular mode, direction and the peripheral heading take indices
        // 0 to 2, so the size line is at 3; a line added before it would shift this.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[3], c.line) << "channel " << c.channel << ", size index " << c.peripheralSize;
    }

    DmaSettings s;
    s.channel = 7;
    s.request = "USART2_TX";
    const auto code = GenDmaCode(s);
    ASSERT_TRUE(code.ok()) << code.error();
    // The renaming runs on the finished lines. Each of the two names loses its channel digit, so
    // the padding must grow from one space to three to hold the comment's column.
    const auto current =
        vornesk::text::WithHeaderNames(ConfigurationLines(code->lines), vornesk::text::CmsisHeader::Current);
    EXPECT_EQ(current.at(3),
              "  DMA1_Channel7->CCR  &= ~(DMA_CCR_PSIZE_0 | DMA_CCR_PSIZE_1);   //размерность данных 8 бит");
}

// CNDTR counts transfers of the memory width, so the buffer's elements are
// that wide: a byte array of the same length would be overrun.
TEST(GenDmaCode, BufferElementsAreAsWideAsTheMemoryTransfers) {
    // For example, 32 transfers at index 1 move 64 bytes, which unsigned short[32] holds exactly.
    // With -1 no memory size line is written and the cleared register stays at 8 bits, so the byte
    // type fits there too.
    const struct {
        int memorySize;
        const char* declaration;
    } cases[] = {
        {0, "unsigned char BuffTxd[32];      //буфер передатчика"},
        {1, "unsigned short BuffTxd[32];      //буфер передатчика"},
        {2, "unsigned int BuffTxd[32];      //буфер передатчика"},
        {-1, "unsigned char BuffTxd[32];      //буфер передатчика"},
    };
    for (const auto& c : cases) {
        DmaSettings s;
        s.memorySize = c.memorySize;
        const auto code = GenDmaCode(s);
        ASSERT_TRUE(code.ok()) << code.error();
        EXPECT_EQ(code->lines.at(0), c.declaration) << "memory size index " << c.memorySize;
        // The caption gives the number of elements, not bytes, so it is the same for each width.
        EXPECT_EQ(code->bufferCaption, "BuffTxd[32]");
    }
}

// CNDTR holds 1..65535 transfers and the text lands in C unchanged, so
// anything else writes no code and says why.
TEST(GenDmaCode, UnusableBufferSizeWritesNoCode) {
    // mentions is a fragment the message must contain, so each size has to be refused for its own
    // reason. The 23-digit number must count as out of range and not wrap. "032" is refused
    // because C reads it as octal: the buffer would have 26 elements, not 32.
    const struct {
        std::string size;
        std::string mentions;
    } cases[] = {
        {"", "не задан"},          {"abc", "«abc»"},          {"0", "вне пределов"},
        {"65536", "65536"},        {"-1", "вне пределов"},    {"99999999999999999999999", "вне пределов"},
        {" 32", "не целое число"}, {"3 2", "не целое число"}, {"32.0", "не целое число"},
        {"+32", "со знаком"},      {"032", "восьмеричное"},
    };
    for (const auto& c : cases) {
        // The ADC1 settings are included although that request gets no buffer: an unusable size is
        // an error there too. Each s is a copy, so setting its size leaves the helpers' values
        // alone.
        for (DmaSettings s : {DmaSettings{}, Usart2RxChannel6(), Adc1Channel1()}) {
            s.bufferSize = c.size;
            const auto code = GenDmaCode(s);
            EXPECT_FALSE(code.ok()) << "'" << c.size << "'";
            EXPECT_NE(code.error().find("Размер буфера"), std::string::npos) << code.error();
            EXPECT_NE(code.error().find(c.mentions), std::string::npos) << code.error();
        }
    }
}

// A request counts as receiving when it is a USART request and not a transmit one, so both
// predicates are checked together on each name.
TEST(DmaRequests, UsartRequestsAreMatchedExactly) {
    using vornesk::dma::IsTransmitRequest;
    using vornesk::dma::IsUsartRequest;
    for (const char* request : {"USART1_TX", "USART2_TX", "USART3_TX"})
        EXPECT_TRUE(IsUsartRequest(request) && IsTransmitRequest(request)) << request;
    for (const char* request : {"USART1_RX", "USART2_RX", "USART3_RX"})
        EXPECT_TRUE(IsUsartRequest(request) && !IsTransmitRequest(request)) << request;
    // Near misses: other case, a trailing space, a USART number outside 1 to 3, other peripherals
    // and the empty string. Both predicates must reject each of them.
    for (const char* request : {"usart1_tx", "USART1_TX ", "USART4_TX", "ADC1", "SPI1_RX", ""})
        EXPECT_FALSE(IsUsartRequest(request) || IsTransmitRequest(request)) << request;
}
