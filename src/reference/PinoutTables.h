#pragma once

// The pin tables of the 48-pin LQFP48 package of both device lines, as the
// "Справка" page shows them: one row per pin with its name, 5-volt tolerance,
// function after reset and alternate functions without and with remapping.
// Every text is kept letter for letter, blanks inside and at the end included:
// the grid uses a fixed-pitch font and the blanks line the columns up.

#include <array>
#include <string>
#include <string_view>

namespace vornesk::reference {

inline constexpr int kPinCount = 48;
// Column 0 holds the pin number, columns 1..5 the texts of PinRow.
inline constexpr int kColumnCount = 6;
// Row 0 holds the column headers, row n the pin n.
inline constexpr int kRowCount = kPinCount + 1;

struct PinRow {
    std::string_view pinName;
    std::string_view level; // " FT  " for a 5-volt tolerant pin, else empty
    std::string_view mainFunction;
    std::string_view altDefault;
    std::string_view altRemap;
};

using PinTable = std::array<PinRow, kPinCount>;

// Index 0 is pin 1.
const PinTable& PinoutF100();
const PinTable& PinoutF103();

// Texts of row 0.
const std::array<std::string_view, kColumnCount>& PinoutHeader();

// The selector entries, in the order of the tables above.
inline constexpr std::string_view kSelectorF100 =
    "STM32F100x4, STM32F100x6, STM32F100x8, STM32F100xB      корпус LQFP48";
inline constexpr std::string_view kSelectorF103 =
    "STM32F103x6, STM32F103x8, STM32F103xB                               корпус LQFP48";

// The whole grid addressed as [row][column]: the header row, then one row per
// pin with its number in column 0. A blank cell is empty text, so filling a
// grid from it leaves nothing of a table shown before.
using PinGrid = std::array<std::array<std::string, kColumnCount>, kRowCount>;
PinGrid PinoutGrid(const PinTable& table);

} // namespace vornesk::reference
