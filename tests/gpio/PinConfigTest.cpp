/*
 * Compares the C lines that GenPinConfig and GenPinGroups write for GPIO pins with fixtures and
 * with expected lines spelled out here. The tests share one layout: the port's clock line, then
 * for each pin a title, two clearing lines and up to three mode lines, then, with the lock on, one
 * LCK line per pin and five key lines. ModeLines and the group test cut lines out by their
 * position in that layout, so a line added or moved there shifts what they compare.
 */
#include "gpio/PinConfig.h"

#include "support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vornesk::gpio::GenPinConfig;
using vornesk::gpio::PinConfigSettings;
using vornesk::testing::MatchesFixture;

// Bit n stands for pin n: Pins({9, 12}) is 0x0200 | 0x1000 = 0x1200, whatever the order of the
// list. Pins must be 0 to 15; the cast to 16 bits silently drops the bit of pin 16.
constexpr std::uint16_t Pins(std::initializer_list<int> pins) {
    std::uint16_t mask = 0;
    for (int pin : pins)
        mask |= static_cast<std::uint16_t>(1U << pin);
    return mask;
}

struct WholeText {
    // Becomes the end of the test's name, so it must be unique and keep to the letters and digits
    // GoogleTest accepts.
    const char* name;
    // Filled by position: mode code, configuration code, port letter, lock, pin mask.
    PinConfigSettings settings;
    const char* fixture;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of WholeText;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const WholeText& text, std::ostream* out) {
    *out << text.name;
}

class PinConfigText : public ::testing::TestWithParam<WholeText> {};

