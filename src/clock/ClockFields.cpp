/*
 * Turns a position in one of the clock diagram's lists into the value behind it, the text of its
 * register field and the C lines that write that field, and turns a value back into its position.
 * A divider table, its list items and its field codes all stand in the same order, so one index
 * picks matching entries from each. The PREDIV1 and PLL lists have no gaps and use an offset
 * instead of a table. Nothing here keeps state, so the functions may be called in any order.
 */
#include "clock/ClockFields.h"
#include "text/Banner.h"

#include <array>
#include <cstddef>

namespace vornesk::clock {

namespace {

// There is no division by 32: 16 is followed by 64. The position therefore can't be computed as a
// power of two and has to come from this table.
constexpr std::array kAhbDividers{1, 2, 4, 8, 16, 64, 128, 256, 512};
constexpr std::array kApbDividers{1, 2, 4, 8, 16};
constexpr std::array kAdcDividers{2, 4, 6, 8};

// An index outside the table yields the first entry instead of failing. That is 1 for the AHB and
// APB tables but 2 for the ADC one, so AdcDivider(-1) gives 2.
template <std::size_t N> int Lookup(const std::array<int, N>& table, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return table[0];
    return table[static_cast<std::size_t>(index)];
}

// "Делить на 1" … with the given first word, for each divider.
template <std::size_t N>
std::vector<std::string> DivideItems(const char* word, const std::array<int, N>& dividers) {
    // Item i names dividers[i], which lets the chosen position go straight to Lookup and Code.
    std::vector<std::string> items;
    for (int divider : dividers)
        items.push_back(std::string(word) + " на " + std::to_string(divider));
    return items;
}

// Writes the highest bit first, so 7 becomes "0111". Bits above the fourth are dropped: 16 would
// read "0000".
std::string FourBits(int value) {
    std::string bits;
    for (int bit = 3; bit >= 0; --bit)
        bits.push_back((value >> bit) & 1 ? '1' : '0');
    return bits;
}

// The register field codes of the prescaler items, in item order.
constexpr std::array<const char*, 9> kHpreCodes{"0000", "1000", "1001", "1010", "1011",
                                                "1100", "1101", "1110", "1111"};
// Must stay parallel to kApbDividers: position 3 is divider 8 and code "110". A leading 0 means
// undivided.
constexpr std::array<const char*, 5> kPpreCodes{"000", "100", "101", "110", "111"};
constexpr std::array<const char*, 4> kAdcpreCodes{"00", "01", "10", "11"};

// Falls back to the first entry just as Lookup does, so for a bad index the field text and the
// divider still agree: AHB index 9 gives "0000" and 1.
template <std::size_t N> const char* Code(const std::array<const char*, N>& codes, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return codes[0];
    return codes[static_cast<std::size_t>(index)];
}

} // namespace

// The two larger crystals are appended at the end, so positions 0 to 3 mean the same crystal on
// both devices.
std::vector<std::string> HseItems(bool deviceIsF103) {
    std::vector<std::string> items{"4MHz", "8MHz", "12MHz", "16MHz"};
    if (!deviceIsF103) {
        items.push_back("20MHz");
        items.push_back("24MHz");
    }
    return items;
}

// Reads the numbers out of the item texts, so the two lists can't drift apart. A text that doesn't
// parse becomes 0 instead of being skipped, which keeps the later positions aligned.
std::vector<int> HseMHzList(bool deviceIsF103) {
    std::vector<int> mhz;
    for (const std::string& item : HseItems(deviceIsF103))
        mhz.push_back(static_cast<int>(text::FreqTextToMHz(item).value_or(0)));
    return mhz;
}

// The span looks into a constant table with static lifetime, so a caller may keep it.
std::span<const int> AhbDividers() {
    return kAhbDividers;
}
std::span<const int> ApbDividers() {
    return kApbDividers;
}
std::span<const int> AdcDividers() {
    return kAdcDividers;
}

std::vector<std::string> Prediv1Items() {
    std::vector<std::string> items;
    for (auto divider = kPrediv1Range.min; divider <= kPrediv1Range.max; ++divider)
        items.push_back("Делить на " + std::to_string(divider));
    return items;
}

// Both ends of the range are included: 15 items, from 2 at position 0 to 16 at position 14.
std::vector<std::string> PllMulItems() {
    std::vector<std::string> items;
    for (auto factor = kPllMulRange.min; factor <= kPllMulRange.max; ++factor)
        items.push_back("умножить на " + std::to_string(factor));
    return items;
}

std::vector<std::string> AhbItems() {
    return DivideItems("Делить", kAhbDividers);
}
std::vector<std::string> ApbItems() {
    return DivideItems("делить", kApbDividers);
}
std::vector<std::string> AdcItems() {
    return DivideItems("делить", kAdcDividers);
}
// This order fixes index 1 as division by 1.5; UsbIndexOf, UsbFieldText and UsbSnippet rely on it.
std::vector<std::string> UsbItems() {
    return {"Делить на 1", "Делить на 1.5"};
}

int AhbDivider(int index) {
    return Lookup(kAhbDividers, index);
}
int ApbDivider(int index) {
    return Lookup(kApbDividers, index);
}
int AdcDivider(int index) {
    return Lookup(kAdcDividers, index);
}

namespace {

// Gives -1 when the value isn't in the table, as AhbIndexOf(32) does. Check for it before using
// the result as an index, because Lookup and Code would quietly turn it into the first entry.
template <std::size_t N> int IndexIn(const std::array<int, N>& table, int value) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == value)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Plain offset without a range check: index 9 gives 10. The caller passes a position that exists
// in the list.
int Prediv1Divider(int index) {
    return index + static_cast<int>(kPrediv1Range.min);
}
int PllMultiplier(int index) {
    return index + static_cast<int>(kPllMulRange.min);
}

int AhbIndexOf(int divider) {
    return IndexIn(kAhbDividers, divider);
}
int ApbIndexOf(int divider) {
    return IndexIn(kApbDividers, divider);
}
int AdcIndexOf(int divider) {
    return IndexIn(kAdcDividers, divider);
}
// The result is a list position only for dividers 1 to 16. Unlike the table searches, it doesn't
// answer -1 for every foreign value: 17 gives 16, one past the last item.
int Prediv1IndexOf(int prediv1) {
    return prediv1 - static_cast<int>(kPrediv1Range.min);
}
int PllMulIndexOf(int pllMul) {
    return pllMul - static_cast<int>(kPllMulRange.min);
}
int UsbIndexOf(bool divideBy1_5) {
    return divideBy1_5 ? 1 : 0;
}

// The field code is the list position itself: multiplier 9 is item 7, hence "0111".
std::string PllMulFieldText(int index) {
    return "PLLMUL[3:0]=" + FourBits(index);
}
std::string Prediv1FieldText(int index) {
    return "PREDIV1[3:0]=" + FourBits(index);
}
std::string HseDividerCaption(int index) {
    return "HSE/" + std::to_string(index + 1);
}
std::string PllSourceFieldText(bool hse) {
    return hse ? "PLLSRC=1" : "PLLSRC=0";
}

std::string SwFieldText(SysClkSource source) {
    switch (source) {
    case SysClkSource::Hsi:
        return "SW[1:0]=00";
    case SysClkSource::Hse:
        return "SW[1:0]=01";
    case SysClkSource::Pll:
        return "SW[1:0]=10";
    }
    // Reached only by a value that is no enumerator. Leaving out a default case lets the compiler
    // warn when a new source isn't handled.
    return {};
}

// APB1 and APB2 share one code table and differ only in the field name.
std::string PrescalerFieldText(Prescaler prescaler, int index) {
    switch (prescaler) {
    case Prescaler::Ahb:
        return std::string("HPRE[3:0]=") + Code(kHpreCodes, index);
    case Prescaler::Apb1:
        return std::string("PPRE1[2:0]=") + Code(kPpreCodes, index);
    case Prescaler::Apb2:
        return std::string("PPRE2[2:0]=") + Code(kPpreCodes, index);
    case Prescaler::Adc:
        return std::string("ADCPRE[1:0]=") + Code(kAdcpreCodes, index);
    }
    return {};
}

// Index 0 is an undivided bus. With any other divider the timers run at twice the bus clock: HCLK
// 72 MHz with APB divided by 2 gives PCLK 36 MHz and timers at 72 MHz.
std::string TimerMultiplierText(int apbIndex) {
    return apbIndex == 0 ? "x1" : "x2";
}
std::string UsbFieldText(int index) {
    // USBPRE set leaves the PLL clock undivided; cleared, it divides by 1.5.
    return index == 1 ? "USBPRE[0]=0" : "USBPRE[0]=1";
}
std::string PllXtpreFieldText(bool half) {
    return half ? "PLLXTPRE=1" : "PLLXTPRE=0";
}

std::string PllSourceSnippet(bool hse) {
    return hse ? "RCC->CFGR  |= RCC_CFGR_PLLSRC; //Источником сигнала для PLL выбран HSE"
               : "RCC->CFGR  &= ~RCC_CFGR_PLLSRC;//Источником сигнала для PLL выбран HSI с делением на 2";
}

// The clearing line has to come first, since "|=" can only add bits. Going from divider 2 (0001)
// to 3 (0010) without it would leave 0011, which is divider 4.
std::vector<std::string> Prediv1Snippet(int index) {
    const std::string n = std::to_string(index + 1);
    // Two-digit dividers eat the blank before the comment so that "//" stays in column.
    const std::string gap = index + 1 < 10 ? " " : "";
    return {"RCC->CFGR2 &= ~RCC_CFGR2_PREDIV1;      // Предочистка делителя HSE",
            "RCC->CFGR2 |=  RCC_CFGR2_PREDIV1_DIV" + n + ";" + gap + "// Делить частоту HSE на " + n};
}

std::string EnableSnippet(Oscillator oscillator, bool on) {
    const char* name = oscillator == Oscillator::Hse ? "HSE" : oscillator == Oscillator::Hsi ? "HSI" : "PLL";
    const std::string bit = std::string("RCC_CR_") + name + "ON;";
    // The "&= ~" form is one character longer, so it gets one blank less and the comments of both
    // forms start in the same column.
    if (on)
        return " RCC->CR |= " + bit + "   // Включить генератор " + name;
    return " RCC->CR &= ~" + bit + "  // Выключить генератор " + name;
}

// Without the clearing line, a change from PLL (10) to HSE (01) would leave 11, which selects none
// of the three sources.
std::vector<std::string> SwSnippet(SysClkSource source) {
    // The HSI and PLL clearing lines have always carried a doubled ";".
    switch (source) {
    case SysClkSource::Hsi:
        return {"RCC->CFGR &= ~RCC_CFGR_SW;;   //Очистка битов выбора источника тактового сигнала",
                "RCC->CFGR |=  RCC_CFGR_SW_HSI;//Выбрать источником тактового сигнала HSI"};
    case SysClkSource::Hse:
        return {"RCC->CFGR &= ~RCC_CFGR_SW;    //Очистка битов выбора источника тактового сигнала",
                "RCC->CFGR |=  RCC_CFGR_SW_HSE;//Выбрать источником тактового сигнала HSE"};
    case SysClkSource::Pll:
        return {"RCC->CFGR &= ~RCC_CFGR_SW;;   //Очистка битов выбора источника тактового сигнала",
                "RCC->CFGR |=  RCC_CFGR_SW_PLL;//Выбрать источником тактового сигнала PLL"};
    }
    return {};
}

// Belongs before the line from PrescalerItemLine, which only sets bits: going from AHB /4 (1001)
// to /2 (1000) without clearing would stay at /4.
std::string PrescalerClearLine(Prescaler prescaler) {
    switch (prescaler) {
    case Prescaler::Ahb:
        return "RCC->CFGR &= ~RCC_CFGR_HPRE;         //Очистка битов предделителя \"AHB Prescaler\"";
    case Prescaler::Apb1:
        return "RCC->CFGR &= ~RCC_CFGR_PPRE1;      //Очистка битов предделителя APB1";
    case Prescaler::Apb2:
        return "RCC->CFGR &= ~RCC_CFGR_PPRE2;      //Очистка битов предделителя APB2";
    case Prescaler::Adc:
        return "RCC->CFGR &= ~RCC_CFGR_ADCPRE;       //Очистка битов предделителя \"ADC Prescaler\"";
    }
    return {};
}

// The macro names end in the divider, not the field code, so the index goes through the divider
// tables: AHB index 5 gives RCC_CFGR_HPRE_DIV64.
std::string PrescalerItemLine(Prescaler prescaler, int index) {
    switch (prescaler) {
    case Prescaler::Ahb: {
        const std::string n = std::to_string(AhbDivider(index));
        // The comment of the AHB clearing line also starts after 37 characters, so the two lines
        // align; even the DIV512 text, 35 long, fits.
        return text::PadTo("RCC->CFGR |=  RCC_CFGR_HPRE_DIV" + n + ";", 37) +
               "//Установить \"AHB Prescaler\" равным " + n;
    }
    case Prescaler::Apb1:
    case Prescaler::Apb2: {
        const std::string bus = prescaler == Prescaler::Apb1 ? "1" : "2";
        const std::string n = std::to_string(ApbDivider(index));
        // 35 is exactly the length of the text for divider 16, whose comment follows with no
        // blank.
        return text::PadTo("RCC->CFGR |=  RCC_CFGR_PPRE" + bus + "_DIV" + n + ";", 35) +
               "//Предделитель APB" + bus + " равен " + n;
    }
    case Prescaler::Adc: {
        const std::string n = std::to_string(AdcDivider(index));
        return text::PadTo("RCC->CFGR |=  RCC_CFGR_ADCPRE_DIV" + n + ";", 37) +
               "//Установить \"ADC Prescaler\" равным " + n;
    }
    }
    return {};
}

// The bit runs against the index: item 1 clears it. A single bit needs no separate clearing line.
std::string UsbSnippet(int index) {
    return index == 1 ? "RCC->CFGR &= ~RCC_CFGR_USBPRE; //Предделитель для USB равен 1.5"
                      : "RCC->CFGR |=  RCC_CFGR_USBPRE; //Предделитель для USB равен 1";
}

std::string PllXtpreSnippet(bool half) {
    return half ? "RCC->CFGR |=  RCC_CFGR_PLLXTPRE; //Перед подачей на PLL разделить HSE на 2"
                : "RCC->CFGR &= ~RCC_CFGR_PLLXTPRE; //Не использовать делитель HSE";
}

} // namespace vornesk::clock
