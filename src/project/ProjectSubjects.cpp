/*
 * Checks the names users give to GPIO actions, and turns the compile-time table kSubjects into
 * lists that other code can walk at run time. ActionNameFault judges one name by itself and
 * ActionNameClash compares the names of one project; both return the text of a refusal, or nothing
 * when the names pass. The remaining functions go through ForEachSubject, directly or by way of
 * FirmwarePages, so their results keep the table's order and a subject added there reaches them
 * without a change here. The list of firmware pages is built once and shared; the other lists are
 * made anew on each call.
 */
#include "project/ProjectSubjects.h"

#include <algorithm>
#include <array>

namespace vornesk::project {

namespace {

// C23's keywords (C11's and the ones it added), and the macros of
// <stdbool.h> older compilers still have.
constexpr std::array<std::string_view, 60> kCKeywords{
    "alignas",
    "alignof",
    "auto",
    "bool",
    "break",
    "case",
    "char",
    "const",
    "constexpr",
    "continue",
    "default",
    "do",
    "double",
    "else",
    "enum",
    "extern",
    "false",
    "float",
    "for",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "nullptr",
    "register",
    "restrict",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "struct",
    "switch",
    "thread_local",
    "true",
    "typedef",
    "typeof",
    "typeof_unqual",
    "union",
    "unsigned",
    "void",
    "volatile",
    "while",
    "_Alignas",
    "_Alignof",
    "_Atomic",
    "_BitInt",
    "_Bool",
    "_Complex",
    "_Decimal128",
    "_Decimal32",
    "_Decimal64",
    "_Generic",
    "_Imaginary",
    "_Noreturn",
    "_Static_assert",
    "_Thread_local",
    "asm",
};

// What a firmware defines by name beside the actions: the generators'
// functions and variables (VorneskInit's clockAsSet is a local of the
// function that calls the outputs: an output of that name could not be
// called there), main, the startup file's, the CMSIS peripherals a page
// writes and the classic header's enumerations and variables.
constexpr std::string_view kTakenNames[] = {
    "main",
    "InitClk",
    "GpioConfig",
    "RtcInit",
    "SystemInit",
    "VorneskInit",
    "clockAsSet",
    "GPIOA",
    "GPIOB",
    "GPIOC",
    "GPIOD",
    "GPIOE",
    "GPIOF",
    "GPIOG",
    "RCC",
    "AFIO",
    "FLASH",
    "USART1",
    "USART2",
    "USART3",
    "DMA1",
    "RTC",
    "PWR",
    "BKP",
    "NVIC",
    "SCB",
    "SysTick",
    "EXTI",
    "SET",
    "RESET",
    "ENABLE",
    "DISABLE",
    "SUCCESS",
    "ERROR",
    "FlagStatus",
    "ITStatus",
    "ErrorStatus",
    "FunctionalState",
    "SystemCoreClock",
    "SystemCoreClockUpdate",
};

// Prefixes of the names the generators make per instance (USART1_Init,
// USART1_TX_DMA_Init, StartDMAChannel4, GetStateDMAChannel4, BuffTxd7, the
// console, VorneskRtcResult) and of the register and bit macros of the CMSIS
// headers (RCC_CR_HSEON, GPIO_BSRR_BS0, IS_FUNCTIONAL_STATE, …); with the
// endings below, every handler and interrupt number.
constexpr std::string_view kTakenPrefixes[] = {
    "USART",    "DMA1_",   "DMA_",        "StartDMAChannel", "GetStateDMAChannel",
    "BuffTxd",  "BuffRxd", "Vornesk",     "VORNESK",         "__",
    "NVIC_",    "RCC_",    "GPIO_",       "AFIO_",           "FLASH_",
    "RTC_",     "PWR_",    "BKP_",        "EXTI_",           "SCB_",
    "SysTick_", "IS_",     "assert_param"};
// Compared with the end of the whole name, so "start_t" is refused because of "_t" while "start"
// passes.
constexpr std::string_view kTakenEndings[] = {"_Init", "_Handler", "_IRQHandler", "_IRQn", "_BASE", "_t"};

// C99 promises 31 significant characters in a name other files see.
constexpr std::size_t kMaxNameLength = 31;

// Explicit ASCII ranges keep the answer independent of the locale; the bytes of a Cyrillic letter
// in UTF-8 fall outside them.
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameCharacter(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

} // namespace

// The order of the checks matters: each one relies on those before it, and the first that fails
// gives the message.
Why ActionNameFault(std::string_view name) {
    const std::string shown = "\"" + text::Shown(name) + "\"";
    // Must precede the calls of front(), which are undefined on an empty view.
    if (name.empty())
        return std::string("имя функции не задано");
    if (!IsNameStart(name.front()) || !std::all_of(name.begin(), name.end(), IsNameCharacter))
        return shown + " — не имя C: латинские буквы, цифры и _, первой не цифра";
    // Only ASCII is left by now, so size() counts characters as well as bytes: 31 pass, 32 do not.
    if (name.size() > kMaxNameLength)
        return shown + " — длиннее " + std::to_string(kMaxNameLength) + " знака";
    if (std::find(kCKeywords.begin(), kCKeywords.end(), name) != kCKeywords.end())
        return shown + " — ключевое слово C";
    // "__led" and "_Led" are refused, "_led" passes; the size test keeps a lone "_" from being
    // read past its end.
    if (name.front() == '_' && name.size() > 1 && (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z')))
        return shown + " — имя, занятое компилятором и библиотекой C";
    // Whole names must match exactly, case included, while a prefix refuses whatever follows it:
    // "RTC" and "RTC_x" are taken, "RTCx" is not.
    const bool taken =
        std::find(std::begin(kTakenNames), std::end(kTakenNames), name) != std::end(kTakenNames) ||
        std::any_of(std::begin(kTakenPrefixes), std::end(kTakenPrefixes),
                    [&](std::string_view prefix) { return name.starts_with(prefix); }) ||
        std::any_of(std::begin(kTakenEndings), std::end(kTakenEndings),
                    [&](std::string_view ending) { return name.ends_with(ending); });
    if (taken)
        return shown + " — такое имя определяет сгенерированный код или заголовок CMSIS";
    return std::nullopt;
}

// Outputs and inputs go into one list, so a single pair of loops finds a clash within either kind
// or between them.
Why ActionNameClash(const GpioPageSettings& gpio) {
    struct Named {
        std::string key;
        // Points into `gpio`, which outlives this local list; no name is copied.
        const std::string* name;
    };
    std::vector<Named> names;
    for (std::size_t i = 0; i < gpio.outputs.size(); ++i)
        names.push_back({"outputs[" + std::to_string(i) + "]", &gpio.outputs[i].name});
    for (std::size_t i = 0; i < gpio.inputs.size(); ++i)
        names.push_back({"inputs[" + std::to_string(i) + "]", &gpio.inputs[i].name});
    // Each name meets only earlier ones, so the message gives the earlier place first: with two
    // outputs, a match of entries 0 and 2 reads outputs[0] and inputs[0].
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (*names[i].name == *names[j].name)
                return "функция \"" + text::Shown(*names[i].name) + "\" есть и в " + names[j].key + ", и в " +
                       names[i].key;
    return std::nullopt;
}

std::span<const FirmwarePage> FirmwarePages() {
    // Built on the first call and never changed afterwards, so the returned span, and the pointers
    // FindFirmwarePage takes from it, stay valid.
    static const std::vector<FirmwarePage> pages = [] {
        std::vector<FirmwarePage> list;
        ForEachSubject([&list](const auto& subject) {
            // A null member pointer marks a subject that is no firmware page, such as "options".
            // The keys are string literals, so data() is a terminated C string.
            if (subject.firmware)
                list.push_back({subject.key.data(), subject.firmware, subject.title, subject.since});
        });
        return list;
    }();
    return pages;
}

const FirmwarePage* FindFirmwarePage(std::string_view key) {
    for (const FirmwarePage& page : FirmwarePages())
        if (page.key == key)
            return &page;
    return nullptr;
}

// An empty result so far means the first key, which gets no separator before it.
std::string FirmwarePageKeys(std::string_view separator) {
    std::string keys;
    for (const FirmwarePage& page : FirmwarePages())
        keys += (keys.empty() ? "" : std::string(separator)) + page.key;
    return keys;
}

std::vector<WindowPage> WindowPages() {
    std::vector<WindowPage> pages;
    ForEachSubject([&pages](const auto& subject) {
        // Subjects without a page leave objectName empty and get no tab.
        if (!subject.page.objectName.empty())
            pages.push_back(subject.page);
    });
    pages.push_back(kReferencePage);
    return pages;
}

// Gives nothing both for an unknown key and for a subject without a page, such as "firmware".
std::optional<WindowPage> SubjectPage(std::string_view key) {
    std::optional<WindowPage> page;
    ForEachSubject([&](const auto& subject) {
        if (subject.key == key && !subject.page.objectName.empty())
            page = subject.page;
    });
    return page;
}

// Includes the subjects that have neither page nor files.
std::vector<std::string_view> SubjectKeys() {
    std::vector<std::string_view> keys;
    ForEachSubject([&keys](const auto& subject) { keys.push_back(subject.key); });
    return keys;
}

// This is the table's order, not that of InitPlace: gpio_config.c comes before clock.c, although
// the clock is set up first.
std::vector<std::string_view> GeneratedFileNames() {
    std::vector<std::string_view> names;
    ForEachSubject([&names](const auto& subject) {
        for (const GeneratedFile& file : subject.files)
            names.push_back(file.name);
    });
    return names;
}

} // namespace vornesk::project
