/*
 * Compares parts of the generated InitClk source with expected lines, character for character,
 * comments and padding included. The models are filled by hand rather than computed from settings,
 * so a test sets just the fields its section is meant to depend on. The flash and HSE divider
 * sections are picked out of the full GenInitClk text, while GenPllSetup and GenBusPrescalers are
 * called alone.
 */
#include "clock/InitClk.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace vornesk::clock;

namespace {

using Lines = std::vector<std::string>;

// Every line of the text that mentions the flash.
Lines FlashLines(const Lines& text) {
    // Text order is kept, and the Russian heading is caught too because it contains FLASH, so an
    // empty result means the flash section is wholly absent.
    Lines flash;
    std::copy_if(text.begin(), text.end(), std::back_inserter(flash),
                 [](const std::string& line) { return line.find("FLASH") != std::string::npos; });
    return flash;
}

// The latency field is cleared before a value is ORed in; otherwise a bit left from an earlier
// setting would remain and alter the wait states.
const Lines kFlashBlockHead = {
    "  //Частота  SystemCoreClock выше 24 MHz - разрешить буфер предварительной выборки FLASH",
    "  FLASH->ACR|=  FLASH_ACR_PRFTBE;        //Включить буфер предварительной выборки",
    "  FLASH->ACR&= ~FLASH_ACR_LATENCY;       //Очистить FLASH_ACR_LATENCY",
};
const std::string kOneWaitState = "  FLASH->ACR |= FLASH_ACR_LATENCY_1;     //Пропускать 1 такт";
const std::string kTwoWaitStates = "  FLASH->ACR |= FLASH_ACR_LATENCY_2;     //Пропускать 2 такта";

// NoBlock means no flash lines at all, not a block with zero wait states.
enum class WaitStates { NoBlock, One, Two };

TEST(InitClkFlash, WaitStatesFollowSysclkOnF103Only) {
    // The divided HCLK must not matter: SYSCLK 64 MHz with AHB / 2 gives HCLK 32 MHz, which alone
    // would ask for one wait state, yet two are expected. The what texts only label failures; the
    // generator sees the numbers beside them.
    const struct {
        const char* what;
        bool f103;
        ClockMode mode;
        unsigned sysclkMHz;
        int ahbDivider;
        WaitStates expected;
    } cases[] = {
        {"HSI/2 x6 = 24 MHz, not above the limit", true, ClockMode::PllFromHsi, 24, 1, WaitStates::NoBlock},
        // The bounds from both sides, as the flash sees them.
        {"SYSCLK 25 MHz", true, ClockMode::PllFromHse, 25, 1, WaitStates::One},
        {"SYSCLK 49 MHz", true, ClockMode::PllFromHse, 49, 1, WaitStates::Two},
        {"HSE 4/2 x13 = 26 MHz", true, ClockMode::PllFromHse, 26, 1, WaitStates::One},
        {"HSI/2 x9 = 36 MHz", true, ClockMode::PllFromHsi, 36, 1, WaitStates::One},
        {"HSI/2 x12 = 48 MHz, not above the limit", true, ClockMode::PllFromHsi, 48, 1, WaitStates::One},
        {"HSE 8 x7 = 56 MHz", true, ClockMode::PllFromHse, 56, 1, WaitStates::Two},
        {"HSE 8 x9 = 72 MHz", true, ClockMode::PllFromHse, 72, 1, WaitStates::Two},
        // The latency follows SYSCLK, not the divided HCLK.
        {"SYSCLK 64, AHB /2 -> HCLK 32", true, ClockMode::PllFromHsi, 64, 2, WaitStates::Two},
        {"SYSCLK 72, AHB /4 -> HCLK 18", true, ClockMode::PllFromHse, 72, 4, WaitStates::Two},
        {"SYSCLK 48, AHB /2 -> HCLK 24", true, ClockMode::PllFromHsi, 48, 2, WaitStates::One},
        {"SYSCLK 24, AHB /8 -> HCLK 3", true, ClockMode::PllFromHsi, 24, 8, WaitStates::NoBlock},
        {"SYSCLK 36, AHB /512 -> HCLK 0.0703125", true, ClockMode::PllFromHsi, 36, 512, WaitStates::One},
        {"SYSCLK 56, AHB /512 -> HCLK 0.109375", true, ClockMode::PllFromHse, 56, 512, WaitStates::Two},
        {"SYSCLK 24, AHB /512 -> HCLK 0.046875", true, ClockMode::PllFromHse, 24, 512, WaitStates::NoBlock},
        // Only the PLL variants touch the flash.
        {"HSE 16 MHz as SYSCLK", true, ClockMode::Hse, 16, 1, WaitStates::NoBlock},
        {"HSI as SYSCLK", true, ClockMode::Hsi, 8, 1, WaitStates::NoBlock},
        // The value line runs without wait states whatever the PLL gives.
        {"value line, 24 MHz", false, ClockMode::PllFromHse, 24, 1, WaitStates::NoBlock},
        {"value line, 64 MHz", false, ClockMode::PllFromHsi, 64, 1, WaitStates::NoBlock},
        {"value line, SYSCLK 64, AHB /2", false, ClockMode::PllFromHsi, 64, 2, WaitStates::NoBlock},
    };
    for (const auto& c : cases) {
        ClockModel model;
        model.deviceIsF103 = c.f103;
        model.clockMode = c.mode;
        // Kept in line with the mode, so that the two fields name the same PLL source.
        model.pllSourceHse = c.mode == ClockMode::PllFromHse;
        // SYSCLK is given directly and the multiplier keeps its default, so the wait states have
        // to come from sysClk, not from a product of source and multiplier.
        model.sysClk = vornesk::clock::Frequency::MHz(c.sysclkMHz);
        model.ahbDivider = c.ahbDivider;
        // Stays empty for NoBlock, which then requires that no line mentions FLASH.
        Lines expected;
        if (c.expected != WaitStates::NoBlock) {
            expected = kFlashBlockHead;
            expected.push_back(c.expected == WaitStates::Two ? kTwoWaitStates : kOneWaitState);
        }
        EXPECT_EQ(FlashLines(GenInitClk(model)), expected) << c.what;
    }
}

TEST(InitClkPllSetup, SourceAndMultiplierLinesAlone) {
    // One-digit and two-digit multipliers need different padding to keep the trailing comment in
    // the same column, as x2 and x10 show.
    const struct {
        bool pllSourceHse;
        int pllMul;
        const char* sourceLine;
        const char* mulLine;
    } cases[] = {
        {false, 2,
         "  RCC->CFGR  &= ~RCC_CFGR_PLLSRC;        //Источником сигнала для PLL выбран HSI с делением на 2",
         "  RCC->CFGR |=  RCC_CFGR_PLLMULL2;       //Коефициент умножения = 2"},
        {true, 9, "  RCC->CFGR  |= RCC_CFGR_PLLSRC;         //Источником сигнала для PLL выбран HSE",
         "  RCC->CFGR |=  RCC_CFGR_PLLMULL9;       //Коефициент умножения = 9"},
        {false, 10,
         "  RCC->CFGR  &= ~RCC_CFGR_PLLSRC;        //Источником сигнала для PLL выбран HSI с делением на 2",
         "  RCC->CFGR |=  RCC_CFGR_PLLMULL10;      //Коефициент умножения = 10"},
        {true, 16, "  RCC->CFGR  |= RCC_CFGR_PLLSRC;         //Источником сигнала для PLL выбран HSE",
         "  RCC->CFGR |=  RCC_CFGR_PLLMULL16;      //Коефициент умножения = 16"},
    };
    for (const auto& c : cases) {
        ClockModel model;
        model.pllSourceHse = c.pllSourceHse;
        model.pllMul = c.pllMul;
        // The multiplier is cleared and written between switching the PLL off and on, because the
        // STM32F1 accepts a new PLLMUL only while the PLL is disabled. The wait for PLLRDY comes
        // last, so that code after it finds the PLL locked. The space at the end of the heading is
        // part of the expected text.
        const Lines expected = {
            "  //Настройка PLL ",
            c.sourceLine,
            "  RCC->CR   &= ~RCC_CR_PLLON;            //Отключить генератор PLL",
            "  RCC->CFGR &= ~RCC_CFGR_PLLMULL;        //Очистить PLLMULL",
            c.mulLine,
            "  RCC->CR   |=  RCC_CR_PLLON;            //Включить генератор PLL",
            "  while((RCC->CR & RCC_CR_PLLRDY)==0) {} //Ожидание готовности PLL",
        };
        EXPECT_EQ(GenPllSetup(model), expected) << "x" << c.pllMul;
    }
}

// The lines between the HSE start (and its empty line) and the next empty line.
Lines HseDividerLines(const ClockModel& model) {
    const Lines text = GenInitClk(model);
    // RCC_CR_CSSON marks the end of the HSE start; the + 2 below steps over its line and the empty
    // one after it.
    const auto csson = std::find_if(text.begin(), text.end(), [](const std::string& line) {
        return line.find("RCC_CR_CSSON") != std::string::npos;
    });
    // No marker means no HSE start in the text. The empty result then fails the comparison, since
    // each row of the table expects at least one line.
    if (csson == text.end() || csson + 2 > text.end())
        return {};
    // An empty line closes the section; if there is none, the rest of the text is returned.
    const auto end = std::find(csson + 2, text.end(), "");
    return Lines(csson + 2, end);
}

TEST(InitClkHseDivider, Prediv1OnValueLinePllxtpreOnF103) {
    // The F103 has a single PLLXTPRE bit, so / 1 clears it and / 2 sets it. The F100 has the
    // PREDIV1 field, which is cleared first and then gets its DIV constant, even for / 1.
    const struct {
        bool f103;
        int hseDivider;
        Lines expected;
    } cases[] = {
        {true, 1, {"  RCC->CFGR &= ~RCC_CFGR_PLLXTPRE;       //Не использовать делитель HSE"}},
        {true, 2, {"  RCC->CFGR |=  RCC_CFGR_PLLXTPRE;       //Использовать делитель HSE"}},
        {false,
         1,
         {"  //Настройка делителя HSI", "  RCC->CFGR2 &= ~RCC_CFGR2_PREDIV1;      //Предочистка делителя HSE",
          "  RCC->CFGR2 |=  RCC_CFGR2_PREDIV1_DIV1; // Делить частоту HSE на 1"}},
        {false,
         16,
         {"  //Настройка делителя HSI", "  RCC->CFGR2 &= ~RCC_CFGR2_PREDIV1;      //Предочистка делителя HSE",
          "  RCC->CFGR2 |=  RCC_CFGR2_PREDIV1_DIV16; // Делить частоту HSE на 16"}},
    };
    for (const auto& c : cases) {
        ClockModel model;
        model.deviceIsF103 = c.f103;
        model.clockMode = ClockMode::PllFromHse;
        model.pllSourceHse = true;
        model.hseDivider = c.hseDivider;
        EXPECT_EQ(HseDividerLines(model), c.expected) << (c.f103 ? "F103 /" : "F100 /") << c.hseDivider;
    }
}

TEST(InitClkBusPrescalers, SectionOnlyForAChangedDividerCommentMovesWithItsDigits) {
    // Each row after the first changes one divider, so its expected text is that divider's section
    // alone, closed by an empty line. The first row yields nothing: 1, 1, 1 and 2 are the reset
    // values, 2 being the smallest ADC division. The spaces after the AHB constant do not shrink
    // with its length, so DIV512 pushes the comment two columns further right than DIV2, unlike
    // the PLL multiplier lines.
    const struct {
        int ahb;
        int apb1;
        int apb2;
        int adc;
        Lines expected;
    } cases[] = {
        {1, 1, 1, 2, {}},
        {2,
         1,
         1,
         2,
         {"  //Настроить делитель для AHB",
          "  RCC->CFGR &= ~RCC_CFGR_HPRE;           //Очистка битов предделителя \"AHB Prescaler\"",
          "  RCC->CFGR |=  RCC_CFGR_HPRE_DIV2;      //Установить \"AHB Prescaler\" равным 2", ""}},
        {512,
         1,
         1,
         2,
         {"  //Настроить делитель для AHB",
          "  RCC->CFGR &= ~RCC_CFGR_HPRE;           //Очистка битов предделителя \"AHB Prescaler\"",
          "  RCC->CFGR |=  RCC_CFGR_HPRE_DIV512;      //Установить \"AHB Prescaler\" равным 512", ""}},
        {1,
         16,
         1,
         2,
         {"  //Настроить делитель для шины APB1",
          "  RCC->CFGR &= ~RCC_CFGR_PPRE1;          //Очистка битов предделителя \"APB1 Prescaler\"",
          "  RCC->CFGR |=  RCC_CFGR_PPRE1_DIV16;     //Установить \"APB1 Prescaler\" равным 16", ""}},
        {1,
         1,
         8,
         2,
         {"  //Настроить делитель для шины APB2",
          "  RCC->CFGR &= ~RCC_CFGR_PPRE2;          //Очистка битов предделителя \"APB2 Prescaler\"",
          "  RCC->CFGR |=  RCC_CFGR_PPRE2_DIV8;     //Установить \"APB2 Prescaler\" равным 8", ""}},
        {1,
         1,
         1,
         4,
         {"  //Настроить делитель для ADC",
          "  RCC->CFGR &= ~RCC_CFGR_ADCPRE;         //Очистка битов предделителя \"ADC Prescaler\"",
          "  RCC->CFGR |=  RCC_CFGR_ADCPRE_DIV4;    //Установить \"ADC Prescaler\" равным 4", ""}},
    };
    for (const auto& c : cases) {
        ClockModel model;
        model.ahbDivider = c.ahb;
        model.apb1Divider = c.apb1;
        model.apb2Divider = c.apb2;
        model.adcDivider = c.adc;
        EXPECT_EQ(GenBusPrescalers(model), c.expected)
            << "AHB " << c.ahb << " APB1 " << c.apb1 << " APB2 " << c.apb2 << " ADC " << c.adc;
    }
}

} // namespace
