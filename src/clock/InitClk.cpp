#include "clock/InitClk.h"
#include "clock/ClockLimits.h"
#include "text/Banner.h"

#include "text/CodeWriter.h"

#include <string_view>

namespace vornesk::clock {

namespace {

using text::CodeWriter;

constexpr std::string_view kBodyIndent = "  ";
using text::kBannerRule;

// The lines of a function body get its indentation; the empty lines between
// blocks (addBlank) stay empty rather than holding two blanks.
struct BodyLines {
    CodeWriter out;
    CodeWriter::Indent indent{out, kBodyIndent};
};

std::string DeviceText(const ClockModel& model) {
    return model.deviceIsF103 ? "STM32F103xx" : "STM32F100xx";
}

// The source line comes closed: most are banner lines, one is not.
void AddHeader(CodeWriter& out, const ClockModel& model, const std::string& sourceLine, bool returnsStatus) {
    out.add(kBannerRule);
    out.add(text::BannerLine("//Function: настройкa системы тактирования контроллера " + DeviceText(model)));
    out.add(sourceLine);
    if (returnsStatus)
        out.add(text::BannerLine("//return:   0 - ok; 1 - генератор HSE не запустился"));
    out.add(kBannerRule);
}

// The PLL is fed from HSE either divided by PREDIV1 (value line) or, on the
// F103, optionally halved by PLLXTPRE.
std::vector<std::string> GenHseDivider(const ClockModel& model) {
    BodyLines outLines;
    CodeWriter& out = outLines.out;
    if (model.deviceIsF103) {
        if (model.hseDivider == 1)
            out.add("RCC->CFGR &= ~RCC_CFGR_PLLXTPRE;       //Не использовать делитель HSE");
        else
            out.add("RCC->CFGR |=  RCC_CFGR_PLLXTPRE;       //Использовать делитель HSE");
    } else {
        out.add("//Настройка делителя HSI");
        out.add("RCC->CFGR2 &= ~RCC_CFGR2_PREDIV1;      //Предочистка делителя HSE");
        const std::string divider = std::to_string(model.hseDivider);
        out.add("RCC->CFGR2 |=  RCC_CFGR2_PREDIV1_DIV" + divider + "; // Делить частоту HSE на " + divider);
    }
    return out.takeLines();
}

// A PLL that SYSCLK does not take (it runs for USB, or its box is ticked):
// set up and started, never switched to.
void AddIdlePll(CodeWriter& out, const ClockModel& model) {
    if (model.pllSourceHse) {
        out.addAll(GenHseDivider(model));
        out.add("");
    }
    out.addAll(GenPllSetup(model));
    out.add("");
}

// InitClk's signature: a function that starts HSE reports whether it ran.
void AddInitClk(CodeWriter& out, bool startsHse, text::CodeDefinitions& defines) {
    out.add(startsHse ? "unsigned char InitClk()" : "void InitClk()");
    defines.functions.push_back({startsHse ? "unsigned char" : "void", "InitClk", "void", false, true});
}

// The clock security handler, which comes with every start of HSE.
void AddNmiHandler(CodeWriter& out, text::CodeDefinitions& defines) {
    out.addAll(GenNmiHandler());
    defines.functions.push_back({"void", "NMI_Handler", "void", true});
}

// The end of a function that started HSE and so reports whether it ran.
void AddStatusEnd(CodeWriter& out, std::string_view comment, text::CodeDefinitions& defines) {
    out.add("");
    out.add("  return 0;                              //" + std::string(comment));
    out.add("}");
    out.add("");
    AddNmiHandler(out, defines);
}

// The HSI variants start HSE too where its box is ticked or an idle PLL
// runs from it: then InitClk returns whether it started.
void WriteHsiVariant(CodeWriter& out, const ClockModel& model, text::CodeDefinitions& defines) {
    const Oscillators run = RunningOscillators(model);
    AddHeader(out, model, text::BannerLine("//          источник сигнала - внутренний RC генератор"),
              run.hse);
    AddInitClk(out, run.hse, defines);
    out.add("{");
    if (run.hse) {
        out.addAll(GenHseStart());
        out.add("");
    }
    if (run.pll)
        AddIdlePll(out, model);
    BodyLines bodyLines;
    CodeWriter& body = bodyLines.out;
    body.add("RCC->CR   |=  RCC_CR_HSION;            //Включить генератор HSI");
    body.add("while((RCC->CR & RCC_CR_HSIRDY)==0) {} //Ожидание готовности HSI");
    out.addAll(body.takeLines());
    out.addAll(GenBusPrescalers(model));
    body.add("RCC->CFGR &= ~RCC_CFGR_SW;             //Очистка битов выбора источника тактового сигнала");
    body.add("RCC->CFGR |=  RCC_CFGR_SW_HSI;         //Выбрать источником тактового сигнала HSI");
    out.addAll(body.takeLines());
    if (run.hse)
        AddStatusEnd(out, "Все ok, HSE запущен", defines);
    else
        out.add("}");
}

void WritePllFromHsiVariant(CodeWriter& out, const ClockModel& model, text::CodeDefinitions& defines) {
    const Oscillators run = RunningOscillators(model);
    AddHeader(out, model,
              text::BannerLine("//          источник сигнала - внутренний RC генератор через умножитель"),
              run.hse);
    AddInitClk(out, run.hse, defines);
    out.add("{");
    if (run.hse) {
        out.addAll(GenHseStart());
        out.add("");
    }
    out.addAll(GenSwitchToPll(model));
    if (run.hse)
        AddStatusEnd(out, "Все ok, HSE запущен", defines);
    else
        out.add("}");
}

// Both HSE variants return a status and share their opening and their end.
void WriteHseVariant(CodeWriter& out, const ClockModel& model, bool throughPll,
                     text::CodeDefinitions& defines) {
    // Not a banner line: the blanks before "//" are fixed, so a two-digit
    // crystal moves the closing "//" one column right, through the PLL or not.
    const std::string sourceLine = "//          источник сигнала - HSE генератор с кварцем " +
                                   std::to_string(model.hseMHz) + "MHz" +
                                   (throughPll ? " через PLL           //" : "                     //");
    AddHeader(out, model, sourceLine, true);
    AddInitClk(out, true, defines);
    out.add("{");
    out.addAll(GenHseStart());
    out.add("");
    if (throughPll) {
        out.addAll(GenHseDivider(model));
        out.add("");
        out.addAll(GenSwitchToPll(model));
    } else {
        if (RunningOscillators(model).pll)
            AddIdlePll(out, model);
        out.addAll(GenBusPrescalers(model));
        BodyLines bodyLines;
        CodeWriter& body = bodyLines.out;
        body.add("//Подключить систему к HSE");
        body.add("RCC->CFGR &= ~RCC_CFGR_SW;             //Очистка битов выбора источника тактового сигнала");
        body.add("RCC->CFGR |=  RCC_CFGR_SW_HSE;         //Выбрать источником тактового сигнала HSE");
        out.addAll(body.takeLines());
    }
    out.add("");
    out.add("  return 0;                              //Все ok, работаем от HSE");
    out.add("}");
    out.add("");
    AddNmiHandler(out, defines);
}

// One bus divider section: the field is cleared, then set to the divider.
// The set line's comment keeps its column for a one-digit divider and moves
// right with longer ones.
struct PrescalerSection {
    int ClockModel::*divider;
    int resetDivider;
    std::string_view heading;
    std::string_view clearLine;
    std::string_view setBeforeDivider;
    std::string_view setAfterDivider;
};

constexpr PrescalerSection kPrescalerSections[] = {
    {&ClockModel::ahbDivider, 1, "//Настроить делитель для AHB",
     "RCC->CFGR &= ~RCC_CFGR_HPRE;           //Очистка битов предделителя \"AHB Prescaler\"",
     "RCC->CFGR |=  RCC_CFGR_HPRE_DIV", ";      //Установить \"AHB Prescaler\" равным "},
    {&ClockModel::apb1Divider, 1, "//Настроить делитель для шины APB1",
     "RCC->CFGR &= ~RCC_CFGR_PPRE1;          //Очистка битов предделителя \"APB1 Prescaler\"",
     "RCC->CFGR |=  RCC_CFGR_PPRE1_DIV", ";     //Установить \"APB1 Prescaler\" равным "},
    {&ClockModel::apb2Divider, 1, "//Настроить делитель для шины APB2",
     "RCC->CFGR &= ~RCC_CFGR_PPRE2;          //Очистка битов предделителя \"APB2 Prescaler\"",
     "RCC->CFGR |=  RCC_CFGR_PPRE2_DIV", ";     //Установить \"APB2 Prescaler\" равным "},
    {&ClockModel::adcDivider, 2, "//Настроить делитель для ADC",
     "RCC->CFGR &= ~RCC_CFGR_ADCPRE;         //Очистка битов предделителя \"ADC Prescaler\"",
     "RCC->CFGR |=  RCC_CFGR_ADCPRE_DIV", ";    //Установить \"ADC Prescaler\" равным "},
};

} // namespace

Oscillators RunningOscillators(const ClockModel& model) {
    Oscillators run;
    const bool pllForSysclk =
        model.clockMode == ClockMode::PllFromHsi || model.clockMode == ClockMode::PllFromHse;
    if (pllForSysclk)
        run.pllNeed = "нужен: PLL тактирует SYSCLK";
    else if (model.deviceIsF103 && model.usbUsed)
        run.pllNeed = "нужен: PLL тактирует USB";
    run.pll = !run.pllNeed.empty() || model.pllOn;

    if (model.clockMode == ClockMode::Hse)
        run.hseNeed = "нужен: HSE тактирует SYSCLK";
    else if (run.pll && model.pllSourceHse)
        run.hseNeed = "нужен: HSE тактирует PLL";
    run.hse = !run.hseNeed.empty() || model.hseOn;

    if (model.clockMode == ClockMode::Hsi)
        run.hsiNeed = "нужен: HSI тактирует SYSCLK";
    else if (run.pll && !model.pllSourceHse)
        run.hsiNeed = "нужен: HSI/2 тактирует PLL";
    else
        run.hsiNeed =
            "нужен: без HSI флеш-память не стирается и не записывается; после сброса он работает, и "
            "InitClk его не выключает";
    return run;
}

std::vector<std::string> GenInitClk(const ClockModel& model) {
    return GenInitClkCode(model).lines;
}

text::DefinedCode GenInitClkCode(const ClockModel& model) {
    CodeWriter out;
    text::CodeDefinitions defines;
    switch (model.clockMode) {
    case ClockMode::Hsi:
        WriteHsiVariant(out, model, defines);
        break;
    case ClockMode::Hse:
        WriteHseVariant(out, model, false, defines);
        break;
    case ClockMode::PllFromHsi:
        WritePllFromHsiVariant(out, model, defines);
        break;
    case ClockMode::PllFromHse:
        WriteHseVariant(out, model, true, defines);
        break;
    }
    return {out.takeLines(), std::move(defines)};
}

std::vector<std::string> GenHseStart() {
    BodyLines outLines;
    CodeWriter& out = outLines.out;
    out.add("unsigned long int TimeOut = 10000;         ");
    out.addBlank();
    out.add("//Запустить HSE");
    out.add("RCC->CR   |=  RCC_CR_HSEON;            //Включить генератор HSE");
    out.add("while((RCC->CR & RCC_CR_HSERDY)==0)    //Ожидание готовности HSE");
    out.add("if(TimeOut) TimeOut--; else break;");
    out.add("if(TimeOut==0) return 1;               //Ошибка!!! Генератор HSE не запустился");
    out.add("RCC->CR   |=  RCC_CR_CSSON;            //Разрешить работу системы защиты сбоя HSE");
    return out.takeLines();
}

std::vector<std::string> GenSwitchToPll(const ClockModel& model) {
    BodyLines outLines;
    CodeWriter& out = outLines.out;
    // Only the F103 runs fast enough to need flash wait states. They are set
    // for SYSCLK, which the flash sees from the moment of the switch on.
    // Every bus divider is in place before the switch too: divided only
    // after it, a bus would run at SYSCLK for a moment (PCLK1 at 72 MHz
    // against its 36).
    const int waitStates = FlashWaitStatesFor(model.deviceIsF103, model.sysClk);
    if (waitStates > 0) {
        out.add("//Частота  SystemCoreClock выше 24 MHz - разрешить буфер предварительной выборки FLASH");
        out.add("FLASH->ACR|=  FLASH_ACR_PRFTBE;        //Включить буфер предварительной выборки");
        out.add("FLASH->ACR&= ~FLASH_ACR_LATENCY;       //Очистить FLASH_ACR_LATENCY");
        if (waitStates > 1)
            out.add("FLASH->ACR |= FLASH_ACR_LATENCY_2;     //Пропускать 2 такта");
        else
            out.add("FLASH->ACR |= FLASH_ACR_LATENCY_1;     //Пропускать 1 такт");
        out.addBlank();
    }
    out.addAll(GenPllSetup(model));
    out.addBlank();
    out.addAll(GenBusPrescalers(model));
    out.add("//Переключиться на тактирование от PLL");
    out.add("RCC->CFGR &= ~RCC_CFGR_SW;             //Очистка битов выбора источника тактового сигнала");
    out.add("RCC->CFGR |=  RCC_CFGR_SW_PLL;         //Выбрать источником тактового сигнала PLL");
    out.add("while((RCC->CFGR&RCC_CFGR_SWS)!=0x08){}//Ожидание переключения на PLL");
    return out.takeLines();
}

std::vector<std::string> GenPllSetup(const ClockModel& model) {
    BodyLines outLines;
    CodeWriter& out = outLines.out;
    const std::string mul = std::to_string(model.pllMul);
    out.add("//Настройка PLL ");
    if (model.pllSourceHse)
        out.add("RCC->CFGR  |= RCC_CFGR_PLLSRC;         //Источником сигнала для PLL выбран HSE");
    else
        out.add(
            "RCC->CFGR  &= ~RCC_CFGR_PLLSRC;        //Источником сигнала для PLL выбран HSI с делением на 2");
    out.add("RCC->CR   &= ~RCC_CR_PLLON;            //Отключить генератор PLL");
    out.add("RCC->CFGR &= ~RCC_CFGR_PLLMULL;        //Очистить PLLMULL");
    // One blank less for a two-digit multiplier keeps the comment in its column.
    const std::string_view gap = mul.size() > 1 ? "      " : "       ";
    out.add("RCC->CFGR |=  RCC_CFGR_PLLMULL" + mul + ";" + std::string(gap) +
            "//Коефициент умножения = " + mul);
    // The USB clock is taken from the PLL: its divider is set while the PLL is off.
    if (model.deviceIsF103) {
        if (model.usbDivideBy1_5)
            out.add("RCC->CFGR &= ~RCC_CFGR_USBPRE;         //Предделитель для USB равен 1.5");
        else
            out.add("RCC->CFGR |=  RCC_CFGR_USBPRE;         //Предделитель для USB равен 1");
    }
    out.add("RCC->CR   |=  RCC_CR_PLLON;            //Включить генератор PLL");
    out.add("while((RCC->CR & RCC_CR_PLLRDY)==0) {} //Ожидание готовности PLL");
    return out.takeLines();
}

std::vector<std::string> GenBusPrescalers(const ClockModel& model) {
    BodyLines outLines;
    CodeWriter& out = outLines.out;
    for (const auto& section : kPrescalerSections) {
        if (model.*section.divider == section.resetDivider)
            continue;
        const std::string divider = std::to_string(model.*section.divider);
        out.add(section.heading);
        out.add(section.clearLine);
        std::string setLine(section.setBeforeDivider);
        setLine.append(divider).append(section.setAfterDivider).append(divider);
        out.add(setLine);
        out.addBlank();
    }
    return out.takeLines();
}

std::vector<std::string> GenNmiHandler() {
    CodeWriter out;
    text::AddBanner(out, {"//Function: обработчик прерывания при сбое генератора HSE"});
    out.add("void NMI_Handler(void)");
    out.add("{");
    BodyLines bodyLines;
    CodeWriter& body = bodyLines.out;
    body.add("//Сбросить флаг системы контроля сбоя HSE ");
    body.add("if (RCC->CIR & RCC_CIR_CSSF) RCC->CIR |= RCC_CIR_CSSC;  ");
    body.addBlank();
    body.add("//Если контроллер здесь, значит HSE не работает");
    body.add("//Что-то можно предпринять: перезапустить генератор, дать сигнал аврии и т.п.");
    out.addAll(body.takeLines());
    out.add("}");
    out.add(kBannerRule);
    return out.takeLines();
}

} // namespace vornesk::clock
