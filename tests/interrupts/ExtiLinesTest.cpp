// The EXTI lines of both lines' devices: the AFIO_EXTICR field of each pin
// line, the vector and IRQ number of every line from the device's vector
// table, the shared vectors' dispatch names and the chip's own lines.

#include "interrupts/ExtiLines.h"

#include <gtest/gtest.h>

#include <set>

using namespace vornesk::interrupts;
using vornesk::firmware::DefaultDevice;
using vornesk::firmware::Line;

namespace {

TEST(ExtiLines, RoutesEachPinThroughItsExticrField) {
    const struct {
        char port;
        int bit;
        // EXTICR registers count from 1 with four lines each, so the number is bit / 4 + 1 and the
        // field starts at bit 4 * (bit % 4). For C13 that gives register 4 and shift 4: mask
        // 0x00F0, and port C, index 2 from A, becomes 0x0020.
        int exticr;
        std::uint32_t mask;
        std::uint32_t value;
    } cases[] = {
        {'A', 0, 1, 0x000F, 0x0000},  {'B', 0, 1, 0x000F, 0x0001},  {'C', 3, 1, 0xF000, 0x2000},
        {'D', 4, 2, 0x000F, 0x0003},  {'B', 9, 3, 0x00F0, 0x0010},  {'C', 13, 4, 0x00F0, 0x0020},
        {'G', 15, 4, 0xF000, 0x6000}, {'E', 10, 3, 0x0F00, 0x0400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("P") + c.port + std::to_string(c.bit));
        const auto route = RouteOf(c.port, c.bit);
        // Stops here on an empty route, since the checks below dereference it.
        ASSERT_TRUE(route);
        EXPECT_EQ(route->line, c.bit);
        EXPECT_EQ(route->exticr, c.exticr);
        EXPECT_EQ(route->mask, c.mask);
        EXPECT_EQ(route->value, c.value);
        // The table has no shift column; moving the mask down by the shift must leave exactly the
        // four bits of one field.
        EXPECT_EQ(route->mask >> route->shift, 0xFU);
    }
    // Ports end at G and pin bits at 15, and the port letter must be upper case; anything else
    // yields no route.
    EXPECT_FALSE(RouteOf('H', 0));
    EXPECT_FALSE(RouteOf('A', 16));
    EXPECT_FALSE(RouteOf('a', 1));
}

TEST(ExtiLines, GivesEveryLineItsVector) {
    const struct {
        int line;
        const char* handler;
        const char* irq;
        int f100, f103; // the IRQ numbers; -2: the line is not there
        bool shared;
        // Empty where the line has a vector to itself.
        const char* dispatch;
    } cases[] = {
        {0, "EXTI0_IRQHandler", "EXTI0_IRQn", 6, 6, false, ""},
        {4, "EXTI4_IRQHandler", "EXTI4_IRQn", 10, 10, false, ""},
        {5, "EXTI9_5_IRQHandler", "EXTI9_5_IRQn", 23, 23, true, "VorneskExti5"},
        {9, "EXTI9_5_IRQHandler", "EXTI9_5_IRQn", 23, 23, true, "VorneskExti9"},
        {10, "EXTI15_10_IRQHandler", "EXTI15_10_IRQn", 40, 40, true, "VorneskExti10"},
        {15, "EXTI15_10_IRQHandler", "EXTI15_10_IRQn", 40, 40, true, "VorneskExti15"},
        {16, "PVD_IRQHandler", "PVD_IRQn", 1, 1, false, ""},
        {17, "RTCAlarm_IRQHandler", "RTCAlarm_IRQn", 41, 41, false, ""},
        {18, "USBWakeUp_IRQHandler", "USBWakeUp_IRQn", -2, 42, false, ""},
    };
    for (const Line family : {Line::F100, Line::F103}) {
        // The table is checked against each family's default device only; the loop over all
        // devices further down ties the rest to these numbers.
        const auto& device = DefaultDevice(family);
        const std::vector<ExtiLine> lines = ExtiLinesOf(device);
        EXPECT_EQ(lines.size(), family == Line::F103 ? 19U : 18U);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Entries stand in line order without gaps, so an index is also a line number.
            EXPECT_EQ(lines[i].line, static_cast<int>(i));
            EXPECT_EQ(lines[i].bit(), 1U << i);
            EXPECT_GE(lines[i].number, 0) << lines[i].handler << " is not in the vector table";
            EXPECT_EQ(lines[i].source == ExtiSource::Pin, i < 16);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(device.name) + ", line " + std::to_string(c.line));
            const int number = family == Line::F103 ? c.f103 : c.f100;
            const auto line = ExtiLineOf(device, c.line);
            ASSERT_EQ(line.has_value(), number != -2);
            if (!line)
                continue;
            EXPECT_EQ(line->handler, c.handler);
            EXPECT_EQ(line->irq, c.irq);
            EXPECT_EQ(line->number, number);
            EXPECT_EQ(line->shared, c.shared);
            EXPECT_EQ(line->dispatch, c.dispatch);
        }
    }
    // Every high-density table holds them at the same words.
    for (const auto& device : vornesk::firmware::Devices())
        for (const ExtiLine& line : ExtiLinesOf(device))
            EXPECT_EQ(line.number, ExtiLineOf(DefaultDevice(device.line), line.line)->number)
                << device.name << " " << line.handler;
    // One past the last F103 line, then one below the first.
    EXPECT_FALSE(ExtiLineOf(DefaultDevice(Line::F103), 19));
    EXPECT_FALSE(ExtiLineOf(DefaultDevice(Line::F103), -1));
}

TEST(ExtiLines, NamesOneDispatchFunctionPerSharedLine) {
    // Each shared line's name is its own, so the user replaces one reaction.
    std::set<std::string> names;
    for (int line = 0; line < 20; ++line) {
        const std::string name = ExtiDispatchName(line);
        // Only 5 to 15 share a vector; the loop runs on to 19 to cover the chip's own lines and
        // one beyond.
        EXPECT_EQ(name.empty(), line < 5 || line > 15) << line;
        if (!name.empty())
            names.insert(name);
    }
    EXPECT_EQ(names.size(), 11U);
}

} // namespace
