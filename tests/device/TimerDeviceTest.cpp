// The timers' code compiled and run against the register model: for every
// use on every kind of timer, TIMn_Init leaves the registers the plan (the
// page's read-outs) gives, under both headers, and the handler and the access
// functions do what they say.
#include "device/DeviceHarness.h"

#include "timer/GenTimerCode.h"
#include "timer/TimerPlan.h"

#include <gtest/gtest.h>

#include <map>

namespace vornesk::device {
namespace {

using clock::Frequency;
using namespace timer;

// One row of a table below. The row's index ties it to its generated code, plan and timer facts in
// Built, and the name labels the case and its failures.
struct TimerCase {
    const char* name;
    TimerSettings settings;
};

// The duty is a percentage written as text. The complementary polarity counts only when
// complementary is true, since ExpectedOf reads it nowhere else.
PwmChannel Out(int channel, const char* duty, Polarity polarity = Polarity::ActiveHigh,
               bool complementary = false, Polarity complementaryPolarity = Polarity::ActiveHigh) {
    return {channel, duty, polarity, complementary, complementaryPolarity};
}

// The use is not set here, so this relies on TimerSettings starting as TimerUse::TimeBase. The
// frequency stays text, which lets rows try a decimal comma such as "0,02".
TimerSettings TimeBase(int timer, const char* frequency, bool interrupt = true) {
    TimerSettings s;
    s.timer = timer;
    s.frequency = frequency;
    s.updateInterrupt = interrupt;
    return s;
}

// The list must not be empty: Build and Check both take channels.front() as the channel whose duty
// the run changes. Its order also fixes the order of pins that Check compares with the plan.
TimerSettings Pwm(int timer, std::vector<PwmChannel> channels, const char* frequency, int remap = 0) {
    TimerSettings s;
    s.timer = timer;
    s.use = TimerUse::Pwm;
    s.frequency = frequency;
    s.channels = std::move(channels);
    s.remap = remap;
    return s;
}

// The channel must be 1 or 2, because a pulse-width measurement pairs it with the other of those
// two and ExpectedOf picks that partner by testing for 1.
TimerSettings Capture(int timer, int channel, CaptureMeasure measure, bool interrupt, int remap = 0) {
    TimerSettings s;
    s.timer = timer;
    s.use = TimerUse::Capture;
    s.captureChannel = channel;
    s.measure = measure;
    s.captureInterrupt = interrupt;
    s.remap = remap;
    return s;
}

// The counts per revolution reach the expectations through the plan's ARR; ExpectedOf itself does
// not look at them.
TimerSettings Encoder(int timer, EncoderMode mode, int counts) {
    TimerSettings s;
    s.timer = timer;
    s.use = TimerUse::Encoder;
    s.encoderMode = mode;
    s.countsPerRevolution = counts;
    return s;
}

// Takes the settings by value, applies the change to that copy and returns it, so a table row can
// set fields the helpers above have no parameter for.
template <class Change> TimerSettings With(TimerSettings s, Change&& change) {
    change(s);
    return s;
}

// The STM32F103 (TIM8 as on its high-density parts) at 72 MHz on both buses'
// timers, the value line at 24 MHz.
const TimerCase kF103[] = {
    {"TIM2 time base, interrupt", TimeBase(2, "1000")},
    {"TIM3 time base by period, DMA, no interrupt",
     With(TimeBase(3, "1", false),
          [](TimerSettings& s) { s.byPeriod = true, s.period = "0,5", s.updateDma = true; })},
    {"TIM6 basic, interrupt", TimeBase(6, "10000")},
    {"TIM7 basic, 0,02 Hz", TimeBase(7, "0,02")},
    {"TIM1 time base on its update line", TimeBase(1, "7000")},
    {"TIM2 PWM, two channels, one active low",
     Pwm(2, {Out(1, "25"), Out(2, "50", Polarity::ActiveLow)}, "1000")},
    {"TIM3 PWM, partial remap on PB4 (JTAG off)", Pwm(3, {Out(1, "100"), Out(2, "0")}, "50", 2)},
    {"TIM4 PWM, channels 3 and 4, mode 2, remap",
     With(Pwm(4, {Out(3, "12,5"), Out(4, "100", Polarity::ActiveLow)}, "20000", 1),
          [](TimerSettings& s) { s.pwmMode = PwmMode::Mode2; })},
    {"TIM5 PWM, channel 4, centred",
     With(Pwm(5, {Out(4, "40")}, "1000"), [](TimerSettings& s) { s.alignment = CountAlignment::Centre; })},
    {"TIM1 PWM, centred, three pairs, dead time, partial remap",
     With(Pwm(1,
              {Out(1, "30", Polarity::ActiveHigh, true),
               Out(2, "50", Polarity::ActiveLow, true, Polarity::ActiveLow),
               Out(3, "70", Polarity::ActiveHigh, true, Polarity::ActiveLow)},
              "20000", 1),
          [](TimerSettings& s) { s.alignment = CountAlignment::Centre, s.deadTimeNs = "3000"; })},
    {"TIM8 PWM, CH1N and channel 4, dead time at CKD 1",
     With(Pwm(8, {Out(1, "50", Polarity::ActiveHigh, true), Out(4, "10")}, "1000"),
          [](TimerSettings& s) { s.deadTimeNs = "20000", s.updateDma = true; })},
    {"TIM1 PWM, full remap, no dead time", Pwm(1, {Out(4, "75")}, "1000", 3)},
    {"TIM2 PWM, full remap on PA15 and PB3", Pwm(2, {Out(1, "50"), Out(2, "50")}, "1000", 3)},
    {"TIM5 capture of a period on channel 2, interrupt", Capture(5, 2, CaptureMeasure::Period, true)},
    {"TIM3 capture of a period, polled, falling edge, filter",
     With(Capture(3, 1, CaptureMeasure::Period, false, 3),
          [](TimerSettings& s) { s.captureEdge = CaptureEdge::Falling, s.captureFilter = 9; })},
    {"TIM2 pulse width on channel 1, interrupt", Capture(2, 1, CaptureMeasure::PulseWidth, true)},
    {"TIM4 pulse width on channel 2, polled, falling edge",
     With(Capture(4, 2, CaptureMeasure::PulseWidth, false),
          [](TimerSettings& s) { s.captureEdge = CaptureEdge::Falling, s.capturePrescaler = 71; })},
    {"TIM1 capture on its capture/compare line", Capture(1, 1, CaptureMeasure::Period, true)},
    {"TIM8 pulse width", Capture(8, 2, CaptureMeasure::PulseWidth, true)},
    {"TIM2 encoder on TI1, inverted",
     With(Encoder(2, EncoderMode::Ti1, 400), [](TimerSettings& s) { s.encoderInvert = true; })},
    {"TIM3 encoder on TI2, remapped",
     With(Encoder(3, EncoderMode::Ti2, 100), [](TimerSettings& s) { s.remap = 3; })},
    {"TIM1 encoder on both, filter",
     With(Encoder(1, EncoderMode::Ti1AndTi2, 65536), [](TimerSettings& s) { s.encoderFilter = 15; })},
};

// These rows cover TIM15 to TIM17 and the vectors that the value line shares between peripherals,
// which kF103 cannot reach. Rows may be added freely, but a timer new to the tests also needs
// entries in kNumbers, IrqOf and kEnable.
const TimerCase kF100[] = {
    {"TIM15 time base", TimeBase(15, "50")},
    {"TIM16 time base", TimeBase(16, "1000")},
    {"TIM1 time base on the line it shares with TIM16", TimeBase(1, "100")},
    {"TIM6 time base on the DAC's line", TimeBase(6, "1000")},
    {"TIM16 PWM, remap, CH1N, dead time", With(Pwm(16, {Out(1, "40", Polarity::ActiveLow, true)}, "25000", 1),
                                               [](TimerSettings& s) { s.deadTimeNs = "250"; })},
    {"TIM15 PWM, remap, two channels and CH1N",
     Pwm(15, {Out(1, "10", Polarity::ActiveHigh, true), Out(2, "90")}, "2000", 1)},
    {"TIM17 PWM", Pwm(17, {Out(1, "50")}, "1000")},
    {"TIM17 capture of a period", Capture(17, 1, CaptureMeasure::Period, true)},
    {"TIM15 pulse width", Capture(15, 1, CaptureMeasure::PulseWidth, true, 1)},
    {"TIM3 encoder", Encoder(3, EncoderMode::Ti1AndTi2, 1024)},
};

// The vectors of vornesk_registers.h.
int IrqNumber(const std::string& irq) {
    // Two names may map to one number, as 25 and 54 do: the position in the vector table is the
    // same and only its name differs between the device lines.
    static const std::map<std::string, int> kNumbers = {
        {"TIM1_BRK_TIM15_IRQn", 24}, {"TIM1_UP_TIM16_IRQn", 25}, {"TIM1_TRG_COM_TIM17_IRQn", 26},
        {"TIM1_UP_IRQn", 25},        {"TIM1_CC_IRQn", 27},       {"TIM2_IRQn", 28},
        {"TIM3_IRQn", 29},           {"TIM4_IRQn", 30},          {"TIM8_UP_IRQn", 44},
        {"TIM8_CC_IRQn", 46},        {"TIM5_IRQn", 50},          {"TIM6_DAC_IRQn", 54},
        {"TIM6_IRQn", 54},           {"TIM7_IRQn", 55}};
    // An unknown name fails the test but still returns a value. Check takes -1 as "no interrupt",
    // so the NVIC comparison then expects empty enable registers.
    const auto it = kNumbers.find(irq);
    EXPECT_NE(it, kNumbers.end()) << irq;
    return it == kNumbers.end() ? -1 : it->second;
}

// Cuts the five characters of "_IRQn" and puts the handler's ending in their place: "TIM2_IRQn"
// becomes "TIM2_IRQHandler". The name must therefore end in "_IRQn".
std::string Handler(const std::string& irq) {
    return irq.substr(0, irq.size() - 5) + "_IRQHandler";
}

// The vector the use's interrupt comes on, as RM0008/RM0041's vector tables
// give it, written apart from the generator's choice.
std::string IrqOf(const TimerSettings& s, firmware::Line line) {
    const bool f100 = line == firmware::Line::F100;
    // Only TIM1 and TIM8 need this, as they have separate vectors for update and capture/compare.
    // The other timers here bring both causes to one vector.
    const bool update = s.use == TimerUse::TimeBase;
    switch (s.timer) {
    case 1:
        return update ? (f100 ? "TIM1_UP_TIM16_IRQn" : "TIM1_UP_IRQn") : "TIM1_CC_IRQn";
    case 8:
        return update ? "TIM8_UP_IRQn" : "TIM8_CC_IRQn";
    case 6:
        return f100 ? "TIM6_DAC_IRQn" : "TIM6_IRQn";
    case 15:
        return "TIM1_BRK_TIM15_IRQn";
    case 16:
        return "TIM1_UP_TIM16_IRQn";
    case 17:
        return "TIM1_TRG_COM_TIM17_IRQn";
    default:
        return "TIM" + std::to_string(s.timer) + "_IRQn";
    }
}

// PWM and encoder cases take no interrupt, even when PWM asks for update DMA: that sets a DIER bit
// but must leave the NVIC alone.
bool UsesInterrupt(const TimerSettings& s) {
    return (s.use == TimerUse::TimeBase && s.updateInterrupt) ||
           (s.use == TimerUse::Capture && s.captureInterrupt);
}

// The four CRL/CRH bits of a pin.
unsigned Nibble(const DeviceRun& run, char port, int pin) {
    const std::uint32_t cr = run.reg(std::string("GPIO") + port + (pin < 8 ? ".CRL" : ".CRH"));
    // CRL holds pins 0 to 7 and CRH pins 8 to 15, four bits a pin. Pin 9 is thus read from CRH,
    // shifted right by 4.
    return (cr >> (4 * (pin % 8))) & 0xFu;
}

// The registers a use implies, worked out from the settings and the plan by
// RM0008's bit positions, apart from the generator's text.
struct Expected {
    // CR1 starts at 1 because CEN must be set after Init whatever the use. The others start at 0,
    // so a register that a use does not mention is expected to be left at 0.
    std::uint32_t ccmr1 = 0, ccmr2 = 0, ccer = 0, dier = 0, bdtr = 0, smcr = 0, cr1 = 1, cr2 = 0;
    std::uint32_t ccr[4] = {0, 0, 0, 0};
};

// Builds the expectation by OR-ing bits into zeroed fields, one use at a time. Numbers that need
// the clock, such as compare values and dead time, come from the plan; the bit positions are
// worked out here.
Expected ExpectedOf(const TimerSettings& s, const TimerFacts& facts, const TimerPlan& plan) {
    Expected e;
    // Returns a reference so that two channels sharing a register add up in it: channels 1 and 2
    // go to CCMR1, 3 and 4 to CCMR2.
    auto ccmr = [&](int channel) -> std::uint32_t& { return channel <= 2 ? e.ccmr1 : e.ccmr2; };
    // Odd channels use the low byte of their CCMR register and even ones the high byte.
    auto shift = [](int channel) { return channel % 2 == 1 ? 0 : 8; };
    switch (s.use) {
    case TimerUse::TimeBase:
        // Bit 0 is UIE and bit 8 is UDE, so a case with DMA but no interrupt expects 0x100.
        e.dier = (s.updateInterrupt ? 0x1u : 0u) | (s.updateDma ? 0x100u : 0u);
        break;
    case TimerUse::Pwm: {
        e.cr1 |= 0x80; // ARPE
        if (s.alignment == CountAlignment::Centre)
            e.cr1 |= 0x20; // CMS = 01
        // CKD slows the dead-time clock. At 72 MHz with CKD 0 the longest dead time is 1008 ticks,
        // or 14 us, so the TIM8 case's 20000 ns needs CKD 1, which adds 0x100 here.
        e.cr1 |= plan.deadTime.ckd << 8;
        e.dier = s.updateDma ? 0x100u : 0u;
        bool pairs = false;
        for (std::size_t i = 0; i < s.channels.size(); ++i) {
            const PwmChannel& c = s.channels[i];
            // OCxM is 110 for PWM mode 1 and 111 for mode 2.
            const unsigned mode = s.pwmMode == PwmMode::Mode1 ? 6 : 7;
            // Channel 2 in mode 1 gives (0x60 | 0x8) << 8 = 0x6800.
            ccmr(c.channel) |= ((mode << 4) | 0x8u) << shift(c.channel); // OCxM, OCxPE
            // CCER gives each channel four bits, CCxE, CCxP, CCxNE and CCxNP from the lowest up,
            // so channel 3 starts at bit 8.
            const unsigned at = 4 * static_cast<unsigned>(c.channel - 1);
            e.ccer |= (1u | (c.polarity == Polarity::ActiveLow ? 2u : 0u)) << at;
            if (c.complementary) {
                pairs = true;
                e.ccer |= (4u | (c.complementaryPolarity == Polarity::ActiveLow ? 8u : 0u)) << at;
                // OISx at bit 8 + 2(x−1), OISxN next to it.
                e.cr2 |= (c.polarity == Polarity::ActiveLow ? 1u : 0u) << (8 + 2 * (c.channel - 1));
                // The idle level is the inactive one, hence 1 for an active-low output. In the
                // TIM1 case with three pairs, channel 2 sets bits 10 and 11 and CH3N sets bit 13,
                // so CR2 is 0x2C00.
                e.cr2 |= (c.complementaryPolarity == Polarity::ActiveLow ? 1u : 0u)
                         << (9 + 2 * (c.channel - 1));
            }
            // The plan's channels are indexed by place in the settings, while ccr is indexed by
            // channel number; the two differ as soon as a case skips channel 1.
            e.ccr[c.channel - 1] = plan.channels[i].ccr;
        }
        // MOE is needed even without a pair, since an advanced timer's outputs stay off until it
        // is set. One plain output without dead time therefore expects 0x8000.
        if (facts.kind == TimerKind::Advanced)
            e.bdtr = plan.deadTime.dtg | 0x8000u | (pairs ? 0x400u : 0u); // DTG, MOE, OSSI
        break;
    }
    case TimerUse::Capture: {
        // d is the channel measured and o its partner, used for pulse width only.
        const int d = s.captureChannel, o = d == 1 ? 2 : 1;
        const bool falling = s.captureEdge == CaptureEdge::Falling;
        ccmr(d) |= (0x1u | static_cast<unsigned>(s.captureFilter) << 4) << shift(d); // CCxS = 01, ICxF
        e.ccer |= (1u | (falling ? 2u : 0u)) << (4 * (d - 1));
        // Both channels listen to the same pin. With d = 2 on a falling edge, as in the TIM4 case,
        // CCMR1 is 0x0102, CCER 0x31 and SMCR 0x64.
        if (s.measure == CaptureMeasure::PulseWidth) {
            ccmr(o) |= 0x2u << shift(o); // CCxS = 10: the other channel's input
            // The partner takes the opposite edge, the one that ends the pulse. With the same edge
            // on both channels, pulse and period would be equal.
            e.ccer |= (1u | (falling ? 0u : 2u)) << (4 * (o - 1));
            // The measured edge also resets the counter, so each capture counts from the start of
            // the pulse and needs no subtraction.
            e.smcr = (d == 1 ? 0x50u : 0x60u) | 0x4u; // TS = TI1FP1 / TI2FP2, SMS = reset
        }
        // CC1IE is bit 1 of DIER, bit 0 being UIE, so the channel number is itself the bit number.
        e.dier = s.captureInterrupt ? 1u << d : 0u;
        break;
    }
    case TimerUse::Encoder: {
        const unsigned filter = static_cast<unsigned>(s.encoderFilter) << 4;
        // Both inputs get the same filter: a filter of 15 makes each byte 0xF1 and the register
        // 0xF1F1.
        e.ccmr1 = (0x1u | filter) | (0x1u | filter) << 8;
        // Inverting just TI1 reverses the counting direction; inverting both inputs would leave it
        // as it was.
        e.ccer = s.encoderInvert ? 0x2u : 0u;
        // The numbering crosses over: SMS = 1 counts on TI2's edges, SMS = 2 on TI1's and SMS = 3
        // on both.
        e.smcr = s.encoderMode == EncoderMode::Ti2 ? 1u : s.encoderMode == EncoderMode::Ti1 ? 2u : 3u;
        break;
    }
    }
    return e;
}

// Parallel vectors: index i means the same case in each, and the same table row as long as Build
// skipped none. The facts are borrowed pointers from FindTimer.
struct Built {
    std::vector<DeviceCase> cases;
    std::vector<TimerPlan> plans;
    std::vector<const TimerFacts*> facts;
};

// Turns table rows into cases for the harness: the generated code, the names it defines and a
// piece of C that calls it and reports values. The literals in that C text must match what Check
// expects.
Built Build(firmware::Line line, const TimerCase* begin, const TimerCase* end, const Frequency& clock) {
    Built built;
    for (const TimerCase* c = begin; c != end; ++c) {
        const TimerSettings& s = c->settings;
        const TimerFacts* facts = FindTimer(line, "TIM" + std::to_string(s.timer));
        EXPECT_NE(facts, nullptr) << c->name;
        const auto code = GenTimerCode(s, *facts, clock);
        const auto plan = PlanTimer(s, *facts, clock);
        // EXPECT is used because googletest's ASSERT macros need a function returning void. A
        // failed case is skipped below, and RunTable stops on the shorter list.
        EXPECT_TRUE(code.ok() && plan.ok()) << c->name << ": " << (code ? "" : code.error());
        if (!code || !plan)
            continue;
        const std::string t = "TIM" + std::to_string(s.timer);
        std::vector<std::string> names;
        for (const auto& f : code->defines.functions)
            names.push_back(f.name);
        // The state variables differ by use, so the code is searched for the declarations it
        // really has. rfind at position 0 accepts a line only if it begins with the declaration.
        for (const char* kept : {"_Last", "_Period", "_Pulse"})
            for (const std::string& l : code->lines)
                if (l.rfind("static volatile uint16_t " + t + kept + ";", 0) == 0)
                    names.push_back(t + kept);
        // SR is reported straight after Init, before the steps below raise any flags, so that a
        // UIF left over from Init shows up.
        std::string run = t + "_Init();\nhw_value(\"srAfterInit\", " + t + "->SR);\n";
        const std::string handler = Handler(IrqOf(s, line));
        const std::string n = std::to_string(s.timer);
        switch (s.use) {
        // Writing 1 to an SR flag does not set it on the chip, so the flags are raised between
        // hw_detach and hw_attach. SR is 0x5 before the handler and must be 0x4 after it.
        case TimerUse::TimeBase:
            // Another flag raised beside UIF must outlive the handler.
            if (s.updateInterrupt)
                run += "hw_detach();\n" + t + "->SR = TIM_SR_UIF | TIM_SR_CC2IF;\nhw_attach();\n" + handler +
                       "();\n";
            break;
        case TimerUse::Pwm:
            // The argument is the compare value itself, not a percentage. Only the first channel
            // is changed, which lets Check see that the other channels keep their planned values.
            run += t + "_SetDuty" + std::to_string(s.channels.front().channel) + "(777);\n";
            break;
        case TimerUse::Capture: {
            const std::string d = std::to_string(s.captureChannel), o = s.captureChannel == 1 ? "2" : "1";
            // With the interrupt on, the handler is called by hand after a capture; in polled
            // cases the reading function does that work.
            const std::string after = s.captureInterrupt ? handler + "();\n" : "";
            // A period needs two captures, the first giving just the starting count. The
            // difference is taken modulo 65536: 400 - 65000 + 65536 = 936.
            if (s.measure == CaptureMeasure::Period) {
                // 65000 then 400: a period of 936 counts across the wrap.
                run += "hw_timer_capture(" + n + ", " + d + ", 65000);\n" + after +
                       (s.captureInterrupt ? "" : t + "_GetPeriod();\n") + "hw_timer_capture(" + n + ", " +
                       d + ", 400);\n" + after + "hw_value(\"period\", " + t + "_GetPeriod());\n";
            } else {
                // The captures come in the order of a real signal: the pulse ends at 250, then the
                // period at 1000. The handler runs once, after both.
                run += "hw_timer_capture(" + n + ", " + o + ", 250);\nhw_timer_capture(" + n + ", " + d +
                       ", 1000);\n" + after + "hw_value(\"period\", " + t +
                       "_GetPeriod());\nhw_value(\"pulse\", " + t + "_GetPulse());\n";
            }
            break;
        }
        case TimerUse::Encoder:
            // DIR is read-only in encoder mode, so it too is set between hw_detach and hw_attach.
            // Check adds the bit to the CR1 it expects.
            run += "hw_detach();\n" + t + "->CNT = 321;\n" + t + "->CR1 |= TIM_CR1_DIR;\nhw_attach();\n" +
                   "hw_value(\"count\", " + t + "_GetCount());\nhw_value(\"down\", " + t +
                   "_GetDirection());\n";
            break;
        }
        // The three lists grow together here, after the last point where a case can be skipped,
        // which keeps their indices in step.
        built.cases.push_back({c->name, code->lines, names, "", run});
        built.plans.push_back(*plan);
        built.facts.push_back(facts);
    }
    return built;
}

// Compares one run with ExpectedOf and the plan, then checks clocks, pins, remap, interrupt line
// and reported values. It runs after the whole C text of the case, so the registers include that
// text's effects.
void Check(const TimerSettings& s, const TimerFacts& facts, const TimerPlan& plan, firmware::Line line,
           const DeviceRun& run) {
    const std::string t(facts.name);
    EXPECT_EQ(run.hungOn, "");
    EXPECT_EQ(run.faults, std::vector<std::string>{});
    const Expected e = ExpectedOf(s, facts, plan);
    EXPECT_EQ(run.reg(t + ".PSC"), plan.psc);
    EXPECT_EQ(run.reg(t + ".ARR"), plan.arr);
    EXPECT_EQ(run.reg(t + ".PSC_SHADOW"), plan.psc) << "UG loads PSC before the start";
    EXPECT_EQ(run.reg(t + ".ARR_SHADOW"), plan.arr);
    EXPECT_EQ(run.value("srAfterInit"), 0u) << "no update flag left by UG";
    std::uint32_t cr1 = e.cr1;
    if (s.use == TimerUse::Encoder)
        cr1 |= 0x10; // the direction the run set
    EXPECT_EQ(run.reg(t + ".CR1"), cr1) << "CR1";
    EXPECT_EQ(run.reg(t + ".DIER"), e.dier) << "DIER";
    // TIM6 and TIM7 have no channels, slave mode or break stage, so these registers are not looked
    // up for them.
    if (facts.kind != TimerKind::Basic) {
        EXPECT_EQ(run.reg(t + ".CCMR1"), e.ccmr1) << "CCMR1";
        EXPECT_EQ(run.reg(t + ".CCMR2"), e.ccmr2) << "CCMR2";
        EXPECT_EQ(run.reg(t + ".CCER"), e.ccer) << "CCER";
        EXPECT_EQ(run.reg(t + ".SMCR"), e.smcr) << "SMCR";
        EXPECT_EQ(run.reg(t + ".BDTR"), e.bdtr) << "BDTR";
        EXPECT_EQ(run.reg(t + ".CR2"), e.cr2) << "CR2";
    }
    // Unused channels are compared too and must still be 0.
    if (s.use == TimerUse::Pwm)
        for (int ch = 1; ch <= 4; ++ch) {
            const bool first = ch == s.channels.front().channel;
            EXPECT_EQ(run.reg(t + ".CCR" + std::to_string(ch)), first ? 777u : e.ccr[ch - 1]) << "CCR" << ch;
        }

    // The clock enables: the timer's, its pins' ports, AFIO for a remap or JTAG.
    // RM0008 7.3.7-8, RM0041: TIM2-TIM7 and TIM12-TIM14 from bit 0 of
    // APB1ENR, TIM1 at bit 11 of APB2ENR, TIM8 at 13, TIM15-TIM17 from 16.
    static const std::map<int, std::pair<bool, int>> kEnable = {
        {1, {false, 11}},  {2, {true, 0}},    {3, {true, 1}},   {4, {true, 2}},
        {5, {true, 3}},    {6, {true, 4}},    {7, {true, 5}},   {8, {false, 13}},
        {15, {false, 16}}, {16, {false, 17}}, {17, {false, 18}}};
    // at() throws for a timer missing from the table, so a new timer cannot pass without its clock
    // being checked.
    const auto [onApb1, bit] = kEnable.at(s.timer);
    EXPECT_EQ(run.reg(onApb1 ? "RCC.APB1ENR" : "RCC.APB2ENR") & (1u << bit), 1u << bit)
        << "the timer's clock";

    // Pins: PWM outputs alternate push-pull 50 MHz, capture inputs floating,
    // encoder inputs pulled up; the remap in AFIO.
    std::vector<std::pair<TimerSignal, unsigned>> pins;
    if (s.use == TimerUse::Pwm)
        for (const PwmChannel& c : s.channels) {
            // The casts need TimerSignal to number CH1 to CH4 from 0 and to list the CHxN signals
            // consecutively from CH1N.
            pins.emplace_back(static_cast<TimerSignal>(c.channel - 1), 0xBu);
            if (c.complementary)
                pins.emplace_back(
                    static_cast<TimerSignal>(static_cast<int>(TimerSignal::CH1N) + c.channel - 1), 0xBu);
        }
    // One pin is enough for pulse width as well, since the partner channel reads the same input
    // inside the timer.
    if (s.use == TimerUse::Capture)
        pins.emplace_back(static_cast<TimerSignal>(s.captureChannel - 1), 0x4u);
    if (s.use == TimerUse::Encoder) {
        pins.emplace_back(TimerSignal::CH1, 0x8u);
        pins.emplace_back(TimerSignal::CH2, 0x8u);
    }
    // The plan names the same pins for the board, in the same order.
    ASSERT_EQ(plan.pins.size(), pins.size());
    // The size check above is an ASSERT so that this index stays within both lists.
    for (std::size_t i = 0; i < pins.size(); ++i)
        EXPECT_EQ(plan.pins[i].signal, pins[i].first) << i;
    bool jtag = false;
    std::uint32_t ports = 0;
    for (const auto& [signal, nibble] : pins) {
        // The mapping is dereferenced only when there are pins. A time base has none, and the null
        // test after the loop allows for its mapping being absent.
        const SignalPin* pin = PinOf(*plan.mapping, signal);
        ASSERT_NE(pin, nullptr);
        SCOPED_TRACE(std::string("P") + pin->port + std::to_string(pin->bit));
        EXPECT_EQ(Nibble(run, pin->port, pin->bit), nibble);
        // 0x8 means pull-up or pull-down alike; the pin's ODR bit chooses, and 1 is pull-up.
        if (nibble == 0x8u) {
            EXPECT_NE(run.reg(std::string("GPIO") + pin->port + ".ODR") & (1u << pin->bit), 0u) << "pull-up";
        }
        // IOPAEN is bit 2 of APB2ENR, so port B adds 0x8. The mask 0x1FC below covers ports A to
        // G.
        ports |= 4u << (pin->port - 'A');
        // PA15, PB3 and PB4 belong to JTAG after reset, so a timer signal there needs JTAG
        // released through AFIO, remap or not.
        jtag = jtag || (pin->port == 'A' && pin->bit == 15) ||
               (pin->port == 'B' && (pin->bit == 3 || pin->bit == 4));
    }
    const bool remapped = plan.mapping != nullptr && !plan.mapping->field.empty();
    const std::uint32_t apb2 = run.reg("RCC.APB2ENR");
    EXPECT_EQ(apb2 & 0x1FCu, ports) << "the pins' ports and no other";
    EXPECT_EQ(apb2 & 1u, remapped || jtag ? 1u : 0u) << "AFIOEN";
    // The fields' places in AFIO_MAPR (RM0008 9.4.2) and MAPR2 (RM0041).
    static const std::map<std::string, int> kShift = {
        {"TIM1_REMAP", 6},      {"TIM2_REMAP", 8},  {"TIM3_REMAP", 10}, {"TIM4_REMAP", 12},
        {"TIM5CH4_IREMAP", 16}, {"TIM15_REMAP", 0}, {"TIM16_REMAP", 1}, {"TIM17_REMAP", 2}};
    // 0x02000000 is SWJ_CFG = 010, JTAG off with SWD kept. With a TIM3_REMAP value of 2 the
    // register must read 0x02000800.
    std::uint32_t mapr = jtag ? 0x02000000u : 0u, mapr2 = 0;
    if (remapped)
        (plan.mapping->reg == "AFIO_MAPR2" ? mapr2 : mapr) |= plan.mapping->value
                                                              << kShift.at(std::string(plan.mapping->field));
    EXPECT_EQ(run.reg("AFIO.MAPR"), mapr);
    EXPECT_EQ(run.reg("AFIO.MAPR2"), mapr2);

    // The interrupt line and what the handler and the readers leave.
    EXPECT_EQ(plan.irq, UsesInterrupt(s) ? IrqOf(s, line) : "");
    const int irq = UsesInterrupt(s) ? IrqNumber(IrqOf(s, line)) : -1;
    // The two enable registers are joined so that one comparison proves the right line on and the
    // others off. IRQ 44, for example, is bit 12 of ISER1.
    const std::uint64_t iser = run.reg("NVIC.ISER0") | std::uint64_t{run.reg("NVIC.ISER1")} << 32;
    EXPECT_EQ(iser, irq < 0 ? 0u : std::uint64_t{1} << irq) << "NVIC";
    switch (s.use) {
    case TimerUse::TimeBase:
        EXPECT_EQ(run.reg(t + ".SR"), s.updateInterrupt ? 0x4u : 0u) << "the handler clears UIF alone";
        break;
    case TimerUse::Capture:
        EXPECT_EQ(run.reg(t + ".SR"), 0u) << "reading CCRx cleared its flag";
        if (s.measure == CaptureMeasure::Period) {
            EXPECT_EQ(run.value("period"), 936u);
        } else {
            EXPECT_EQ(run.value("period"), 1000u);
            EXPECT_EQ(run.value("pulse"), 250u);
        }
        break;
    case TimerUse::Encoder:
        EXPECT_EQ(run.value("count"), 321u);
        EXPECT_EQ(run.value("down"), 1u);
        break;
    case TimerUse::Pwm:
        break;
    }
}

// Takes the device line twice, as the firmware library and the harness each have their own Line
// type; both must name the same line.
void RunTable(const char* batch, firmware::Line line, Line harnessLine, const TimerCase* begin,
              const TimerCase* end, const Frequency& clock) {
    const Built built = Build(line, begin, end, clock);
    // Check pairs begin[i] with plan i and facts i, so a skipped case would shift the later ones
    // against their settings. The ASSERT ends the test before that can happen.
    ASSERT_EQ(built.cases.size(), static_cast<std::size_t>(end - begin));
    RunEachInEachHeader(batch, harnessLine, built.cases, [&](std::size_t i, const DeviceRun& run) {
        Check(begin[i].settings, *built.facts[i], built.plans[i], line, run);
    });
}

TEST(TimerDevice, EveryUseOnEveryTimerOfTheStm32F103LeavesThePlannedRegisters) {
    RunTable("timer_f103", firmware::Line::F103, Line::F103, std::begin(kF103), std::end(kF103),
             Frequency::MHz(72));
}

TEST(TimerDevice, EveryUseOnTheValueLinesTimersLeavesThePlannedRegisters) {
    RunTable("timer_f100", firmware::Line::F100, Line::F100, std::begin(kF100), std::end(kF100),
             Frequency::MHz(24));
}

} // namespace
} // namespace vornesk::device
