/*
 * Checks the conversions between numbers and their text forms, each from a table or list of inputs
 * with exact expected results. Formatting goes one way, from long double or integer to text. The
 * parsers go the other way and return an optional, empty when any part of the text does not fit.
 * Leading spaces and oversized numbers are treated differently from one parser to the next, and
 * the lists of bad input fix those differences.
 */
#include "text/NumberText.h"

#include <gtest/gtest.h>

using namespace vornesk::text;

TEST(FormatGeneral, FifteenSignificantDigitsNoTrailingZeros) {
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {8, "8"},
        {72, "72"},
        {0.5L, "0.5"},
        {8.0L / 3, "2.66666666666667"},
        {-0.0533333333333333333L, "-0.0533333333333333"},
        {-0.124444444444444444L, "-0.124444444444444"},
        {0.0009765625L, "0.0009765625"},
        {0.00001L, "0.00001"},
        {7.62939453125E-6L, "7.62939453125E-6"},
        {115200, "115200"},
        {1234567.25L, "1234567.25"},
        {99999999999999.9L, "99999999999999.9"},
        {1e15L, "1E15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(c.value), c.text) << static_cast<double>(c.value);
}

// Digits are cut, not rounded: 8/3 gives 2.666, not 2.667. The point counts as one of the five
// characters, and one left at the end is dropped, so 7812.5 Hz becomes 7812Hz. Here 0.01 still
// reads in MHz while 0.0078125 is already shown in Hz.
TEST(FormatMHz, CutsToFiveCharactersAndShowsSlowClocksInHz) {
    const struct {
        long double mhz;
        const char* text;
    } cases[] = {
        {8, "8MHz"},
        {72, "72MHz"},
        {8.0L / 3, "2.666MHz"},
        {0.5L, "0.5MHz"},
        {0.032768L, "0.032MHz"},
        {0.01L, "0.01MHz"},
        {0.0009765625L, "976.5Hz"},
        {4.0L / 16 / 512, "488.2Hz"},
        {0.0078125L, "7812Hz"},
        {7.62939453125E-6L, "7.629Hz"},
        {0.00001L, "10Hz"},
        {0.000122L, "122Hz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMHz(c.mhz), c.text) << static_cast<double>(c.mhz);
}

// One leading space is accepted here, though ParseDecimal refuses " 1". The unit is required, so a
// bare "8" fails.
TEST(FreqTextToMHz, ReadsBothUnitsAndRejectsOtherText) {
    EXPECT_EQ(FreqTextToMHz("8MHz"), 8);
    EXPECT_EQ(FreqTextToMHz(" 8MHz"), 8);
    EXPECT_EQ(FreqTextToMHz("2.666MHz"), 2.666L);
    EXPECT_EQ(FreqTextToMHz("976.5Hz"), 976.5L / 1'000'000);
    EXPECT_EQ(FreqTextToMHz("7812Hz"), 7812.0L / 1'000'000);
    for (const char* bad : {"", "MHz", "Hz", "8", " MHz", "abcMHz", "1,5MHz", "0x10MHz", "infMHz", "8kHz"})
        EXPECT_FALSE(FreqTextToMHz(bad).has_value()) << bad;
}

TEST(ParseDecimal, AcceptsOnlyPlainDecimalText) {
    EXPECT_EQ(ParseDecimal("12"), 12);
    EXPECT_EQ(ParseDecimal("-1.5"), -1.5L);
    EXPECT_EQ(ParseDecimal(".5"), 0.5L);
    EXPECT_EQ(ParseDecimal("1e3"), 1000);
    // "1e99999" has a valid form but overflows long double, so it is refused instead of becoming
    // infinity.
    for (const char* bad : {"", " 1", "1 ", ".", "+", "1e", "0x1A", "nan", "1,5", "1e99999"})
        EXPECT_FALSE(ParseDecimal(bad).has_value()) << bad;
}

TEST(Hex, UpperCaseWithFixedDigits) {
    EXPECT_EQ(Hex(0x1D4, 4), "01D4");
    EXPECT_EQ(Hex(0xffff, 4), "FFFF");
    EXPECT_EQ(Hex(0x7FFF, 5), "07FFF");
}

// Unlike ParseDecimal, this one answers overflow with UINT64_MAX, so a caller's upper limit check
// still rejects the number.
TEST(WholeNumber, DigitsOnlyAndTooLargeStaysTooLarge) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"0", 0},
        {"007", 7},
        {"4500000", 4'500'000},
        {"18446744073709551615", UINT64_MAX},
        // Beyond 64 bits a number still compares beyond every limit.
        {"18446744073709551616", UINT64_MAX},
        {"99999999999999999999999", UINT64_MAX},
        {"", std::nullopt},
        {"+1", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"１", std::nullopt}, // a full-width digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeNumber(c.text), c.value) << "'" << c.text << "'";
}
