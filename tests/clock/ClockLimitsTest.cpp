/*
 * Checks the clock limit table of two chip lines and the functions that read it; the bool passed
 * around picks STM32F103xx when true and STM32F100xx when false. The tests go from the shape of
 * the table to flash wait states, to comparing a frequency with its limit, and to the Russian
 * texts shown to the user. They share no state and can run in any order. Tips are compared as
 * whole strings, so a changed limit or reason in the table fails here as well.
 */
#include "clock/ClockLimits.h"

#include <gtest/gtest.h>

#include <set>

using namespace vornesk::clock;

TEST(ClockLimits, EachLineListsEachClockOnceWithARange) {
    for (const bool f103 : {false, true}) {
        // Starts empty for each line, since both lines list the same signals and only a repeat
        // within one line is an error.
        std::set<ClockSignal> seen;
        for (const ClockLimit& limit : LimitsFor(f103).clocks) {
            // insert gives second == false for a signal already seen, so a duplicate row fails
            // with its name.
            EXPECT_TRUE(seen.insert(limit.signal).second) << SignalName(limit.signal);
            // Equal bounds are allowed: that is how an exact requirement such as USB's 48 MHz is
            // stored.
            EXPECT_LE(limit.minMHz, limit.maxMHz) << SignalName(limit.signal);
            EXPECT_FALSE(limit.reason.empty()) << SignalName(limit.signal);
        }
        for (const ClockSignal signal :
             {ClockSignal::Hse, ClockSignal::PllInput, ClockSignal::PllOutput, ClockSignal::SysClk,
              ClockSignal::Hclk, ClockSignal::Pclk1, ClockSignal::Pclk2, ClockSignal::AdcClk})
            EXPECT_NE(FindLimit(f103, signal), nullptr) << SignalName(signal);
    }
    EXPECT_EQ(FindLimit(false, ClockSignal::UsbClk), nullptr); // the value line has no USB
    // ASSERT rather than EXPECT, because the next line dereferences the pointer and must not run
    // on null.
    ASSERT_NE(FindLimit(true, ClockSignal::UsbClk), nullptr);
    EXPECT_TRUE(FindLimit(true, ClockSignal::UsbClk)->exact());
}

