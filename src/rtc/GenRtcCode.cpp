#include "rtc/GenRtcCode.h"

#include "text/Banner.h"

#include "text/CodeWriter.h"
#include "text/NumberText.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace vornesk::rtc {

namespace {

using text::CodeWriter;

// The step of a block inside a function body.
constexpr std::string_view kStep = "  ";
// One blank: with the indentation in front it becomes a line of 1, 3 or 5 blanks.
constexpr std::string_view kSeparator = " ";

// The prescaler is loaded with the clock minus one so that the counter ticks
// once a second. A clock of any source (the crystal is the project's, so any
// HSE of either line divided by 128) fits RTC_PRL's 20 bits; a text that is
// no such clock gets no prescaler lines.
constexpr std::uint64_t kLargestReload = 0xFFFFF;

// Accepts 1 to 1048576 Hz, the values whose reload of clock minus one fits 20 bits: 1048576 gives
// 0xFFFFF, 1048577 gives nothing. Zero is refused before the unsigned subtraction can wrap around.
// The range check comes before the cast, so the cast loses no bits.
std::optional<std::uint32_t> KnownClock(const std::string& clockText) {
    const std::optional<std::uint64_t> hz = text::WholeNumber(clockText);
    if (!hz || *hz == 0 || *hz - 1 > kLargestReload)
        return std::nullopt;
    return static_cast<std::uint32_t>(*hz);
}

// For 32768 the reload is 32767, or 0x7FFF, and one line is enough. For 125000 it is 124999, or
// 0x1E847: PRLL gets 0xE847 and PRLH gets 1.
void AddPrescaler(CodeWriter& out, const std::string& clockText) {
    const auto hz = KnownClock(clockText);
    if (!hz)
        return;
    const std::uint32_t reload = *hz - 1;
    out.add("RTC->PRLL  =  0x" + text::Hex(reload & 0xFFFF, 4) +
            ";                  //настроить входной делитель");
    // A zero high half can be left out because the backup domain reset written earlier by
    // GenRtcInit already clears PRLH.
    if (reload >> 16)
        out.add("RTC->PRLH  =  0x" + text::Hex(reload >> 16, 4) + ";                  //");
}

// The HSE line is the fall-through result, so a source without a case of its own would silently
// get it too.
std::string_view ClockSourceLine(RtcSource source) {
    switch (source) {
    case RtcSource::Lse:
        return "RCC->BDCR |=  RCC_BDCR_RTCSEL_LSE;     //внешний кварц 32768";
    case RtcSource::Lsi:
        return "RCC->BDCR |=  RCC_BDCR_RTCSEL_LSI;     //внутренний RC-генератор";
    case RtcSource::HseDiv128:
        break;
    }
    return "RCC->BDCR |=  RCC_BDCR_RTCSEL_HSE;     //HSE-генератор / 128";
}

// The three interrupts in the order their lines are written: second, alarm,
// overflow.
struct Interrupt {
    // Points to the flag in RtcSettings. GenRtcInit and GenRtcIrqHandler both test it, so an
    // enable line and its branch in the handler appear together.
    bool RtcSettings::*chosen;
    std::string_view enableLine;
    std::string_view cause;
    std::string_view flagTest;
    std::string_view flagClear;
};

// A new interrupt needs an entry here and a flag in RtcSettings that anyInterrupt counts;
// otherwise, chosen alone, it would get neither the NVIC line nor a handler.
constexpr Interrupt kInterrupts[] = {
    {&RtcSettings::secondInterrupt,
     "RTC->CRH  |=  RTC_CRH_SECIE;           //разрешить прерывание от секундных импульсов",
     "//причина прерывания - переполнение входного делителя (новая секунда)", "if(RTC->CRL & RTC_CRL_SECF)",
     "RTC->CRL &= ~RTC_CRL_SECF;    //сбросить флаг (обязательно!!!)"},
    {&RtcSettings::alarmInterrupt,
     "RTC->CRH  |=  RTC_CRH_ALRIE;           //прерывание при совпадении счетного и сигнального регистра",
     "//причина прерывания - совпадение счетного и сигнального регистра", "if(RTC->CRL & RTC_CRL_ALRF)",
     "RTC->CRL &= ~RTC_CRL_ALRF;    //сбросить флаг (обязательно!!!)"},
    {&RtcSettings::overflowInterrupt,
     "RTC->CRH  |=  RTC_CRH_OWIE;            //прерывание при переполнении счетного регистра",
     "//причина прерывания - переполнение счетного регистра", "if(RTC->CRL & RTC_CRL_OWF)",
     "RTC->CRL &= ~RTC_CRL_OWF;     //сбросить флаг (обязательно!!!)"},
};

// The counter and the alarm register have the same access functions; only the
// register names and the adjective differ.
struct RegisterPair {
    std::string_view suffix;    // of the function names
    std::string_view reg;       // CNT or ALR, its halves end in H and L
    std::string_view adjective; // "счетный регистр"
    std::string_view genitive;  // "счетного регистра"
};

constexpr RegisterPair kRegisters[] = {
    {"Counter", "CNT", "счетный", "счетного"},
    {"Alarm", "ALR", "сигнальный", "сигнального"},
};

// Needed because the + of std::string does not take a string_view. The result owns its text, so
// the parts need to live only during the call.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (const std::string_view part : parts)
        joined.append(part);
    return joined;
}

