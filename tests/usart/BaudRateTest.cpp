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
        {"8MHz", "99999999999999999999999", "меньше 0x0010"},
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
              "Скорость 576000 бод недостижима при PCLK2 = 8MHz: USART_BRR получается меньше 0x0010. "
              "Допустимы скорости примерно от 123 до 516129 бод.");
    EXPECT_EQ(ComputeBaudRate("PCLK1", "72MHz", "0100").error(),
              "Скорость 100 бод недостижима при PCLK1 = 72MHz: USART_BRR получается больше 0xFFFF. "
              "Допустимы скорости примерно от 1099 до 4645161 бод.");
}

TEST(BaudRate, RangeEndsInTheMessageAreReachable) {
    // The bounds the message offers must themselves give a register value.
    for (const char* clock : {"8MHz", "72MHz", "36MHz", "2.666MHz", "0.5MHz"}) {
        SCOPED_TRACE(clock);
        const std::string message = ComputeBaudRate("PCLK1", clock, "999999999").error();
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
