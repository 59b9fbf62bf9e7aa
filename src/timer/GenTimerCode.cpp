/*
 * Writes the C source that sets up one STM32F1 timer as time base, PWM, capture or encoder, with
 * its interrupt handler and access functions. GenTimerCode gets the register values from
 * PlanTimer, gathers settings, facts, plan and pins in one Context and passes it to the Gen
 * functions, which append lines to one CodeWriter. CollectPins has to run before them, as clocks,
 * remap, pin set-up and banner texts read the pins it fills in. The order of the calls is the
 * order of the generated register writes, and the hardware depends on it in several places.
 */
#include "timer/GenTimerCode.h"

#include "text/Banner.h"
#include "text/NumberText.h"
#include "timer/TimerPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vornesk::timer {

namespace {

using text::CodeWriter;

// Trailing comments start at this column after the body indentation, as in
// the USART's set-up.
constexpr std::size_t kCommentColumn = 53;

std::string Line(std::string_view code, std::string_view comment) {
    return text::Commented(code, comment, kCommentColumn);
}

// "TIM2->CCMR1 ", "TIM2->PSC   ": the operators of a timer's lines line up.
std::string Reg(const std::string& timer, const std::string& reg) {
    // Seven is the arrow plus the five letters of CCMR1 and CCMR2, the longest register names used
    // here. The width follows the timer's own name, so the operators also line up for a longer
    // name such as TIM10.
    return text::PadTo(timer + "->" + reg, timer.size() + 7) + " ";
}

std::string Number(std::uint32_t value) {
    return std::to_string(value);
}

// How a pin of the use is configured.
enum class PinKind {
    Output,   // alternate-function push-pull, 50 MHz: PWM outputs and CHxN
    Floating, // a capture input
    PullUp,   // an encoder input: an open-collector encoder needs the pull-up
};

struct UsedPin {
    TimerSignal signal;
    char port;
    int bit;
    PinKind kind;
};

// What the Gen functions share. The first three members are references, so the settings, facts and
// plan must outlive the Context; both functions that build one keep the plan in a local variable
// declared before it.
struct Context {
    const TimerSettings& settings;
    const TimerFacts& facts;
    const TimerPlan& plan;
    std::string name; // "TIM2"
    // Empty until CollectPins has run; NeedsJtagOff would answer false before that.
    std::vector<UsedPin> pins;
    bool keepJtagOff = false; // another timer of the project needs JTAG off
};

// The plan's pins, each as its use configures it.
void CollectPins(Context& c) {
    // The use alone decides the kind, so the pins of one timer all get the same one. A time base
    // also falls into the last branch, which has an effect only if its plan lists pins.
    const PinKind kind = c.settings.use == TimerUse::Pwm       ? PinKind::Output
                         : c.settings.use == TimerUse::Capture ? PinKind::Floating
                                                               : PinKind::PullUp;
    for (const SignalPin& pin : c.plan.pins)
        c.pins.push_back({pin.signal, pin.port, pin.bit, kind});
}

std::string PinName(const UsedPin& pin) {
    return std::string("P") + pin.port + std::to_string(pin.bit);
}

// The JTAG pins that reset gives the debugger: a timer on one of them needs
// JTAG off (SWD stays on PA13, PA14).
bool IsJtagPin(const UsedPin& pin) {
    // These are JTDI, JTDO and NJTRST. Using one of the three is enough to need JTAG off.
    return (pin.port == 'A' && pin.bit == 15) || (pin.port == 'B' && (pin.bit == 3 || pin.bit == 4));
}

bool NeedsJtagOff(const Context& c) {
    return std::any_of(c.pins.begin(), c.pins.end(), IsJtagPin);
}

bool Remapped(const Context& c) {
    // A mapping with an empty field needs no AFIO write, just like having none. GenClocks
    // dereferences the mapping only after this test, so the null check has to stay in it.
    return c.plan.mapping != nullptr && !c.plan.mapping->field.empty();
}

// The CMSIS name of the remap: the two-bit fields name each value, the
// one-bit ones are the bit.
std::string RemapName(const TimerMapping& mapping) {
    const std::string field(mapping.field);
    if (mapping.reg == "AFIO_MAPR2")
        return "AFIO_MAPR2_" + field;
    // The partial remap is coded 1 for TIM1 but 2 for TIM3, while 3 is the full one for both. That
    // is why the test is for 3 and everything else counts as partial.
    if (field == "TIM1_REMAP" || field == "TIM3_REMAP")
        return "AFIO_MAPR_" + field + (mapping.value == 3 ? "_FULLREMAP" : "_PARTIALREMAP");
    if (field == "TIM2_REMAP") {
        // Indexed by the field's two-bit value: 2 gives AFIO_MAPR_TIM2_REMAP_PARTIALREMAP2. The
        // mask keeps the index within the four entries.
        const char* kValues[] = {"", "_PARTIALREMAP1", "_PARTIALREMAP2", "_FULLREMAP"};
        return "AFIO_MAPR_" + field + kValues[mapping.value & 3];
    }
    return "AFIO_MAPR_" + field;
}

void GenClocks(CodeWriter& out, Context& c) {
    out.add("//Включение тактирования");
    std::vector<char> ports;
    // Each port is listed once however many pins it has, then sorted: pins PB13, PA8 and PA9 give
    // one line for GPIOA followed by one for GPIOB.
    for (const UsedPin& pin : c.pins)
        if (std::find(ports.begin(), ports.end(), pin.port) == ports.end())
            ports.push_back(pin.port);
    std::sort(ports.begin(), ports.end());
    for (const char port : ports)
        out.add(Line(std::string("RCC->APB2ENR |=   RCC_APB2ENR_IOP") + port + "EN;",
                     std::string("//Тактирование GPIO") + port));
    // AFIO is needed both for a remap and for switching JTAG off. Its clock line must come before
    // the MAPR lines below, because a peripheral without its clock ignores register writes.
    const bool afio = Remapped(c) || NeedsJtagOff(c);
    if (afio)
        out.add(Line("RCC->APB2ENR |=   RCC_APB2ENR_AFIOEN;", "//Тактирование альтернативных функций GPIO"));
    // The bus name goes into the register name, and the enable bit from the facts must belong to
    // that same register: a bit of APB1ENR written to APB2ENR would switch on another peripheral.
    const std::string bus = c.facts.bus == Bus::APB1 ? "APB1" : "APB2";
    out.add(
        Line("RCC->" + bus + "ENR |=   " + std::string(c.facts.enableBit) + ";", "//Тактирование " + c.name));
    // The remap value is ORed in without clearing the field first, so the line counts on the field
    // still being zero, as it is after reset.
    if (Remapped(c)) {
        const TimerMapping& mapping = *c.plan.mapping;
        const std::string reg = mapping.reg == "AFIO_MAPR2" ? "MAPR2  " : "MAPR   ";
        out.add(Line("AFIO->" + reg + "|=   " + RemapName(mapping) + ";",
                     "//Выводы " + c.name + ": " + std::string(mapping.label)));
    }
    // SWJ_CFG in MAPR is write-only, so the read-modify-write of a remap cannot carry its value
    // over. The JTAG line therefore follows the remap, and a timer that uses no JTAG pin itself
    // repeats it when keepJtagOff is set and its remap went to MAPR. MAPR2 has no such field, so a
    // remap there needs no repeat.
    if (NeedsJtagOff(c))
        out.add(Line("AFIO->MAPR   |=   AFIO_MAPR_SWJ_CFG_JTAGDISABLE;",
                     "//JTAG выключен, SWD остается: PA15, PB3, PB4 свободны"));
    else if (c.keepJtagOff && Remapped(c) && c.plan.mapping->reg != "AFIO_MAPR2")
        out.add(Line("AFIO->MAPR   |=   AFIO_MAPR_SWJ_CFG_JTAGDISABLE;",
                     "//JTAG снова выключен: запись MAPR выше вернула бы его выводы"));
}

const char* PinComment(PinKind kind) {
    switch (kind) {
    case PinKind::Output:
        return "//Двухтактный выход с альтернативной ф-ей, 50MHz";
    case PinKind::Floating:
        return "//Вход, третье состояние";
    // Leaves the switch for the return at the end, which gives the function a result on every
    // path.
    case PinKind::PullUp:
        break;
    }
    return "//Вход с подтяжкой";
}

void GenPins(CodeWriter& out, const Context& c) {
    if (c.pins.empty())
        return;
    std::string head = "//Конфигурирование ";
    // The first pin is recognised by its address, which works because the loop variable is a
    // reference into the vector; a copy would put "; " before the first entry too.
    for (const UsedPin& pin : c.pins)
        head += std::string(&pin == &c.pins.front() ? "" : "; ") + "PORT" + pin.port + "." +
                std::to_string(pin.bit) + " для " + std::string(SignalName(pin.signal));
    out.add(head + " ");
    for (const UsedPin& pin : c.pins) {
        // CRL holds pins 0 to 7 and CRH pins 8 to 15, but the CMSIS field names keep the pin's own
        // number: pin 9 uses GPIO_CRH_MODE9.
        const std::string reg = pin.bit < 8 ? "CRL" : "CRH";
        const std::string gpio = std::string("GPIO") + pin.port + "->" + reg + "   ";
        const std::string field = "GPIO_" + reg + "_";
        const std::string n = std::to_string(pin.bit);
        // After reset CNF is 01, floating input. Without clearing, ORing in CNF_1 for an output
        // would give 11, which is open drain instead of push-pull.
        out.add(Line(gpio + "&= ~(" + field + "MODE" + n + " | " + field + "CNF" + n + ");",
                     "//Предочистка MODE и CNF"));
        switch (pin.kind) {
        case PinKind::Output:
            // MODE without a suffix sets both of its bits, 11 for 50 MHz, and CNF = 10 is the
            // alternate-function push-pull output.
            out.add(Line(gpio + "|=   " + field + "MODE" + n + " | " + field + "CNF" + n + "_1;",
                         PinComment(pin.kind)));
            break;
        case PinKind::Floating:
            out.add(Line(gpio + "|=   " + field + "CNF" + n + "_0;", PinComment(pin.kind)));
            break;
        case PinKind::PullUp:
            // CNF = 10 on an input means a pull resistor, and the pin's ODR bit chooses its
            // direction. BSRR sets that bit by a plain write, since zeros written there leave the
            // other pins alone.
            out.add(Line(gpio + "|=   " + field + "CNF" + n + "_1;", PinComment(pin.kind)));
            out.add(Line(std::string("GPIO") + pin.port + "->BSRR  =   GPIO_BSRR_BS" + n + ";",
                         "//Подтяжка к плюсу (бит ODR)"));
            break;
        }
    }
}

void GenCounter(CodeWriter& out, const Context& c) {
    const TimerPlan& plan = c.plan;
    out.add("//Счётчик: TIMxCLK " + FrequencyText(plan.timerClock));
    // The hardware divides by PSC + 1, so a PSC of 0 lets the timer clock through undivided and 71
    // divides it by 72.
    out.add(Line(Reg(c.name, "PSC") + " =   " + Number(plan.psc) + ";",
                 "//Предделитель: счётчик на " + FrequencyText(plan.counterClock)));
    switch (c.settings.use) {
    case TimerUse::TimeBase:
    case TimerUse::Pwm:
        // Centre-aligned counting goes up and down again, so the period is 2 x ARR ticks;
        // edge-aligned counting includes zero and takes ARR + 1. An ARR of 1000 means 2000 ticks
        // in the first case and 1001 in the second.
        if (c.settings.use == TimerUse::Pwm && c.settings.alignment == CountAlignment::Centre)
            out.add(Line(Reg(c.name, "ARR") + " =   " + Number(plan.arr) + ";",
                         "//Период: 2 x " + Number(plan.arr) + " тактов, " + FrequencyText(plan.rate)));
        else
            out.add(Line(Reg(c.name, "ARR") + " =   " + Number(plan.arr) + ";",
                         "//Период: " + Number(plan.arr + 1) + " тактов, " + FrequencyText(plan.rate)));
        return;
    case TimerUse::Capture:
        // The generated comment and the 16-bit subtraction in GenPeriodFromCapture both rely on
        // the plan giving 65535 here. With a smaller ARR, a difference taken across the wrap would
        // be wrong.
        out.add(Line(Reg(c.name, "ARR") + " =   " + Number(plan.arr) + ";",
                     "//Счёт по кругу, все 65536 значений"));
        return;
    case TimerUse::Encoder:
        // The counter wraps once per revolution: for 2048 counts it runs from 0 to 2047, the range
        // the _GetCount banner states.
        out.add(Line(Reg(c.name, "ARR") + " =   " + Number(plan.arr) + ";",
                     "//" + Number(plan.arr + 1) + " отсчётов на оборот"));
        return;
    }
}

std::string CcmrOf(int channel) {
    // Each CCMR register serves two channels: 1 and 2, then 3 and 4.
    return channel <= 2 ? "CCMR1" : "CCMR2";
}

// "TIM_CCMR1_IC1F_3 | TIM_CCMR1_IC1F_0" for a filter of 9: the bits of ICxF.
std::string FilterBits(int channel, int filter) {
    // Goes from bit 3 down to bit 0. A filter of 0 gives an empty string, which would leave a "|="
    // with nothing after it, so the callers skip the whole line in that case.
    std::string bits;
    const std::string prefix = "TIM_" + CcmrOf(channel) + "_IC" + std::to_string(channel) + "F_";
    for (int bit = 3; bit >= 0; --bit)
        if ((filter >> bit) & 1)
            bits += (bits.empty() ? "" : " | ") + prefix + std::to_string(bit);
    return bits;
}

void GenPwmChannels(CodeWriter& out, const Context& c) {
    const TimerSettings& s = c.settings;
    const bool mode1 = s.pwmMode == PwmMode::Mode1;
    out.add(std::string("//Каналы ШИМ, режим ") + (mode1 ? "1" : "2") +
            (mode1 ? ": активен, пока CNT < CCR" : ": активен, пока CNT >= CCR"));
    // The settings' channels and the plan's channels are parallel lists: entry i of one belongs to
    // entry i of the other, so neither may be reordered or filtered alone.
    for (std::size_t i = 0; i < s.channels.size(); ++i) {
        const PwmChannel& channel = s.channels[i];
        const ChannelPlan& planned = c.plan.channels[i];
        const std::string n = std::to_string(channel.channel);
        const std::string ccmr = CcmrOf(channel.channel);
        const std::string oc = "TIM_" + ccmr + "_OC" + n;
        const std::string ch = "//Канал " + n + ": ";
        // Mode 1 is 110, so its two bits are named one by one; mode 2 is 111, which the full OCxM
        // mask already gives.
        out.add(Line(Reg(c.name, ccmr) + "|=   " + (mode1 ? oc + "M_2 | " + oc + "M_1;" : oc + "M;"),
                     ch + "ШИМ, режим " + (mode1 ? "1 (OCxM = 110)" : "2 (OCxM = 111)")));
        // With preload on, a new CCR value waits for the next update event, so a change of duty
        // does not cut into the running period. The UG written in GenStart loads the first value.
        out.add(Line(Reg(c.name, ccmr) + "|=   " + oc + "PE;", ch + "CCR" + n + " с предзагрузкой"));
        // Rounded to a thousandth of a percent and shown with a decimal comma, as the Russian
        // comments write it: 66.66667 becomes "66,667", while 50 stays "50" without decimals.
        std::string duty = text::FormatGeneral(std::round(planned.dutyPercent * 1000) / 1000);
        std::replace(duty.begin(), duty.end(), '.', ',');
        out.add(Line(Reg(c.name, "CCR" + n) + " =   " + Number(planned.ccr) + ";",
                     ch + "заполнение " + duty + " %"));
        out.add(Line(Reg(c.name, "CCER") + "|=   TIM_CCER_CC" + n + "E;", ch + "выход CH" + n + " включён"));
        if (channel.polarity == Polarity::ActiveLow)
            out.add(Line(Reg(c.name, "CCER") + "|=   TIM_CCER_CC" + n + "P;",
                         ch + "активный уровень CH" + n + " низкий"));
        // The CHxN output has an enable and a polarity of its own in CCER, so an active-low CHx
        // does not make CHxN active-low as well.
        if (channel.complementary) {
            out.add(Line(Reg(c.name, "CCER") + "|=   TIM_CCER_CC" + n + "NE;",
                         ch + "выход CH" + n + "N включён"));
            if (channel.complementaryPolarity == Polarity::ActiveLow)
                out.add(Line(Reg(c.name, "CCER") + "|=   TIM_CCER_CC" + n + "NP;",
                             ch + "активный уровень CH" + n + "N низкий"));
        }
    }
}

bool AnyComplementary(const TimerSettings& s) {
    return std::any_of(s.channels.begin(), s.channels.end(),
                       [](const PwmChannel& p) { return p.complementary; });
}

// BDTR on the timers that have it: the dead time, the off state and MOE,
// without which the advanced timer's outputs stay off.
void GenBreakAndDeadTime(CodeWriter& out, const Context& c) {
    if (!HasBreakAndDeadTime(c.facts))
        return;
    const DeadTimePlan& dt = c.plan.deadTime;
    out.add("//Выходы таймера с регистром BDTR");
    // A dead time of zero is what BDTR holds after reset, so it needs no line. Otherwise this must
    // be the first BDTR line: it is a plain assignment and would wipe an OSSI or MOE set before
    // it.
    if (dt.dtg != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%02X", dt.dtg);
        // The "≈" appears when the time is not a whole number of nanoseconds: 27.78 ns is written
        // as "≈28", 500 ns as "500".
        const std::string ns = std::to_string(static_cast<long long>(std::llround(dt.ns)));
        out.add(Line(Reg(c.name, "BDTR") + " =   " + hex + ";",
                     "//Мёртвое время " + std::string(std::llround(dt.ns) == dt.ns ? "" : "≈") + ns +
                         " нс (DTG)"));
    }
    // With MOE cleared (a break, or the program stopping the bridge) the
    // pair then goes to its idle levels, inactive, rather than floating.
    if (AnyComplementary(c.settings)) {
        out.add(
            Line(Reg(c.name, "BDTR") + "|=   TIM_BDTR_OSSI;", "//При MOE = 0 выходы держат уровни покоя"));
        // The idle bits are zero after reset, which means low and already suits an active-high
        // output. Only an active-low output needs its bit set, for there high is the inactive
        // level.
        for (const PwmChannel& channel : c.settings.channels) {
            if (!channel.complementary)
                continue;
            const std::string n = std::to_string(channel.channel);
            if (channel.polarity == Polarity::ActiveLow)
                out.add(Line(Reg(c.name, "CR2") + "|=   TIM_CR2_OIS" + n + ";",
                             "//Покой CH" + n + ": высокий, неактивный"));
            if (channel.complementaryPolarity == Polarity::ActiveLow)
                out.add(Line(Reg(c.name, "CR2") + "|=   TIM_CR2_OIS" + n + "N;",
                             "//Покой CH" + n + "N: высокий, неактивный"));
        }
    }
    // Written for each timer with BDTR, whether or not it has complementary outputs. It comes last
    // so that polarity, dead time and idle levels are in place when the outputs are released.
    out.add(Line(Reg(c.name, "BDTR") + "|=   TIM_BDTR_MOE;", "//Главное разрешение выходов (MOE)"));
}

// Channel `direct` on its own input (CCxS = 01), on the chosen edge.
void GenCaptureInput(CodeWriter& out, const Context& c, int channel, bool falling, int filter,
                     const std::string& why) {
    const std::string n = std::to_string(channel);
    const std::string ccmr = CcmrOf(channel);
    // CCxS can be written only while the channel is off in CCER. This function therefore leaves
    // the channel disabled, and GenCapture switches it on afterwards.
    out.add(Line(Reg(c.name, ccmr) + "|=   TIM_" + ccmr + "_CC" + n + "S_0;",
                 "//Канал " + n + ": вход TI" + n + why));
    if (filter != 0)
        out.add(Line(Reg(c.name, ccmr) + "|=   " + FilterBits(channel, filter) + ";",
                     "//Канал " + n + ": фильтр ICxF = " + std::to_string(filter)));
    // CCxP is zero after reset and selects the rising edge, so just the falling one needs a line.
    if (falling)
        out.add(Line(Reg(c.name, "CCER") + "|=   TIM_CCER_CC" + n + "P;", "//Канал " + n + ": по спаду"));
}

void GenCapture(CodeWriter& out, const Context& c) {
    const TimerSettings& s = c.settings;
    const int direct = s.captureChannel;
    const std::string d = std::to_string(direct);
    const bool falling = s.captureEdge == CaptureEdge::Falling;
    // Here the counter runs free and one channel is enough, so channels 3 and 4 work too; the
    // period comes from subtracting two captures in software.
    if (s.measure == CaptureMeasure::Period) {
        out.add("//Захват периода: счётчик в момент каждого фронта");
        GenCaptureInput(out, c, direct, falling, s.captureFilter, "");
        out.add(
            Line(Reg(c.name, "CCER") + "|=   TIM_CCER_CC" + d + "E;", "//Канал " + d + ": захват включён"));
        return;
    }
    // PWM input (RM0008): the edge resets the counter after capturing the
    // period on the direct channel; the other channel, on the same input,
    // captures the opposite edge: the pulse.
    const int other = direct == 1 ? 2 : 1;
    const std::string o = std::to_string(other);
    out.add("//Захват длительности импульса: фронт TI" + d + " сбрасывает счётчик");
    GenCaptureInput(out, c, direct, falling, s.captureFilter, ", период");
    // CCxS = 10 connects this channel to its neighbour's input. It needs no filter of its own,
    // because it takes the signal after the filter already set for the direct channel.
    out.add(Line(Reg(c.name, "CCMR1") + "|=   TIM_CCMR1_CC" + o + "S_1;",
                 "//Канал " + o + ": вход TI" + d + ", импульс"));
    // The second channel takes the edge opposite to the direct one. When the direct channel
    // captures falling edges, this one keeps the reset polarity, rising.
    if (!falling)
        out.add(Line(Reg(c.name, "CCER") + "|=   TIM_CCER_CC" + o + "P;", "//Канал " + o + ": по спаду"));
    // Both channels are enabled together after their inputs and polarities are set. The generated
    // comment names them in ascending order whichever of them is the direct one.
    out.add(Line(Reg(c.name, "CCER") + "|=   TIM_CCER_CC" + d + "E | TIM_CCER_CC" + o + "E;",
                 "//Каналы " + std::min(d, o) + " и " + std::max(d, o) + ": захват включён"));
    // TS = 101 selects TI1FP1 and 110 selects TI2FP2. The trigger has to be chosen while the slave
    // mode is still off, so this line stays ahead of the SMS one.
    out.add(Line(
        Reg(c.name, "SMCR") + "|=   " +
            std::string(direct == 1 ? "TIM_SMCR_TS_2 | TIM_SMCR_TS_0;" : "TIM_SMCR_TS_2 | TIM_SMCR_TS_1;"),
        "//Вход запуска TI" + d + "FP" + d));
    out.add(Line(Reg(c.name, "SMCR") + "|=   TIM_SMCR_SMS_2;", "//Ведомый режим: сброс счётчика фронтом"));
}

// RM0008: SMS = 001 counts on TI2's edges, 010 on TI1's, 011 on both.
void GenEncoder(CodeWriter& out, const Context& c) {
    const TimerSettings& s = c.settings;
    out.add("//Интерфейс энкодера: входы TI1 и TI2");
    out.add(Line(Reg(c.name, "CCMR1") + "|=   TIM_CCMR1_CC1S_0 | TIM_CCMR1_CC2S_0;",
                 "//Каналы 1 и 2: входы TI1 и TI2"));
    // Both inputs get the same filter, so the two phases are delayed alike and keep their order.
    if (s.encoderFilter != 0)
        out.add(Line(Reg(c.name, "CCMR1") + "|=   " + FilterBits(1, s.encoderFilter) + " | " +
                         FilterBits(2, s.encoderFilter) + ";",
                     "//Фильтр ICxF = " + std::to_string(s.encoderFilter)));
    // Inverting one of the two phases reverses the direction of counting; inverting both would
    // bring back the original one, so TI2 is left as it is.
    if (s.encoderInvert)
        out.add(
            Line(Reg(c.name, "CCER") + "|=   TIM_CCER_CC1P;", "//TI1 инвертирован: счёт в другую сторону"));
    switch (s.encoderMode) {
    case EncoderMode::Ti1:
        out.add(Line(Reg(c.name, "SMCR") + "|=   TIM_SMCR_SMS_1;", "//Счёт по фронтам TI1 (SMS = 010)"));
        break;
    case EncoderMode::Ti2:
        out.add(Line(Reg(c.name, "SMCR") + "|=   TIM_SMCR_SMS_0;", "//Счёт по фронтам TI2 (SMS = 001)"));
        break;
    // Counts both edges of both phases: four counts per encoder cycle, against two in the other
    // modes.
    case EncoderMode::Ti1AndTi2:
        out.add(Line(Reg(c.name, "SMCR") + "|=   TIM_SMCR_SMS_1 | TIM_SMCR_SMS_0;",
                     "//Счёт по фронтам TI1 и TI2 (SMS = 011)"));
        break;
    }
}

std::string IrqOf(const Context& c) {
    return std::string(c.plan.irq);
}

std::string HandlerOf(const Context& c) {
    // Cuts the five characters of "_IRQn" and appends the handler suffix: "TIM2_IRQn" becomes
    // "TIM2_IRQHandler". The plan's name must end that way and must not be empty, which
    // GenTimerCode checks before it calls GenHandler. The result has to match the start-up file's
    // vector name, or the interrupt ends in the default handler.
    std::string irq = IrqOf(c);
    return irq.substr(0, irq.size() - 5) + "_IRQHandler";
}

void GenStart(CodeWriter& out, const Context& c) {
    const TimerSettings& s = c.settings;
    const bool pwm = s.use == TimerUse::Pwm;
    out.add("//Управление работой");
    // CKD sets the clock step the dead time is counted in: 1 doubles it, 2 makes it four times as
    // long. A ckd of 0 is the reset state and gets no line.
    if (pwm && c.plan.deadTime.ckd == 1)
        out.add(
            Line(Reg(c.name, "CR1") + "|=   TIM_CR1_CKD_0;", "//tDTS = 2 / TIMxCLK для мёртвого времени"));
    if (pwm && c.plan.deadTime.ckd == 2)
        out.add(
            Line(Reg(c.name, "CR1") + "|=   TIM_CR1_CKD_1;", "//tDTS = 4 / TIMxCLK для мёртвого времени"));
    // The alignment must be chosen while the counter is stopped, as switching from edge to centre
    // alignment is not allowed with CEN set.
    if (pwm && s.alignment == CountAlignment::Centre)
        out.add(
            Line(Reg(c.name, "CR1") + "|=   TIM_CR1_CMS_0;", "//Счёт вверх и вниз, выравнивание по центру"));
    if (pwm)
        out.add(Line(Reg(c.name, "CR1") + "|=   TIM_CR1_ARPE;", "//ARR с предзагрузкой"));
    // PSC and the preloaded ARR and CCR take effect at an update event. Without this forced one,
    // the first period would run with the reset prescaler and compare values.
    out.add(Line(Reg(c.name, "EGR") + " =   TIM_EGR_UG;", "//Загрузить PSC, ARR и CCR сейчас"));
    // UG has just raised UIF. If it stayed set, enabling UIE below would bring an interrupt at
    // once, before a single period has passed.
    out.add(Line(Reg(c.name, "SR") + " =  ~TIM_SR_UIF;", "//Сбросить флаг обновления от UG"));
    if (s.use == TimerUse::TimeBase && s.updateInterrupt)
        out.add(Line(Reg(c.name, "DIER") + "|=   TIM_DIER_UIE;", "//Прерывание по обновлению"));
    // Enabled after UG, so the forced update does not send a DMA request; the first one comes with
    // the first real period.
    if ((s.use == TimerUse::TimeBase || pwm) && s.updateDma)
        out.add(Line(Reg(c.name, "DIER") + "|=   TIM_DIER_UDE;", "//Запрос DMA по обновлению"));
    if (s.use == TimerUse::Capture && s.captureInterrupt) {
        const std::string n = std::to_string(s.captureChannel);
        out.add(Line(Reg(c.name, "DIER") + "|=   TIM_DIER_CC" + n + "IE;",
                     "//Прерывание по захвату на канале " + n));
    }
    // This is the same condition under which GenTimerCode writes the handler, so an enabled
    // interrupt has its handler in the generated code.
    if (!c.plan.irq.empty())
        out.add(Line("NVIC_EnableIRQ (" + IrqOf(c) + ");", "//Прерывания " + c.name));
    // Last of all, so the counter starts with its mode, preloads and interrupt sources complete.
    out.add(Line(Reg(c.name, "CR1") + "|=   TIM_CR1_CEN;", "//Запуск счётчика"));
}

std::string UseText(const Context& c) {
    const TimerSettings& s = c.settings;
    switch (s.use) {
    case TimerUse::TimeBase:
        return "база времени";
    case TimerUse::Pwm:
        return s.alignment == CountAlignment::Centre ? "ШИМ, выравнивание по центру" : "ШИМ";
    case TimerUse::Capture:
        return s.measure == CaptureMeasure::Period ? "захват периода" : "захват длительности импульса";
    case TimerUse::Encoder:
        break;
    }
    return "энкодер";
}

std::string PinsText(const Context& c) {
    std::string text;
    // Joins signal names and pins with commas, in the order of the plan's pins; no pins give an
    // empty text.
    for (const UsedPin& pin : c.pins)
        text +=
            std::string(text.empty() ? "" : ", ") + std::string(SignalName(pin.signal)) + " " + PinName(pin);
    return text;
}

std::string SummaryText(const Context& c) {
    const TimerPlan& plan = c.plan;
    // Time base and PWM describe the plan's first setting, so the plan must hold at least one;
    // GenAccess takes its duty range from the same entry. Captures state the frequencies they can
    // measure, and an encoder its counts per revolution.
    switch (c.settings.use) {
    case TimerUse::TimeBase:
        return SettingText(plan.settings.front(), false);
    case TimerUse::Pwm:
        return SettingText(plan.settings.front(), true);
    case TimerUse::Capture:
        return PinsText(c) + ": от " + FrequencyText(plan.captureLowest) + " до " +
               FrequencyText(plan.captureHighest);
    case TimerUse::Encoder:
        break;
    }
    return PinsText(c) + ": " + Number(plan.arr + 1) + " отсчётов на оборот";
}

void GenInit(CodeWriter& out, Context& c) {
    out.add(text::kBannerRule);
    out.add(text::BannerLine("//Function: инициализация " + c.name + " - " + UseText(c)));
    out.add(text::BannerLine("//          " + SummaryText(c)));
    // A PWM summary holds no pins, so they get a banner line of their own; the capture and encoder
    // summaries already begin with them.
    if (c.settings.use == TimerUse::Pwm)
        out.add(text::BannerLine("//          " + PinsText(c)));
    out.add(text::kBannerRule);
    const CodeWriter::Body body(out, "void " + c.name + "_Init(void)");
    // Clocks go first, since the GPIO and timer registers written by the later steps ignore writes
    // without them. The part specific to the use comes between the counter's base values and
    // GenStart, which loads and starts everything.
    GenClocks(out, c);
    GenPins(out, c);
    GenCounter(out, c);
    switch (c.settings.use) {
    case TimerUse::TimeBase:
        break;
    case TimerUse::Pwm:
        GenPwmChannels(out, c);
        GenBreakAndDeadTime(out, c);
        break;
    case TimerUse::Capture:
        GenCapture(out, c);
        break;
    case TimerUse::Encoder:
        GenEncoder(out, c);
        break;
    }
    GenStart(out, c);
}

// The period of a capture: the counter runs free, so it is the difference of
// two captures, in 16 bits, right as long as the period is under one wrap.
void GenPeriodFromCapture(CodeWriter& out, const Context& c) {
    // These lines use a local variable `now` that the surrounding function must already have
    // declared; GenHandler and GenAccess both add it before calling this.
    const std::string n = std::to_string(c.settings.captureChannel);
    out.add(Line("if((" + c.name + "->SR & TIM_SR_CC" + n + "IF)!=0)", "//Захват на канале " + n));
    out.add("{");
    out.add(Line("  now = " + c.name + "->CCR" + n + ";", "//Чтение CCR" + n + " сбрасывает CC" + n + "IF"));
    // The cast brings the difference back to 16 bits, so a wrap between two edges does no harm:
    // with _Last at 65500 and now at 100, the subtraction gives -65400 and the cast 136.
    out.add(Line("  " + c.name + "_Period = (uint16_t)(now - " + c.name + "_Last);",
                 "//Период в тактах счётчика"));
    // Must follow the subtraction, which still needs the previous edge.
    out.add(Line("  " + c.name + "_Last = now;", "//Начало следующего периода"));
    out.add("}");
}

void GenHandler(CodeWriter& out, const Context& c, std::vector<text::CodeFunction>& functions) {
    const TimerSettings& s = c.settings;
    const std::string handler = HandlerOf(c);
    out.add(" ");
    // Every use other than the time base is treated as a capture here, so a plan that names an
    // interrupt for another use would need a branch of its own.
    if (s.use == TimerUse::TimeBase) {
        text::AddBanner(out, {"//Function: прерывание " + c.name + " по обновлению"});
        {
            const CodeWriter::Body body(out, "void " + handler + "(void)");
            out.add(Line("if((" + c.name + "->SR & TIM_SR_UIF)!=0)", "//Обновление счётчика"));
            out.add("{");
            // A plain write: SR's flags clear by writing 0, and a 1 leaves
            // each other flag as it is; SR &= ~UIF would clear one raised
            // between its read and its write.
            out.add(Line("  " + c.name + "->SR = ~TIM_SR_UIF;", "//Сбросить только свой флаг (запись 0)"));
            // A place for the user's own code; it stands after the flag is cleared, so an update
            // that arrives during that code raises the flag again and is served next.
            out.add("  //выполнить какие-то действия");
            out.add("}");
        }
    } else {
        const std::string n = std::to_string(s.captureChannel);
        text::AddBanner(out, {"//Function: прерывание " + c.name + " по захвату на канале " + n});
        const CodeWriter::Body body(out, "void " + handler + "(void)");
        if (s.measure == CaptureMeasure::Period) {
            out.add(Line("uint16_t now;", "//Захваченное значение счётчика"));
            GenPeriodFromCapture(out, c);
        } else {
            // The opposite channel holds the pulse. Its capture came earlier in the same period,
            // so it is ready when the direct channel's edge ends that period.
            const std::string o = s.captureChannel == 1 ? "2" : "1";
            out.add(
                Line("if((" + c.name + "->SR & TIM_SR_CC" + n + "IF)!=0)", "//Конец периода на канале " + n));
            out.add("{");
            // The pulse is copied first and the period last, because reading the direct channel's
            // CCR is what clears the flag.
            out.add(
                Line("  " + c.name + "_Pulse = " + c.name + "->CCR" + o + ";", "//Импульс этого периода"));
            out.add(Line("  " + c.name + "_Period = " + c.name + "->CCR" + n + ";",
                         "//Период; чтение CCR" + n + " сбрасывает CC" + n + "IF"));
            out.add("}");
        }
    }
    functions.push_back({"void", handler, "void", true});
}

void GenAccess(CodeWriter& out, const Context& c, std::vector<text::CodeFunction>& functions) {
    const TimerSettings& s = c.settings;
    const TimerPlan& plan = c.plan;
    switch (s.use) {
    case TimerUse::TimeBase:
        return;
    case TimerUse::Pwm: {
        // Compare values run from 0 to this number of steps. In mode 2 the output is active from
        // CCR upwards, so the scale is reversed: with 1000 steps, a CCR of 250 means 25 % in mode
        // 1 and 75 % in mode 2.
        const std::uint32_t steps = plan.settings.front().steps();
        const bool mode1 = s.pwmMode == PwmMode::Mode1;
        for (const PwmChannel& channel : s.channels) {
            const std::string n = std::to_string(channel.channel);
            const std::string function = c.name + "_SetDuty" + n;
            out.add(" ");
            text::AddBanner(out, {"//Function: " + c.name + " - заполнение канала " + n,
                                  "//Argument: CCR" + n + ": 0 - " + (mode1 ? "0 %, " : "100 %, ") +
                                      Number(steps) + " - " + (mode1 ? "100 %" : "0 %")});
            const CodeWriter::Body body(out, "void " + function + "(uint16_t ccr)");
            out.add(Line(c.name + "->CCR" + n + " = ccr;", "//С предзагрузкой: с начала следующего периода"));
            functions.push_back({"void", function, "uint16_t ccr"});
        }
        return;
    }
    case TimerUse::Capture: {
        const bool period = s.measure == CaptureMeasure::Period;
        out.add(" ");
        text::AddBanner(out,
                        {"//Function: " + c.name + " - последний период входного сигнала",
                         "//Result:   период в тактах счётчика (" + FrequencyText(plan.counterClock) + ")"});
        {
            const CodeWriter::Body body(out, "uint16_t " + c.name + "_GetPeriod(void)");
            // Without an interrupt the reader does the handler's work itself: it checks the flag,
            // updates the stored period if an edge came and then returns it. With no new edge the
            // previous period is returned again.
            if (period && !s.captureInterrupt) {
                out.add(Line("uint16_t now;", "//Захваченное значение счётчика"));
                out.add("//Без прерывания: вызывать чаще, чем приходят фронты");
                GenPeriodFromCapture(out, c);
            }
            // In the pulse measurement the hardware resets the counter at each period, so CCR
            // already is the period and can be returned without a stored copy.
            if (!period && !s.captureInterrupt)
                out.add(Line("return " + c.name + "->CCR" + std::to_string(s.captureChannel) + ";",
                             "//Захвачен последним фронтом"));
            else
                out.add(Line("return " + c.name + "_Period;", "//Сохранён при захвате"));
        }
        functions.push_back({"uint16_t", c.name + "_GetPeriod", "void"});
        // A period measurement does not record the opposite edge, so there is no pulse to offer.
        if (period)
            return;
        out.add(" ");
        text::AddBanner(out, {"//Function: " + c.name + " - длительность последнего импульса",
                              "//Result:   длительность в тактах счётчика"});
        {
            const CodeWriter::Body body(out, "uint16_t " + c.name + "_GetPulse(void)");
            const std::string o = s.captureChannel == 1 ? "2" : "1";
            if (s.captureInterrupt)
                out.add(Line("return " + c.name + "_Pulse;", "//Сохранена при захвате"));
            else
                out.add(Line("return " + c.name + "->CCR" + o + ";", "//Захвачена встречным фронтом"));
        }
        functions.push_back({"uint16_t", c.name + "_GetPulse", "void"});
        return;
    }
    case TimerUse::Encoder:
        out.add(" ");
        text::AddBanner(out, {"//Function: " + c.name + " - положение энкодера",
                              "//Result:   отсчёт от 0 до " + Number(plan.arr)});
        {
            const CodeWriter::Body body(out, "uint16_t " + c.name + "_GetCount(void)");
            // The raw count, from 0 to ARR, wraps at each revolution; the generated code does not
            // count whole turns.
            out.add(Line("return " + c.name + "->CNT;", "//Счётчик отсчётов"));
        }
        functions.push_back({"uint16_t", c.name + "_GetCount", "void"});
        out.add(" ");
        text::AddBanner(out, {"//Function: " + c.name + " - направление вращения",
                              "//Result:   0 - счёт вверх, 1 - счёт вниз"});
        {
            const CodeWriter::Body body(out, "uint8_t " + c.name + "_GetDirection(void)");
            // The comparison turns the DIR mask, which is bit 4, into the 0 or 1 that the banner
            // promises.
            out.add(Line("return (" + c.name + "->CR1 & TIM_CR1_DIR) != 0;", "//Бит DIR"));
        }
        functions.push_back({"uint8_t", c.name + "_GetDirection", "void"});
        return;
    }
}

// The values a capture keeps for its readers, at file scope.
void GenCaptureValues(CodeWriter& out, const Context& c) {
    const TimerSettings& s = c.settings;
    if (s.use != TimerUse::Capture)
        return;
    const bool period = s.measure == CaptureMeasure::Period;
    // A pulse measurement without an interrupt needs no variables: its two access functions read
    // the compare registers directly.
    if (!period && !s.captureInterrupt)
        return;
    // Only the period measurement subtracts one capture from the last. The variable keeps its
    // value between calls, which the polled _GetPeriod relies on as much as the handler does.
    if (period)
        out.add(Line("static volatile uint16_t " + c.name + "_Last;", "//Предыдущий захват " + c.name));
    // Volatile, because the handler writes it while ordinary code reads it. The name must stay the
    // same as in GenPeriodFromCapture, GenHandler and GenAccess, which each build it from the
    // timer's name again.
    out.add(Line("static volatile uint16_t " + c.name + "_Period;", "//Последний период, в тактах счётчика"));
    if (!period)
        out.add(
            Line("static volatile uint16_t " + c.name + "_Pulse;", "//Последний импульс, в тактах счётчика"));
}

} // namespace

