/*
 * Checks the pinout tables of the F100 and F103 lines cell by cell, blanks included. A
 * parameterized test turns each table into a grid and compares it with a text fixture, so one body
 * serves both lines. The plain tests then pin selected cells directly: where the two lines differ,
 * which pin lacks the FT mark, and which cells carry blanks for alignment.
 */
#include "reference/PinoutTables.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vornesk::reference;

namespace {

// A fixture row reads "|cell 0|cell 1|...|cell 5|": the bars make every
// leading, inner and trailing blank of a cell visible.
std::vector<std::vector<std::string>> ReadGridFixture(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : vornesk::testing::SplitLines(vornesk::testing::ReadFixture(name))) {
        std::vector<std::string> cells;
        // Drops the opening bar, which would otherwise yield an empty first cell. An empty fixture
        // line makes substr throw.
        std::istringstream in(line.substr(1));
        std::string cell;
        // The closing bar ends the last cell, so an empty last cell is kept and no extra one
        // appears after it: "a||" gives "a" and "".
        while (std::getline(in, cell, '|'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

struct TableCase {
    const char* name;
    const PinTable& (*table)();
    const char* fixture;
};

// GoogleTest finds this by argument lookup and shows the table's name instead of the struct's raw
// bytes.
void PrintTo(const TableCase& c, std::ostream* out) {
    *out << c.name;
}

class PinoutGridTest : public ::testing::TestWithParam<TableCase> {};

} // namespace

TEST_P(PinoutGridTest, EveryCellMatchesTheFixture) {
    const PinGrid grid = PinoutGrid(GetParam().table());
    const auto expected = ReadGridFixture(GetParam().fixture);
    // The size checks are fatal because the loops index the fixture by these counts; a short
    // fixture would be read past its end.
    ASSERT_EQ(expected.size(), std::size_t(kRowCount)) << GetParam().fixture;
    for (int row = 0; row < kRowCount; ++row) {
        ASSERT_EQ(expected[row].size(), std::size_t(kColumnCount)) << "fixture row " << row;
        for (int column = 0; column < kColumnCount; ++column)
            EXPECT_EQ(grid[row][column], expected[row][column]) << "cell (" << column << ", " << row << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(BothLines, PinoutGridTest,
                         ::testing::Values(TableCase{"F100", &PinoutF100, "reference/pinout_f100.txt"},
                                           TableCase{"F103", &PinoutF103, "reference/pinout_f103.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PinoutTables, TheLinesDifferWhereTheirPeripheralsDiffer) {
    // Pin 32: only the F103 line has CAN and USB on PA11.
    const PinRow& pa11F100 = PinoutF100()[31];
    EXPECT_EQ(pa11F100.pinName, "PA11");
    EXPECT_EQ(pa11F100.level, " FT  ");
    EXPECT_EQ(pa11F100.mainFunction, "PA11");
    EXPECT_EQ(pa11F100.altDefault, "USART1_CTS / TIM1_CH4");
    EXPECT_EQ(pa11F100.altRemap, "");
    EXPECT_EQ(PinoutF103()[31].altDefault, "USART1_CTS / CANRX / TIM1_CH4 / USBDM");

    // Pin 41 (PB5) is the one GPIO among the FT pins around it that is not 5-volt tolerant.
    for (const PinTable* table : {&PinoutF100(), &PinoutF103()}) {
        EXPECT_EQ((*table)[40].pinName, "PB5");
        // An untolerant pin has a wholly empty cell, not one filled with blanks.
        EXPECT_EQ((*table)[40].level, "");
        EXPECT_EQ((*table)[39].level, " FT  ");
        EXPECT_EQ((*table)[41].level, " FT  ");
    }
}

TEST(PinoutTables, BlanksThatAlignTheColumnsAreKept) {
    const auto& header = PinoutHeader();
    EXPECT_EQ(header[4], "          Alternate functions default");
    EXPECT_EQ(header[5], "  Alternate functions remap");

    const std::string_view pb0 = PinoutF100()[17].altDefault;
    // Gives a readable count if the leading blanks change; the next check covers the whole cell,
    // its trailing blank included.
    EXPECT_EQ(pb0.find_first_not_of(' '), 13u);
    EXPECT_EQ(pb0, "             ADC1_IN8 / TIM3_CH3 ");
    EXPECT_EQ(PinoutF103()[17].altDefault, "             ADC12_IN8 / TIM3_CH3 ");

    const PinGrid grid = PinoutGrid(PinoutF100());
    EXPECT_EQ(grid[20][2], " FT  ");
    // Row 0 of the grid is the header, so the pins start at row 1, unlike in the table itself.
    EXPECT_EQ(grid[0][4], header[4]);
}