// The 24.5 MHz row catches a comparison in whole megahertz: cut down to 24 it would give 0 wait
// states instead of 1. The 144 MHz row lies above the 72 MHz limit, and the function still has to
// answer 2 there, as the value line answers 0 at 64.
TEST(ClockLimits, FlashWaitStatesFollowSysclk) {
    const struct {
        bool f103;
        Frequency sysclk;
        int waitStates;
    } cases[] = {
        // STM32F103xx: 0 wait states up to 24 MHz, 1 up to 48 MHz, 2 above; each bound from both sides.
        {true, Frequency::MHz(8), 0},
        {true, Frequency::MHz(24), 0},
        {true, Frequency::Hz(24'500'000), 1},
        {true, Frequency::MHz(25), 1},
        {true, Frequency::MHz(48), 1},
        {true, Frequency::MHz(49), 2},
        {true, Frequency::MHz(56), 2},
        {true, Frequency::MHz(72), 2},
        {true, Frequency::MHz(144), 2},
        // The value line has no wait states.
        {false, Frequency::MHz(24), 0},
        {false, Frequency::MHz(25), 0},
        {false, Frequency::MHz(64), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlashWaitStatesFor(c.f103, c.sysclk), c.waitStates) << c.f103 << " " << c.sysclk.hz();
}

// The bounds themselves pass and the optional last argument widens them: 47.99 misses 48 by 0.01,
// which fails by default and passes with a tolerance of 0.02. The value 0.5625 is what 72 MHz
// gives through a bus divider of 16 and an ADC divider of 8, just under the 0.6 minimum.
TEST(ClockLimits, WithinIsInclusiveAndExactMeansEqual) {
    EXPECT_TRUE(WithinLimit(false, ClockSignal::SysClk, 24));
    EXPECT_FALSE(WithinLimit(false, ClockSignal::SysClk, 24.0001L));
    EXPECT_TRUE(WithinLimit(true, ClockSignal::AdcClk, 0.6L));
    EXPECT_FALSE(WithinLimit(true, ClockSignal::AdcClk, 0.5625L));
    EXPECT_TRUE(WithinLimit(true, ClockSignal::UsbClk, 48));
    EXPECT_FALSE(WithinLimit(true, ClockSignal::UsbClk, 47.99L));
    EXPECT_TRUE(WithinLimit(true, ClockSignal::UsbClk, 47.99L, 0.02L));
    EXPECT_TRUE(WithinLimit(false, ClockSignal::UsbClk, 72)); // no limit, nothing to break
}

// The read-outs' tool tips: the range while black; while red, the side of the
// limit that is crossed, the limit and the line; the reason last.
TEST(ClockLimits, TipsOfBlackAndRedReadouts) {
    // The caller decides whether a read-out is red; the frequency only picks the side. With red
    // set, ADCCLK at 36 is above 14 and reads "выше", at 0.5625 it is below 0.6 and reads "ниже".
    // PCLK1 at 64 on the value line is passed as black and keeps the plain range although 64
    // exceeds 24. A signal without a limit gives an empty tip.
    const struct {
        bool f103;
        ClockSignal signal;
        bool red;
        long double mhz;
        const char* tip;
    } cases[] = {
        {false, ClockSignal::SysClk, true, 64,
         "SYSCLK: выше 24 МГц — предел STM32F100xx. Наибольшая частота ядра."},
        {false, ClockSignal::SysClk, false, 8, "SYSCLK: до 24 МГц на STM32F100xx. Наибольшая частота ядра."},
        {true, ClockSignal::SysClk, false, 72, "SYSCLK: до 72 МГц на STM32F103xx. Наибольшая частота ядра."},
        {true, ClockSignal::Pclk1, true, 72,
         "PCLK1: выше 36 МГц — предел STM32F103xx. Наибольшая частота шины APB1: USART2, USART3, I2C, SPI2, "
         "TIM2…TIM4."},
        {false, ClockSignal::Pclk1, false, 64,
         "PCLK1: до 24 МГц на STM32F100xx. Наибольшая частота шины APB1; шина не бывает быстрее SYSCLK, "
         "поэтому "
         "этот предел отмечает SYSCLK."},
        {true, ClockSignal::AdcClk, true, 36,
         "ADCCLK: выше 14 МГц — предел STM32F103xx. АЦП преобразует с заявленной точностью только на этих "
         "частотах."},
        {false, ClockSignal::AdcClk, true, 32,
         "ADCCLK: выше 12 МГц — предел STM32F100xx. АЦП преобразует с заявленной точностью только на этих "
         "частотах."},
        {true, ClockSignal::AdcClk, true, 0.5625L,
         "ADCCLK: ниже 0,6 МГц — предел STM32F103xx. АЦП преобразует с заявленной точностью только на этих "
         "частотах."},
        {true, ClockSignal::AdcClk, false, 12,
         "ADCCLK: 0,6…14 МГц на STM32F103xx. АЦП преобразует с заявленной точностью только на этих "
         "частотах."},
        {true, ClockSignal::UsbClk, true, 72,
         "USBCLK: не ровно 48 МГц — требование STM32F103xx. Контроллер USB работает только от 48 МГц."},
        {true, ClockSignal::UsbClk, false, 48,
         "USBCLK: ровно 48 МГц на STM32F103xx. Контроллер USB работает только от 48 МГц."},
        {true, ClockSignal::PllOutput, true, 8,
         "PLLCLK: ниже 16 МГц — предел STM32F103xx. Выход PLL работает только в этих пределах."},
        {false, ClockSignal::PllInput, false, 4,
         "Вход PLL: 1…24 МГц на STM32F100xx. PLL захватывает частоту только на входе в этих пределах."},
        {false, ClockSignal::UsbClk, false, 8, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LimitTip(c.f103, c.signal, c.red, c.mhz), c.tip);
}

// Uses a decimal comma, rounds to four places and drops trailing zeros: 8 / 3 = 2.66666… becomes
// 2,6667, while 1.5 stays 1,5.
TEST(ClockLimits, FrequenciesInRunningText) {
    EXPECT_EQ(MHzText(72), "72 МГц");
    EXPECT_EQ(MHzText(0.6L), "0,6 МГц");
    EXPECT_EQ(MHzText(8.0L / 3), "2,6667 МГц");
    EXPECT_EQ(MHzText(1.5L), "1,5 МГц");
}
