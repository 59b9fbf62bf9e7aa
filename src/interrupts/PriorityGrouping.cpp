/*
 * Converts between a PRIGROUP setting, the priority values and bytes it leads to, and Russian text
 * describing the split. GroupingOf picks a row of one constant table, and the encoding, decoding
 * and text functions work from the row they are given, taking their shifts and masks from its bit
 * counts. PriorityByte builds on EncodedPriority, and PreemptionOf and SubOf undo it, so the same
 * row must be used both ways. Nothing here keeps state.
 */
#include "interrupts/PriorityGrouping.h"

#include <algorithm>

namespace vornesk::interrupts {

namespace {

// Rows stand in ascending prigroup without gaps, because GroupingOf indexes them by prigroup − 3.
// The two bit counts of a row add up to kPriorityBits.
constexpr PriorityGrouping kGroupings[] = {
    {.prigroup = 3, .preemptionBits = 4, .subBits = 0}, {.prigroup = 4, .preemptionBits = 3, .subBits = 1},
    {.prigroup = 5, .preemptionBits = 2, .subBits = 2}, {.prigroup = 6, .preemptionBits = 1, .subBits = 3},
    {.prigroup = 7, .preemptionBits = 0, .subBits = 4},
};

constexpr std::uint32_t kVectKey = 0x05FAU << 16;
constexpr int kPrigroupShift = 8;

// 1 бит, 2 бита, 0 бит.
std::string Bits(int n) {
    // The table's bit counts run from 0 to 4, so the exception for 11 to 14 that Levels makes is
    // not needed.
    return std::to_string(n) + (n >= 2 && n <= 4 ? " бита" : " бит");
}

// 2 уровня, 16 уровней.
std::string Levels(int n, const char* one, const char* few, const char* many) {
    // 11 to 14 take the "many" form despite their last digit; 16 takes it too, through its last
    // digit 6.
    const int last = n % 10, lastTwo = n % 100;
    const char* word = last == 1 && lastTwo != 11                                 ? one
                       : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? few
                                                                                  : many;
    return std::to_string(n) + " " + word;
}

std::string Range(int levels) {
    return "0–" + std::to_string(levels - 1);
}

// Mask(0) is 0, so a part of the priority that has no bits drops out of the encoded value.
std::uint32_t Mask(int bits) {
    return (std::uint32_t{1} << bits) - 1;
}

} // namespace

std::span<const PriorityGrouping> PriorityGroupings() {
    return kGroupings;
}

const PriorityGrouping& GroupingOf(int prigroup) {
    // The mask comes before the clamp: 8 becomes 0 and then 3. The result is 3..7, so the index
    // stays within 0..4.
    const int effective = std::clamp(prigroup & 7, 3, 7);
    return kGroupings[effective - 3];
}

bool PriorityFits(const PriorityGrouping& grouping, int preemption, int sub) {
    return preemption >= 0 && preemption < grouping.preemptionLevels() && sub >= 0 &&
           sub < grouping.subLevels();
}

std::uint32_t EncodedPriority(const PriorityGrouping& grouping, int preemption, int sub) {
    // Too large a value wraps instead of failing: in the 2/2 split preemption 5 becomes 1.
    // Preemption 2 with sub-priority 1 gives 2 << 2 | 1 = 9.
    return ((static_cast<std::uint32_t>(preemption) & Mask(grouping.preemptionBits)) << grouping.subBits) |
           (static_cast<std::uint32_t>(sub) & Mask(grouping.subBits));
}

std::uint8_t PriorityByte(const PriorityGrouping& grouping, int preemption, int sub) {
    // The encoded 9 becomes 0x90.
    return static_cast<std::uint8_t>((EncodedPriority(grouping, preemption, sub) << (8 - kPriorityBits)) &
                                     0xFFU);
}

int PreemptionOf(const PriorityGrouping& grouping, std::uint8_t byte) {
    // 0x90 gives 9, then 9 >> 2 = 2 in the 2/2 split. No mask is needed, since nothing lies above
    // the preemption bits.
    return static_cast<int>((std::uint32_t{byte} >> (8 - kPriorityBits)) >> grouping.subBits);
}

int SubOf(const PriorityGrouping& grouping, std::uint8_t byte) {
    // 0x90 gives 9 & 3 = 1 in the 2/2 split.
    return static_cast<int>((std::uint32_t{byte} >> (8 - kPriorityBits)) & Mask(grouping.subBits));
}

std::uint32_t AircrValue(const PriorityGrouping& grouping) {
    // PRIGROUP 5 gives 0x05FA0500.
    return kVectKey | (static_cast<std::uint32_t>(grouping.prigroup) << kPrigroupShift);
}

std::string GroupingName(const PriorityGrouping& grouping) {
    return Bits(grouping.preemptionBits) + " вытеснения, " + Bits(grouping.subBits) + " подприоритета";
}

std::string GroupingExplanation(const PriorityGrouping& g) {
    const std::string order = "при равных — меньший номер IRQ";
    const std::string call = "NVIC_SetPriorityGrouping(" + std::to_string(g.prigroup) + ")";
    // Without preemption bits the sentences below about one handler interrupting another would not
    // hold, so this split gets a text of its own.
    if (g.preemptionBits == 0)
        return call +
               ": вытеснения нет, все 4 бита — подприоритет. Ни одно прерывание не прерывает другое "
               "(их прерывают лишь NMI и отказы с постоянным приоритетом); " +
               Levels(g.subLevels(), "подуровень", "подуровня", "подуровней") + " (" + Range(g.subLevels()) +
               ") решают только, какое из ожидающих начнётся первым: меньший — раньше, " + order + ".";
    std::string text = call + ": " + Levels(g.preemptionLevels(), "уровень", "уровня", "уровней") +
                       " вытеснения (" + Range(g.preemptionLevels()) + ", 0 — старший)";
    text += g.subBits == 0 ? ", подприоритета нет."
                           : " и " + Levels(g.subLevels(), "подуровень", "подуровня", "подуровней") + " (" +
                                 Range(g.subLevels()) + ").";
    text += " Прерывание с меньшим уровнем вытеснения прерывает обработчик с большим; равные друг друга не "
            "прерывают";
    text += g.subBits == 0
                ? ", и из ожидающих одного уровня первым начинается то, у которого меньше номер IRQ."
                : ". Подприоритет никого не прерывает, он лишь решает, какое из ожидающих одного уровня "
                  "начнётся первым: меньший — раньше, " +
                      order + ".";
    if (g.prigroup == 3)
        text += " Так же делит биты микросхема после сброса (PRIGROUP 0, 1 и 2 делят их как 3).";
    return text;
}

} // namespace vornesk::interrupts
