#pragma once

#include <cstdint>
#include <span>
#include <string>

// The NVIC priorities of the STM32F1: each interrupt's 8-bit priority field
// (NVIC_IPRn, one byte per IRQ) keeps only its upper 4 bits, and
// SCB_AIRCR.PRIGROUP splits them into a preemption level, which decides
// whether one interrupt interrupts another, and a sub-priority, which only
// orders the pending ones of one level (PM0056). A smaller number is the more
// urgent; at equal levels the smaller IRQ number starts first.
namespace vornesk::interrupts {

inline constexpr int kPriorityBits = 4; // __NVIC_PRIO_BITS of the STM32F1

struct PriorityGrouping {
    int prigroup = 3;       // SCB_AIRCR.PRIGROUP and the argument of NVIC_SetPriorityGrouping
    int preemptionBits = 4; // of the 4
    int subBits = 0;
    int preemptionLevels() const { return 1 << preemptionBits; } // 0..levels − 1
    int subLevels() const { return 1 << subBits; }
};

// The five splits, by PRIGROUP: 3 (4/0), 4 (3/1), 5 (2/2), 6 (1/3), 7 (0/4).
std::span<const PriorityGrouping> PriorityGroupings();

// What a PRIGROUP of 0..7 does on 4 bits: 0, 1 and 2 split as 3 does (the
// bits they would give the sub-priority are not there). PRIGROUP is 0 at
// reset, so a firmware that never sets it runs with 16 preemption levels.
const PriorityGrouping& GroupingOf(int prigroup);

// The preemption and sub-priority within the grouping's ranges.
bool PriorityFits(const PriorityGrouping& grouping, int preemption, int sub);

// What CMSIS's NVIC_EncodePriority(prigroup, preemption, sub) returns (the
// value NVIC_SetPriority takes): the preemption above the sub-priority's
// bits; each is cut to its bits as CMSIS cuts it.
std::uint32_t EncodedPriority(const PriorityGrouping& grouping, int preemption, int sub);

// The byte the IRQ's field of NVIC_IPRn holds after NVIC_SetPriority with
// that value: the 4 bits at the top, the lower 4 read as zero.
std::uint8_t PriorityByte(const PriorityGrouping& grouping, int preemption, int sub);

// The preemption level and sub-priority a priority byte holds under the
// grouping.
int PreemptionOf(const PriorityGrouping& grouping, std::uint8_t byte);
int SubOf(const PriorityGrouping& grouping, std::uint8_t byte);

// SCB_AIRCR as NVIC_SetPriorityGrouping leaves it from its reset value: the
// key 0x05FA in VECTKEY (a write without it is ignored) and PRIGROUP.
std::uint32_t AircrValue(const PriorityGrouping& grouping);

// "2 бита вытеснения, 2 бита подприоритета".
std::string GroupingName(const PriorityGrouping& grouping);

// What the split means for the interrupts of a firmware, in Russian: the
// ranges, who preempts whom, and how equal ones are ordered.
std::string GroupingExplanation(const PriorityGrouping& grouping);

} // namespace vornesk::interrupts
