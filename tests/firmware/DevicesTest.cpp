/*
 * Checks the table that Devices() returns against values written out by hand, then the two lookups
 * built around it. The first test walks the table and judges each row it finds, so it can't notice
 * a row that is absent; the second asks for devices by a fixed list of names and fails on a gap.
 * The remaining tests pin down which names FindDevice accepts and which device DefaultDevice gives
 * for each line.
 */
#include "firmware/Devices.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace vornesk::firmware;

namespace {

// Every row against its name and the datasheets' device summaries: the name
// gives the line, the package (pin letter) and the flash (the letter after
// it); line and flash give the RAM and both macros. A row copied and half
// edited disagrees with its own name.
TEST(Devices, EveryRowMatchesItsNameAndTheDatasheets) {
    // Keyed by the tenth character of the name. The same letter can mean something else one place
    // later: in STM32F100RC the C is 256 KiB of flash, while in STM32F100C8 it is 48 pins.
    const std::map<char, std::pair<int, std::string_view>> pins = {{'T', {36, "VFQFPN36"}},
                                                                   {'C', {48, "LQFP48"}},
                                                                   {'R', {64, "LQFP64"}},
                                                                   {'V', {100, "LQFP100"}},
                                                                   {'Z', {144, "LQFP144"}}};
    const std::map<char, int> flash = {{'4', 16},  {'6', 32},  {'8', 64}, {'B', 128},
                                       {'C', 256}, {'D', 384}, {'E', 512}};
    struct Density {
        int ramKiB;
        std::string_view classic, current;
    };
    // Flash alone does not settle the rest: 128 KiB comes with 8 KiB of RAM on the F100 but 20 on
    // the F103. The two macros also change at different sizes, so each has its own column: from 32
    // to 64 KiB on the F100 the classic one changes and the current one stays.
    const std::map<std::pair<Line, int>, Density> byFlash = {
        {{Line::F100, 16}, {4, "STM32F10X_LD_VL", "STM32F100xB"}},
        {{Line::F100, 32}, {4, "STM32F10X_LD_VL", "STM32F100xB"}},
        {{Line::F100, 64}, {8, "STM32F10X_MD_VL", "STM32F100xB"}},
        {{Line::F100, 128}, {8, "STM32F10X_MD_VL", "STM32F100xB"}},
        {{Line::F100, 256}, {24, "STM32F10X_HD_VL", "STM32F100xE"}},
        {{Line::F100, 384}, {32, "STM32F10X_HD_VL", "STM32F100xE"}},
        {{Line::F100, 512}, {32, "STM32F10X_HD_VL", "STM32F100xE"}},
        {{Line::F103, 16}, {6, "STM32F10X_LD", "STM32F103x6"}},
        {{Line::F103, 32}, {10, "STM32F10X_LD", "STM32F103x6"}},
        {{Line::F103, 64}, {20, "STM32F10X_MD", "STM32F103xB"}},
        {{Line::F103, 128}, {20, "STM32F10X_MD", "STM32F103xB"}},
        {{Line::F103, 256}, {48, "STM32F10X_HD", "STM32F103xE"}},
        {{Line::F103, 384}, {64, "STM32F10X_HD", "STM32F103xE"}},
        {{Line::F103, 512}, {64, "STM32F10X_HD", "STM32F103xE"}},
    };

    std::set<std::string_view> names;
    bool seenF103 = false;
    for (const Device& device : Devices()) {
        SCOPED_TRACE(std::string(device.name));
        EXPECT_TRUE(names.insert(device.name).second) << "named twice";
        // Fatal, because the checks below index characters 9 and 10.
        ASSERT_EQ(device.name.size(), 11u);
        EXPECT_EQ(device.name.substr(0, 9), device.line == Line::F100 ? "STM32F100" : "STM32F103");
        // The value line first, then the performance line.
        seenF103 = seenF103 || device.line == Line::F103;
        // Once an F103 row has been seen the flag stays set, so a later F100 row fails here.
        EXPECT_EQ(device.line, seenF103 ? Line::F103 : Line::F100);

        ASSERT_TRUE(pins.contains(device.name[9]));
        EXPECT_EQ(device.pinCount, pins.at(device.name[9]).first);
        EXPECT_EQ(device.package, pins.at(device.name[9]).second);
        ASSERT_TRUE(flash.contains(device.name[10]));
        EXPECT_EQ(device.flashKiB, flash.at(device.name[10]));

        // A line and flash size without an entry makes at() throw, which ends the test as a
        // failure.
        const Density& density = byFlash.at({device.line, device.flashKiB});
        EXPECT_EQ(device.ramKiB, density.ramKiB);
        EXPECT_EQ(device.classicMacro, density.classic);
        EXPECT_EQ(device.currentMacro, density.current);
        EXPECT_EQ(IsHighDensity(device), device.flashKiB >= 256);
    }
}

// The 48-, 64- and 100-pin devices of both lines in every flash size they are
// made in, and the 36-pin STM32F103.
TEST(Devices, OffersEveryFlashSizeOfEachPackage) {
    // 48-pin names stop at 128 KiB and 100-pin names start at 64. Further rows in the table do not
    // fail this test.
    for (const char* name :
         {"STM32F100C4", "STM32F100C6", "STM32F100C8", "STM32F100CB", "STM32F100R4", "STM32F100R6",
          "STM32F100R8", "STM32F100RB", "STM32F100RC", "STM32F100RD", "STM32F100RE", "STM32F100V8",
          "STM32F100VB", "STM32F100VC", "STM32F100VD", "STM32F100VE", "STM32F103T4", "STM32F103T6",
          "STM32F103T8", "STM32F103TB", "STM32F103C4", "STM32F103C6", "STM32F103C8", "STM32F103CB",
          "STM32F103R4", "STM32F103R6", "STM32F103R8", "STM32F103RB", "STM32F103RC", "STM32F103RD",
          "STM32F103RE", "STM32F103V8", "STM32F103VB", "STM32F103VC", "STM32F103VD", "STM32F103VE"})
        EXPECT_NE(FindDevice(name), nullptr) << name;
}

TEST(Devices, FindDeviceTakesExactNamesOnly) {
    // Compares addresses, so the result must be the table's own element, not an equal copy.
    for (const Device& device : Devices())
        EXPECT_EQ(FindDevice(device.name), &device) << device.name;
    // Near misses give null, not the closest device: wrong case, a character short, a package
    // suffix, stray spaces.
    for (const char* name : {"STM32F103c8", "stm32f103c8", "STM32F103C", "STM32F103C8T6", " STM32F103C8",
                             "STM32F103C8 ", "STM32F105RC", "STM32F103RG", "F103C8", ""})
        EXPECT_EQ(FindDevice(name), nullptr) << '"' << name << '"';
}

TEST(Devices, DefaultsAreTheBoardsOfEachLine) {
    EXPECT_EQ(DefaultDevice(Line::F100).name, "STM32F100RB");
    EXPECT_EQ(DefaultDevice(Line::F103).name, "STM32F103C8");
    for (const Line line : {Line::F100, Line::F103})
        EXPECT_EQ(DefaultDevice(line).line, line);
}

} // namespace
