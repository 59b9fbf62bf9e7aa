/*
 * Works out the register values, pins, interrupt name and read-outs for one timer, or a refusal in
 * Russian. PlanTimer checks the settings against the timer's facts first; capture and encoder then
 * return early with PSC and ARR computed directly, while the time base and PWM take both from
 * SolveTimer. PWM compare values and dead time come last, because the first need the solver's step
 * count and the second a clock it has accepted. The helpers share no state, but Channel,
 * Complementary and AddPin rely on checks PlanTimer has already made.
 */
#include "timer/TimerPlan.h"

#include <algorithm>
#include <array>

namespace vornesk::timer {

namespace {

// The dead-time products need more than 64 bits: the longest is 4032 × 10^9 × den, about 2^42 ×
// den. __extension__ keeps pedantic builds quiet about the non-standard type.
__extension__ typedef unsigned __int128 Wide;

using Refusal = Result<TimerPlan>;

// Adds the closing full stop itself, so callers pass the reason without one.
Refusal Refused(std::string why) {
    return Refusal::failure(std::move(why) + ".");
}

std::string ChannelRange(int channels) {
    return channels == 1 ? "только канал 1" : "каналы 1–" + std::to_string(channels);
}

// The word completes "не для …", hence the genitive. The switch has no default, which lets a
// compiler warn when a new use is left out; TimeBase leaves it for the final return.
const char* UseObject(TimerUse use) {
    switch (use) {
    case TimerUse::Pwm:
        return "ШИМ";
    case TimerUse::Capture:
        return "захвата";
    case TimerUse::Encoder:
        return "энкодера";
    case TimerUse::TimeBase:
        break;
    }
    return "базы времени";
}

// Channels count from 1. Another number makes at() throw, 0 included, since −1 turns into a huge
// index; PlanTimer refuses such channels beforehand.
TimerSignal Channel(int channel) {
    static constexpr std::array<TimerSignal, 4> kChannels{TimerSignal::CH1, TimerSignal::CH2,
                                                          TimerSignal::CH3, TimerSignal::CH4};
    return kChannels.at(static_cast<std::size_t>(channel - 1));
}

// Channel 4 has no entry here and would throw, so the channel must first be compared with
// facts.complementary.
TimerSignal Complementary(int channel) {
    static constexpr std::array<TimerSignal, 3> kOutputs{TimerSignal::CH1N, TimerSignal::CH2N,
                                                         TimerSignal::CH3N};
    return kOutputs.at(static_cast<std::size_t>(channel - 1));
}

// Why the mapping does not reach the signal; empty where it has its pin.
std::string Unmapped(const TimerFacts& facts, const TimerMapping& mapping, TimerSignal signal) {
    if (PinOf(mapping, signal) != nullptr)
        return {};
    return "У " + std::string(facts.name) + " (" + std::string(mapping.label) + ") нет вывода " +
           std::string(SignalName(signal));
}

// DTG's value in steps of tDTS, in RM0008's four encodings.
unsigned DeadTimeSteps(unsigned dtg) {
    // The four ranges meet without overlap: 0 to 127, 128 to 254, 256 to 504 and 512 to 1008
    // steps. For example, 0xA0 keeps 32 in its low six bits and gives (64 + 32) × 2 = 192.
    if (dtg < 0x80)
        return dtg;
    if (dtg < 0xC0)
        return (64 + (dtg & 0x3F)) * 2;
    if (dtg < 0xE0)
        return (32 + (dtg & 0x1F)) * 8;
    return (32 + (dtg & 0x1F)) * 16;
}

constexpr unsigned kSlowestCkd = 2; // CKD = 10: tDTS = 4 / TIMxCLK; 11 is reserved

// Tries all 3 × 256 pairs of CKD and DTG and keeps the nearest. At 72 MHz, 100 ns is 7.2 clocks,
// so DTG 7 with CKD 0 wins and gives about 97.2 ns. The clock must not be zero, because num
// divides at the end.
DeadTimePlan PlanDeadTime(unsigned long wantedNs, const clock::Frequency& timerClock) {
    // A value of v timer clocks lasts v × 10^9 × den / num ns: every
    // comparison is made on v × 10^9 × den against wanted × num, exactly.
    const Wide num = timerClock.numerator(), den = timerClock.denominator();
    const Wide wanted = Wide{wantedNs} * num;
    DeadTimePlan plan;
    Wide bestError = 0;
    bool first = true;
    for (unsigned ckd = 0; ckd <= kSlowestCkd; ++ckd) {
        for (unsigned dtg = 0; dtg <= 0xFF; ++dtg) {
            const Wide given = Wide{DeadTimeSteps(dtg)} * (1u << ckd) * 1'000'000'000u * den;
            const Wide error = given > wanted ? given - wanted : wanted - given;
            // bestError starts at 0, so the first candidate has to be taken by the flag. The
            // strict comparison keeps the earlier of two equal errors: 128 clocks stay DTG 0x80 at
            // CKD 0, although DTG 64 at CKD 1 gives the same.
            if (first || error < bestError) {
                first = false;
                bestError = error;
                plan.dtg = dtg;
                plan.ckd = ckd;
            }
        }
    }
    const unsigned clocks = DeadTimeSteps(plan.dtg) << plan.ckd;
    // Floating point enters only here, for the read-out; the choice above was made in whole
    // numbers.
    plan.ns = static_cast<double>(static_cast<long double>(clocks) * 1e9L * static_cast<long double>(den) /
                                  static_cast<long double>(num));
    // 1008 steps of four clocks make 4032 clocks, which is 56000 ns at 72 MHz.
    const Wide largest = Wide{DeadTimeSteps(0xFF)} * (1u << kSlowestCkd) * 1'000'000'000u * den;
    // A longer dead time does not refuse the plan. The search has then settled on the largest
    // value, so plan.ns is the figure the message quotes.
    if (wanted > largest) {
        plan.reached = false;
        plan.why = "мёртвое время " + std::to_string(wantedNs) + " нс больше наибольшего при TIMxCLK " +
                   FrequencyText(timerClock) + ": " + std::to_string(static_cast<long long>(plan.ns + 0.5)) +
                   " нс (DTG 0xFF при tDTS = 4 / TIMxCLK)";
    }
    return plan;
}

// CCR for a duty of `duty` percent over `steps` counts (ARR + 1 edge-aligned,
// ARR centred), rounded to the nearest count, and the duty that CCR gives.
// Mode 2 is active for the rest of the period, so its CCR is the remainder.
ChannelPlan PlanChannel(int channel, const clock::Frequency& duty, std::uint32_t steps, PwmMode mode) {
    // The extra 100 turns percent into a fraction. A duty of 12.5 % is 25/2, so over 1000 steps
    // the next line computes (25000 + 100) / 200 = 125; half of den is added to round to nearest.
    const Wide num = duty.numerator(), den = Wide{duty.denominator()} * 100;
    const auto active = static_cast<std::uint32_t>((Wide{steps} * num + den / 2) / den);
    ChannelPlan plan;
    plan.channel = channel;
    // The subtraction cannot wrap: TypedDuty caps the duty at 100 %, so active never exceeds
    // steps. With 125 of 1000 active, Mode 2 gets 875.
    plan.ccr = mode == PwmMode::Mode1 ? active : steps - active;
    // Taken from active rather than ccr, so both modes report the same duty.
    plan.dutyPercent = 100.0 * active / steps;
    return plan;
}

// Dereferences both pointers unchecked: plan.mapping must be set and Unmapped must have come back
// empty for this signal.
void AddPin(TimerPlan& plan, TimerSignal signal) {
    plan.pins.push_back(*PinOf(*plan.mapping, signal));
}

// The interrupt line of a use: an advanced timer of the STM32F103 has four
// (break, update, trigger and commutation, capture/compare), the time base
// takes the update one and a capture the capture/compare one; every other
// timer has one, shared with TIM1's on TIM15-TIM17.
std::string_view IrqOf(const TimerSettings& settings, const TimerFacts& facts) {
    const bool used = (settings.use == TimerUse::TimeBase && settings.updateInterrupt) ||
                      (settings.use == TimerUse::Capture && settings.captureInterrupt);
    if (!used)
        return {};
    // Index 1 is the update line and index 3 the capture/compare line, so the order of a
    // four-entry list matters.
    if (facts.irqs.size() == 4)
        return settings.use == TimerUse::TimeBase ? facts.irqs[1] : facts.irqs[3];
    return facts.irqs.front();
}

std::string Prefixed(const std::string& timer, const std::string& error) {
    return timer + ": " + error;
}

} // namespace

// The first failed check ends the plan, so settings with several faults report them one at a time.
Result<TimerPlan> PlanTimer(const TimerSettings& settings, const TimerFacts& facts,
                            const clock::Frequency& timerClock) {
    const std::string name(facts.name);
    TimerPlan plan;
    plan.timerClock = timerClock;
    // Has to precede the capture, encoder and PWM branches: they dereference plan.mapping, which
    // stays null on a basic timer.
    if (facts.kind == TimerKind::Basic && settings.use != TimerUse::TimeBase)
        return Refused(name + " — базовый таймер без каналов: он годится только для базы времени, не для " +
                       UseObject(settings.use));
    const auto mapping =
        std::find_if(facts.mappings.begin(), facts.mappings.end(),
                     [&](const TimerMapping& m) { return m.value == unsigned(settings.remap); });
    if (mapping != facts.mappings.end()) {
        // Points into facts.mappings, so the plan must not outlive those elements.
        plan.mapping = &*mapping;
    } else if (settings.remap != 0 || !facts.mappings.empty()) {
        // Reached for a remap without a mapping. A timer with no mappings and remap 0 passes both
        // branches and keeps a null mapping.
        std::string values;
        for (const TimerMapping& m : facts.mappings)
            values += (values.empty() ? "" : ", ") + std::to_string(m.value);
        return Refused("У " + name + " нет ремапа " + std::to_string(settings.remap) +
                       (values.empty() ? ": у него нет выводов" : ": есть " + values));
    }

    if (settings.use == TimerUse::Capture) {
        const int channel = settings.captureChannel;
        if (channel < 1 || channel > facts.channels)
            return Refused("У " + name + " нет канала " + std::to_string(channel) + ": у него " +
                           ChannelRange(facts.channels));
        // Channels 3 and 4 of a four-channel timer pass the check above and stop here.
        if (channel > 2)
            return Refused(name + ": захват — на канале 1 или 2 (вход TI1 или TI2), не на канале " +
                           std::to_string(channel));
        if (settings.measure == CaptureMeasure::PulseWidth && !HasSlaveModeController(facts))
            return Refused(name +
                           " не измерит длительность импульса: для неё нужны контроллер ведомого "
                           "режима (сброс счётчика фронтом) и два канала, а у " +
                           name + " канал один");
        // A negative prescaler is clamped to −1 and becomes 2^64 − 1 when cast, so the one range
        // check catches both ends. The filters use the same form.
        if (!kPrescalers.contains(static_cast<std::uint64_t>(std::max(settings.capturePrescaler, -1))))
            return Refused(name + ": предделитель " + std::to_string(settings.capturePrescaler) +
                           " — вне 0…65535");
        if (!kFilters.contains(static_cast<std::uint64_t>(std::max(settings.captureFilter, -1))))
            return Refused(name + ": фильтр " + std::to_string(settings.captureFilter) +
                           " — вне 0…15 (ICxF)");
        if (const std::string why = Unmapped(facts, *plan.mapping, Channel(channel)); !why.empty())
            return Refused(why);
        AddPin(plan, Channel(channel));
        plan.irq = IrqOf(settings, facts);
        plan.psc = static_cast<std::uint32_t>(settings.capturePrescaler);
        plan.arr = 0xFFFF;
        // With a 72 MHz clock and prescaler 7 the counter runs at 9 MHz, which puts the measurable
        // range at about 137.3 Hz to 4.5 MHz.
        plan.counterClock = timerClock / (plan.psc + 1);
        plan.rate = plan.counterClock / 65536;
        plan.captureLowest = plan.counterClock / 65536;
        plan.captureHighest = plan.counterClock / 2;
        // Returns before the typed frequency or period is read, so leftover text in those fields
        // cannot refuse a capture.
        return plan;
    }

    if (settings.use == TimerUse::Encoder) {
        if (!HasEncoderInterface(facts))
            return Refused("У " + name + " нет интерфейса энкодера: он есть у TIM1–TIM5 и TIM8");
        if (settings.countsPerRevolution < 2 || settings.countsPerRevolution > 65536)
            return Refused(name + ": отсчётов на оборот " + std::to_string(settings.countsPerRevolution) +
                           " — вне 2…65536 (ARR = отсчёты − 1, а ARR 0 останавливает "
                           "счётчик)");
        if (!kFilters.contains(static_cast<std::uint64_t>(std::max(settings.encoderFilter, -1))))
            return Refused(name + ": фильтр " + std::to_string(settings.encoderFilter) +
                           " — вне 0…15 (ICxF)");
        // Both inputs are required in each encoder mode, since even a mode counting one input's
        // edges takes the direction from the other's level.
        for (const TimerSignal input : {TimerSignal::CH1, TimerSignal::CH2})
            if (const std::string why = Unmapped(facts, *plan.mapping, input); !why.empty())
                return Refused(why);
        AddPin(plan, TimerSignal::CH1);
        AddPin(plan, TimerSignal::CH2);
        plan.psc = 0;
        plan.arr = static_cast<std::uint32_t>(settings.countsPerRevolution - 1);
        plan.counterClock = timerClock;
        return plan;
    }

    const bool pwm = settings.use == TimerUse::Pwm;
    // Alignment counts for PWM alone; a time base with Centre left in its settings is still solved
    // as edge-aligned.
    const bool centre = pwm && settings.alignment == CountAlignment::Centre;
    std::vector<clock::Frequency> duties;
    unsigned long deadTimeNs = 0;
    if (pwm) {
        if (settings.channels.empty())
            return Refused(name + ": ШИМ без каналов — добавьте хотя бы один");
        for (std::size_t i = 0; i < settings.channels.size(); ++i) {
            const PwmChannel& c = settings.channels[i];
            const std::string channel = std::to_string(c.channel);
            if (c.channel < 1 || c.channel > facts.channels)
                return Refused("У " + name + " нет канала " + channel + ": у него " +
                               ChannelRange(facts.channels));
            // Refusing repeats also bounds the list, as the numbers left are limited by
            // facts.channels.
            for (std::size_t j = 0; j < i; ++j)
                if (settings.channels[j].channel == c.channel)
                    return Refused(name + ": канал " + channel + " задан дважды");
            // Complementary outputs belong to the lowest channels, so their count serves as the
            // highest channel allowed.
            if (c.complementary && c.channel > facts.complementary)
                return Refused(
                    "У " + name + " нет выхода CH" + channel + "N: " +
                    (facts.complementary == 0
                         ? std::string("дополняющие выходы есть только у TIM1 и TIM8 (CH1N–CH3N) и у "
                                       "TIM15–TIM17 (CH1N)")
                         : "дополняющие выходы у него — " +
                               std::string(facts.complementary == 1 ? "только CH1N" : "CH1N–CH3N")));
            if (const std::string why = Unmapped(facts, *plan.mapping, Channel(c.channel)); !why.empty())
                return Refused(why);
            if (c.complementary)
                if (const std::string why = Unmapped(facts, *plan.mapping, Complementary(c.channel));
                    !why.empty())
                    return Refused(why);
            const Result<clock::Frequency> duty = TypedDuty(c.duty);
            if (!duty)
                return Refused(name + ", канал " + channel + ": " + duty.error());
            // Each failure above returns, so duties[i] always belongs to settings.channels[i]; the
            // compare values below depend on that.
            duties.push_back(*duty);
        }
        if (centre && !CountsUpAndDown(facts))
            return Refused(name + " считает только вверх: выравнивание по центру есть у TIM1–TIM5 и TIM8");
        const Result<unsigned long> deadTime = TypedDeadTime(settings.deadTimeNs);
        if (!deadTime)
            return Refused(Prefixed(name, deadTime.error()));
        deadTimeNs = *deadTime;
        // A typed 0 is accepted on timers without BDTR, so the default setting does not block PWM
        // there.
        if (deadTimeNs != 0 && !HasBreakAndDeadTime(facts))
            return Refused("У " + name +
                           " нет регистра BDTR: мёртвое время вставляют только TIM1, TIM8 и TIM15–TIM17");
    }

    // Only the chosen field is parsed. TypedPeriod returns the reciprocal, so "0.001" arrives as
    // 1000 Hz and the solver sees a rate either way.
    const Result<clock::Frequency> rate =
        settings.byPeriod ? TypedPeriod(settings.period) : TypedFrequency(settings.frequency);
    if (!rate)
        return Refused(Prefixed(name, rate.error()));
    const Result<TimerSolverResult> solved =
        SolveTimer({.timerClock = timerClock, .rate = *rate, .pwm = pwm, .centre = centre});
    if (!solved)
        return Refused(Prefixed(name, solved.error()));
    plan.settings = solved->settings;
    // A reference into plan.settings, used until the channels are planned; changing that vector in
    // between could leave it dangling.
    const TimerSetting& best = plan.settings.front();
    plan.psc = best.psc;
    plan.arr = best.arr;
    plan.counterClock = timerClock / (plan.psc + 1);
    plan.rate = best.rate;
    plan.ppm = best.ppm;
    plan.exact = best.exact;
    plan.whyNotExact = solved->whyNotExact;
    plan.irq = IrqOf(settings, facts);
    if (pwm) {
        for (const PwmChannel& c : settings.channels) {
            AddPin(plan, Channel(c.channel));
            if (c.complementary)
                AddPin(plan, Complementary(c.channel));
        }
        // Compare values wait until here because all channels share the chosen ARR, and with it
        // one step count.
        for (std::size_t i = 0; i < settings.channels.size(); ++i)
            plan.channels.push_back(
                PlanChannel(settings.channels[i].channel, duties[i], best.steps(), settings.pwmMode));
        // SolveTimer has refused a zero clock by now, which PlanDeadTime needs. A dead time of 0
        // yields DTG 0 and CKD 0.
        if (HasBreakAndDeadTime(facts))
            plan.deadTime = PlanDeadTime(deadTimeNs, timerClock);
    }
    return plan;
}

} // namespace vornesk::timer
