#include "usart/BaudRate.h"

#include <gtest/gtest.h>

#include <sstream>

using vornesk::usart::ComputeBaudRate;

TEST(BaudRate, RegisterValueAndErrorOfListedAndTypedRates) {
    const struct {
        const char* clock;
        const char* baud;
        const char* brr;
        const char* error;
    } cases[] = {
        {"8MHz", "9600", "0x0341", "0.04"},
        {"8MHz", "115200", "0x0045", "0.64"},
        {"8MHz", "19200", "0x01A1", "-0.08"},
        {"36MHz", "115200", "0x0139", "-0.16"},
        {"72MHz", "9600", "0x1D4C", "0"},
        {"72MHz", "76800", "0x03AA", "-0.0533333333333333"},
        // R = 15.5625 rounds up to 16 and carries: mantissa 22, fraction 0.
        {"27MHz", "76800", "0x0160", "-0.124444444444444"},
        // Rates typed outside the list.
        {"72MHz", "250000", "0x0120", "0"},
        {"72MHz", "09600", "0x1D4C", "0"},
        {" 8MHz", "9600", "0x0341", "0.04"},
        // Both ends of the register.
        {"8MHz", "500000", "0x0010", "0"},
        {"72MHz", "1125", "0xFA00", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + " " + c.baud);
        const auto result = ComputeBaudRate("PCLK2", c.clock, c.baud);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result->brrText, c.brr);
        EXPECT_EQ(result->errorText, c.error);
        EXPECT_TRUE(result.error().empty());
    }
}

TEST(BaudRate, LeadingZerosDoNotChangeTheRate) {
    const auto result = ComputeBaudRate("PCLK2", "8MHz", "0009600");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->baud, 9600u);
    EXPECT_EQ(result->brr, 0x341u);
}

TEST(BaudRate, RejectsTextsThatAreNoRateAbove0WithAMessage) {
    const struct {
        const char* clock;
        const char* baud;
        const char* saying; // a part of the message the user must see
    } cases[] = {
        {"8MHz", "", "не задана"},
        {"8MHz", "abc", "«abc» — не целое число"},
        {"8MHz", "1.5", "«1.5» — не целое число"},
        {"8MHz", "9600 ", "не целое число"},
        {"8MHz", "+9600", "не целое число"},
        {"8MHz", "0", "не может быть равна 0"},
        {"8MHz", "000", "не может быть равна 0"},
        {"8MHz", "-5", "«-5» меньше 0"},
        {"8MHz", "576000", "Скорость 576000 бод недостижима при PCLK2 = 8MHz"},
        {"8MHz", "4500001", "больше 4500000"},
        {"8MHz", "99999999999999999999999", "больше 4500000"},
        {"72MHz", "100", "Скорость 100 бод недостижима при PCLK2 = 72MHz"},
        {"72MHz", "1098", "больше 0xFFFF"},
        {"abc", "9600", "Не удалось прочитать частоту PCLK2 «abc»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + " '" + c.baud + "'");
        const auto result = ComputeBaudRate("PCLK2", c.clock, c.baud);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error().find(c.saying), std::string::npos) << result.error();
    }
}

TEST(BaudRate, UnreachableRateNamesTheClockAndTheRatesThatWork) {
    EXPECT_EQ(ComputeBaudRate("PCLK2", "8MHz", "576000").error(),
              "Скорость 576000 бод недостижима при PCLK2 = 8MHz: USART_BRR получается меньше 0x0010 "
              "(быстрее PCLK2 / 16 USART не работает). Допустимы скорости примерно от 123 до 500000 бод.");
    EXPECT_EQ(ComputeBaudRate("PCLK1", "72MHz", "0100").error(),
              "Скорость 100 бод недостижима при PCLK1 = 72MHz: USART_BRR получается больше 0xFFFF. "
              "Допустимы скорости примерно от 1099 до 4500000 бод.");
}

TEST(BaudRate, RangeEndsInTheMessageAreReachable) {
    // The bounds the message offers must themselves give a register value.
    // 384 MHz: an STM32F100xx PLL set far beyond its limit; the file's top still holds.
    for (const char* clock : {"8MHz", "72MHz", "36MHz", "2.666MHz", "0.5MHz", "384MHz"}) {
        SCOPED_TRACE(clock);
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
        const char* clock;
        const char* baud;
        const char* brr; // nullptr: refused
    } cases[] = {
        {"8MHz", "500000", "0x0010"},
        {"8MHz", "500001", nullptr}, // USARTDIV 0.99998 would round to 0x0010
        {"8MHz", "510000", nullptr},
        {"72MHz", "4500000", "0x0010"},
        {"72MHz", "4600000", nullptr}, // once accepted by the page and refused by the file
        {"36MHz", "2250000", "0x0010"},
        {"36MHz", "2250001", nullptr},
        {"65535Hz", "1", "0xFFFF"},
        {"65535.6Hz", "1", nullptr}, // the fraction rounds up to 16 and carries past 0xFFF
        {"65536Hz", "1", nullptr},
        {"72MHz", "1099", "0xFFEA"},
        {"72MHz", "1098", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + " " + c.baud);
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
