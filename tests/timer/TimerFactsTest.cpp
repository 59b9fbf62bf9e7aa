// The timers a device has, their pins on its package, their remaps and DMA
// requests, held against the datasheets and the reference manuals.

#include "timer/TimerFacts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vornesk::firmware::FindDevice;
using vornesk::firmware::Line;
using vornesk::timer::DeviceTimer;
using vornesk::timer::DmaEvent;
using vornesk::timer::FindTimer;
using vornesk::timer::SignalName;
using vornesk::timer::TimerKind;
using vornesk::timer::TimerSignal;
using vornesk::timer::TimersOf;

namespace {

// An unknown name records a failure and yields an empty list, so the caller goes on: Names then
// gives "" and Find gives nullptr. EXPECT_NE is used because an ASSERT needs a void function to
// return from.
std::vector<DeviceTimer> Timers(const char* device) {
    const auto* found = FindDevice(device);
    EXPECT_NE(found, nullptr) << device;
    return found == nullptr ? std::vector<DeviceTimer>{} : TimersOf(*found);
}

// Keeps the order TimersOf gives, so a comparison with the joined string checks the order and the
// absence of extra timers as well as the names.
std::string Names(const std::vector<DeviceTimer>& timers) {
    std::string names;
    for (const auto& timer : timers)
        names += (names.empty() ? "" : " ") + std::string(timer.facts->name);
    return names;
}

// The result points into the vector passed in. A caller has to keep that vector in a local for as
// long as it uses the timer; passing Timers(...) straight in would leave the pointer dangling.
const DeviceTimer* Find(const std::vector<DeviceTimer>& timers, std::string_view name) {
    for (const auto& timer : timers)
        if (timer.facts->name == name)
            return &timer;
    return nullptr;
}

// "PA8" for the pin of the signal on the mapping, "-" when the mapping has
// none, with "!" after it when the package lacks it.
std::string PinOf(const DeviceTimer& timer, std::size_t mapping, TimerSignal signal) {
    // An index past the end gives a text that equals no expected pin, so the case fails with a
    // readable message instead of reading outside the vector.
    if (mapping >= timer.mappings.size())
        return "no mapping";
    // Takes the first pin with the signal. That a mapping names no signal twice is checked in
    // MappingsNameOnlyTheTimersOwnSignals. Port 'E' and bit 9 give "PE9" in a package that has the
    // pin and "PE9!" in one that lacks it.
    for (const auto& pin : timer.mappings[mapping].pins)
        if (pin.signal == signal)
            return std::string("P") + pin.port + std::to_string(pin.bit) + (pin.inPackage ? "" : "!");
    return "-";
}

// The same line gains timers with density: the F103C4 stops at TIM3, the C8 adds TIM4 and the RC
// adds TIM5 to TIM8. The RC and VE rows are equal, since a larger package of that density brings
// pins but no timers.
TEST(TimerFacts, EachDeviceHasTheTimersOfItsLineAndDensity) {
    struct Case {
        const char* device;
        const char* timers;
    };
    const Case cases[] = {
        {"STM32F103C4", "TIM1 TIM2 TIM3"},
        {"STM32F103C8", "TIM1 TIM2 TIM3 TIM4"},
        {"STM32F103RC", "TIM1 TIM2 TIM3 TIM4 TIM5 TIM6 TIM7 TIM8"},
        {"STM32F103VE", "TIM1 TIM2 TIM3 TIM4 TIM5 TIM6 TIM7 TIM8"},
        {"STM32F100C4", "TIM1 TIM2 TIM3 TIM6 TIM7 TIM15 TIM16 TIM17"},
        {"STM32F100RB", "TIM1 TIM2 TIM3 TIM4 TIM6 TIM7 TIM15 TIM16 TIM17"},
        {"STM32F100VE", "TIM1 TIM2 TIM3 TIM4 TIM5 TIM6 TIM7 TIM12 TIM13 TIM14 TIM15 TIM16 TIM17"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(Timers(c.device)), c.timers) << c.device;
}

// The lines differ in TIM1's interrupt names and in TIM6's; a wrong name is a
// handler the vector table never calls.
TEST(TimerFacts, InterruptLinesFollowTheLine) {
    struct Case {
        Line line;
        const char* timer;
        // Compared as a whole vector, so the order counts too: break, update, trigger and
        // commutation, then capture/compare.
        std::vector<std::string_view> irqs;
    };
    // On the F100, three of TIM1's four handlers are shared with TIM15, TIM16 and TIM17, while
    // capture/compare keeps its own. The TIM16 row therefore expects the very name that stands
    // second in TIM1's list.
    const Case cases[] = {
        {Line::F103, "TIM1", {"TIM1_BRK_IRQn", "TIM1_UP_IRQn", "TIM1_TRG_COM_IRQn", "TIM1_CC_IRQn"}},
        {Line::F100,
         "TIM1",
         {"TIM1_BRK_TIM15_IRQn", "TIM1_UP_TIM16_IRQn", "TIM1_TRG_COM_TIM17_IRQn", "TIM1_CC_IRQn"}},
        {Line::F100, "TIM16", {"TIM1_UP_TIM16_IRQn"}},
        {Line::F103, "TIM6", {"TIM6_IRQn"}},
        {Line::F100, "TIM6", {"TIM6_DAC_IRQn"}},
    };
    for (const auto& c : cases) {
        // The lookup goes by line and not by device, so density and package play no part here.
        const auto* timer = FindTimer(c.line, c.timer);
        ASSERT_NE(timer, nullptr) << c.timer;
        EXPECT_EQ(timer->irqs, c.irqs) << c.timer;
    }
    // A timer that exists only on the other line has to come back as null, not as that line's
    // entry.
    EXPECT_EQ(FindTimer(Line::F100, "TIM8"), nullptr);
    EXPECT_EQ(FindTimer(Line::F103, "TIM15"), nullptr);
}

TEST(TimerFacts, KindsChannelsAndBuses) {
    struct Case {
        Line line;
        const char* timer;
        TimerKind kind;
        int channels;
        // How many channels have an inverted output, counted from CH1: 3 means CH1N to CH3N.
        int complementary;
        const char* enableBit;
    };
    // TIM15 and TIM17 count as Advanced in spite of their one or two channels, so the kind says
    // nothing about the channel count. TIM12 and TIM14 have as few channels but no complement, and
    // are GeneralPurpose.
    const Case cases[] = {
        {Line::F103, "TIM1", TimerKind::Advanced, 4, 3, "RCC_APB2ENR_TIM1EN"},
        {Line::F103, "TIM8", TimerKind::Advanced, 4, 3, "RCC_APB2ENR_TIM8EN"},
        {Line::F103, "TIM2", TimerKind::GeneralPurpose, 4, 0, "RCC_APB1ENR_TIM2EN"},
        {Line::F103, "TIM7", TimerKind::Basic, 0, 0, "RCC_APB1ENR_TIM7EN"},
        {Line::F100, "TIM15", TimerKind::Advanced, 2, 1, "RCC_APB2ENR_TIM15EN"},
        {Line::F100, "TIM17", TimerKind::Advanced, 1, 1, "RCC_APB2ENR_TIM17EN"},
        {Line::F100, "TIM12", TimerKind::GeneralPurpose, 2, 0, "RCC_APB1ENR_TIM12EN"},
        {Line::F100, "TIM14", TimerKind::GeneralPurpose, 1, 0, "RCC_APB1ENR_TIM14EN"},
    };
    for (const auto& c : cases) {
        const auto* timer = FindTimer(c.line, c.timer);
        ASSERT_NE(timer, nullptr) << c.timer;
        EXPECT_EQ(timer->kind, c.kind) << c.timer;
        EXPECT_EQ(timer->channels, c.channels) << c.timer;
        EXPECT_EQ(timer->complementary, c.complementary) << c.timer;
        EXPECT_EQ(timer->enableBit, c.enableBit) << c.timer;
        // The bus and the enable bit are separate facts that must agree. Comparing two booleans
        // catches both mistakes: an APB2 timer enabled through another register, and an APB1 timer
        // enabled through RCC_APB2ENR.
        EXPECT_EQ(timer->bus == vornesk::timer::Bus::APB2, timer->enableBit.starts_with("RCC_APB2"))
            << c.timer;
    }
}

// Every signal a mapping names belongs to the timer: no CH3 on a two-channel
// timer, no CH2N where only CH1 has a complement, no break on a
// general-purpose one; and each signal is named once per mapping.
TEST(TimerFacts, MappingsNameOnlyTheTimersOwnSignals) {
    // Walks the whole table of each line rather than the timers of chosen devices, so a mapping
    // that no case elsewhere mentions is checked as well.
    for (Line line : {Line::F100, Line::F103}) {
        for (const auto& timer : vornesk::timer::LineTimers(line)) {
            // Holds in both directions: a basic timer has no pins to map, and a timer of another
            // kind must have at least its default mapping.
            EXPECT_EQ(timer.kind == TimerKind::Basic, timer.mappings.empty()) << timer.name;
            for (const auto& mapping : timer.mappings) {
                // One counter per TimerSignal, indexed by the enumerator's value: four channels,
                // three complements, break and ETR. The size has to grow with the enumeration, or
                // the increment below would write past the end.
                int seen[9] = {};
                for (const auto& pin : mapping.pins) {
                    const int s = static_cast<int>(pin.signal);
                    ++seen[s];
                    // This and the comparison with timer.channels rest on CH1 to CH4 being the
                    // enumerators 0 to 3. On a two-channel timer CH2 is 1 and passes, while CH3 is
                    // 2 and fails.
                    const bool channel = s <= static_cast<int>(TimerSignal::CH4);
                    const bool complement =
                        s >= static_cast<int>(TimerSignal::CH1N) && s <= static_cast<int>(TimerSignal::CH3N);
                    if (channel) {
                        EXPECT_LT(s, timer.channels) << timer.name << " " << SignalName(pin.signal);
                    }
                    if (complement) {
                        // Counted from CH1N: with one complement CH1N gives 0 and passes, CH2N
                        // gives 1 and fails.
                        EXPECT_LT(s - static_cast<int>(TimerSignal::CH1N), timer.complementary)
                            << timer.name << " " << SignalName(pin.signal);
                    }
                    // Goes one way only: a break pin requires an advanced timer, but an advanced
                    // timer's mapping may leave the break out.
                    if (pin.signal == TimerSignal::BKIN) {
                        EXPECT_EQ(timer.kind, TimerKind::Advanced) << timer.name;
                    }
                    EXPECT_GE(pin.port, 'A');
                    EXPECT_LE(pin.port, 'G');
                    EXPECT_LT(pin.bit, 16);
                }
                // Zero is allowed, since a mapping need not bring out each signal; TIM5's second
                // one has no pin for CH4.
                for (int count : seen)
                    EXPECT_LE(count, 1) << timer.name << " " << mapping.label;
                // A remap needs both the field and the register that holds it. The default mapping
                // has neither, as there is nothing to write.
                EXPECT_EQ(mapping.field.empty(), mapping.reg.empty()) << timer.name;
            }
            if (!timer.mappings.empty()) {
                // Code that takes index 0 as the mapping without a remap, as the pin cases below
                // do, depends on this order.
                EXPECT_TRUE(timer.mappings.front().field.empty()) << timer.name << ": the default first";
            }
        }
    }
}

// Each case checks two things: the pin as the device's package has it, and the field, value and
// register that select the mapping.
TEST(TimerFacts, PinsAndRemapsAgainstTheDatasheets) {
    struct Case {
        const char* device;
        const char* timer;
        // An index into the timer's mappings, not the number written to the field. TIM1's mapping
        // 2 is selected by the value 3, and TIM3's mapping 1 by the value 2.
        std::size_t mapping;
        TimerSignal signal;
        const char* pin; // "!" after it: the package lacks it
        const char* field;
        unsigned value;
    };
    using S = TimerSignal;
    // Some signals appear on two devices to show that the package changes the mark and not the
    // mapping: TIM1 CH1 on mapping 2 is "PE9" on the F103VE and "PE9!" on the F103C8. TIM5 CH4 on
    // mapping 1 is "-", because that remap takes the channel off its pin.
    const Case cases[] = {
        {"STM32F103C8", "TIM1", 0, S::CH1, "PA8", "", 0},
        {"STM32F103C8", "TIM1", 0, S::CH1N, "PB13", "", 0},
        {"STM32F103C8", "TIM1", 0, S::BKIN, "PB12", "", 0},
        {"STM32F103C8", "TIM1", 1, S::CH1N, "PA7", "TIM1_REMAP", 1},
        {"STM32F103C8", "TIM1", 1, S::BKIN, "PA6", "TIM1_REMAP", 1},
        {"STM32F103C8", "TIM1", 2, S::CH1, "PE9!", "TIM1_REMAP", 3},
        {"STM32F103VE", "TIM1", 2, S::CH1, "PE9", "TIM1_REMAP", 3},
        {"STM32F103VE", "TIM1", 2, S::ETR, "PE7", "TIM1_REMAP", 3},
        {"STM32F103C8", "TIM2", 0, S::ETR, "PA0", "", 0},
        {"STM32F103C8", "TIM2", 1, S::CH2, "PB3", "TIM2_REMAP", 1},
        {"STM32F103C8", "TIM2", 2, S::CH3, "PB10", "TIM2_REMAP", 2},
        {"STM32F103C8", "TIM2", 3, S::CH1, "PA15", "TIM2_REMAP", 3},
        {"STM32F103C8", "TIM3", 1, S::CH1, "PB4", "TIM3_REMAP", 2},
        {"STM32F103C8", "TIM3", 2, S::CH1, "PC6!", "TIM3_REMAP", 3},
        {"STM32F103RC", "TIM3", 2, S::CH4, "PC9", "TIM3_REMAP", 3},
        {"STM32F103RC", "TIM3", 0, S::ETR, "PD2", "", 0},
        {"STM32F103C8", "TIM3", 0, S::ETR, "PD2!", "", 0},
        {"STM32F103C8", "TIM4", 0, S::CH3, "PB8", "", 0},
        {"STM32F103C8", "TIM4", 1, S::CH1, "PD12!", "TIM4_REMAP", 1},
        {"STM32F103VE", "TIM4", 1, S::CH4, "PD15", "TIM4_REMAP", 1},
        {"STM32F103RC", "TIM5", 0, S::CH4, "PA3", "", 0},
        {"STM32F103RC", "TIM5", 1, S::CH4, "-", "TIM5CH4_IREMAP", 1},
        {"STM32F103RC", "TIM8", 0, S::CH1, "PC6", "", 0},
        {"STM32F103RC", "TIM8", 0, S::CH2N, "PB0", "", 0},
        {"STM32F103RC", "TIM8", 0, S::BKIN, "PA6", "", 0},
        {"STM32F100RB", "TIM1", 0, S::CH3N, "PB15", "", 0},
        {"STM32F100RB", "TIM2", 3, S::CH4, "PB11", "TIM2_REMAP", 3},
        {"STM32F100RB", "TIM15", 0, S::CH1, "PA2", "", 0},
        {"STM32F100RB", "TIM15", 0, S::CH1N, "PB15", "", 0},
        {"STM32F100RB", "TIM15", 1, S::CH2, "PB15", "TIM15_REMAP", 1},
        {"STM32F100RB", "TIM16", 0, S::CH1, "PB8", "", 0},
        {"STM32F100RB", "TIM16", 1, S::CH1, "PA6", "TIM16_REMAP", 1},
        {"STM32F100RB", "TIM17", 0, S::CH1N, "PB7", "", 0},
        {"STM32F100RB", "TIM17", 1, S::CH1, "PA7", "TIM17_REMAP", 1},
        {"STM32F100C4", "TIM3", 2, S::CH1, "PC6!", "TIM3_REMAP", 3},
        {"STM32F100C4", "TIM17", 0, S::BKIN, "PA10", "", 0},
        {"STM32F100VE", "TIM12", 1, S::CH1, "PC4", "TIM12_REMAP", 1},
        {"STM32F100VE", "TIM13", 1, S::CH1, "PB0", "TIM13_REMAP", 1},
    };
    for (const auto& c : cases) {
        // Held in a local because the pointer from Find leads into it.
        const auto timers = Timers(c.device);
        const auto* timer = Find(timers, c.timer);
        ASSERT_NE(timer, nullptr) << c.device << " " << c.timer;
        const std::string where = std::string(c.device) + " " + c.timer + " mapping " +
                                  std::to_string(c.mapping) + " " + std::string(SignalName(c.signal));
        EXPECT_EQ(PinOf(*timer, c.mapping, c.signal), c.pin) << where;
        // PinOf copes with an index out of range, but the direct access below does not, so the
        // test stops here.
        ASSERT_LT(c.mapping, timer->mappings.size()) << where;
        const auto& mapping = *timer->mappings[c.mapping].mapping;
        EXPECT_EQ(mapping.field, c.field) << where;
        EXPECT_EQ(mapping.value, c.value) << where;
        // Five characters are enough to tell the timers apart: "TIM12_REMAP" gives "TIM12", while
        // "TIM1_REMAP" gives "TIM1_" and stays with AFIO_MAPR. An empty field gives an empty
        // prefix and matches none of them.
        const bool mapr2 = std::string_view(c.field).substr(0, 5) == "TIM15" ||
                           std::string_view(c.field).substr(0, 5) == "TIM16" ||
                           std::string_view(c.field).substr(0, 5) == "TIM17" ||
                           std::string_view(c.field).substr(0, 5) == "TIM12" ||
                           std::string_view(c.field).substr(0, 5) == "TIM13";
        // The empty field is tested first, since the default mapping must name no register at all.
        EXPECT_EQ(mapping.reg, *c.field == 0 ? "" : mapr2 ? "AFIO_MAPR2" : "AFIO_MAPR") << where;
    }
}

// Where each request arrives: a stream set on the wrong channel waits for a
// request that never comes.
TEST(TimerFacts, DmaRequestsOfTim1AndTim2OnBothLines) {
    struct Case {
        DmaEvent event;
        int channel; // DMA1, 0: no request
    };
    // CH4, the trigger and the commutation event share channel 4, so one channel number can stand
    // for several events.
    const Case tim1[] = {{DmaEvent::CH1, 2}, {DmaEvent::CH2, 3},    {DmaEvent::CH3, 6},
                         {DmaEvent::CH4, 4}, {DmaEvent::Update, 5}, {DmaEvent::Trigger, 4},
                         {DmaEvent::Com, 4}};
    // CH2 and CH4 share channel 7. The zeros for Trigger and Com demand that TIM2 has no such
    // request.
    const Case tim2[] = {{DmaEvent::CH1, 5}, {DmaEvent::CH2, 7},    {DmaEvent::CH3, 1},
                         {DmaEvent::CH4, 7}, {DmaEvent::Update, 2}, {DmaEvent::Trigger, 0},
                         {DmaEvent::Com, 0}};
    // Goes on after a match instead of returning, so that a second entry for the same event trips
    // the check on `found`. Zero can mean "none" because DMA channels are numbered from 1.
    auto channelOf = [](const DeviceTimer& timer, DmaEvent event) {
        int found = 0;
        for (const auto& request : timer.dma)
            if (request.event == event) {
                EXPECT_EQ(request.controller, 1) << timer.facts->name;
                EXPECT_EQ(found, 0) << timer.facts->name << ": one channel per request";
                found = request.channel;
            }
        return found;
    };
    // One device from each line, both held to the same two tables.
    for (const char* device : {"STM32F103C8", "STM32F100RB"}) {
        const auto timers = Timers(device);
        const auto* one = Find(timers, "TIM1");
        const auto* two = Find(timers, "TIM2");
        ASSERT_TRUE(one != nullptr && two != nullptr) << device;
        for (const auto& c : tim1)
            EXPECT_EQ(channelOf(*one, c.event), c.channel) << device << " TIM1 event " << int(c.event);
        for (const auto& c : tim2)
            EXPECT_EQ(channelOf(*two, c.event), c.channel) << device << " TIM2 event " << int(c.event);
    }
}

// TIM6 and TIM7 ask DMA2 where the device has one and DMA1 on the value line
// below high density, which has no DMA2.
TEST(TimerFacts, BasicTimersAskTheControllerTheDeviceHas) {
    struct Case {
        const char* device;
        int controller;
    };
    // Both lines appear with DMA2, but the F100 rows differ by density: RB and C4 expect
    // controller 1, VE expects controller 2.
    const Case cases[] = {{"STM32F103RC", 2}, {"STM32F100RB", 1}, {"STM32F100C4", 1}, {"STM32F100VE", 2}};
    for (const auto& c : cases) {
        const auto timers = Timers(c.device);
        for (const char* name : {"TIM6", "TIM7"}) {
            const auto* timer = Find(timers, name);
            ASSERT_NE(timer, nullptr) << c.device << " " << name;
            // The update is the one request a timer without channels makes. The size is asserted
            // before dma[0] is read.
            ASSERT_EQ(timer->dma.size(), 1u) << c.device << " " << name;
            EXPECT_EQ(timer->dma[0].event, DmaEvent::Update);
            EXPECT_EQ(timer->dma[0].controller, c.controller) << c.device << " " << name;
            // The channel stays 3 for TIM6 and 4 for TIM7 whichever controller serves them. The
            // string_view makes this a comparison of text; two plain char pointers would compare
            // addresses.
            EXPECT_EQ(timer->dma[0].channel, name == std::string_view("TIM6") ? 3 : 4) << c.device;
        }
    }
}

} // namespace
