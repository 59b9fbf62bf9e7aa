#include "project/BaudRateAdvice.h"

#include "project/Project.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using vornesk::clock::Frequency;
using vornesk::project::BetterBusClocks;
using vornesk::project::NearestExactRates;
using vornesk::usart::ComputeBaudRate;

namespace {

using Rate = std::optional<unsigned long>;
constexpr Rate kNone = std::nullopt;

std::string Shown(const Frequency& clock) {
    return std::to_string(clock.numerator()) + "/" + std::to_string(clock.denominator()) + " Hz";
}

bool PageShowsNoError(const Frequency& clock, unsigned long rate) {
    const auto computed = ComputeBaudRate("PCLK2", clock, std::to_string(rate));
    return computed && computed->errorText == "0";
}

// The clock page as the user sets it, in dividers.
using vornesk::project::ClockPageSettings;

// HSE 8 MHz through the PLL times 9: SYSCLK and HCLK 72 MHz, PCLK1 36 MHz,
// ADCCLK 12 MHz.
ClockPageSettings F103At72() {
    ClockPageSettings c;
    c.device = vornesk::project::DeviceLine::F103;
    c.pllFromHse = true;
    c.pllMul = 9;
    c.sysClk = vornesk::clock::SysClkSource::Pll;
    c.apb1Divider = 2;
    c.adcDivider = 6;
    return c;
}

ClockPageSettings With(ClockPageSettings c, int ahb, int apb1, int apb2, int adc) {
    c.ahbDivider = ahb;
    c.apb1Divider = apb1;
    c.apb2Divider = apb2;
    c.adcDivider = adc;
    return c;
}

// STM32F100xx with its 24 MHz HSE as SYSCLK.
ClockPageSettings F100Hse24() {
    ClockPageSettings c;
    c.hseMHz = 24;
    c.sysClk = vornesk::clock::SysClkSource::Hse;
    return c;
}

struct Choice {
    int ahb;
    int apb;
    const char* clock;
    const char* error;
};

} // namespace

TEST(BaudRateAdvice, NearestExactRatesOnBothSides) {
    const struct {
        Frequency clock;
        unsigned long baud;
        Rate below;
        Rate above;
    } cases[] = {
        {Frequency::MHz(8), 9600, 8000, 10000},
        {Frequency::MHz(36), 9600, 9375, 10000},
        // An exact rate has exact neighbours of its own.
        {Frequency::MHz(72), 115200, 112500, 120000},
        {Frequency::Hz(2'666'000), 9600, 8600, 10664},
        // A slow clock shown in hertz.
        {Frequency::Hz(7812), 300, 279, 372},
        // BRR 0x0010 is the fastest exact rate: 500000 on 8 MHz, also for a
        // faster rate that still rounds to 0x0010 and for one out of reach.
        {Frequency::MHz(8), 500000, 400000, kNone},
        {Frequency::MHz(8), 510000, 500000, kNone},
        {Frequency::MHz(8), 600000, 500000, kNone},
        // 72 MHz / 1125 = 0xFA00; no divisor of 72 000 000 lies between it
        // and 0xFFFF, so nothing exact is slower.
        {Frequency::MHz(72), 1099, kNone, 1125},
        {Frequency::MHz(72), 1000, kNone, 1125},
        // No whole number of hertz, no whole rate divides it.
        {Frequency::Ratio(9765, 10), 30, kNone, kNone},
        {Frequency::MHz(8) / 3, 9600, kNone, kNone},
        // No clock at all.
        {Frequency(), 9600, kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.clock) + " " + std::to_string(c.baud));
        const auto rates = NearestExactRates(c.clock, c.baud);
        EXPECT_EQ(rates.below, c.below);
        EXPECT_EQ(rates.above, c.above);
        for (const Rate& rate : {rates.below, rates.above})
            EXPECT_TRUE(!rate || PageShowsNoError(c.clock, *rate)) << rate.value_or(0);
        // Nearest: the page finds no error of 0 in between.
        if (!rates.below || !rates.above)
            continue;
        for (unsigned long rate = *rates.below + 1; rate < *rates.above; ++rate)
            ASSERT_FALSE(rate != c.baud && PageShowsNoError(c.clock, rate)) << rate;
    }
}

