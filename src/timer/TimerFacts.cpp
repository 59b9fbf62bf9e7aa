#include "timer/TimerFacts.h"

#include "reference/PackagePins.h"

#include <algorithm>
#include <utility>

namespace vornesk::timer {

namespace {

using S = TimerSignal;
using E = DmaEvent;
using firmware::Line;

constexpr std::string_view kDefault = "без ремапа";
constexpr std::string_view kPartial = "частичный ремап";
constexpr std::string_view kFull = "полный ремап";
constexpr std::string_view kRemap = "ремап";

// TIM1's pins are alike on both lines (AFIO_MAPR TIM1_REMAP[1:0]; 10 is
// reserved). The full remap is on port E, which only the 100- and 144-pin
// packages have.
std::vector<TimerMapping> Tim1Mappings() {
    return {
        {kDefault,
         "",
         "",
         0,
         {{S::CH1, 'A', 8},
          {S::CH2, 'A', 9},
          {S::CH3, 'A', 10},
          {S::CH4, 'A', 11},
          {S::CH1N, 'B', 13},
          {S::CH2N, 'B', 14},
          {S::CH3N, 'B', 15},
          {S::ETR, 'A', 12},
          {S::BKIN, 'B', 12}}},
        {kPartial,
         "AFIO_MAPR",
         "TIM1_REMAP",
         1,
         {{S::CH1, 'A', 8},
          {S::CH2, 'A', 9},
          {S::CH3, 'A', 10},
          {S::CH4, 'A', 11},
          {S::CH1N, 'A', 7},
          {S::CH2N, 'B', 0},
          {S::CH3N, 'B', 1},
          {S::ETR, 'A', 12},
          {S::BKIN, 'A', 6}}},
        {kFull,
         "AFIO_MAPR",
         "TIM1_REMAP",
         3,
         {{S::CH1, 'E', 9},
          {S::CH2, 'E', 11},
          {S::CH3, 'E', 13},
          {S::CH4, 'E', 14},
          {S::CH1N, 'E', 8},
          {S::CH2N, 'E', 10},
          {S::CH3N, 'E', 12},
          {S::ETR, 'E', 7},
          {S::BKIN, 'E', 15}}},
    };
}

// TIM2's ETR shares the pin of CH1 on every mapping.
std::vector<TimerMapping> Tim2Mappings() {
    return {
        {kDefault,
         "",
         "",
         0,
         {{S::CH1, 'A', 0}, {S::CH2, 'A', 1}, {S::CH3, 'A', 2}, {S::CH4, 'A', 3}, {S::ETR, 'A', 0}}},
        {"частичный ремап 1",
         "AFIO_MAPR",
         "TIM2_REMAP",
         1,
         {{S::CH1, 'A', 15}, {S::CH2, 'B', 3}, {S::CH3, 'A', 2}, {S::CH4, 'A', 3}, {S::ETR, 'A', 15}}},
        {"частичный ремап 2",
         "AFIO_MAPR",
         "TIM2_REMAP",
         2,
         {{S::CH1, 'A', 0}, {S::CH2, 'A', 1}, {S::CH3, 'B', 10}, {S::CH4, 'B', 11}, {S::ETR, 'A', 0}}},
        {kFull,
         "AFIO_MAPR",
         "TIM2_REMAP",
         3,
         {{S::CH1, 'A', 15}, {S::CH2, 'B', 3}, {S::CH3, 'B', 10}, {S::CH4, 'B', 11}, {S::ETR, 'A', 15}}},
    };
}

// TIM3_REMAP[1:0] = 01 is reserved; its ETR stays on PD2 whatever the remap.
std::vector<TimerMapping> Tim3Mappings() {
    return {
        {kDefault,
         "",
         "",
         0,
         {{S::CH1, 'A', 6}, {S::CH2, 'A', 7}, {S::CH3, 'B', 0}, {S::CH4, 'B', 1}, {S::ETR, 'D', 2}}},
        {kPartial,
         "AFIO_MAPR",
         "TIM3_REMAP",
         2,
         {{S::CH1, 'B', 4}, {S::CH2, 'B', 5}, {S::CH3, 'B', 0}, {S::CH4, 'B', 1}, {S::ETR, 'D', 2}}},
        {kFull,
         "AFIO_MAPR",
         "TIM3_REMAP",
         3,
         {{S::CH1, 'C', 6}, {S::CH2, 'C', 7}, {S::CH3, 'C', 8}, {S::CH4, 'C', 9}, {S::ETR, 'D', 2}}},
    };
}

std::vector<TimerMapping> Tim4Mappings() {
    return {
        {kDefault,
         "",
         "",
         0,
         {{S::CH1, 'B', 6}, {S::CH2, 'B', 7}, {S::CH3, 'B', 8}, {S::CH4, 'B', 9}, {S::ETR, 'E', 0}}},
        {kRemap,
         "AFIO_MAPR",
         "TIM4_REMAP",
         1,
         {{S::CH1, 'D', 12}, {S::CH2, 'D', 13}, {S::CH3, 'D', 14}, {S::CH4, 'D', 15}, {S::ETR, 'E', 0}}},
    };
}

// TIM5CH4_IREMAP does not move a pin: set, it takes CH4 from the LSI instead
// of PA3, to measure the LSI against the timer clock. TIM5 has no ETR pin.
std::vector<TimerMapping> Tim5Mappings() {
    return {
        {kDefault, "", "", 0, {{S::CH1, 'A', 0}, {S::CH2, 'A', 1}, {S::CH3, 'A', 2}, {S::CH4, 'A', 3}}},
        {"CH4 от LSI",
         "AFIO_MAPR",
         "TIM5CH4_IREMAP",
         1,
         {{S::CH1, 'A', 0}, {S::CH2, 'A', 1}, {S::CH3, 'A', 2}}},
    };
}

std::vector<TimerMapping> Tim8Mappings() {
    return {
        {kDefault,
         "",
         "",
         0,
         {{S::CH1, 'C', 6},
          {S::CH2, 'C', 7},
          {S::CH3, 'C', 8},
          {S::CH4, 'C', 9},
          {S::CH1N, 'A', 7},
          {S::CH2N, 'B', 0},
          {S::CH3N, 'B', 1},
          {S::ETR, 'A', 0},
          {S::BKIN, 'A', 6}}},
    };
}

// The value line's own timers remap in AFIO_MAPR2, one bit each, and only
// their channels move: the complementary output and the break stay. The
// datasheet puts TIM15_CH1N on PB15, where the remap puts CH2 as well.
std::vector<TimerMapping> Tim15Mappings() {
    return {
        {kDefault, "", "", 0, {{S::CH1, 'A', 2}, {S::CH2, 'A', 3}, {S::CH1N, 'B', 15}, {S::BKIN, 'A', 9}}},
        {kRemap,
         "AFIO_MAPR2",
         "TIM15_REMAP",
         1,
         {{S::CH1, 'B', 14}, {S::CH2, 'B', 15}, {S::CH1N, 'B', 15}, {S::BKIN, 'A', 9}}},
    };
}

std::vector<TimerMapping> Tim16Mappings() {
    return {
        {kDefault, "", "", 0, {{S::CH1, 'B', 8}, {S::CH1N, 'B', 6}, {S::BKIN, 'B', 5}}},
        {kRemap, "AFIO_MAPR2", "TIM16_REMAP", 1, {{S::CH1, 'A', 6}, {S::CH1N, 'B', 6}, {S::BKIN, 'B', 5}}},
    };
}

// TIM17's break is on PA10, as TIM15's is on PA9 (the datasheet's pin table).
std::vector<TimerMapping> Tim17Mappings() {
    return {
        {kDefault, "", "", 0, {{S::CH1, 'B', 9}, {S::CH1N, 'B', 7}, {S::BKIN, 'A', 10}}},
        {kRemap, "AFIO_MAPR2", "TIM17_REMAP", 1, {{S::CH1, 'A', 7}, {S::CH1N, 'B', 7}, {S::BKIN, 'A', 10}}},
    };
}

std::vector<TimerMapping> Tim12Mappings() {
    return {
        {kDefault, "", "", 0, {{S::CH1, 'B', 14}, {S::CH2, 'B', 15}}},
        {kRemap, "AFIO_MAPR2", "TIM12_REMAP", 1, {{S::CH1, 'C', 4}, {S::CH2, 'C', 5}}},
    };
}

std::vector<TimerMapping> Tim13Mappings() {
    return {
        {kDefault, "", "", 0, {{S::CH1, 'A', 6}}},
        {kRemap, "AFIO_MAPR2", "TIM13_REMAP", 1, {{S::CH1, 'B', 0}}},
    };
}

std::vector<TimerMapping> Tim14Mappings() {
    return {
        {kDefault, "", "", 0, {{S::CH1, 'A', 7}}},
        {kRemap, "AFIO_MAPR2", "TIM14_REMAP", 1, {{S::CH1, 'B', 1}}},
    };
}

// DMA1's timer requests are alike on both lines (RM0008 table 78, RM0041's
// DMA1 table); the value line adds TIM15-TIM17 and, without a second
// controller below high density, TIM6 and TIM7 on DMA1 channels 3 and 4.
std::vector<DmaRequest> Tim1Dma() {
    return {{E::CH1, 1, 2}, {E::CH2, 1, 3},    {E::CH4, 1, 4}, {E::Trigger, 1, 4},
            {E::Com, 1, 4}, {E::Update, 1, 5}, {E::CH3, 1, 6}};
}
std::vector<DmaRequest> Tim2Dma() {
    return {{E::CH3, 1, 1}, {E::Update, 1, 2}, {E::CH1, 1, 5}, {E::CH2, 1, 7}, {E::CH4, 1, 7}};
}
std::vector<DmaRequest> Tim3Dma() {
    return {{E::CH3, 1, 2}, {E::CH4, 1, 3}, {E::Update, 1, 3}, {E::CH1, 1, 6}, {E::Trigger, 1, 6}};
}
std::vector<DmaRequest> Tim4Dma() {
    return {{E::CH1, 1, 1}, {E::CH2, 1, 4}, {E::CH3, 1, 5}, {E::Update, 1, 7}};
}
std::vector<DmaRequest> Tim5Dma() {
    return {{E::CH4, 2, 1},    {E::Trigger, 2, 1}, {E::CH3, 2, 2},
            {E::Update, 2, 2}, {E::CH2, 2, 4},     {E::CH1, 2, 5}};
}
std::vector<DmaRequest> Tim8Dma() {
    return {{E::CH3, 2, 1}, {E::Update, 2, 1}, {E::CH4, 2, 2}, {E::Trigger, 2, 2},
            {E::Com, 2, 2}, {E::CH1, 2, 3},    {E::CH2, 2, 5}};
}

// TIM2-TIM5: the same on both lines.
std::vector<TimerFacts> GeneralPurposeTim2ToTim5() {
    return {
        {"TIM2",
         2,
         TimerKind::GeneralPurpose,
         Bus::APB1,
         "RCC_APB1ENR_TIM2EN",
         4,
         0,
         {"TIM2_IRQn"},
         Tim2Dma(),
         Tim2Mappings()},
        {"TIM3",
         3,
         TimerKind::GeneralPurpose,
         Bus::APB1,
         "RCC_APB1ENR_TIM3EN",
         4,
         0,
         {"TIM3_IRQn"},
         Tim3Dma(),
         Tim3Mappings()},
        {"TIM4",
         4,
         TimerKind::GeneralPurpose,
         Bus::APB1,
         "RCC_APB1ENR_TIM4EN",
         4,
         0,
         {"TIM4_IRQn"},
         Tim4Dma(),
         Tim4Mappings()},
        {"TIM5",
         5,
         TimerKind::GeneralPurpose,
         Bus::APB1,
         "RCC_APB1ENR_TIM5EN",
         4,
         0,
         {"TIM5_IRQn"},
         Tim5Dma(),
         Tim5Mappings()},
    };
}

// The STM32F103's timers but TIM2-TIM5.
std::vector<TimerFacts> F103Timers() {
    return {
        {"TIM1",
         1,
         TimerKind::Advanced,
         Bus::APB2,
         "RCC_APB2ENR_TIM1EN",
         4,
         3,
         {"TIM1_BRK_IRQn", "TIM1_UP_IRQn", "TIM1_TRG_COM_IRQn", "TIM1_CC_IRQn"},
         Tim1Dma(),
         Tim1Mappings()},
        {"TIM6",
         6,
         TimerKind::Basic,
         Bus::APB1,
         "RCC_APB1ENR_TIM6EN",
         0,
         0,
         {"TIM6_IRQn"},
         {{E::Update, 2, 3}},
         {}},
        {"TIM7",
         7,
         TimerKind::Basic,
         Bus::APB1,
         "RCC_APB1ENR_TIM7EN",
         0,
         0,
         {"TIM7_IRQn"},
         {{E::Update, 2, 4}},
         {}},
        {"TIM8",
         8,
         TimerKind::Advanced,
         Bus::APB2,
         "RCC_APB2ENR_TIM8EN",
         4,
         3,
         {"TIM8_BRK_IRQn", "TIM8_UP_IRQn", "TIM8_TRG_COM_IRQn", "TIM8_CC_IRQn"},
         Tim8Dma(),
         Tim8Mappings()},
    };
}

// The value line's timers but TIM2-TIM5. It has no TIM8; TIM1 shares each
// of its lines but the capture/compare one with TIM15, TIM16 and TIM17.
std::vector<TimerFacts> F100Timers() {
    return {
        {"TIM1",
         1,
         TimerKind::Advanced,
         Bus::APB2,
         "RCC_APB2ENR_TIM1EN",
         4,
         3,
         {"TIM1_BRK_TIM15_IRQn", "TIM1_UP_TIM16_IRQn", "TIM1_TRG_COM_TIM17_IRQn", "TIM1_CC_IRQn"},
         Tim1Dma(),
         Tim1Mappings()},
        {"TIM6",
         6,
         TimerKind::Basic,
         Bus::APB1,
         "RCC_APB1ENR_TIM6EN",
         0,
         0,
         {"TIM6_DAC_IRQn"},
         {{E::Update, 1, 3}},
         {}},
        {"TIM7",
         7,
         TimerKind::Basic,
         Bus::APB1,
         "RCC_APB1ENR_TIM7EN",
         0,
         0,
         {"TIM7_IRQn"},
         {{E::Update, 1, 4}},
         {}},
        {"TIM12",
         12,
         TimerKind::GeneralPurpose,
         Bus::APB1,
         "RCC_APB1ENR_TIM12EN",
         2,
         0,
         {"TIM12_IRQn"},
         {},
         Tim12Mappings()},
        {"TIM13",
         13,
         TimerKind::GeneralPurpose,
         Bus::APB1,
         "RCC_APB1ENR_TIM13EN",
         1,
         0,
         {"TIM13_IRQn"},
         {},
         Tim13Mappings()},
        {"TIM14",
         14,
         TimerKind::GeneralPurpose,
         Bus::APB1,
         "RCC_APB1ENR_TIM14EN",
         1,
         0,
         {"TIM14_IRQn"},
         {},
         Tim14Mappings()},
        {"TIM15",
         15,
         TimerKind::Advanced,
         Bus::APB2,
         "RCC_APB2ENR_TIM15EN",
         2,
         1,
         {"TIM1_BRK_TIM15_IRQn"},
         {{E::CH1, 1, 5}, {E::Update, 1, 5}, {E::Trigger, 1, 5}, {E::Com, 1, 5}},
         Tim15Mappings()},
        {"TIM16",
         16,
         TimerKind::Advanced,
         Bus::APB2,
         "RCC_APB2ENR_TIM16EN",
         1,
         1,
         {"TIM1_UP_TIM16_IRQn"},
         {{E::CH1, 1, 6}, {E::Update, 1, 6}},
         Tim16Mappings()},
        {"TIM17",
         17,
         TimerKind::Advanced,
         Bus::APB2,
         "RCC_APB2ENR_TIM17EN",
         1,
         1,
         {"TIM1_TRG_COM_TIM17_IRQn"},
         {{E::CH1, 1, 7}, {E::Update, 1, 7}},
         Tim17Mappings()},
    };
}

// Which of the line's timers the device has. The low-density parts of both
// lines lack TIM4 (their datasheets: two general-purpose timers beside TIM1,
// and on the value line TIM15-TIM17); TIM5 and TIM8 come with high density on
// the STM32F103, TIM6 and TIM7 too; the value line has TIM6, TIM7 and
// TIM15-TIM17 at every density and TIM5, TIM12-TIM14 at high density.
bool Has(const firmware::Device& device, int number) {
    const bool high = firmware::IsHighDensity(device);
    const bool low = firmware::IsLowDensity(device);
    switch (number) {
    case 1:
    case 2:
    case 3:
        return true;
    case 4:
        return !low;
    case 5:
        return high;
    case 6:
    case 7:
        return device.line == Line::F100 || high;
    case 8:
        return device.line == Line::F103 && high;
    case 12:
    case 13:
    case 14:
        return device.line == Line::F100 && high;
    case 15:
    case 16:
    case 17:
        return device.line == Line::F100;
    default:
        return false;
    }
}

// A line's own timers with TIM2-TIM5 after TIM1, in the order of their numbers.
std::vector<TimerFacts> WithTim2ToTim5(std::vector<TimerFacts> own) {
    const std::vector<TimerFacts> shared = GeneralPurposeTim2ToTim5();
    own.insert(own.begin() + 1, shared.begin(), shared.end());
    return own;
}

} // namespace

const std::vector<TimerFacts>& LineTimers(Line line) {
    static const std::vector<TimerFacts> f100 = WithTim2ToTim5(F100Timers());
    static const std::vector<TimerFacts> f103 = WithTim2ToTim5(F103Timers());
    return line == Line::F100 ? f100 : f103;
}

const TimerFacts* FindTimer(Line line, std::string_view name) {
    const auto& timers = LineTimers(line);
    const auto it = std::find_if(timers.begin(), timers.end(),
                                 [name](const TimerFacts& timer) { return timer.name == name; });
    return it == timers.end() ? nullptr : &*it;
}

std::vector<DeviceTimer> TimersOf(const firmware::Device& device) {
    const bool f103 = device.line == Line::F103;
    const auto* indexes = reference::PackagePinIndexes(device.package, f103);
    std::vector<DeviceTimer> result;
    for (const TimerFacts& facts : LineTimers(device.line)) {
        if (!Has(device, facts.number))
            continue;
        DeviceTimer timer{&facts, facts.dma, {}};
        // The high-density value line has DMA2, where TIM6 and TIM7 ask by
        // default (channels 3 and 4); AFIO_MAPR2 TIM67_DAC_DMA_REMAP moves
        // them back to DMA1.
        if (!f103 && firmware::IsHighDensity(device) && (facts.number == 6 || facts.number == 7))
            for (DmaRequest& request : timer.dma)
                request.controller = 2;
        for (const TimerMapping& mapping : facts.mappings) {
            DeviceMapping placed{&mapping, {}};
            for (const SignalPin& pin : mapping.pins) {
                const bool present = indexes != nullptr && (*indexes)[pin.port - 'A'][pin.bit] >= 0;
                placed.pins.push_back({pin.signal, pin.port, pin.bit, present});
            }
            timer.mappings.push_back(std::move(placed));
        }
        result.push_back(std::move(timer));
    }
    return result;
}

std::string_view SignalName(TimerSignal signal) {
    switch (signal) {
    case S::CH1:
        return "CH1";
    case S::CH2:
        return "CH2";
    case S::CH3:
        return "CH3";
    case S::CH4:
        return "CH4";
    case S::CH1N:
        return "CH1N";
    case S::CH2N:
        return "CH2N";
    case S::CH3N:
        return "CH3N";
    case S::ETR:
        return "ETR";
    case S::BKIN:
        return "BKIN";
    }
    return "";
}

bool CountsUpAndDown(const TimerFacts& facts) {
    return facts.number <= 5 || facts.number == 8;
}

bool HasSlaveModeController(const TimerFacts& facts) {
    return facts.channels >= 2;
}

bool HasEncoderInterface(const TimerFacts& facts) {
    return CountsUpAndDown(facts) && facts.channels >= 2;
}

bool HasBreakAndDeadTime(const TimerFacts& facts) {
    return facts.kind == TimerKind::Advanced;
}

const SignalPin* PinOf(const TimerMapping& mapping, TimerSignal signal) {
    const auto it = std::find_if(mapping.pins.begin(), mapping.pins.end(),
                                 [signal](const SignalPin& pin) { return pin.signal == signal; });
    return it == mapping.pins.end() ? nullptr : &*it;
}

} // namespace vornesk::timer
