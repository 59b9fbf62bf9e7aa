#include "usart/BaudRate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

using vornesk::clock::Frequency;
using vornesk::usart::ComputeBaudRate;

namespace {

constexpr Frequency MHz(std::uint64_t mhz) {
    return Frequency::MHz(mhz);
}

constexpr Frequency Hz(std::uint64_t hz) {
    return Frequency::Hz(hz);
}

std::string Shown(const Frequency& clock) {
    return std::to_string(clock.numerator()) + "/" + std::to_string(clock.denominator()) + " Hz";
}

} // namespace

TEST(BaudRate, RegisterValueAndErrorOfListedAndTypedRates) {
    const struct {
        Frequency clock;
        const char* baud;
        const char* brr;
        const char* error;
    } cases[] = {
        {MHz(8), "9600", "0x0341", "0.04"},
        {MHz(8), "115200", "0x0045", "0.64"},
        {MHz(8), "19200", "0x01A1", "-0.08"},
        {MHz(36), "115200", "0x0139", "-0.16"},
        {MHz(72), "9600", "0x1D4C", "0"},
        {MHz(72), "76800", "0x03AA", "-0.0533333333333333"},
        // R = 15.5625 rounds up to 16 and carries: mantissa 22, fraction 0.
        {MHz(27), "76800", "0x0160", "-0.124444444444444"},
        // Rates typed outside the list.
        {MHz(72), "250000", "0x0120", "0"},
        {MHz(72), "09600", "0x1D4C", "0"},
        // A clock that is no whole number of hertz: 8 MHz / 3, 14400 baud:
        // 2666666.67 / 14400 = 185.19 sixteenths.
        {Frequency::Ratio(8'000'000, 3), "14400", "0x00B9", "0.1"},
        // Both ends of the register.
        {MHz(8), "500000", "0x0010", "0"},
        {MHz(72), "1125", "0xFA00", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.clock) + " " + c.baud);
        const auto result = ComputeBaudRate("PCLK2", c.clock, c.baud);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result->brrText, c.brr);
        EXPECT_EQ(result->errorText, c.error);
        EXPECT_TRUE(result.error().empty());
    }
}

TEST(BaudRate, LeadingZerosDoNotChangeTheRate) {
    const auto result = ComputeBaudRate("PCLK2", MHz(8), "0009600");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->baud, 9600u);
    EXPECT_EQ(result->brr, 0x341u);
}

TEST(BaudRate, RejectsTextsThatAreNoRateAbove0WithAMessage) {
    const struct {
        Frequency clock;
        const char* baud;
        const char* saying; // a part of the message the user must see
    } cases[] = {
        {MHz(8), "", "не задана"},
        {MHz(8), "abc", "«abc» — не целое число"},
        {MHz(8), "1.5", "«1.5» — не целое число"},
        {MHz(8), "9600 ", "не целое число"},
        {MHz(8), "+9600", "не целое число"},
        {MHz(8), "0", "не может быть равна 0"},
        {MHz(8), "000", "не может быть равна 0"},
        {MHz(8), "-5", "«-5» меньше 0"},
        {MHz(8), "576000", "Скорость 576000 бод недостижима при PCLK2 = 8MHz"},
        {MHz(8), "4500001", "больше 4500000"},
        {MHz(8), "99999999999999999999999", "больше 4500000"},
        {MHz(72), "100", "Скорость 100 бод недостижима при PCLK2 = 72MHz"},
        {MHz(72), "1098", "больше 0xFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.clock) + " '" + c.baud + "'");
        const auto result = ComputeBaudRate("PCLK2", c.clock, c.baud);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error().find(c.saying), std::string::npos) << result.error();
    }
}

TEST(BaudRate, UnreachableRateNamesTheClockAndTheRatesThatWork) {
    EXPECT_EQ(ComputeBaudRate("PCLK2", MHz(8), "576000").error(),
              "Скорость 576000 бод недостижима при PCLK2 = 8MHz: USART_BRR получается меньше 0x0010 "
              "(быстрее PCLK2 / 16 USART не работает). Допустимы скорости примерно от 123 до 500000 бод.");
    EXPECT_EQ(ComputeBaudRate("PCLK1", MHz(72), "0100").error(),
              "Скорость 100 бод недостижима при PCLK1 = 72MHz: USART_BRR получается больше 0xFFFF. "
              "Допустимы скорости примерно от 1099 до 4500000 бод.");
}

