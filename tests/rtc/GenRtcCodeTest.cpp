/*
 * Checks the C source text that GenRtcCode builds for the STM32 RTC from an RtcSettings: a clock
 * source, a clock text and three interrupt choices. The text comes back as a vector of lines; two
 * tests hand it whole to a fixture match, the others pick lines out of it by exact or partial
 * match. The init function, interrupt handler and access functions can also be generated alone,
 * which lets a test look at one part or compare it with the whole. The tests share nothing but
 * constant strings. The generated code is not run here, so blanks and the Russian comments count
 * as much as the statements.
 */
#include "rtc/GenRtcCode.h"

#include "support/Golden.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace vornesk::rtc;
using vornesk::testing::MatchesFixture;

namespace {

using Lines = std::vector<std::string>;

const std::string kClockHeading = "    //управление тактированием";
// Compared as a whole line, so its indentation, double blanks and trailing comment must all match.
// PrescalerLines also starts from it.
const std::string kConfigOn =
    "    RTC->CRL  |=  RTC_CRL_CNF;             //разрешить изменение регистров RTC";
const std::string kNvic =
    "  NVIC_EnableIRQ (RTC_IRQn);               //вызвать функцию, которая разрешит прерывание от модуля RTC";
// Starts at the semicolon because it is appended directly to the four hex digits of a PRLL value.
const std::string kPrescalerComment = ";                  //настроить входной делитель";
// High part of the divider for clocks from 65537 to 131072: 93750 - 1 = 93749 = 0x16E35, so PRLH
// takes 1 and PRLL takes 0x6E35.
const std::string kPrlh = "    RTC->PRLH  =  0x0001;                  //";
// The same for clocks from 131073 to 196608: 156250 - 1 = 0x26259 gives 2 here.
const std::string kPrlh2 = "    RTC->PRLH  =  0x0002;                  //";

// The flags go in the order second, alarm, overflow, and the compiler will not notice two of them
// swapped. Source and clock text are set independently, so a case may combine an LSI source with
// the LSE's 32768.
RtcSettings Settings(RtcSource source, std::string clockText, bool second = false, bool alarm = false,
                     bool overflow = false) {
    RtcSettings s;
    s.source = source;
    s.clockText = std::move(clockText);
    s.secondInterrupt = second;
    s.alarmInterrupt = alarm;
    s.overflowInterrupt = overflow;
    return s;
}

// Needs the whole line to be equal and gives the first match, or -1 when there is none. Callers
// must deal with the -1 before they use the result as an index.
std::ptrdiff_t IndexOf(const Lines& lines, const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : it - lines.begin();
}

// The lines holding `part`, in order.
Lines LinesWith(const Lines& lines, const std::string& part) {
    Lines found;
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

// The prescaler lines: those between the configuration-mode line and the
// first interrupt enable or the end of configuration mode.
Lines PrescalerLines(const Lines& lines) {
    Lines found;
    // If the configuration-mode line is absent, -1 cast to size_t plus 1 wraps to 0 and the scan
    // starts at the first line, so no index goes out of range. "RTC->PRL" matches both PRLL and
    // PRLH; the first line without it ends the run.
    for (auto i = static_cast<std::size_t>(IndexOf(lines, kConfigOn)) + 1;
         i < lines.size() && lines[i].find("RTC->PRL") != std::string::npos; ++i)
        found.push_back(lines[i]);
    return found;
}

} // namespace

// Takes RtcSettings{} and not the Settings helper, so that the struct's own default values are
// part of what the fixture pins.
TEST(GenRtcCode, PageAsItStarts) {
    EXPECT_TRUE(MatchesFixture(GenRtcCode(RtcSettings{}), "rtc/default.txt"));
}

TEST(GenRtcCode, HseTwelveMegahertzWithEveryInterrupt) {
    EXPECT_TRUE(MatchesFixture(GenRtcCode(Settings(RtcSource::HseDiv128, "93750", true, true, true)),
                               "rtc/hse12_all_interrupts.txt"));
}

TEST(GenRtcCode, ClockPrescalerInterruptVariations) {
    const std::string lse = "    RCC->BDCR |=  RCC_BDCR_RTCSEL_LSE;     //внешний кварц 32768";
    const std::string lsi = "    RCC->BDCR |=  RCC_BDCR_RTCSEL_LSI;     //внутренний RC-генератор";
    const std::string hse = "    RCC->BDCR |=  RCC_BDCR_RTCSEL_HSE;     //HSE-генератор / 128";
    const auto prll = [&](const char* hex) {
        return "    RTC->PRLL  =  0x" + std::string(hex) + kPrescalerComment;
    };
    // Each row gives the settings and the lines they must lead to. The divider is the clock less
    // one, as the RTC counts from it down through 0: 32768 becomes 0x7FFF, 40000 becomes 0x9C3F.
    // The largest clock, 1048576, gives 0xFFFFF and fills all 20 bits; 1048577 would need a 21st.
    const struct {
        const char* name;
        RtcSettings settings;
        std::string clockLine;
        // PRLL first, then PRLH only where the high part is not zero. Empty when the clock text
        // yields no usable divider; the rest of the text is still expected then.
        Lines prescaler;
        Lines enables;  // enable bits, in order
        Lines branches; // flags the handler tests, in order; none = no handler
        // Depends on the source alone: the row with an empty clock text still expects the crystal
        // to be started.
        bool lseStart;
    } cases[] = {
        {"lse", Settings(RtcSource::Lse, "32768"), lse, {prll("7FFF")}, {}, {}, true},
        {"lsi", Settings(RtcSource::Lsi, "40000"), lsi, {prll("9C3F")}, {}, {}, false},
        {"hse 4MHz", Settings(RtcSource::HseDiv128, "31250"), hse, {prll("7A11")}, {}, {}, false},
        {"hse 8MHz", Settings(RtcSource::HseDiv128, "62500"), hse, {prll("F423")}, {}, {}, false},
        {"hse 12MHz", Settings(RtcSource::HseDiv128, "93750"), hse, {prll("6E35"), kPrlh}, {}, {}, false},
        {"hse 16MHz", Settings(RtcSource::HseDiv128, "125000"), hse, {prll("E847"), kPrlh}, {}, {}, false},
        // The crystals only the value line has.
        {"hse 20MHz", Settings(RtcSource::HseDiv128, "156250"), hse, {prll("6259"), kPrlh2}, {}, {}, false},
        {"hse 24MHz", Settings(RtcSource::HseDiv128, "187500"), hse, {prll("DC6B"), kPrlh2}, {}, {}, false},
        // RTC_PRL holds 20 bits: the largest clock it divides to 1 Hz, and one more.
        {"largest clock",
         Settings(RtcSource::HseDiv128, "1048576"),
         hse,
         {prll("FFFF"), "    RTC->PRLH  =  0x000F;                  //"},
         {},
         {},
         false},
        {"clock beyond RTC_PRL", Settings(RtcSource::HseDiv128, "1048577"), hse, {}, {}, {}, false},
        {"clock text that is no number", Settings(RtcSource::HseDiv128, "12 345"), hse, {}, {}, {}, false},
        {"zero clock", Settings(RtcSource::HseDiv128, "0"), hse, {}, {}, {}, false},
        {"empty clock text", Settings(RtcSource::Lse, ""), lse, {}, {}, {}, true},
        // The prescaler follows the read-out text, the source line and the
        // crystal start follow the selector.
        {"lsi with the lse read-out", Settings(RtcSource::Lsi, "32768"), lsi, {prll("7FFF")}, {}, {}, false},
        {"second",
         Settings(RtcSource::Lse, "32768", true, false, false),
         lse,
         {prll("7FFF")},
         {"SECIE"},
         {"SECF"},
         true},
        {"alarm",
         Settings(RtcSource::Lse, "32768", false, true, false),
         lse,
         {prll("7FFF")},
         {"ALRIE"},
         {"ALRF"},
         true},
        {"overflow",
         Settings(RtcSource::Lsi, "40000", false, false, true),
         lsi,
         {prll("9C3F")},
         {"OWIE"},
         {"OWF"},
         false},
        {"second and alarm",
         Settings(RtcSource::Lse, "32768", true, true, false),
         lse,
         {prll("7FFF")},
         {"SECIE", "ALRIE"},
         {"SECF", "ALRF"},
         true},
        {"second and overflow",
         Settings(RtcSource::HseDiv128, "125000", true, false, true),
         hse,
         {prll("E847"), kPrlh},
         {"SECIE", "OWIE"},
         {"SECF", "OWF"},
         false},
        {"alarm and overflow",
         Settings(RtcSource::Lse, "32768", false, true, true),
         lse,
         {prll("7FFF")},
         {"ALRIE", "OWIE"},
         {"ALRF", "OWF"},
         true},
        {"all three",
         Settings(RtcSource::Lse, "32768", true, true, true),
         lse,
         {prll("7FFF")},
         {"SECIE", "ALRIE", "OWIE"},
         {"SECF", "ALRF", "OWF"},
         true},
    };
    // Takes no settings, so one copy serves as the expected tail for every row.
    const Lines accessors = GenRtcAccessors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines lines = GenRtcCode(c.settings);

        const auto heading = IndexOf(lines, kClockHeading);
        ASSERT_GE(heading, 0);
        EXPECT_EQ(lines[static_cast<std::size_t>(heading) + 1], c.clockLine);
        EXPECT_EQ(PrescalerLines(lines), c.prescaler);
        // PrescalerLines sees only the run right after the configuration-mode line. Counting over
        // the whole text catches a PRL write placed anywhere else.
        EXPECT_EQ(LinesWith(lines, "RTC->PRL").size(), c.prescaler.size());

        Lines enables;
        // Cuts out what stands between "RTC_CRH_" (8 characters) and the semicolon, so
        // "RTC_CRH_SECIE;" leaves "SECIE". The order of the lines is kept and compared too.
        for (const auto& line : LinesWith(lines, "RTC->CRH  |=  RTC_CRH_"))
            enables.push_back(
                line.substr(line.find("RTC_CRH_") + 8, line.find(';') - line.find("RTC_CRH_") - 8));
        EXPECT_EQ(enables, c.enables);

        EXPECT_EQ(LinesWith(lines, "RCC->BDCR |= RCC_BDCR_LSEON;").size(), c.lseStart ? 1u : 0u);
        // The NVIC line must appear exactly when at least one enable bit is expected, since an
        // interrupt enabled there without a handler, or the reverse, would be of no use.
        EXPECT_EQ(IndexOf(lines, kNvic) >= 0, !c.enables.empty());
        EXPECT_EQ(LinesWith(lines, "void RTC_IRQHandler (void)").size(), c.branches.empty() ? 0u : 1u);

        Lines branches;
        // Takes the text after the last underscore without the line's final character, the closing
        // bracket: "RTC_CRL_SECF)" leaves "SECF". Anything added behind the bracket would end up
        // in the name and fail the comparison.
        for (const auto& line : LinesWith(lines, "  if(RTC->CRL & RTC_CRL_"))
            branches.push_back(line.substr(line.rfind('_') + 1, line.size() - line.rfind('_') - 2));
        EXPECT_EQ(branches, c.branches);
        if (!c.branches.empty()) {
            const Lines handler = GenRtcIrqHandler(c.settings);
            // Six fixed lines and seven for each flag: 13 lines for one interrupt, 27 for all
            // three.
            EXPECT_EQ(handler.size(), 5 + 7 * c.branches.size() + 1);
        }

        // The access functions close every text, unchanged.
        ASSERT_GE(lines.size(), accessors.size());
        // The size check above keeps the subtraction inside the vector. Exactly as many lines
        // remain from there to the end as std::equal reads.
        EXPECT_TRUE(std::equal(accessors.begin(), accessors.end(),
                               lines.end() - static_cast<long>(accessors.size())));
    }
}