TEST_P(PinConfigText, MatchesFixture) {
    EXPECT_TRUE(MatchesFixture(GenPinConfig(GetParam().settings), std::string("gpio/") + GetParam().fixture));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PinConfigText,
    ::testing::Values(
        // The key sequence comes once, after the LCK bits of all pins.
        WholeText{"FloatingInputsLocked", {0, 1, 'A', true, Pins({10, 0})}, "pin_config_lock_porta_0_10.txt"},
        WholeText{"AlternateOpenDrain50MHz",
                  {3, 7, 'B', false, Pins({9, 12})},
                  "pin_config_portb_9_12_out50_alt_open_drain.txt"},
        // Pins 7..10 cross from CRL to CRH and from one-digit to two-digit numbers.
        WholeText{"PullUpAcrossCrlCrhLocked",
                  {0, 2, 'G', true, Pins({7, 8, 9, 10})},
                  "pin_config_portg_7_to_10_pull_up_lock.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lines after the title and the two clearing lines of a single pin.
std::vector<std::string> ModeLines(int mode, int cnf, char port, int pin) {
    // With the lock off nothing follows the mode lines. The clock line is the fourth one skipped,
    // and a text shorter than four lines would put begin() + 4 past its end.
    const auto lines = GenPinConfig({mode, cnf, port, false, Pins({pin})});
    return {lines.begin() + 4, lines.end()};
}

TEST(PinConfig, ModeAndConfigurationLines) {
    struct Case {
        int mode, cnf;
        char port;
        int pin;
        std::vector<std::string> lines;
    };
    // The codes are not register values: mode 1 (2 MHz) sets MODE bit 1, mode 2 (10 MHz) sets bit
    // 0, mode 3 (50 MHz) sets both. Configurations 2 and 3 set the same CNF bit and differ only in
    // the BSRR line, BS for pull-up and BR for pull-down. Analog input adds no line, since the
    // clearing lines already leave its bits at 0. Trailing spaces count in the comparison and
    // differ between one-digit and two-digit pins.
    const Case cases[] = {
        {0, 0, 'A', 3, {}},
        {0,
         1,
         'A',
         3,
         {"GPIOA->CRL &= ~GPIO_CRL_MODE3;        //Дискретный вход",
          "GPIOA->CRL |=  GPIO_CRL_CNF3_0;       //Третье состояние"}},
        {0,
         2,
         'C',
         3,
         {"GPIOC->CRL &= ~GPIO_CRL_MODE3;        //Дискретный вход",
          "GPIOC->CRL |=  GPIO_CRL_CNF3_1;       //Подтягивающий резистор",
          "GPIOC->BSRR =  GPIO_BSRR_BS3;         //Подтяжка к плюсу питания  "}},
        {0,
         2,
         'C',
         13,
         {"GPIOC->CRH &= ~GPIO_CRH_MODE13;       //Дискретный вход",
          "GPIOC->CRH |=  GPIO_CRH_CNF13_1;      //Подтягивающий резистор",
          "GPIOC->BSRR =  GPIO_BSRR_BS13;        //Подтяжка к плюсу питания"}},
        {0,
         3,
         'D',
         0,
         {"GPIOD->CRL &= ~GPIO_CRL_MODE0;        //Дискретный вход",
          "GPIOD->CRL |=  GPIO_CRL_CNF0_1;       //Подтягивающий резистор",
          "GPIOD->BSRR =  GPIO_BSRR_BR0;         //Подтяжка к \"земле\" "}},
        {0,
         3,
         'D',
         15,
         {"GPIOD->CRH &= ~GPIO_CRH_MODE15;       //Дискретный вход",
          "GPIOD->CRH |=  GPIO_CRH_CNF15_1;      //Подтягивающий резистор",
          "GPIOD->BSRR =  GPIO_BSRR_BR15;        //Подтяжка к \"земле\""}},
        {1,
         4,
         'E',
         5,
         {"GPIOE->CRL |=  GPIO_CRL_MODE5_1 ;     //Выход,частота 2MHz",
          "GPIOE->CRL &= ~GPIO_CRL_CNF5 ;        //Двухтактный общего назначения"}},
        {1,
         4,
         'E',
         11,
         {"GPIOE->CRH |=  GPIO_CRH_MODE11_1;     //Выход,частота 2MHz",
          "GPIOE->CRH &= ~GPIO_CRH_CNF11 ;       //Двухтактный общего назначения"}},
        {2,
         5,
         'F',
         8,
         {"GPIOF->CRH |=  GPIO_CRH_MODE8_0 ;     //Выход,частота 10MHz",
          "GPIOF->CRH |=  GPIO_CRH_CNF8_0;       //Открытый сток общего назначения"}},
        {3,
         6,
         'G',
         7,
         {"GPIOG->CRL |=  GPIO_CRL_MODE7  ;      //Выход,частота 50MHz",
          "GPIOG->CRL |=  GPIO_CRL_CNF7_1;       //Двухтактный с альтернативной ф-ей"}},
        {2,
         7,
         'B',
         14,
         {"GPIOB->CRH |=  GPIO_CRH_MODE14_0;     //Выход,частота 10MHz",
          "GPIOB->CRH |=  GPIO_CRH_CNF14;        //Открытый стоком с альтернативной ф-ей"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModeLines(c.mode, c.cnf, c.port, c.pin), c.lines)
            << "mode " << c.mode << ", configuration " << c.cnf << ", pin " << c.pin;
}

TEST(PinConfig, TitleAndClearingLinesNameTheRegisterOfThePin) {
    // Pins 7 and 8 are the last of CRL and the first of CRH. Only the analog input is named in the
    // title; the output on pin 8 has a bare one.
    const auto low = GenPinConfig({0, 0, 'E', false, Pins({7})});
    const std::vector<std::string> lowExpected{
        "RCC->APB2ENR |= RCC_APB2ENR_IOPEEN;   // Разрешить тактирование порта PORTE",
        "//Конфигурирование PORTE.7 - аналоговый вход",
        "GPIOE->CRL &= ~GPIO_CRL_MODE7;        //Очистить биты MODE",
        "GPIOE->CRL &= ~GPIO_CRL_CNF7;         //Очистить биты CNF",
    };
    EXPECT_EQ(low, lowExpected);

    const auto high = GenPinConfig({3, 4, 'F', false, Pins({8})});
    // Clock line, title, two clearing lines and two mode lines. ASSERT stops the test here, before
    // the indexing below could run past a shorter text.
    ASSERT_EQ(high.size(), 6U);
    EXPECT_EQ(high[1], "//Конфигурирование PORTF.8");
    EXPECT_EQ(high[2], "GPIOF->CRH &= ~GPIO_CRH_MODE8;        //Очистить биты MODE");
    EXPECT_EQ(high[3], "GPIOF->CRH &= ~GPIO_CRH_CNF8;         //Очистить биты CNF");
}

TEST(PinConfig, CommentsStayInOneColumnForEveryPinAndChoice) {
    // Both arrays need the same length: the conditional below must yield one array type for the
    // range-for to know its size.
    const int inputs[] = {0, 1, 2, 3};
    const int outputs[] = {4, 5, 6, 7};
    for (int mode = 0; mode <= 3; ++mode)
        for (int cnf : mode == 0 ? inputs : outputs)
            for (int pin = 0; pin < 16; ++pin)
                for (const std::string& line : GenPinConfig({mode, cnf, 'C', true, Pins({pin})})) {
                    // The title is a comment from column 0 on.
                    if (line.starts_with("//"))
                        continue;
                    // A line without a comment fails too, as find then gives npos.
                    EXPECT_EQ(line.find("//"), 38U) << line;
                }
}

TEST(PinConfig, NoPinGivesOnlyTheClockLineEvenWithLock) {
    const std::vector<std::string> clockOnly{
        "RCC->APB2ENR |= RCC_APB2ENR_IOPGEN;   // Разрешить тактирование порта PORTG"};
    EXPECT_EQ(GenPinConfig({0, 1, 'G', false, 0}), clockOnly);
    // Without pins the lock flag adds nothing, not even the key sequence.
    EXPECT_EQ(GenPinConfig({3, 7, 'G', true, 0}), clockOnly);
}

TEST(PinConfig, AnalogInputIsLockedLikeAnyOtherPin) {
    // Four lines for the pin, one LCK line, then the key: LCKK written 1, 0, 1 and LCKR read
    // twice. The mix of straight and curly quotes is part of the compared text.
    const std::vector<std::string> expected{
        "RCC->APB2ENR |= RCC_APB2ENR_IOPDEN;   // Разрешить тактирование порта PORTD",
        "//Конфигурирование PORTD.15 - аналоговый вход",
        "GPIOD->CRH &= ~GPIO_CRH_MODE15;       //Очистить биты MODE",
        "GPIOD->CRH &= ~GPIO_CRH_CNF15;        //Очистить биты CNF",
        "GPIOD->LCKR|=  GPIO_LCKR_LCK15;       //Включение защиты настроек",
        "GPIOD->LCKR|=  GPIO_LCKR_LCKK;        //Записать в LCKK \"1”-\"0”-\"1”",
        "GPIOD->LCKR&= ~GPIO_LCKR_LCKK;        //",
        "GPIOD->LCKR|=  GPIO_LCKR_LCKK;        //",
        "tmp = GPIOD->LCKR;                    //Две операции чтения регистра LCKR",
        "tmp = GPIOD->LCKR;                    //",
    };
    EXPECT_EQ(GenPinConfig({0, 0, 'D', true, Pins({15})}), expected);
}

TEST(PinConfig, KeySequenceIsWrittenOnceAfterAllPins) {
    const auto lines = GenPinConfig({1, 5, 'A', true, 0xFFFF});
    int keyWrites = 0;
    // lines.size() stands for "no lock line found yet".
    std::size_t lastPinLine = 0, firstLockLine = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The semicolon ties the match to the statement, so the LCKK named in a comment is not
        // counted.
        if (lines[i].find("GPIO_LCKR_LCKK;") != std::string::npos)
            ++keyWrites;
        // Matches CRL and CRH alike, but not LCKR or the clock line.
        if (lines[i].find("->CR") != std::string::npos)
            lastPinLine = i;
        if (lines[i].find("LCKR") != std::string::npos && firstLockLine == lines.size())
            firstLockLine = i;
    }
    EXPECT_EQ(keyWrites, 3);
    EXPECT_LT(lastPinLine, firstLockLine);
    // The clock line, five lines for each of 16 pins, 16 LCK lines and five key lines: 102.
    EXPECT_EQ(lines.size(), 1U + 16 * 5 + 16 + 5);
}

// Several groups: one group is exactly its own text; more are the groups in
// order, each port's clock line once before its first group, and one lock
// sequence per locking port after every pin, with the pins of all its groups.
TEST(PinConfig, GroupsShareEachPortsClockAndLock) {
    using vornesk::gpio::GenPinGroups;
    using vornesk::gpio::PinConfigSettings;
    // Port C stands between the two groups of port A, so gathering the groups by port would fail
    // the comparison.
    const PinConfigSettings a1{0, 2, 'A', true, Pins({0})};
    const PinConfigSettings c{1, 4, 'C', false, Pins({13})};
    const PinConfigSettings a2{3, 6, 'A', true, Pins({9})};
    EXPECT_EQ(GenPinGroups({&c, 1}), GenPinConfig(c));
    EXPECT_EQ(GenPinGroups({&a1, 1}), GenPinConfig(a1));

    const std::vector<PinConfigSettings> groups{a1, c, a2};
    const auto lines = GenPinGroups(groups);
    const auto linesOf = [](const PinConfigSettings& s) {
        // The lock is off here because the lock lines belong after the last group, not after each
        // one.
        auto own = GenPinConfig({s.pinModeCode, s.pinCnfCode, s.port, false, s.pinMask});
        own.erase(own.begin()); // the clock line
        return own;
    };
    std::vector<std::string> expected = {GenPinConfig(a1).front()};
    for (const auto& line : linesOf(a1))
        expected.push_back(line);
    expected.push_back(GenPinConfig(c).front());
    for (const auto& line : linesOf(c))
        expected.push_back(line);
    // No clock line before this group: a1 has already written the one of port A.
    for (const auto& line : linesOf(a2))
        expected.push_back(line);
    // The lock of port A, as one group of both pins would write it.
    const auto both = GenPinConfig({0, 1, 'A', true, Pins({0, 9})});
    // Seven lines: LCK0, LCK9 and the five key lines. The mode and configuration given to both
    // show only in the lines before them, so they need not match a1 or a2.
    expected.insert(expected.end(), both.end() - 7, both.end());
    EXPECT_EQ(lines, expected);
}

} // namespace