// RM0008 18.3.4: a write to the RTC's configuration may start only when the
// previous one has completed (RTOFF = 1), and it is carried out by the RTC's
// own clock after CNF is cleared, complete when RTOFF is 1 again.
constexpr std::string_view kWaitBeforeWrite =
    "while((RTC->CRL & RTC_CRL_RTOFF) != RTC_CRL_RTOFF){} //дождаться окончания предыдущей записи";
constexpr std::string_view kWaitAfterWrite =
    "while((RTC->CRL & RTC_CRL_RTOFF) != RTC_CRL_RTOFF){} //дождаться, пока запись завершится";

// RTC_ALR is write-only: reading it gives what the bus interface holds
// (0xFFFFFFFF after every system reset), not the alarm. RTC_SetAlarm keeps a
// copy in two backup data registers, which, like RTC_ALR, survive a system
// reset and are cleared only with the backup domain. DR9 and DR10 are the last
// two of the ten that every STM32F100xx/F103xx has, so a user's own data keeps
// the registers from DR1 up.
constexpr std::string_view kAlarmLow = "BKP->DR9";
constexpr std::string_view kAlarmHigh = "BKP->DR10";

void AddGetter(CodeWriter& out, const RegisterPair& r) {
    text::AddBanner(out, {Join({"//function читает ", r.adjective, " регистр RTC"}), "//argument none",
                          Join({"//return   содержимое ", r.genitive, " регистра"})});
    {
        const CodeWriter::Body body(out, Join({"uint32_t RTC_Get", r.suffix, " (void)"}));
        if (r.reg == "ALR") {
            out.add("//RTC_ALR только для записи: RTC_SetAlarm хранит его копию в BKP_DR10:BKP_DR9,");
            out.add("//которые, как и RTC_ALR, переживают сброс; BKP_DR1..BKP_DR8 остаются вашими");
            out.add(Join({"return  (uint32_t)(((uint32_t)", kAlarmHigh, " << 16) | ", kAlarmLow, ");"}));
        } else {
            // The counter ticks on between the reads of its halves: a carry from
            // CNTL into CNTH in between would make the pair 65536 s off, so the
            // high half is read again and, if it moved, both are.
            out.add("uint16_t high = RTC->CNTH;  //старшая половина счетного регистра");
            out.add("uint16_t low  = RTC->CNTL;  //младшая половина");
            out.add("if (high != RTC->CNTH)      //младшая переполнилась между чтениями:");
            out.add("{");
            out.add("  high = RTC->CNTH;         //прочитать обе половины снова");
            out.add("  low  = RTC->CNTL;         //");
            out.add("}");
            out.add("return  (uint32_t)(((uint32_t)high << 16) | low);");
        }
    }
    out.add(kSeparator);
}

void AddSetter(CodeWriter& out, const RegisterPair& r) {
    text::AddBanner(out, {Join({"//function записывает данные в ", r.adjective, " регистр RTC"}),
                          "//argument записываемые данные", "//return   none"});
    {
        const CodeWriter::Body body(out, Join({"void RTC_Set", r.suffix, " (uint32_t value)"}));
        out.add(kWaitBeforeWrite);
        out.add("RTC->CRL |= RTC_CRL_CNF;    //включить режим конфигурирования");
        out.add(Join(
            {"RTC->", r.reg, "H = value>>16;      //записать новое значение ", r.genitive, " регистра"}));
        out.add(Join({"RTC->", r.reg, "L = value;          //"}));
        out.add("RTC->CRL &= ~RTC_CRL_CNF;   //выйти из режима конфигурирования");
        out.add(kWaitAfterWrite);
        if (r.reg == "ALR") {
            out.add(
                Join({kAlarmHigh, " = value>>16;      //копия для RTC_GetAlarm: RTC_ALR только для записи"}));
            out.add(Join({kAlarmLow, "  = value;          //"}));
        }
    }
    out.add(kSeparator);
}

} // namespace

