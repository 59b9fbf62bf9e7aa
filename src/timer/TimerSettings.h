#pragma once

#include "base/Result.h"
#include "clock/Frequency.h"
#include "text/NumberText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the "Таймеры" page holds for one timer: the use it is put to and the
// numbers of that use, the typed ones as typed.
namespace vornesk::timer {

// A timer serves one use at a time; the basic timers (TIM6, TIM7) only the
// time base.
enum class TimerUse {
    TimeBase, // an update at a wanted rate, with its interrupt
    Pwm,      // PWM on one or more channels at one frequency
    Capture,  // the period or the pulse width of a signal on TI1 or TI2
    Encoder,  // a quadrature encoder on TI1 and TI2
};

enum class CountAlignment {
    Edge,   // counts up: a period of ARR + 1 counter clocks
    Centre, // up and down (CMS = 01): a period of 2 × ARR counter clocks
};

enum class PwmMode { Mode1, Mode2 }; // OCxM = 110: active while CNT < CCRx; 111: the reverse

enum class Polarity { ActiveHigh, ActiveLow }; // CCxP / CCxNP

enum class CaptureMeasure {
    Period,     // between two edges of one kind: CCR of the chosen channel
    PulseWidth, // the PWM input mode: the period in one CCR, the pulse in the other
};

enum class CaptureEdge { Rising, Falling };

enum class EncoderMode {
    Ti1,       // SMS = 010 (encoder mode 2): counts on TI1's edges
    Ti2,       // SMS = 001 (encoder mode 1): counts on TI2's edges
    Ti1AndTi2, // SMS = 011 (encoder mode 3): counts on both, four per line of the disc
};

inline constexpr int kMaxChannels = 4;

struct PwmChannel {
    int channel = 1;         // 1..4, each once per timer
    std::string duty = "50"; // percent, as typed ("12,5")
    Polarity polarity = Polarity::ActiveHigh;
    // CHxN, on the advanced timers' channels that have one.
    bool complementary = false;
    Polarity complementaryPolarity = Polarity::ActiveHigh;

    bool operator==(const PwmChannel&) const = default;
};

struct TimerSettings {
    int timer = 2; // TIMn
    TimerUse use = TimerUse::TimeBase;
    // The value of the timer's AFIO remap field whose pins it uses: 0, the
    // default pins.
    int remap = 0;

    // The rate of the time base and of the PWM: a frequency or a period.
    bool byPeriod = false;
    std::string frequency = "1000"; // Hz, as typed ("0,01")
    std::string period = "0.001";   // s, as typed
    bool updateInterrupt = true;    // the time base's UIE and its handler
    bool updateDma = false;         // UDE: a DMA request at every update

    CountAlignment alignment = CountAlignment::Edge;
    PwmMode pwmMode = PwmMode::Mode1;
    std::vector<PwmChannel> channels{PwmChannel{}};
    // Between an output and its complementary one, in ns, as typed: the
    // advanced timers' DTG.
    std::string deadTimeNs = "0";

    // Input capture on channel 1 (TI1) or 2 (TI2); the counter runs free at
    // TIMxCLK / (capturePrescaler + 1) with ARR = 0xFFFF.
    int captureChannel = 1;
    CaptureMeasure measure = CaptureMeasure::Period;
    CaptureEdge captureEdge = CaptureEdge::Rising;
    int capturePrescaler = 7;
    int captureFilter = 0; // ICxF, 0..15
    bool captureInterrupt = true;

    EncoderMode encoderMode = EncoderMode::Ti1AndTi2;
    int countsPerRevolution = 1024; // ARR + 1: the count wraps once a revolution
    bool encoderInvert = false;     // CC1P: counts the other way round
    int encoderFilter = 0;          // IC1F and IC2F, 0..15

    bool operator==(const TimerSettings&) const = default;
};

// The numbers of the TIMx of either line: TIM1..TIM8, TIM12..TIM17.
bool IsTimerNumber(int timer);

inline constexpr text::WholeRange kDeadTimesNs{0, 100'000};
inline constexpr text::WholeRange kPrescalers{0, 65535};
inline constexpr text::WholeRange kFilters{0, 15};
// ARR = counts − 1, and an ARR of 0 stops the counter.
inline constexpr text::WholeRange kCountsPerRevolution{2, 65536};

// A typed duty in percent: 0 to 100 with at most three decimals, "." or ","
// before them ("50", "12,5"); why not, in Russian.
Result<clock::Frequency> TypedDuty(std::string_view text);
// A typed dead time: a whole number of ns within kDeadTimesNs.
Result<unsigned long> TypedDeadTime(std::string_view text);

} // namespace vornesk::timer
