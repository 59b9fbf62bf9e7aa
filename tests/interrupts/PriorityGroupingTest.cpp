// The five splits of the 4 priority bits: their ranges, the byte NVIC_IPRn
// holds for a preemption and sub-priority (and back), CMSIS's encoding and
// the AIRCR write, each against the numbers of PM0056 and core_cm3.

#include "interrupts/PriorityGrouping.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace vornesk::interrupts;

namespace {

TEST(PriorityGrouping, SplitsTheFourBitsFiveWays) {
    const struct {
        int prigroup;
        int preemptionLevels;
        int subLevels;
        int preemption, sub;   // a priority of the split
        std::uint32_t encoded; // NVIC_EncodePriority's value
        std::uint8_t byte;     // what NVIC_IPRn then holds
        std::uint32_t aircr;   // NVIC_SetPriorityGrouping's write
        const char* name;
    } cases[] = {
        {3, 16, 1, 13, 0, 13, 0xD0, 0x05FA0300, "4 бита вытеснения, 0 бит подприоритета"},
        {4, 8, 2, 5, 1, 11, 0xB0, 0x05FA0400, "3 бита вытеснения, 1 бит подприоритета"},
        {5, 4, 4, 2, 3, 11, 0xB0, 0x05FA0500, "2 бита вытеснения, 2 бита подприоритета"},
        {6, 2, 8, 1, 6, 14, 0xE0, 0x05FA0600, "1 бит вытеснения, 3 бита подприоритета"},
        {7, 1, 16, 0, 9, 9, 0x90, 0x05FA0700, "0 бит вытеснения, 4 бита подприоритета"},
    };
    ASSERT_EQ(PriorityGroupings().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const PriorityGrouping& g = PriorityGroupings()[i];
        SCOPED_TRACE(c.prigroup);
        EXPECT_EQ(g.prigroup, c.prigroup);
        EXPECT_EQ(g.preemptionBits + g.subBits, kPriorityBits);
        EXPECT_EQ(g.preemptionLevels(), c.preemptionLevels);
        EXPECT_EQ(g.subLevels(), c.subLevels);
        EXPECT_EQ(&GroupingOf(c.prigroup), &g);
        EXPECT_EQ(EncodedPriority(g, c.preemption, c.sub), c.encoded);
        EXPECT_EQ(PriorityByte(g, c.preemption, c.sub), c.byte);
        EXPECT_EQ(AircrValue(g), c.aircr);
        EXPECT_EQ(GroupingName(g), c.name);
        // Every priority of the split is one byte of its own and reads back.
        std::set<int> bytes;
        for (int p = 0; p < g.preemptionLevels(); ++p)
            for (int s = 0; s < g.subLevels(); ++s) {
                const std::uint8_t byte = PriorityByte(g, p, s);
                EXPECT_EQ(byte & 0x0F, 0) << "the lower 4 bits are not there";
                EXPECT_EQ(PreemptionOf(g, byte), p);
                EXPECT_EQ(SubOf(g, byte), s);
                EXPECT_TRUE(PriorityFits(g, p, s));
                bytes.insert(byte);
            }
        EXPECT_EQ(bytes.size(), 16U);
        EXPECT_FALSE(PriorityFits(g, g.preemptionLevels(), 0));
        EXPECT_FALSE(PriorityFits(g, 0, g.subLevels()));
        EXPECT_FALSE(PriorityFits(g, -1, 0));
        // A preemption level never ranks below a sub-priority: the more
        // urgent level is the smaller byte whatever the subs.
        if (g.preemptionLevels() > 1) {
            EXPECT_LT(PriorityByte(g, 0, g.subLevels() - 1), PriorityByte(g, 1, 0));
        }
    }
}

TEST(PriorityGrouping, ResetsAndLowPrigroupsSplitAsThree) {
    // PRIGROUP resets to 0; on 4 bits 0, 1 and 2 leave no sub-priority.
    for (const int prigroup : {0, 1, 2, 3})
        EXPECT_EQ(GroupingOf(prigroup).prigroup, 3) << prigroup;
    // CMSIS cuts a value beyond its bits, as the chip would.
    EXPECT_EQ(EncodedPriority(GroupingOf(5), 5, 7), 0x7U);
}

TEST(PriorityGrouping, ExplainsEachSplit) {
    const struct {
        int prigroup;
        std::vector<const char*> parts;
    } cases[] = {
        {3,
         {"NVIC_SetPriorityGrouping(3)", "16 уровней вытеснения (0–15, 0 — старший), подприоритета нет",
          "меньше номер IRQ", "после сброса"}},
        {4,
         {"8 уровней вытеснения (0–7, 0 — старший) и 2 подуровня (0–1)", "Подприоритет никого не прерывает"}},
        {5, {"4 уровня вытеснения (0–3, 0 — старший) и 4 подуровня (0–3)"}},
        {6, {"2 уровня вытеснения (0–1, 0 — старший) и 8 подуровней (0–7)"}},
        {7,
         {"вытеснения нет", "Ни одно прерывание не прерывает другое", "16 подуровней (0–15)",
          "меньший номер IRQ"}},
    };
    for (const auto& c : cases) {
        const std::string text = GroupingExplanation(GroupingOf(c.prigroup));
        for (const char* part : c.parts)
            EXPECT_NE(text.find(part), std::string::npos) << c.prigroup << ": " << part << "\n" << text;
        EXPECT_EQ(text.find("после сброса") != std::string::npos, c.prigroup == 3) << text;
    }
}

} // namespace
