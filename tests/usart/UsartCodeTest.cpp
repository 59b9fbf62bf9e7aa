/*
 * Checks, line by line, the C source that GenUsartCode writes to set up an STM32 USART. A test
 * starts from a default UsartSettings, changes the fields it is about, and gets the text through
 * Generate, or calls GenUsartCode directly where a refusal is expected. Whole outputs are compared
 * with stored fixtures; narrower rules are checked by cutting out a block with Section or by
 * comparing two outputs that differ in one setting. The comparisons are of exact text, so padding,
 * trailing spaces and the Russian comments inside the generated lines are fixed too. The tests
 * share no state.
 */
#include "usart/UsartCode.h"

#include "support/Golden.h"
#include "text/Banner.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace vornesk::usart;
using vornesk::testing::MatchesFixture;
using Lines = std::vector<std::string>;

namespace {

// A refusal is recorded with EXPECT_TRUE because the ASSERT macros return without a value, which a
// function returning Lines can't do. The test then goes on with an empty list, so the result is
// not dereferenced in its error state, and the log holds the generator's own message.
Lines Generate(const UsartSettings& settings) {
    const auto code = GenUsartCode(settings);
    EXPECT_TRUE(code.ok()) << code.error();
    return code ? code->lines : Lines{};
}

// The lines from the one equal to `first` up to, not including, the one equal to `end`.
Lines Section(const Lines& lines, const std::string& first, const std::string& end) {
    const auto from = std::find(lines.begin(), lines.end(), first);
    // The search starts at `from`, so an equal line earlier in the code is passed over and the
    // range can't run backwards. With `first` absent both iterators stand at the end and the
    // result is empty; with `end` absent it runs to the last line. Either way the test fails
    // through the checks below.
    const auto to = std::find(from, lines.end(), end);
    EXPECT_NE(from, lines.end()) << "no line " << first;
    EXPECT_NE(to, lines.end()) << "no line " << end;
    return Lines(from, to);
}

// The whole line must match, with its column padding and trailing comment. Use ContainsText where
// a part of the line is enough.
bool Contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Matches a part of a line, for checks that care about the register and its value but not about
// the comment after them.
bool ContainsText(const Lines& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Lines of `changed` that `base` does not have at the same place, as "index: text".
Lines Differences(const Lines& base, const Lines& changed) {
    Lines differences;
    // A difference in length fails here, and the loop below stops at the shorter list so that it
    // can't read past the end. Lines are paired by index: one inserted line would make the lines
    // after it count as changed, so this helper suits settings that replace a line in place.
    EXPECT_EQ(base.size(), changed.size());
    for (std::size_t i = 0; i < std::min(base.size(), changed.size()); ++i)
        if (base[i] != changed[i])
            differences.push_back(changed[i]);
    return differences;
}

} // namespace

// The untouched defaults are the baseline that other tests vary: USART1, 9600 baud, 8 data bits,
// two stop bits, no parity. The divider is 8000000 / 9600 = 833.33, rounded to 833, the 0x0341
// that tests below expect. Changing a default therefore breaks more than this fixture.
TEST(GenUsartCode, DefaultsWriteInitSendAndReceive) {
    EXPECT_TRUE(MatchesFixture(Generate(UsartSettings{}), "usart/defaults_usart1_8mhz.txt"));
}

TEST(GenUsartCode, Usart2WithBothInterruptsWritesTheHandlerInsteadOfPolling) {
    UsartSettings s;
    s.usartNumber = 2;
    // The clock's name and frequency are plain settings, not derived from the USART number, so a
    // test for USART2 or USART3 sets both itself. Left at the defaults, these modules still get
    // 0x0341, as the pin group test below shows.
    s.clockName = "PCLK1";
    s.clock = vornesk::clock::Frequency::MHz(36);
    // At 36 MHz this gives 36000000 / 115200 = 312.5, and the half rounds up to 313, or 0x0139.
    s.baudText = "115200";
    s.wordLength = WordLength::Bits9;
    s.stopBits = StopBits::One;
    // The switched-off clock and receiver are combined with the interrupts here, so this fixture
    // also fixes how these settings appear together; their separate effects are checked in tests
    // of their own further down.
    s.clockOn = false;
    s.receiverOn = false;
    s.tcInterrupt = true;
    s.rxneInterrupt = true;
    EXPECT_TRUE(MatchesFixture(Generate(s), "usart/usart2_36mhz_interrupts.txt"));
}

// USART3 on its partial remap with both flow-control lines: TX and RX move to
// port C while CTS and RTS stay on port B, so both ports are clocked.
TEST(GenUsartCode, Usart3PartialRemapWithCtsAndRts) {
    UsartSettings s;
    s.usartNumber = 3;
    s.remap = UsartRemap::Partial;
    s.ctsOn = true;
    s.rtsOn = true;
    s.clockName = "PCLK1";
    // The rate stays at the default 9600 baud, so the divider is exact: 36000000 / 9600 = 3750, or
    // 0x0EA6.
    s.clock = vornesk::clock::Frequency::MHz(36);
    EXPECT_TRUE(MatchesFixture(Generate(s), "usart/usart3_36mhz_partial_remap_cts_rts.txt"));
}

TEST(GenUsartCode, Usart2FullRemap) {
    UsartSettings s;
    s.usartNumber = 2;
    // For USART2 the full remap is the value that selects other pins; the partial one leaves its
    // output as without a remap, which the pin group test checks.
    s.remap = UsartRemap::Full;
    s.clockName = "PCLK1";
    s.clock = vornesk::clock::Frequency::MHz(36);
    s.baudText = "115200";
    EXPECT_TRUE(MatchesFixture(Generate(s), "usart/usart2_36mhz_remap.txt"));
}

// One flow-control line alone: its pin alone is configured, its port clocked
// where TX and RX are elsewhere, and CR3 gets its bit alone.
TEST(GenUsartCode, OneFlowControlLineConfiguresItsPinAndBitOnly) {
    // The two cases differ in where the flow-control pin lies. Remapped USART1 has TX and RX on
    // port B but CTS on PA11, so a second clock line for port A is expected. Fully remapped USART3
    // has RTS on PD12 beside TX and RX, so port D is clocked once. Pins 0 to 7 are set up in CRL
    // and pins 8 to 15 in CRH, hence CRL for PB6 and CRH for PA11.
    const struct {
        const char* name;
        int usart;
        UsartRemap remap;
        bool cts, rts;
        Lines pins; // from the port clock lines to the end of the pin block
        Lines cr3;
    } cases[] = {
        {"USART1 remapped, CTS on port A",
         1,
         UsartRemap::Full,
         true,
         false,
         {"  RCC->APB2ENR |=   RCC_APB2ENR_IOPBEN;                //Тактирование GPIO",
          "  RCC->APB2ENR |=   RCC_APB2ENR_IOPAEN;                //Тактирование GPIO для CTS",
          "  RCC->APB2ENR |=   RCC_APB2ENR_AFIOEN;                //Тактирование альтернативных функций GPIO",
          "  RCC->APB2ENR |=   RCC_APB2ENR_USART1EN;              //Тактирование USART1",
          "  AFIO->MAPR   |=   AFIO_MAPR_USART1_REMAP;            //Подключиться ко второй группе выводов "
          "(выполнить \"ремапинг\")",
          "  //Конфигурирование PORTB.6 для TX; PORTB.7 для RX ",
          "  GPIOB->CRL   &= ~(GPIO_CRL_MODE6 | GPIO_CRL_CNF6);   //Предочистка MODE и CNF",
          "  GPIOB->CRL   |=   GPIO_CRL_MODE6 | GPIO_CRL_CNF6_1;  //Двухтактный выход с альтернативной ф-ей, "
          "50MHz",
          "  GPIOB->CRL   &= ~(GPIO_CRL_MODE7 | GPIO_CRL_CNF7);   //Предочистка MODE и CNF",
          "  GPIOB->CRL   |=   GPIO_CRL_CNF7_0;                   //Вход, третье состояние",
          "  //Конфигурирование PORTA.11 для CTS ",
          "  GPIOA->CRH   &= ~(GPIO_CRH_MODE11 | GPIO_CRH_CNF11); //Предочистка MODE и CNF",
          "  GPIOA->CRH   |=   GPIO_CRH_CNF11_1;                  //Вход с подтяжкой",
          "  GPIOA->BSRR  =   GPIO_BSRR_BS11;                     //Подтяжка к плюсу: без сигнала CTS "
          "передача "
          "ждёт"},
         {"  USART1->CR3  |=   USART_CR3_CTSE;                    //Передача, только пока на CTS низкий "
          "уровень"}},
        {"USART3 fully remapped, RTS on port D with TX and RX",
         3,
         UsartRemap::Full,
         false,
         true,
         {"  RCC->APB2ENR |=   RCC_APB2ENR_IOPDEN;                //Тактирование GPIO",
          "  RCC->APB2ENR |=   RCC_APB2ENR_AFIOEN;                //Тактирование альтернативных функций GPIO",
          "  RCC->APB1ENR |=   RCC_APB1ENR_USART3EN;              //Тактирование USART3",
          "  AFIO->MAPR   |=   AFIO_MAPR_USART3_REMAP_FULLREMAP;  //Подключиться к третьей группе выводов "
          "(полный \"ремапинг\")",
          "  //Конфигурирование PORTD.8 для TX; PORTD.9 для RX ",
          "  GPIOD->CRH   &= ~(GPIO_CRH_MODE8 | GPIO_CRH_CNF8);   //Предочистка MODE и CNF",
          "  GPIOD->CRH   |=   GPIO_CRH_MODE8 | GPIO_CRH_CNF8_1;  //Двухтактный выход с альтернативной ф-ей, "
          "50MHz",
          "  GPIOD->CRH   &= ~(GPIO_CRH_MODE9 | GPIO_CRH_CNF9);   //Предочистка MODE и CNF",
          "  GPIOD->CRH   |=   GPIO_CRH_CNF9_0;                   //Вход, третье состояние",
          "  //Конфигурирование PORTD.12 для RTS ",
          "  GPIOD->CRH   &= ~(GPIO_CRH_MODE12 | GPIO_CRH_CNF12); //Предочистка MODE и CNF",
          "  GPIOD->CRH   |=   GPIO_CRH_MODE12 | GPIO_CRH_CNF12_1;//Двухтактный выход с альтернативной ф-ей, "
          "50MHz"},
         {"  USART3->CR3  |=   USART_CR3_RTSE;                    //Низкий уровень на RTS, пока приемник "
          "готов к "
          "приему"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UsartSettings s;
        s.usartNumber = c.usart;
        s.remap = c.remap;
        s.ctsOn = c.cts;
        s.rtsOn = c.rts;
        const Lines lines = Generate(s);
        // The block stops before the heading of the operating mode, so any extra clock or pin
        // line, such as one for the flow-control line that is off, lands in the comparison and
        // fails it.
        Lines pins = Section(lines, "  //Включение тактирования", "  //Задание режима работы");
        // Section includes its first line, the heading, which the expected lists leave out.
        pins.erase(pins.begin());
        EXPECT_EQ(pins, c.pins);
        Lines cr3;
        // CR3 lines are gathered from the whole output, not from one block, so a bit written for
        // the other flow-control line would be caught wherever it stood.
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(cr3),
                     [](const std::string& line) { return line.find("->CR3") != std::string::npos; });
        EXPECT_EQ(cr3, c.cr3);
        // Flow control is frame set-up: it comes before the control lines.
        EXPECT_EQ(std::find(lines.begin(), lines.end(), c.cr3.front()) + 1,
                  std::find(lines.begin(), lines.end(), "  //Управление работой"));
    }
}

// USART1 is clocked from APB2 while USART2 and USART3 are clocked from APB1, so the enable
// register has to change with the number. The GPIO ports and AFIO are on APB2 in all three cases.
TEST(GenUsartCode, ClockLinesAndPinBlockFollowTheUsartAndPinGroup) {
    // The expected lists begin with the section heading, unlike those of the flow-control test.
    // USART1 uses pins 6 and 7 and so CRL; USART3 uses pins 10 and 11 and so CRH. The AFIO->MAPR
    // line is expected for the remapped USART1 alone, and it comes after the AFIO clock is
    // enabled, since a peripheral's registers can't be written while its clock is off.
    const struct {
        const char* name;
        int usart;
        UsartRemap remap;
        Lines expected;
    } cases[] = {
        {"USART1 remapped",
         1,
         UsartRemap::Full,
         {"  //Включение тактирования",
          "  RCC->APB2ENR |=   RCC_APB2ENR_IOPBEN;                //Тактирование GPIO",
          "  RCC->APB2ENR |=   RCC_APB2ENR_AFIOEN;                //Тактирование альтернативных функций GPIO",
          "  RCC->APB2ENR |=   RCC_APB2ENR_USART1EN;              //Тактирование USART1",
          "  AFIO->MAPR   |=   AFIO_MAPR_USART1_REMAP;            //Подключиться ко второй группе выводов "
          "(выполнить \"ремапинг\")",
          "  //Конфигурирование PORTB.6 для TX; PORTB.7 для RX ",
          "  GPIOB->CRL   &= ~(GPIO_CRL_MODE6 | GPIO_CRL_CNF6);   //Предочистка MODE и CNF",
          "  GPIOB->CRL   |=   GPIO_CRL_MODE6 | GPIO_CRL_CNF6_1;  //Двухтактный выход с альтернативной ф-ей, "
          "50MHz",
          "  GPIOB->CRL   &= ~(GPIO_CRL_MODE7 | GPIO_CRL_CNF7);   //Предочистка MODE и CNF",
          "  GPIOB->CRL   |=   GPIO_CRL_CNF7_0;                   //Вход, третье состояние"}},
        {"USART3",
         3,
         UsartRemap::None,
         {"  //Включение тактирования",
          "  RCC->APB2ENR |=   RCC_APB2ENR_IOPBEN;                //Тактирование GPIO",
          "  RCC->APB2ENR |=   RCC_APB2ENR_AFIOEN;                //Тактирование альтернативных функций GPIO",
          "  RCC->APB1ENR |=   RCC_APB1ENR_USART3EN;              //Тактирование USART3",
          "  //Конфигурирование PORTB.10 для TX; PORTB.11 для RX ",
          "  GPIOB->CRH   &= ~(GPIO_CRH_MODE10 | GPIO_CRH_CNF10); //Предочистка MODE и CNF",
          "  GPIOB->CRH   |=   GPIO_CRH_MODE10 | GPIO_CRH_CNF10_1;//Двухтактный выход с альтернативной ф-ей, "
          "50MHz",
          "  GPIOB->CRH   &= ~(GPIO_CRH_MODE11 | GPIO_CRH_CNF11); //Предочистка MODE и CNF",
          "  GPIOB->CRH   |=   GPIO_CRH_CNF11_0;                  //Вход, третье состояние"}},
        // Only USART3 has a partial remap: asked of another USART it changes nothing.
        {"USART2 with a partial remap",
         2,
         UsartRemap::Partial,
         {"  //Включение тактирования",
          "  RCC->APB2ENR |=   RCC_APB2ENR_IOPAEN;                //Тактирование GPIO",
          "  RCC->APB2ENR |=   RCC_APB2ENR_AFIOEN;                //Тактирование альтернативных функций GPIO",
          "  RCC->APB1ENR |=   RCC_APB1ENR_USART2EN;              //Тактирование USART2",
          "  //Конфигурирование PORTA.2 для TX; PORTA.3 для RX ",
          "  GPIOA->CRL   &= ~(GPIO_CRL_MODE2 | GPIO_CRL_CNF2);   //Предочистка MODE и CNF",
          "  GPIOA->CRL   |=   GPIO_CRL_MODE2 | GPIO_CRL_CNF2_1;  //Двухтактный выход с альтернативной ф-ей, "
          "50MHz",
          "  GPIOA->CRL   &= ~(GPIO_CRL_MODE3 | GPIO_CRL_CNF3);   //Предочистка MODE и CNF",
          "  GPIOA->CRL   |=   GPIO_CRL_CNF3_0;                   //Вход, третье состояние"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UsartSettings s;
        s.usartNumber = c.usart;
        s.remap = c.remap;
        const Lines lines = Generate(s);
        EXPECT_EQ(Section(lines, "  //Включение тактирования", "  //Задание режима работы"), c.expected);
        // The same name must reach both the init function and the register accesses; a mismatch
        // would give code that sets up one module under another's name.
        const std::string name = UsartName(c.usart);
        EXPECT_TRUE(Contains(lines, "void " + name + "_Init(void)"));
        // The clock and rate are the defaults in all cases, so the divider must not depend on the
        // USART or its pins. The trailing comment is left out of the match.
        EXPECT_TRUE(ContainsText(lines, "  " + name + "->BRR   =   0x0341;"));
    }
}

TEST(GenUsartCode, StopBitsWriteOneOrTwoCr2Lines) {
    // The STOP field of CR2 holds 00 for one stop bit, 01 for 0.5, 10 for 2 and 11 for 1.5.
    // Clearing the field already selects one stop bit, so that case needs a single line. The
    // others clear first and then set bits, because |= alone would leave an old bit standing: 01
    // followed by |= 10 would give 11, 1.5 stop bits instead of 2.
    const struct {
        StopBits stop;
        const char* head;
        Lines cr2;
    } cases[] = {
        {StopBits::One,
         "//          9600 бод; 8 бит данных; 1 стоп-бит                                  //",
         {"  USART3->CR2  &=  ~USART_CR2_STOP;                    //Количество стоп-битов: 1"}},
        {StopBits::Half,
         "//          9600 бод; 8 бит данных; 0.5 стоп-бита                               //",
         {"  USART3->CR2  &=  ~USART_CR2_STOP;                    //Предочистка числа стоп-битов",
          "  USART3->CR2  |=   USART_CR2_STOP_0;                  //Количество стоп-битов: 0.5"}},
        {StopBits::Two,
         "//          9600 бод; 8 бит данных; 2 стоп-бита                                 //",
         {"  USART3->CR2  &=  ~USART_CR2_STOP;                    //Предочистка числа стоп-битов",
          "  USART3->CR2  |=   USART_CR2_STOP_1;                  //Количество стоп-битов: 2"}},
        {StopBits::OneAndHalf,
         "//          9600 бод; 8 бит данных; 1.5 стоп-бита                               //",
         {"  USART3->CR2  &=  ~USART_CR2_STOP;                    //Предочистка числа стоп-битов",
          "  USART3->CR2  |=   USART_CR2_STOP_0|USART_CR2_STOP_1; //Количество стоп-битов: 1.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        UsartSettings s;
        s.usartNumber = 3;
        s.stopBits = c.stop;
        const Lines lines = Generate(s);
        // The frame settings stand in the third line of the output, index 2; other tests read the
        // head by the same index. On a shorter output at() throws, which fails the test instead of
        // reading past the end.
        EXPECT_EQ(lines.at(2), c.head);
        // The expected block is built from the word-length line through the control heading and
        // compared as a whole. This fixes the order as well as the text: nothing may come between
        // the word length, the stop bits and the heading, and the module is enabled after the
        // frame is set.
        Lines expected{"  USART3->CR1  &=  ~USART_CR1_M;                       //8 бит данных"};
        expected.insert(expected.end(), c.cr2.begin(), c.cr2.end());
        expected.push_back("  //Управление работой");
        EXPECT_EQ(Section(lines, expected.front(),
                          "  USART3->CR1  |=   USART_CR1_UE;                      "
                          "//Включение модуля USART3"),
                  expected);
    }
}

TEST(GenUsartCode, SwitchingSomethingOffChangesOnlyItsOwnLine) {
    const Lines base = Generate(UsartSettings{});
    const struct {
        const char* name;
        // A pointer to member lets one loop switch a different flag for each row. The three flags
        // are on by default, so setting one to false is the single change from `base`.
        bool UsartSettings::*flag;
        Lines changed;
    } cases[] = {
        {"module",
         &UsartSettings::moduleOn,
         {"  USART1->CR1  &=  ~USART_CR1_UE;                      //Отключить модуль USART1"}},
        {"transmitter",
         &UsartSettings::transmitterOn,
         {"  USART1->CR1  &=  ~USART_CR1_TE;                      //Отключить передатчик"}},
        {"receiver",
         &UsartSettings::receiverOn,
         {"  USART1->CR1  &=  ~USART_CR1_RE;                      //Отключить приемник"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UsartSettings s;
        s.*c.flag = false;
        // Differences also checks that the line counts agree, so switching off must replace the |=
        // line with a &= ~ line in the same place, not drop it or add another. The clock flag adds
        // a line and therefore has its own test.
        EXPECT_EQ(Differences(base, Generate(s)), c.changed);
    }
}

TEST(GenUsartCode, ClockOffAddsTheDisableLineUnderTheControlComment) {
    const struct {
        int usart;
        const char* line;
    } cases[] = {
        {1, "  RCC->APB2ENR &=  ~RCC_APB2ENR_USART1EN;              //Отключить тактирование USART1"},
        {2, "  RCC->APB1ENR &=  ~RCC_APB1ENR_USART2EN;              //Отключить тактирование USART2"},
        {3, "  RCC->APB1ENR &=  ~RCC_APB1ENR_USART3EN;              //Отключить тактирование USART3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usart);
        UsartSettings s;
        s.usartNumber = c.usart;
        // Both outputs come from the same settings object with one flag changed between the calls,
        // so any difference is due to clockOn.
        const Lines on = Generate(s);
        s.clockOn = false;
        Lines off = Generate(s);
        const auto control = std::find(off.begin(), off.end(), "  //Управление работой");
        // This has to be an ASSERT: the next lines dereference and erase after `control`, which is
        // not possible if the heading wasn't found.
        ASSERT_NE(control, off.end());
        ASSERT_EQ(*(control + 1), c.line);
        // The enable line at the top stays: the code enables the clock, then disables it.
        EXPECT_TRUE(ContainsText(off, "|=   RCC_APB" + std::string(c.usart == 1 ? "2" : "1") + "ENR_USART"));
        // With the added line taken out, the two outputs must be equal. That proves the line is an
        // insertion and that nothing else in the code reacts to the flag.
        off.erase(control + 1);
        EXPECT_EQ(off, on);
    }
}

TEST(GenUsartCode, OneInterruptWritesOnlyItsEnableAndItsBranch) {
    const std::string banner =
        "//********************************************************************************";
    // The two branches clear their flags in different ways. TC is cleared by writing 0 to it in
    // SR, and ~USART_SR_TC puts 1 in the other bits, which leaves them as they are. RXNE is
    // cleared by the hardware when DR is read, so its branch has no clearing line but needs `tmp`,
    // which is declared in that case alone.
    const struct {
        const char* name;
        bool tc;
        bool rxne;
        Lines enables;
        Lines handlerBody;
    } cases[] = {
        {"TC only",
         true,
         false,
         {"  USART1->CR1  |= USART_CR1_TCIE;                      //Прерывание по завершении передачи"},
         {"  //Если причина прерывания окончание передачи байта", "  if((USART1->SR & USART_SR_TC)!=0) ",
          "  {", "    USART1->SR  =  ~USART_SR_TC;                      //очистить флаг",
          "    //выполнить какие-то действия", "  }", "   "}},
        {"RXNE only",
         false,
         true,
         {"  USART1->CR1  |= USART_CR1_RXNEIE;                    //Прерывание по завершении приема"},
         {"  unsigned char tmp;                                  //для временного хранения ", "   ",
          "  //Если причина прерывания окончание приема байта", "  if((USART1->SR & USART_SR_RXNE)!=0) ",
          "  {", "    tmp = USART1->DR;                                 //прочитать принятый байт ",
          "    //можно выполнить другие действия", "  }", "   "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UsartSettings s;
        s.tcInterrupt = c.tc;
        s.rxneInterrupt = c.rxne;
        const Lines lines = Generate(s);

        // The NVIC line is common to both cases; the CR1 line follows the chosen source. Comparing
        // up to the closing brace shows that the other source isn't enabled and that the
        // interrupts are the last thing the init function does.
        Lines enables{"  //Разрешить прерывания",
                      "  NVIC_EnableIRQ (USART1_IRQn);                        //Прерывания USART1"};
        enables.insert(enables.end(), c.enables.begin(), c.enables.end());
        EXPECT_EQ(Section(lines, enables.front(), "}"), enables);

        Lines handler{banner,
                      "//Function: Прерывание, генерируемое USART1                                     //",
                      banner, "void USART1_IRQHandler(void)", "{"};
        handler.insert(handler.end(), c.handlerBody.begin(), c.handlerBody.end());
        handler.push_back("}");
        // The first line equal to "}" closes the init function, since the braces of inner blocks
        // are indented and don't match.
        const auto init = std::find(lines.begin(), lines.end(), "}");
        ASSERT_NE(init, lines.end());
        EXPECT_EQ(*(init + 1), " ");
        // The comparison runs to the end of the output, so after the init function and its
        // separator line the handler must be the last thing written, with no further function
        // behind it.
        EXPECT_EQ(Lines(init + 2, lines.end()), handler);
    }
}

TEST(GenUsartCode, TypedRateKeepsItsTextInTheHeadAndItsNumberInTheRegisterLine) {
    UsartSettings s;
    // The text and the number part ways here: the head repeats what was typed, zero included,
    // while the register line and its comment use the parsed 9600. The divider is the same 833 as
    // for "9600".
    s.baudText = "09600";
    const Lines lines = Generate(s);
    EXPECT_EQ(lines.at(2),
              "//          09600 бод; 8 бит данных; 2 стоп-бита                                 //");
    EXPECT_TRUE(
        Contains(lines, "  USART1->BRR   =   0x0341;                            //Cкорость обмена 9600 бод"));

    s.baudText = "250000";
    // The clock is raised along with the rate: 72000000 / 250000 = 288 exactly, or 0x0120.
    s.clock = vornesk::clock::Frequency::MHz(72);
    const Lines fast = Generate(s);
    EXPECT_EQ(fast.at(2),
              "//          250000 бод; 8 бит данных; 2 стоп-бита                                 //");
    EXPECT_TRUE(Contains(
        fast, "  USART1->BRR   =   0x0120;                            //Cкорость обмена 250000 бод"));
}

TEST(GenUsartCode, UnusableRateWritesNoCodeAndSaysWhy) {
    // The first five texts are not whole numbers above 0. The last one is, but 8000000 / 576000 is
    // about 13.9, under the smallest divider of 16, so it is refused because of the clock. The
    // exact wording is not fixed here, just that there is some.
    for (const char* baud : {"", "abc", "0", "-5", "1.5", "576000"}) {
        SCOPED_TRACE(baud);
        UsartSettings s;
        s.baudText = baud;
        const auto code = GenUsartCode(s);
        EXPECT_FALSE(code.ok());
        EXPECT_FALSE(code.error().empty());
    }
    // The opposite end of the range: 72000000 / 100 = 720000 doesn't fit the 16-bit register,
    // whose top is 65535. The clock name is set to PCLK1 to show that the message carries the name
    // from the settings.
    UsartSettings slow;
    slow.usartNumber = 2;
    slow.clockName = "PCLK1";
    slow.clock = vornesk::clock::Frequency::MHz(72);
    slow.baudText = "100";
    const auto code = GenUsartCode(slow);
    EXPECT_FALSE(code.ok());
    EXPECT_NE(code.error().find("PCLK1 = 72MHz"), std::string::npos) << code.error();
}

// With parity the frame is 9 bits, the top one the parity bit: M is set for
// 8 data bits, then PCE and PS. The head names the parity before the stop bits.
TEST(GenUsartCode, ParityWritesItsFixture) {
    // The even case stays on USART1 with its default clock and rate, while the odd case below also
    // changes the module, clock, rate and stop bits and adds the receive interrupt, so the parity
    // lines are fixed in both a plain and a full output.
    UsartSettings even;
    even.parity = Parity::Even;
    even.stopBits = StopBits::One;
    EXPECT_TRUE(MatchesFixture(Generate(even), "usart/usart1_8mhz_even.txt"));

    UsartSettings odd;
    odd.usartNumber = 3;
    odd.clockName = "PCLK1";
    odd.clock = vornesk::clock::Frequency::MHz(36);
    odd.baudText = "115200";
    odd.parity = Parity::Odd;
    odd.stopBits = StopBits::OneAndHalf;
    odd.rxneInterrupt = true;
    EXPECT_TRUE(MatchesFixture(Generate(odd), "usart/usart3_36mhz_odd_rxne.txt"));
}

// Parity changes the head and the word-length line and adds its two lines
// there; every other line stays as it was without it.
TEST(GenUsartCode, ParityChangesOnlyTheHeadAndTheFrameLines) {
    const struct {
        Parity parity;
        StopBits stop;
        const char* head;
        Lines frame;
    } cases[] = {
        {Parity::Even,
         StopBits::Two,
         "//          9600 бод; 8 бит данных; контроль чётности (even); 2 стоп-бита       //",
         {"  USART1->CR1  |=   USART_CR1_M;                       //9 бит в кадре: 8 бит данных и бит "
          "чётности",
          "  USART1->CR1  |=   USART_CR1_PCE;                     //Контроль чётности включён",
          "  USART1->CR1  &=  ~USART_CR1_PS;                      //Контроль по чётности (even)"}},
        {Parity::Odd,
         StopBits::OneAndHalf,
         "//          9600 бод; 8 бит данных; контроль нечётности (odd); 1.5 стоп-бита    //",
         {"  USART1->CR1  |=   USART_CR1_M;                       //9 бит в кадре: 8 бит данных и бит "
          "чётности",
          "  USART1->CR1  |=   USART_CR1_PCE;                     //Контроль чётности включён",
          "  USART1->CR1  |=   USART_CR1_PS;                      //Контроль по нечётности (odd)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        UsartSettings s;
        s.stopBits = c.stop;
        // The output without parity is taken before the parity is set on the same object, so both
        // share the stop bits of the row.
        Lines without = Generate(s);
        s.parity = c.parity;
        const Lines with = Generate(s);
        // One word-length line gives way to three frame lines, a net gain of two.
        ASSERT_EQ(with.size(), without.size() + 2);
        EXPECT_EQ(with.at(2), c.head);
        // Width is counted in code points because a Cyrillic letter takes two bytes in UTF-8: the
        // parity words add more bytes than columns, so size() would differ even when the closing
        // slashes line up.
        EXPECT_EQ(vornesk::text::CodePoints(with.at(2)), vornesk::text::CodePoints(without.at(2)))
            << "the head closes at its usual column";
        const auto m = std::find(with.begin(), with.end(), c.frame.front());
        ASSERT_NE(m, with.end());
        // Taking three consecutive lines from M onward fixes their order and shows that nothing is
        // written between them.
        EXPECT_EQ(Lines(m, m + 3), c.frame);

        // Without the head and the frame lines, the texts are the same.
        Lines rest(with.begin(), m);
        // The remaining lines are joined around the cut, and the head, already checked above, is
        // replaced by the one without parity. Once the 8-bit line is removed from `without`, the
        // two lists must be equal, which covers the lines not named in this test.
        rest.insert(rest.end(), m + 3, with.end());
        rest.at(2) = without.at(2);
        const auto word = std::find(without.begin(), without.end(),
                                    "  USART1->CR1  &=  ~USART_CR1_M;                       //8 бит данных");
        ASSERT_NE(word, without.end());
        without.erase(word);
        EXPECT_EQ(rest, without);
    }
}

// Nine data bits and the parity bit make ten: more than a frame holds.
TEST(GenUsartCode, NineDataBitsWithParityAreRefused) {
    // Both parities are tried because either one takes a bit of the frame; the kind of parity
    // doesn't matter to the limit.
    for (const Parity parity : {Parity::Even, Parity::Odd}) {
        UsartSettings s;
        s.wordLength = WordLength::Bits9;
        s.parity = parity;
        const auto code = GenUsartCode(s);
        ASSERT_FALSE(code.ok());
        // The generator's message is the shared constant with a full stop added, so a change of
        // wording has to be made in the constant. FrameHolds is asked next to show that the
        // predicate and the generator agree on this combination.
        EXPECT_EQ(code.error(), std::string(kNoRoomForParity) + ".");
        EXPECT_FALSE(FrameHolds(WordLength::Bits9, parity));
        EXPECT_TRUE(FrameHolds(WordLength::Bits8, parity));
    }
    // Nine data bits without parity fill the frame exactly, as do eight with parity, so the
    // refusal depends on the pair and not on Bits9 by itself.
    EXPECT_TRUE(FrameHolds(WordLength::Bits9, Parity::None));
}