std::vector<std::string> GenRtcInit(const RtcSettings& settings) {
    CodeWriter out;
    text::AddBanner(out, {"//function инициализация RTC", "//argument none",
                          "//return   0 - часы уже были иницализированы, 1 - инициализация выполнена,",
                          "//         2 - генератор часов не запустился, часы не включены"});
    {
        const CodeWriter::Body body(out, "uint8_t RtcInit (void)");
        out.add("uint8_t result = 0;");
        out.add("unsigned long int TimeOut;             //ожидание не дольше заданного: запуск не зависнет");
        out.add(kSeparator);
        out.add("//разрешить тактирование модулей управления питанием и управлением резервной областью");
        out.add("RCC->APB1ENR |= RCC_APB1ENR_PWREN | RCC_APB1ENR_BKPEN;");
        out.add("//разрешить доступ к области резервных данных");
        out.add("PWR->CR |= PWR_CR_DBP;");
        if (settings.source == RtcSource::Lsi) {
            // The LSI is not part of the backup domain: every reset switches it
            // off, so it is started on every call, not only on the first set-up.
            out.add("//включить внутренний RC-генератор 40 kHz и дождаться его пуска");
            out.add("RCC->CSR |= RCC_CSR_LSION;");
            out.add("TimeOut = 10000;");
            out.add("while ((RCC->CSR & RCC_CSR_LSIRDY) != RCC_CSR_LSIRDY)");
            out.add("if(TimeOut) TimeOut--; else break;");
            out.add("if(TimeOut==0) return 2;               //Ошибка!!! Генератор LSI не запустился");
        }
        out.add("//если часы выключены - инициализировать их");
        out.add("if ((RCC->BDCR & RCC_BDCR_RTCEN) != RCC_BDCR_RTCEN)");
        out.add("{");
        {
            const CodeWriter::Indent nested(out, kStep);
            // The HSE is the clock set-up's: without it the RTC would be
            // switched on with no clock, and the next start would find it
            // "running". Asked before anything of the backup domain changes.
            if (settings.source == RtcSource::HseDiv128)
                out.add("if((RCC->CR & RCC_CR_HSERDY)==0) return 2; //Ошибка!!! HSE не запущен (его "
                        "запускает InitClk)");
            out.add("//выполнить сброс области резервных данных");
            out.add("RCC->BDCR |=  RCC_BDCR_BDRST;");
            out.add("RCC->BDCR &= ~RCC_BDCR_BDRST;");
            // The LSE is part of the backup domain, so it can only be started
            // after the reset; a crystal that does not start is switched off
            // again and the RTC left off, so that the next start tries anew.
            if (settings.source == RtcSource::Lse) {
                out.add(kSeparator);
                out.add("//включить внешний генератор 32768 и дождаться его пуска");
                out.add("RCC->BDCR |= RCC_BDCR_LSEON;");
                out.add(
                    "TimeOut = 20000000;                    //кварц 32768 запускается до нескольких секунд");
                out.add("while ((RCC->BDCR & RCC_BDCR_LSERDY) != RCC_BDCR_LSERDY)");
                out.add("if(TimeOut) TimeOut--; else break;");
                out.add("if(TimeOut==0)                         //Ошибка!!! Кварц 32768 не запустился:");
                out.add("{");
                {
                    const CodeWriter::Indent failed(out, kStep);
                    out.add("RCC->BDCR &= ~RCC_BDCR_LSEON;        //выключить генератор, часы не включать,");
                    out.add("return 2;                            //следующий запуск попробует снова");
                }
                out.add("}");
                out.add(kSeparator);
            }
            out.add("//управление тактированием");
            out.add(ClockSourceLine(settings.source));
            out.add("RCC->BDCR |=  RCC_BDCR_RTCEN;          //подать тактирование");
            out.add("result = 1;                            //часы только что включены: их надо настроить");
        }
        out.add("}");
        out.add(kSeparator);
        // A system reset clears RSF with the rest of RTC_CRL: CNT, DIV and the
        // flags may be read only once the bus interface has synchronised
        // again, after any reset, not only after the first power-up. Bounded:
        // a clock that stopped (a dead HSE after a reset) never synchronises.
        out.add("//после любого сброса дождаться синхронизации регистров RTC");
        out.add("RTC->CRL &= (uint16_t)~RTC_CRL_RSF;");
        out.add("TimeOut = 10000;");
        out.add("while((RTC->CRL & RTC_CRL_RSF) != RTC_CRL_RSF)");
        out.add("if(TimeOut) TimeOut--; else break;");
        out.add("if(TimeOut==0)                         //Ошибка!!! Часы не идут:");
        out.add("{");
        {
            const CodeWriter::Indent failed(out, kStep);
            out.add("if(result) RCC->BDCR &= ~RCC_BDCR_RTCEN; //только что включенные - выключить,");
            out.add("return 2;                            //следующий запуск попробует снова");
        }
        out.add("}");
        // RTC_PRL survives a system reset: it is written on the first set-up only.
        out.add("if(result)                             //часы только что включены - настроить их");
        out.add("{");
        {
            const CodeWriter::Indent nested(out, kStep);
            out.add(kWaitBeforeWrite);
            out.add("RTC->CRL  |=  RTC_CRL_CNF;             //разрешить изменение регистров RTC");
            AddPrescaler(out, settings.clockText);
            out.add("RTC->CRL  &= ~RTC_CRL_CNF;             //запретить изменение регистров RTC");
            out.add(kWaitAfterWrite);
            out.add(Join({kAlarmHigh,
                          "  =  0xFFFF;                  //сигнальный регистр после сброса - 0xFFFFFFFF,"}));
            out.add(Join({kAlarmLow, "   =  0xFFFF;                  //его копия для RTC_GetAlarm"}));
        }
        out.add("}");
        // RTC_CRH is cleared by every system reset: the enables and the NVIC
        // line are written on every call.
        if (settings.anyInterrupt()) {
            out.add("//RTC_CRH очищается любым сбросом: разрешить прерывания при каждом запуске");
            for (const Interrupt& irq : kInterrupts)
                if (settings.*irq.chosen)
                    out.add(irq.enableLine);
            out.add(
                "NVIC_EnableIRQ (RTC_IRQn);               //вызвать функцию, которая разрешит прерывание от "
                "модуля RTC");
        }
        out.add("return result;");
    }
    out.add(kSeparator);
    return out.takeLines();
}