TEST(BaudRate, RangeEndsInTheMessageAreReachable) {
    // The bounds the message offers must themselves give a register value.
    // 384 MHz: an STM32F100xx PLL set far beyond its limit; the file's top still holds.
    for (const Frequency clock :
         {MHz(8), MHz(72), MHz(36), Frequency::Ratio(8'000'000, 3), Hz(500'000), MHz(384)}) {
        SCOPED_TRACE(Shown(clock));
        const std::string message = ComputeBaudRate("PCLK1", clock, "1").error();
        const std::string lead = "примерно от ";
        std::istringstream range(message.substr(message.find(lead) + lead.size()));
        std::string slowest, word, fastest;
        range >> slowest >> word >> fastest;
        ASSERT_EQ(word, "до") << message;
        EXPECT_TRUE(ComputeBaudRate("PCLK1", clock, slowest).ok()) << slowest;
        EXPECT_TRUE(ComputeBaudRate("PCLK1", clock, fastest).ok()) << fastest;
        EXPECT_FALSE(ComputeBaudRate("PCLK1", clock, std::to_string(std::stoul(slowest) - 1)).ok());
        EXPECT_FALSE(ComputeBaudRate("PCLK1", clock, std::to_string(std::stoul(fastest) + 1)).ok());
    }
}

// The register's two ends. USARTDIV >= 1 is the fastest setting (BRR 0x0010,
// the clock / 16): a faster rate is refused even where rounding the fraction
// would carry it up to 0x0010. BRR 0xFFFF is the slowest.
TEST(BaudRate, RegisterEndsFromBothSides) {
    const struct {
        Frequency clock;
        const char* baud;
        const char* brr; // nullptr: refused
    } cases[] = {
        {MHz(8), "500000", "0x0010"},
        {MHz(8), "500001", nullptr}, // USARTDIV 0.99998 would round to 0x0010
        {MHz(8), "510000", nullptr},
        {MHz(72), "4500000", "0x0010"},
        {MHz(72), "4600000", nullptr}, // once accepted by the page and refused by the file
        {MHz(36), "2250000", "0x0010"},
        {MHz(36), "2250001", nullptr},
        {Hz(65535), "1", "0xFFFF"},
        {Frequency::Ratio(655'355, 10), "1", nullptr}, // a half rounds up past 0xFFFF
        {Frequency::Ratio(655'354'999, 10'000), "1", "0xFFFF"},
        {Hz(65536), "1", nullptr},
        {MHz(72), "1099", "0xFFEA"},
        {MHz(72), "1098", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.clock) + " " + c.baud);
        const auto result = ComputeBaudRate("PCLK2", c.clock, c.baud);
        if (c.brr) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(result->brrText, c.brr);
        } else {
            EXPECT_FALSE(result.ok()) << result->brrText;
        }
    }
}

// What a project may hold as a rate, whatever its clock: the page, the file
// and the generator ask the same function.
TEST(BaudRate, TypedRatesAProjectMayHold) {
    using vornesk::usart::kBaudRates;
    using vornesk::usart::TypedBaudRate;
    EXPECT_EQ(kBaudRates.max, 72'000'000u / 16);
    const struct {
        const char* typed;
        unsigned long rate; // 0: refused
    } cases[] = {{"1", 1},
                 {"0", 0},
                 {"4500000", 4'500'000},
                 {"4500001", 0},
                 {"09600", 9600},
                 {"", 0},
                 {"-1", 0},
                 {"+1", 0},
                 {"1 ", 0},
                 {"1e3", 0},
                 {"18446744073709551617", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "'");
        const auto rate = TypedBaudRate(c.typed);
        EXPECT_EQ(rate.ok(), c.rate != 0) << rate.error();
        if (rate) {
            EXPECT_EQ(*rate, c.rate);
        }
    }
}
