/*
 * Generates the C startup file of a device: its vector table, weak default handlers and the reset
 * code. The device's line and flash size select constant lists of vectors, and PeripheralVectors
 * joins them into one list in which the position is the IRQ number. IrqNumberOf searches that
 * list, and StartupSource walks it twice, once for the declarations and once for the table, so the
 * two agree. The order and length of the lists are therefore part of the result, and
 * static_asserts hold them in place.
 */
#include "firmware/Startup.h"

#include "text/Banner.h"
#include "text/CodeWriter.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

namespace vornesk::firmware {

namespace {

using text::CodeWriter;

// One word of the vector table after the stack pointer: a handler and what
// calls it. An empty name is a reserved word, written as 0.
struct Vector {
    // Written into the generated C as an identifier, and compared exactly when a handler is looked
    // up.
    std::string_view handler;
    std::string_view comment;
};

// Holds a place in the lists. Leaving a reserved word out would move each later handler to the
// wrong interrupt.
constexpr Vector kReserved{"", "резерв"};

// The Cortex-M3's own exceptions, from word 1 (reset) to word 15 (SysTick).
constexpr Vector kCoreVectors[] = {
    {"Reset_Handler", "сброс"},
    {"NMI_Handler", "немаскируемое прерывание (и отказ HSE, замеченный CSS)"},
    {"HardFault_Handler", "тяжёлый отказ"},
    {"MemManage_Handler", "нарушение защиты памяти"},
    {"BusFault_Handler", "ошибка шины"},
    {"UsageFault_Handler", "недопустимая команда или состояние"},
    kReserved,
    kReserved,
    kReserved,
    kReserved,
    {"SVC_Handler", "вызов супервизора (SVC)"},
    {"DebugMon_Handler", "монитор отладки"},
    kReserved,
    {"PendSV_Handler", "отложенный системный вызов (PendSV)"},
    {"SysTick_Handler", "системный таймер SysTick"},
};
// With the stack pointer as word 0 these fill words 1 to 15, so IRQ 0 lands on word 16, byte
// offset 0x40, where the Cortex-M3 looks for it.
static_assert(std::size(kCoreVectors) == 15);

// RM0008, the vector table of the STM32F103 without the connectivity line:
// IRQ 0 to 42 on every density (low density reserves some of them, below).
constexpr Vector kF103Vectors[] = {
    {"WWDG_IRQHandler", "оконный сторожевой таймер WWDG"},
    {"PVD_IRQHandler", "контроль питания PVD (линия EXTI16)"},
    {"TAMPER_IRQHandler", "вывод TAMPER"},
    {"RTC_IRQHandler", "RTC (секунда, будильник, переполнение)"},
    {"FLASH_IRQHandler", "флеш-память"},
    {"RCC_IRQHandler", "тактирование RCC"},
    {"EXTI0_IRQHandler", "внешняя линия EXTI0"},
    {"EXTI1_IRQHandler", "внешняя линия EXTI1"},
    {"EXTI2_IRQHandler", "внешняя линия EXTI2"},
    {"EXTI3_IRQHandler", "внешняя линия EXTI3"},
    {"EXTI4_IRQHandler", "внешняя линия EXTI4"},
    {"DMA1_Channel1_IRQHandler", "DMA1, канал 1"},
    {"DMA1_Channel2_IRQHandler", "DMA1, канал 2"},
    {"DMA1_Channel3_IRQHandler", "DMA1, канал 3"},
    {"DMA1_Channel4_IRQHandler", "DMA1, канал 4"},
    {"DMA1_Channel5_IRQHandler", "DMA1, канал 5"},
    {"DMA1_Channel6_IRQHandler", "DMA1, канал 6"},
    {"DMA1_Channel7_IRQHandler", "DMA1, канал 7"},
    {"ADC1_2_IRQHandler", "АЦП ADC1 и ADC2"},
    {"USB_HP_CAN1_TX_IRQHandler", "USB с высоким приоритетом, передача CAN"},
    {"USB_LP_CAN1_RX0_IRQHandler", "USB с низким приоритетом, приём CAN в FIFO 0"},
    {"CAN1_RX1_IRQHandler", "приём CAN в FIFO 1"},
    {"CAN1_SCE_IRQHandler", "CAN, ошибки и смена состояния"},
    {"EXTI9_5_IRQHandler", "внешние линии EXTI5-EXTI9"},
    {"TIM1_BRK_IRQHandler", "TIM1, аварийный останов"},
    {"TIM1_UP_IRQHandler", "TIM1, обновление"},
    {"TIM1_TRG_COM_IRQHandler", "TIM1, запуск и коммутация"},
    {"TIM1_CC_IRQHandler", "TIM1, захват и сравнение"},
    {"TIM2_IRQHandler", "таймер TIM2"},
    {"TIM3_IRQHandler", "таймер TIM3"},
    {"TIM4_IRQHandler", "таймер TIM4"},
    {"I2C1_EV_IRQHandler", "I2C1, события"},
    {"I2C1_ER_IRQHandler", "I2C1, ошибки"},
    {"I2C2_EV_IRQHandler", "I2C2, события"},
    {"I2C2_ER_IRQHandler", "I2C2, ошибки"},
    {"SPI1_IRQHandler", "SPI1"},
    {"SPI2_IRQHandler", "SPI2"},
    {"USART1_IRQHandler", "USART1"},
    {"USART2_IRQHandler", "USART2"},
    {"USART3_IRQHandler", "USART3"},
    {"EXTI15_10_IRQHandler", "внешние линии EXTI10-EXTI15"},
    {"RTCAlarm_IRQHandler", "будильник RTC (линия EXTI17)"},
    {"USBWakeUp_IRQHandler", "пробуждение по USB (линия EXTI18)"},
};
// 43 entries are IRQ 0 to 42. A line lost or doubled would shift the handlers after it, and also
// the tail that is appended at IRQ 43.
static_assert(std::size(kF103Vectors) == 43);

// High density: IRQ 43 to 59.
constexpr Vector kF103HighDensityVectors[] = {
    {"TIM8_BRK_IRQHandler", "TIM8, аварийный останов"},
    {"TIM8_UP_IRQHandler", "TIM8, обновление"},
    {"TIM8_TRG_COM_IRQHandler", "TIM8, запуск и коммутация"},
    {"TIM8_CC_IRQHandler", "TIM8, захват и сравнение"},
    {"ADC3_IRQHandler", "АЦП ADC3"},
    {"FSMC_IRQHandler", "контроллер внешней памяти FSMC"},
    {"SDIO_IRQHandler", "SDIO"},
    {"TIM5_IRQHandler", "таймер TIM5"},
    {"SPI3_IRQHandler", "SPI3"},
    {"UART4_IRQHandler", "UART4"},
    {"UART5_IRQHandler", "UART5"},
    {"TIM6_IRQHandler", "таймер TIM6"},
    {"TIM7_IRQHandler", "таймер TIM7"},
    {"DMA2_Channel1_IRQHandler", "DMA2, канал 1"},
    {"DMA2_Channel2_IRQHandler", "DMA2, канал 2"},
    {"DMA2_Channel3_IRQHandler", "DMA2, канал 3"},
    {"DMA2_Channel4_5_IRQHandler", "DMA2, каналы 4 и 5"},
};
// IRQ 43 to 59, 17 entries. Writing the length as a difference shows where the list starts and
// where it ends.
static_assert(std::size(kF103HighDensityVectors) == 60 - 43);

// RM0041, the value line: IRQ 0 to 42 on every density. One ADC, no USB or
// CAN (IRQ 19 to 22 reserved), TIM15-TIM17 beside TIM1, HDMI-CEC at 42.
constexpr Vector kF100Vectors[] = {
    {"WWDG_IRQHandler", "оконный сторожевой таймер WWDG"},
    {"PVD_IRQHandler", "контроль питания PVD (линия EXTI16)"},
    {"TAMPER_IRQHandler", "вывод TAMPER"},
    {"RTC_IRQHandler", "RTC (секунда, будильник, переполнение)"},
    {"FLASH_IRQHandler", "флеш-память"},
    {"RCC_IRQHandler", "тактирование RCC"},
    {"EXTI0_IRQHandler", "внешняя линия EXTI0"},
    {"EXTI1_IRQHandler", "внешняя линия EXTI1"},
    {"EXTI2_IRQHandler", "внешняя линия EXTI2"},
    {"EXTI3_IRQHandler", "внешняя линия EXTI3"},
    {"EXTI4_IRQHandler", "внешняя линия EXTI4"},
    {"DMA1_Channel1_IRQHandler", "DMA1, канал 1"},
    {"DMA1_Channel2_IRQHandler", "DMA1, канал 2"},
    {"DMA1_Channel3_IRQHandler", "DMA1, канал 3"},
    {"DMA1_Channel4_IRQHandler", "DMA1, канал 4"},
    {"DMA1_Channel5_IRQHandler", "DMA1, канал 5"},
    {"DMA1_Channel6_IRQHandler", "DMA1, канал 6"},
    {"DMA1_Channel7_IRQHandler", "DMA1, канал 7"},
    {"ADC1_IRQHandler", "АЦП ADC1"},
    kReserved,
    kReserved,
    kReserved,
    kReserved,
    {"EXTI9_5_IRQHandler", "внешние линии EXTI5-EXTI9"},
    {"TIM1_BRK_TIM15_IRQHandler", "TIM1, аварийный останов; таймер TIM15"},
    {"TIM1_UP_TIM16_IRQHandler", "TIM1, обновление; таймер TIM16"},
    {"TIM1_TRG_COM_TIM17_IRQHandler", "TIM1, запуск и коммутация; таймер TIM17"},
    {"TIM1_CC_IRQHandler", "TIM1, захват и сравнение"},
    {"TIM2_IRQHandler", "таймер TIM2"},
    {"TIM3_IRQHandler", "таймер TIM3"},
    {"TIM4_IRQHandler", "таймер TIM4"},
    {"I2C1_EV_IRQHandler", "I2C1, события"},
    {"I2C1_ER_IRQHandler", "I2C1, ошибки"},
    {"I2C2_EV_IRQHandler", "I2C2, события"},
    {"I2C2_ER_IRQHandler", "I2C2, ошибки"},
    {"SPI1_IRQHandler", "SPI1"},
    {"SPI2_IRQHandler", "SPI2"},
    {"USART1_IRQHandler", "USART1"},
    {"USART2_IRQHandler", "USART2"},
    {"USART3_IRQHandler", "USART3"},
    {"EXTI15_10_IRQHandler", "внешние линии EXTI10-EXTI15"},
    {"RTCAlarm_IRQHandler", "будильник RTC (линия EXTI17)"},
    {"CEC_IRQHandler", "HDMI-CEC"},
};
// Same length as the F103 list, so either one can be followed by a tail that starts at IRQ 43.
static_assert(std::size(kF100Vectors) == 43);

// Shared by both value-line tails, where it stands at IRQ 54.
constexpr Vector kTim6Dac{"TIM6_DAC_IRQHandler", "таймер TIM6; недогрузка ЦАП"};
// IRQ 55 in both value-line tails, straight after kTim6Dac.
constexpr Vector kTim7{"TIM7_IRQHandler", "таймер TIM7"};

// Low and medium density: IRQ 43 to 55, eleven reserved words, then TIM6 with
// the DAC and TIM7.
constexpr Vector kF100MediumDensityVectors[] = {
    kReserved, kReserved, kReserved, kReserved, kReserved, kReserved, kReserved,
    kReserved, kReserved, kReserved, kReserved, kTim6Dac,  kTim7,
};
// 13 entries, IRQ 43 to 55: eleven reserved words and the two timers.
static_assert(std::size(kF100MediumDensityVectors) == 56 - 43);

// High density: IRQ 43 to 60; DMA2 channel 5 has a word of its own at 60 (when
// MISC_REMAP in AFIO_MAPR2 sends it there).
constexpr Vector kF100HighDensityVectors[] = {
    {"TIM12_IRQHandler", "таймер TIM12"},
    {"TIM13_IRQHandler", "таймер TIM13"},
    {"TIM14_IRQHandler", "таймер TIM14"},
    kReserved,
    kReserved,
    {"FSMC_IRQHandler", "контроллер внешней памяти FSMC"},
    kReserved,
    {"TIM5_IRQHandler", "таймер TIM5"},
    {"SPI3_IRQHandler", "SPI3"},
    {"UART4_IRQHandler", "UART4"},
    {"UART5_IRQHandler", "UART5"},
    kTim6Dac,
    kTim7,
    {"DMA2_Channel1_IRQHandler", "DMA2, канал 1"},
    {"DMA2_Channel2_IRQHandler", "DMA2, канал 2"},
    {"DMA2_Channel3_IRQHandler", "DMA2, канал 3"},
    {"DMA2_Channel4_5_IRQHandler", "DMA2, каналы 4 и 5"},
    {"DMA2_Channel5_IRQHandler", "DMA2, канал 5 (при MISC_REMAP)"},
};
// 18 entries, IRQ 43 to 60.
static_assert(std::size(kF100HighDensityVectors) == 61 - 43);

// Low density, on either line, has no TIM4, I2C2, SPI2 or USART3: both
// manuals give their words as reserved there. A handler of that name would
// never be called, so the table holds 0 and the file declares no such handler.
constexpr std::size_t kAbsentAtLowDensity[] = {
    30,     // TIM4
    33, 34, // I2C2, events and errors
    36,     // SPI2
    39,     // USART3
};
// These checks tie the bare numbers above to names. If a list is edited and TIM4 no longer stands
// at 30, the build stops instead of the wrong interrupt being blanked.
static_assert(kF103Vectors[30].handler == "TIM4_IRQHandler" && kF100Vectors[30].handler == "TIM4_IRQHandler");
// The two I2C2 numbers are checked crosswise, 33 in the F103 list and 34 in the F100 list.
static_assert(kF103Vectors[33].handler == "I2C2_EV_IRQHandler" &&
              kF100Vectors[34].handler == "I2C2_ER_IRQHandler");
// SPI2 has to stand at 36 in both lists.
static_assert(kF103Vectors[36].handler == "SPI2_IRQHandler" && kF100Vectors[36].handler == "SPI2_IRQHandler");
// USART3 has to stand at 39 in both lists.
static_assert(kF103Vectors[39].handler == "USART3_IRQHandler" &&
              kF100Vectors[39].handler == "USART3_IRQHandler");

// The peripheral words of the device, IRQ 0 first.
std::vector<Vector> PeripheralVectors(const Device& device) {
    // The result has 43 entries for an F103 of low or medium density and 60 for high density; for
    // an F100 it has 56 or 61.
    const bool valueLine = device.line == Line::F100;
    std::vector<Vector> vectors;
    if (valueLine)
        vectors.assign(std::begin(kF100Vectors), std::end(kF100Vectors));
    else
        vectors.assign(std::begin(kF103Vectors), std::end(kF103Vectors));
    // The value line has a tail at every density, as TIM6 and TIM7 exist on its small devices too.
    // A smaller F103 ends at IRQ 42 and gets an empty span.
    const std::span<const Vector> tail =
        valueLine ? (IsHighDensity(device) ? std::span<const Vector>(kF100HighDensityVectors)
                                           : std::span<const Vector>(kF100MediumDensityVectors))
                  : (IsHighDensity(device) ? std::span<const Vector>(kF103HighDensityVectors)
                                           : std::span<const Vector>());
    // The tail must follow the 43 common entries directly, since its first element is IRQ 43.
    vectors.insert(vectors.end(), tail.begin(), tail.end());
    // The words are overwritten and not erased, so later interrupts keep their numbers: on
    // STM32F103C6 word 36 becomes reserved and USART1 stays at 37. The indices all lie below 43,
    // inside the common part of either line.
    if (IsLowDensity(device))
        for (const std::size_t irq : kAbsentAtLowDensity)
            vectors[irq] = kReserved;
    return vectors;
}

// The phrase is worded to follow the line's name in the file's heading: STM32F103C8, with 64 KiB,
// gives "STM32F103 средней плотности".
std::string_view DensityText(const Device& device) {
    if (IsHighDensity(device))
        return "высокой плотности";
    // High density has been ruled out above, so a device that is not low here is medium.
    return IsLowDensity(device) ? "малой плотности" : "средней плотности";
}

// The column of the comments after the declarations and the table's words.
constexpr std::size_t kCommentColumn = 44;

} // namespace

// Searches the list that the startup file is built from, so the number always matches the table.
// USART3_IRQHandler is 39 on STM32F103C8 but has no number on STM32F103C6, where that word is
// reserved. Core exceptions such as SysTick_Handler are not in this list and give nullopt.
std::optional<int> IrqNumberOf(const Device& device, std::string_view handler) {
    const std::vector<Vector> peripheral = PeripheralVectors(device);
    for (std::size_t irq = 0; irq < peripheral.size(); ++irq)
        if (!handler.empty() && peripheral[irq].handler == handler)
            return static_cast<int>(irq);
    return std::nullopt;
}

// Builds the whole file as one string. `definedElsewhere` lists handlers that other sources of the
// firmware define; it changes only how those are declared here, not their place in the table. A
// name that this device's vectors do not contain has no effect.
std::string StartupSource(const Device& device, std::span<const std::string> definedElsewhere) {
    const std::vector<Vector> peripheral = PeripheralVectors(device);
    // Compares whole names, so an entry has to be spelled exactly as in the vector lists.
    const auto elsewhere = [&](std::string_view handler) {
        return std::find(definedElsewhere.begin(), definedElsewhere.end(), handler) != definedElsewhere.end();
    };

    CodeWriter out;
    // These values fill the heading below, which describes the device the file was made for.
    out.set("name", device.name);
    out.set("package", device.package);
    out.set("flash", std::to_string(device.flashKiB));
    out.set("ram", std::to_string(device.ramKiB));
    out.set("manual", device.line == Line::F100 ? "RM0041" : "RM0008");
    out.set("line", device.line == Line::F100 ? "STM32F100" : "STM32F103");
    out.set("density", DensityText(device));
    out.add({"/* Запуск {name} ({package}, флеш-память {flash} КиБ, ОЗУ {ram} КиБ).",
             " * Таблица векторов по {manual} для {line} {density} и Reset_Handler:",
             " * начальные значения .data из флеш-памяти в ОЗУ, .bss нулями, затем main. */"});
    out.addBlank();
    out.add("#include <stdint.h>");
    out.addBlank();
    // The compiler predefines these macros according to its target options, so a wrong build stops
    // at this #error and not on the chip.
    out.add({"/* Cortex-M3 исполняет только команды Thumb: собранная без -mcpu=cortex-m3 -mthumb",
             " * прошивка была бы в кодах ARM и остановилась бы отказом на первой команде. */",
             "#if !defined(__ARM_ARCH_7M__) || !defined(__thumb__)",
             "#error \"собирайте для Cortex-M3: -mcpu=cortex-m3 -mthumb\"", "#endif"});
    out.addBlank();
    out.add("/* Границы из сценария компоновки */");
    // Symbols from the linker script have an address but no stored value of their own, so the
    // generated code only ever takes their addresses. The type uint32_t makes the loops in
    // Reset_Handler step by one word.
    out.add(text::Commented("extern uint32_t _estack;", "/* вершина стека: конец ОЗУ */", kCommentColumn));
    out.add(text::Commented("extern uint32_t _sidata;", "/* начальные значения .data во флеш-памяти */",
                            kCommentColumn));
    out.add(text::Commented("extern uint32_t _sdata, _edata;", "/* .data в ОЗУ */", kCommentColumn));
    out.add(text::Commented("extern uint32_t _sbss, _ebss;", "/* .bss в ОЗУ */", kCommentColumn));
    out.addBlank();
    out.add("int main(void);");
    // Both prototypes must precede the vector table, which refers to Reset_Handler and, through
    // the weak aliases, to Default_Handler.
    out.add("void Reset_Handler(void);");
    out.add("void Default_Handler(void);");
    out.addBlank();
    // An alias needs its target defined in the same source file, which is why Default_Handler is
    // written at the end of this one.
    out.add({"/* Обработчики слабые и ведут в Default_Handler: функция с тем же именем",
             " * в любом файле программы заменяет слабую. */",
             "#define WEAK_DEFAULT __attribute__((weak, alias(\"Default_Handler\")))"});
    out.addBlank();
    // Reserved words have nothing to declare. Reset_Handler is left out because it already has a
    // prototype and is defined in full below; a weak alias of the same name would clash with that
    // definition.
    const auto declare = [&](const Vector& vector) {
        if (vector.handler.empty() || vector.handler == "Reset_Handler")
            return;
        const std::string prototype = "void " + std::string(vector.handler) + "(void)";
        // A handler expected in another source gets an ordinary prototype. If its definition is
        // then missing, the link fails, whereas a weak alias would quietly lead the interrupt to
        // Default_Handler.
        if (elsewhere(vector.handler))
            out.add(text::Commented(prototype + ";", "/* определён в файле страницы */", kCommentColumn, 1));
        else
            out.add(prototype + " WEAK_DEFAULT;");
    };
    out.add("/* Исключения ядра Cortex-M3 */");
    for (const Vector& vector : kCoreVectors)
        declare(vector);
    out.addBlank();
    out.add("/* Прерывания периферии */");
    // Interrupts blanked for low density have empty names by now, so they are skipped like other
    // reserved words.
    for (const Vector& vector : peripheral)
        declare(vector);
    out.addBlank();

    // The section name lets the linker script place the table first in flash. `used` keeps the
    // compiler from dropping a static array that no code refers to.
    out.add({"/* Таблица векторов: первой во флеш-памяти, с адреса 0x08000000. Слово 0 —",
             " * начальный указатель стека, дальше адреса обработчиков; 0 — резерв. */",
             "__attribute__((section(\".isr_vector\"), used)) static void (*const vectors[])(void) = {"});
    {
        // The rows are indented by four, and the comment column is reduced by the same four, so
        // the comments line up with those of the declarations.
        const CodeWriter::Indent indent(out, "    ");
        // The table's elements are function pointers, so the address of the stack's end goes
        // through uintptr_t and is cast to that type.
        out.add(text::Commented("(void (*)(void))(uintptr_t)&_estack,", "/* указатель стека */",
                                kCommentColumn - 4, 1));
        // Writes one row, "0," for a reserved word or else the handler's name. That name was
        // declared above, because both passes go through the same lists.
        const auto word = [&](const Vector& vector, const std::string& comment) {
            out.add(text::Commented((vector.handler.empty() ? "0" : std::string(vector.handler)) + ",",
                                    "/* " + comment + " */", kCommentColumn - 4, 1));
        };
        // Core exceptions come first, then the peripherals: the processor finds a handler by
        // position alone. For STM32F103C8 the table has 1 + 15 + 43 = 59 words.
        for (const Vector& vector : kCoreVectors)
            word(vector, std::string(vector.comment));
        // The number in the comment is the loop index, so it shows the true position: entry 37
        // becomes "USART1_IRQHandler," with the comment "IRQ 37: USART1".
        for (std::size_t irq = 0; irq < peripheral.size(); ++irq)
            word(peripheral[irq], "IRQ " + std::to_string(irq) + ": " + std::string(peripheral[irq].comment));
    }
    out.add("};");
    out.addBlank();

    out.add("/* Сброс: подготовить память и передать управление main */");
    {
        // Both loops must be finished before main is called, since C code relies on its variables
        // having their initial values.
        const CodeWriter::Body body(out, "void Reset_Handler(void)");
        out.add({"/* volatile: циклы остаются циклами; без него GCC заменяет их вызовами",
                 " * memcpy и memset и тянет в прошивку почти 400 байт библиотеки */"});
        out.add("/* начальные значения переменных .data: из флеш-памяти в ОЗУ */");
        // The copy moves whole 32-bit words, so it relies on the linker script to align the
        // section bounds to four bytes. With an empty .data the two bounds are equal and the loop
        // does not run.
        out.add("const volatile uint32_t* from = &_sidata;");
        out.add("for (volatile uint32_t* to = &_sdata; to < &_edata;)");
        out.add("  *to++ = *from++;");
        out.add("/* переменные .bss: нули */");
        // The flash image stores nothing for .bss, and RAM has no defined content after power-on,
        // so the zeros must be written here.
        out.add("for (volatile uint32_t* to = &_sbss; to < &_ebss;)");
        out.add("  *to++ = 0;");
        // Nothing runs between the memory set-up and main: the generated code calls no SystemInit
        // and no static constructors.
        out.add("main();");
        out.add("/* main не должна возвращаться; если вернулась — стоять здесь */");
        // Reset_Handler was entered by the processor and has no caller to return to, so a return
        // from main has to be caught here.
        out.add("for (;;) {");
        out.add("}");
    }
    out.addBlank();
    out.add("/* Прерывание без своего обработчика: вечный цикл, в котором его застанет отладчик */");
    {
        // Target of the weak aliases above, so an interrupt that is enabled without a handler ends
        // up here and the program stops making progress.
        const CodeWriter::Body body(out, "void Default_Handler(void)");
        out.add("for (;;) {");
        out.add("}");
    }
    return text::JoinLines(out.lines());
}

} // namespace vornesk::firmware