// Makes the same plan as GenTimerCode but writes no code. Settings that cannot be planned count as
// taking no JTAG pin; the error itself is not reported here.
bool TakesJtagPins(const TimerSettings& settings, const TimerFacts& facts,
                   const clock::Frequency& timerClock) {
    const Result<TimerPlan> plan = PlanTimer(settings, facts, timerClock);
    if (!plan)
        return false;
    // keepJtagOff stays at its default, since NeedsJtagOff looks at the pins alone.
    Context c{settings, facts, *plan, std::string(facts.name), {}};
    CollectPins(c);
    return NeedsJtagOff(c);
}

Result<text::DefinedCode> GenTimerCode(const TimerSettings& settings, const TimerFacts& facts,
                                       const clock::Frequency& timerClock, bool keepJtagOff) {
    const Result<TimerPlan> plan = PlanTimer(settings, facts, timerClock);
    // The planner's error is passed on unchanged, before a single line is written, so a caller
    // does not get half a set-up.
    if (!plan)
        return Result<text::DefinedCode>::failure(plan.error());
    Context c{settings, facts, *plan, std::string(facts.name), {}, keepJtagOff};
    CollectPins(c);
    CodeWriter out;
    text::DefinedCode code;
    // The variables come before the functions that use them, as C requires a declaration first.
    GenCaptureValues(out, c);
    GenInit(out, c);
    code.defines.functions.push_back({"void", c.name + "_Init", "void", false, true});
    // A plan without an interrupt name gets no handler, and HandlerOf has no name to build from.
    if (!plan->irq.empty())
        GenHandler(out, c, code.defines.functions);
    GenAccess(out, c, code.defines.functions);
    out.add(" ");
    code.lines = out.takeLines();
    return code;
}

} // namespace vornesk::timer