// A separator is one blank behind the indentation in force: 1 blank between
// functions, 3 in a function body, 5 in the nested set-up block.
TEST(GenRtcCode, SeparatorLinesTakeTheIndentationOfTheirPlace) {
    const struct {
        const char* name;
        RtcSettings settings;
        // Lengths of the all-blank lines from top to bottom. Only the LSE row has 5s, from the
        // nested crystal start.
        std::vector<std::size_t> blanks;
    } cases[] = {
        {"lse, no interrupt", Settings(RtcSource::Lse, "32768"), {3, 5, 5, 3, 1, 1, 1, 1, 1}},
        {"lsi, overflow", Settings(RtcSource::Lsi, "40000", false, false, true), {3, 3, 1, 3, 1, 1, 1, 1}},
        {"hse, all three",
         Settings(RtcSource::HseDiv128, "93750", true, true, true),
         {3, 3, 1, 3, 3, 3, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> blanks;
        for (const auto& line : GenRtcCode(c.settings)) {
            // A separator carries at least one blank, so a truly empty line is an error and not a
            // separator of length 0.
            ASSERT_FALSE(line.empty());
            if (line.find_first_not_of(' ') == std::string::npos)
                blanks.push_back(line.size());
        }
        EXPECT_EQ(blanks, c.blanks);
    }
}

// The LSI sits outside the backup domain and is off after every reset, so
// RtcInit starts it on every call, before it asks whether the RTC already runs,
// and gives up with 2 when it does not start.
TEST(GenRtcCode, LsiIsStartedOnEveryCall) {
    // Searched as one unbroken run. The last entry is the comment that opens the check for a
    // stopped clock, which pins the start of the LSI ahead of that check.
    const Lines lsiStart{"  //включить внутренний RC-генератор 40 kHz и дождаться его пуска",
                         "  RCC->CSR |= RCC_CSR_LSION;",
                         "  TimeOut = 10000;",
                         "  while ((RCC->CSR & RCC_CSR_LSIRDY) != RCC_CSR_LSIRDY)",
                         "  if(TimeOut) TimeOut--; else break;",
                         "  if(TimeOut==0) return 2;               //Ошибка!!! Генератор LSI не запустился",
                         "  //если часы выключены - инициализировать их"};
    for (const RtcSource source : {RtcSource::Lse, RtcSource::Lsi, RtcSource::HseDiv128}) {
        RtcSettings settings;
        settings.source = source;
        const Lines init = GenRtcInit(settings);
        const bool started =
            std::search(init.begin(), init.end(), lsiStart.begin(), lsiStart.end()) != init.end();
        EXPECT_EQ(started, source == RtcSource::Lsi) << static_cast<int>(source);
        // The search is content with one match; the count also rules out a second start, or a
        // stray one for the other sources.
        EXPECT_EQ(std::count(init.begin(), init.end(), lsiStart[1]), source == RtcSource::Lsi ? 1 : 0);
    }
}

// RM0008 18.3.4: every entry into configuration mode waits for RTOFF, and
// every exit is followed by the wait for RTOFF, in RtcInit and in the setters.
TEST(GenRtcCode, ConfigurationModeIsFramedByWaitsForRtoff) {
    const std::string wait = "while((RTC->CRL & RTC_CRL_RTOFF) != RTC_CRL_RTOFF){}";
    for (const RtcSource source : {RtcSource::Lse, RtcSource::Lsi, RtcSource::HseDiv128}) {
        SCOPED_TRACE(static_cast<int>(source));
        const Lines lines = GenRtcCode(Settings(source, "32768", true, true, true));
        std::size_t entries = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The semicolon is part of the pattern, so only statements ending in the bit match.
            // "|=" then marks an entry and "~" an exit.
            const bool cnf = lines[i].find("RTC_CRL_CNF;") != std::string::npos;
            const bool enters = cnf && lines[i].find("|=") != std::string::npos;
            const bool leaves = cnf && lines[i].find("~RTC_CRL_CNF;") != std::string::npos;
            if (enters) {
                ++entries;
                ASSERT_GT(i, 0u);
                // The wait must be on the line directly before. It is sought as a part of that
                // line, so the differing indentation of RtcInit and the setters does not matter.
                EXPECT_NE(lines[i - 1].find(wait), std::string::npos) << lines[i];
            }
            if (leaves) {
                ASSERT_LT(i + 1, lines.size());
                EXPECT_NE(lines[i + 1].find(wait), std::string::npos) << lines[i];
            }
        }
        // Without this count the loop would pass having checked nothing, should the wording of the
        // CNF lines change.
        EXPECT_EQ(entries, 3u) << "RtcInit, RTC_SetCounter, RTC_SetAlarm";
    }
}
