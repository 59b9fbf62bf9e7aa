/*
 * Fixes the texts the clock diagram offers: list items, register field values and code lines. One
 * helper walks the lists and flattens the results into a single vector of lines, which is compared
 * with a fixture. A second test spells the short lists out and ties the number in each AHB, APB
 * and ADC item to the divider function. The item's index is the key they all share, so a list and
 * the functions that take its index must keep the same order.
 */
#include "clock/ClockFields.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

using namespace vornesk::clock;

namespace {

// Every list item with its field text and the lines its handler shows, in the
// order of the lists on the diagram; compared with the register snippets as
// the firmware developer copies them.
std::vector<std::string> EverySnippet() {
    std::vector<std::string> out;
    // Takes a vector by value, so it accepts both a braced list of strings and a snippet function
    // that returns several lines.
    auto add = [&](std::vector<std::string> lines) { out.insert(out.end(), lines.begin(), lines.end()); };

    // to_string turns the bool into an int, so the heads read "[PLLSRC 0]" and "[PLLSRC 1]".
    for (bool hse : {false, true})
        add({"[PLLSRC " + std::to_string(hse) + "] " + PllSourceFieldText(hse), PllSourceSnippet(hse)});

    const auto prediv = Prediv1Items();
    // One index serves the item, its field text, its caption and its snippet; if one of them were
    // shifted, the fixture comparison would show it.
    for (int i = 0; i < static_cast<int>(prediv.size()); ++i) {
        out.push_back("[PREDIV1 " + prediv[i] + "] " + Prediv1FieldText(i) + " " + HseDividerCaption(i));
        add(Prediv1Snippet(i));
    }
    const auto pll = PllMulItems();
    // The multiplier contributes one line per item, its field text, with no snippet after it.
    for (int i = 0; i < static_cast<int>(pll.size()); ++i)
        out.push_back("[PLLMUL " + pll[i] + "] " + PllMulFieldText(i));

    // Only the first element names its type, the rest follow from it. The order is part of the
    // fixture: HSE comes first here, HSI first in the SYSCLK loop below.
    for (auto [oscillator, name] :
         {std::pair{Oscillator::Hse, "HSE"}, {Oscillator::Hsi, "HSI"}, {Oscillator::Pll, "PLL"}})
        add({std::string("[") + name + " on]", EnableSnippet(oscillator, true),
             std::string("[") + name + " off]", EnableSnippet(oscillator, false)});

    for (auto [source, name] :
         {std::pair{SysClkSource::Hsi, "HSI"}, {SysClkSource::Hse, "HSE"}, {SysClkSource::Pll, "PLL"}}) {
        out.push_back(std::string("[SW ") + name + "] " + SwFieldText(source));
        add(SwSnippet(source));
    }

    const struct {
        Prescaler prescaler;
        const char* name;
        std::vector<std::string> items;
        // Set for the two APB buses, whose head line also carries the timer multiplier text for
        // the chosen divider.
        bool timers;
    } prescalers[] = {
        {Prescaler::Ahb, "AHB", AhbItems(), false},
        {Prescaler::Apb1, "APB1", ApbItems(), true},
        {Prescaler::Apb2, "APB2", ApbItems(), true},
        {Prescaler::Adc, "ADC", AdcItems(), false},
    };
    for (const auto& p : prescalers) {
        for (int i = 0; i < static_cast<int>(p.items.size()); ++i) {
            std::string head =
                std::string("[") + p.name + " " + p.items[i] + "] " + PrescalerFieldText(p.prescaler, i);
            if (p.timers)
                head += " " + TimerMultiplierText(i);
            // The clear line depends only on the prescaler, so it repeats for each item. Nine AHB
            // items thus give 27 lines, five items of an APB bus 15.
            add({head, PrescalerClearLine(p.prescaler), PrescalerItemLine(p.prescaler, i)});
        }
    }

    const auto usb = UsbItems();
    for (int i = 0; i < static_cast<int>(usb.size()); ++i)
        add({"[USB " + usb[i] + "] " + UsbFieldText(i), UsbSnippet(i)});
    for (bool half : {false, true})
        add({"[PLLXTPRE " + std::to_string(half) + "] " + PllXtpreFieldText(half), PllXtpreSnippet(half)});
    return out;
}

} // namespace

TEST(ClockFields, FieldTextsAndSnippetsOfEveryListItem) {
    // Any item added, dropped or moved changes this sequence, and the fixture has to change with
    // it.
    EXPECT_TRUE(vornesk::testing::MatchesFixture(EverySnippet(), "clock/snippets.txt"));
}

TEST(ClockFields, ListItemsAndTheirDividers) {
    // The flag is true for the F103 line, whose crystal list ends at 16 MHz.
    EXPECT_EQ(HseItems(false),
              (std::vector<std::string>{"4MHz", "8MHz", "12MHz", "16MHz", "20MHz", "24MHz"}));
    EXPECT_EQ(HseItems(true), (std::vector<std::string>{"4MHz", "8MHz", "12MHz", "16MHz"}));
    // There is no 32: after 16 comes 64, so the divider cannot be had by shifting 1 by the index.
    // Index 5 gives 64.
    EXPECT_EQ(AhbItems(), (std::vector<std::string>{"Делить на 1", "Делить на 2", "Делить на 4",
                                                    "Делить на 8", "Делить на 16", "Делить на 64",
                                                    "Делить на 128", "Делить на 256", "Делить на 512"}));
    EXPECT_EQ(ApbItems(), (std::vector<std::string>{"делить на 1", "делить на 2", "делить на 4",
                                                    "делить на 8", "делить на 16"}));
    EXPECT_EQ(AdcItems(),
              (std::vector<std::string>{"делить на 2", "делить на 4", "делить на 6", "делить на 8"}));
    EXPECT_EQ(UsbItems(), (std::vector<std::string>{"Делить на 1", "Делить на 1.5"}));
    // Fatal, because back() on an empty vector is undefined. Sixteen items ending in 16 make the
    // divider index + 1.
    ASSERT_EQ(Prediv1Items().size(), 16u);
    EXPECT_EQ(Prediv1Items().back(), "Делить на 16");
    // Fifteen items from 2 to 16 make the multiplier index + 2.
    ASSERT_EQ(PllMulItems().size(), 15u);
    EXPECT_EQ(PllMulItems().front(), "умножить на 2");
    EXPECT_EQ(PllMulItems().back(), "умножить на 16");

    // The divider behind an item is the number its text names.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(AhbItems()[i], "Делить на " + std::to_string(AhbDivider(i)));
    // The small first letter has to match the APB and ADC items; the AHB items begin with a
    // capital.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ApbItems()[i], "делить на " + std::to_string(ApbDivider(i)));
    // The ADC dividers go up in twos: index 2 gives 6, not 8.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(AdcItems()[i], "делить на " + std::to_string(AdcDivider(i)));
}