TEST(BaudRateAdvice, BetterBusClocksWithinTheDeviceLimits) {
    const struct {
        const char* name;
        ClockPageSettings clock;
        int usart;
        const char* baud;
        std::vector<Choice> choices;
    } cases[] = {
        {"APB2 halved: undivided gives 0", With(F103At72(), 1, 2, 2, 6), 1, "115200", {{1, 1, "72MHz", "0"}}},
        {"undivided would take ADCCLK to 18 MHz", With(F103At72(), 1, 2, 2, 4), 1, "115200", {}},
        {"PCLK1 at its 36 MHz limit", F103At72(), 2, "115200", {}},
        {"AHB undivided, PCLK1 stays at 36 MHz",
         With(F103At72(), 2, 2, 1, 6),
         1,
         "115200",
         {{1, 1, "72MHz", "0"}}},
        {"AHB undivided would take PCLK1 to 72 MHz", With(F103At72(), 2, 1, 1, 6), 1, "115200", {}},
        // Smallest error first; 36 MHz keeps the AHB divider and halves APB2
        // no more, though AHB undivided with APB2 halved gives it too.
        {"AHB halved, APB2 by 16",
         With(F103At72(), 2, 2, 16, 6),
         1,
         "38400",
         {{1, 1, "72MHz", "0"},
          {2, 1, "36MHz", "-0.0533333333333333"},
          {2, 2, "18MHz", "-0.0533333333333333"},
          {2, 4, "9MHz", "0.16"},
          {2, 8, "4.5MHz", "0.16"}}},
        {"8 MHz is already the best", ClockPageSettings{}, 1, "9600", {}},
        {"the error's size counts, not its sign",
         With(ClockPageSettings{}, 1, 1, 4, 2),
         1,
         "9600",
         {{1, 1, "8MHz", "0.04"}, {1, 2, "4MHz", "-0.08"}}},
        {"USART3 varies APB1",
         With(F100Hse24(), 1, 16, 1, 2),
         3,
         "19200",
         {{1, 1, "24MHz", "0"}, {1, 2, "12MHz", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto choices = BetterBusClocks(vornesk::project::TreeSettingsOf(c.clock), c.usart, c.baud);
        ASSERT_TRUE(choices.ok()) << choices.error();
        ASSERT_EQ(choices->size(), c.choices.size());
        for (std::size_t i = 0; i < c.choices.size(); ++i) {
            SCOPED_TRACE(c.choices[i].clock);
            const auto& choice = (*choices)[i];
            EXPECT_EQ(choice.ahbDivider, c.choices[i].ahb);
            EXPECT_EQ(choice.apbDivider, c.choices[i].apb);
            EXPECT_EQ(choice.clockText, c.choices[i].clock);
            EXPECT_EQ(choice.rate.errorText, c.choices[i].error);
        }
    }
}

TEST(BaudRateAdvice, NoBusClocksForARefusedRate) {
    const struct {
        int usart;
        const char* baud;
        const char* saying;
    } cases[] = {
        {1, "abc", "«abc» — не целое число"},
        {1, "", "не задана"},
        {1, "600000", "недостижима при PCLK2 = 8MHz"},
        // USARTDIV 0.98 would round up to 0x0010.
        {1, "510000", "меньше 0x0010"},
        {1, "9000000", "больше 4500000"},
        // Too slow for 8 MHz, though APB1 halved would reach it: the page
        // refuses the rate, and the assistant follows the page.
        {2, "100", "недостижима при PCLK1 = 8MHz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        const auto choices = BetterBusClocks(vornesk::project::TreeSettingsOf({}), c.usart, c.baud);
        ASSERT_FALSE(choices.ok());
        EXPECT_NE(choices.error().find(c.saying), std::string::npos) << choices.error();
    }
}

// The exact rates offered are ones the USART can take: none above the clock / 16.
TEST(BaudRateAdvice, NothingFasterThanTheClockOverSixteen) {
    for (const Frequency clock :
         {Frequency::MHz(8), Frequency::MHz(36), Frequency::MHz(72), Frequency::Hz(7812)}) {
        SCOPED_TRACE(Shown(clock));
        const long double fastest = clock.hz() / 16;
        for (const unsigned long baud : {9600ul, 115200ul, 4'500'000ul}) {
            const auto rates = NearestExactRates(clock, baud);
            for (const auto& rate : {rates.below, rates.above})
                EXPECT_TRUE(!rate || *rate <= fastest) << baud << ": " << *rate;
        }
    }
}
