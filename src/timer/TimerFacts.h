#pragma once

// The timers of both lines as the reference manuals give them (RM0008 for the
// STM32F103, RM0041 for the STM32F100, whose timers differ) and the
// datasheets: kind, bus and enable bit, channels, interrupts, DMA requests
// and the pins of every remapping.

#include "firmware/Devices.h"

#include <string_view>
#include <vector>

namespace vornesk::timer {

// Advanced: complementary outputs, dead time, break and MOE (TIM1, TIM8,
// TIM15-TIM17). Basic: a counter and its update only (TIM6, TIM7).
enum class TimerKind { Advanced, GeneralPurpose, Basic };

enum class Bus { APB1, APB2 };

enum class TimerSignal { CH1, CH2, CH3, CH4, CH1N, CH2N, CH3N, ETR, BKIN };

// The events a timer raises a DMA request for.
enum class DmaEvent { Update, CH1, CH2, CH3, CH4, Trigger, Com };

struct DmaRequest {
    DmaEvent event;
    int controller; // 1 or 2
    int channel;    // 1..7
};

struct SignalPin {
    TimerSignal signal;
    char port; // 'A'..'G'
    int bit;
};

// One way the timer's signals reach pins: the default (no field) or a remap
// of an AFIO field. The pins are those the mapping moves or keeps; a signal
// that has no pin (TIM5's ETR, TIM2-TIM4's on some mappings) is absent.
struct TimerMapping {
    std::string_view label; // "без ремапа", "частичный ремап", "полный ремап"
    std::string_view reg;   // "AFIO_MAPR", "AFIO_MAPR2"; empty for the default
    std::string_view field; // "TIM2_REMAP"; empty for the default
    unsigned value = 0;     // the field's value
    std::vector<SignalPin> pins;
};

struct TimerFacts {
    std::string_view name; // "TIM1"
    int number;
    TimerKind kind;
    Bus bus;
    std::string_view enableBit; // "RCC_APB2ENR_TIM1EN"
    int channels;               // 0 on the basic timers
    int complementary;          // CH1N..CHnN: 3 on TIM1/TIM8, 1 on TIM15-TIM17
    // The advanced timers of the STM32F103 have four lines (break, update,
    // trigger and commutation, capture/compare), in that order; every other
    // timer has one. On the value line TIM15-TIM17 share TIM1's.
    std::vector<std::string_view> irqs;
    std::vector<DmaRequest> dma;
    std::vector<TimerMapping> mappings; // the default first
};

// Every timer either line has, as the line's manual gives it: the table the
// devices' timers are chosen from. A timer's DMA requests here are those of
// the low- and medium-density parts where the density moves them.
const std::vector<TimerFacts>& LineTimers(firmware::Line line);

// The facts of the named timer on the line; nullptr when the line has none.
const TimerFacts* FindTimer(firmware::Line line, std::string_view name);

struct DevicePin {
    TimerSignal signal;
    char port;
    int bit;
    bool inPackage; // false: the device's package has no such pin
};

struct DeviceMapping {
    const TimerMapping* mapping;
    std::vector<DevicePin> pins;
};

struct DeviceTimer {
    const TimerFacts* facts;
    std::vector<DmaRequest> dma; // where this device's DMA requests arrive
    std::vector<DeviceMapping> mappings;
};

// The timers the exact device has, by number, each with its pins marked
// against the device's package.
std::vector<DeviceTimer> TimersOf(const firmware::Device& device);

std::string_view SignalName(TimerSignal signal); // "CH1N"

// What the timer's counter and slave mode controller can do, by its number
// (RM0008, RM0041): TIM1-TIM5 and TIM8 count up, down and centre-aligned and
// have the encoder interface; TIM9-TIM17 count up only. The slave mode
// controller (reset mode, which the pulse-width capture needs) is on every
// timer with two channels or more: not on TIM6/TIM7 (basic), nor on the
// one-channel TIM10, TIM11, TIM13, TIM14, TIM16 and TIM17. TIM15's and
// TIM9/TIM12's SMS has no encoder modes (001-011 are reserved there).
bool CountsUpAndDown(const TimerFacts& facts);
bool HasSlaveModeController(const TimerFacts& facts);
bool HasEncoderInterface(const TimerFacts& facts);
// BDTR: the dead time, MOE and the break (the advanced timers).
bool HasBreakAndDeadTime(const TimerFacts& facts);

// The pin of a signal in a mapping; nullptr where the mapping has none.
const SignalPin* PinOf(const TimerMapping& mapping, TimerSignal signal);

} // namespace vornesk::timer