// With no interrupt chosen this would still write a handler, but one without branches; GenRtcCode
// therefore asks anyInterrupt first.
std::vector<std::string> GenRtcIrqHandler(const RtcSettings& settings) {
    CodeWriter out;
    text::AddBanner(out, {"//function обработчик прерывания RTC (в некоторых случаях RTCAlarm_IRQHandler)"});
    {
        const CodeWriter::Body body(out, "void RTC_IRQHandler (void)");
        for (const Interrupt& irq : kInterrupts) {
            if (!(settings.*irq.chosen))
                continue;
            out.add({irq.cause, irq.flagTest, "{"});
            {
                const CodeWriter::Indent nested(out, kStep);
                // The hardware does not clear the flag by itself; left set, it would call the
                // handler again at once.
                out.add({irq.flagClear, "//выполняем какие-то действия"});
            }
            out.add({"}", kSeparator});
        }
    }
    return out.takeLines();
}

// Two loops rather than one, so both getters come before both setters. Does not depend on the
// settings.
std::vector<std::string> GenRtcAccessors() {
    CodeWriter out;
    for (const RegisterPair& r : kRegisters)
        AddGetter(out, r);
    for (const RegisterPair& r : kRegisters)
        AddSetter(out, r);
    return out.takeLines();
}

std::vector<std::string> GenRtcCode(const RtcSettings& settings) {
    return GenRtcDefinedCode(settings).lines;
}

text::DefinedCode GenRtcDefinedCode(const RtcSettings& settings) {
    text::DefinedCode code{GenRtcInit(settings), {}};
    std::vector<std::string>& lines = code.lines;
    std::vector<text::CodeFunction>& functions = code.defines.functions;
    functions.push_back({"uint8_t", "RtcInit", "void", false, true});
    if (settings.anyInterrupt()) {
        const auto handler = GenRtcIrqHandler(settings);
        lines.insert(lines.end(), handler.begin(), handler.end());
        functions.push_back({"void", "RTC_IRQHandler", "void", true});
    }
    const auto accessors = GenRtcAccessors();
    lines.insert(lines.end(), accessors.begin(), accessors.end());
    for (const RegisterPair& r : kRegisters)
        functions.push_back({"uint32_t", Join({"RTC_Get", r.suffix}), "void"});
    for (const RegisterPair& r : kRegisters)
        functions.push_back({"void", Join({"RTC_Set", r.suffix}), "uint32_t value"});
    return code;
}

} // namespace vornesk::rtc
