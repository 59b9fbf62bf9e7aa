/*
 * Answers which pins an STM32F100 or F103 package has and where a given port pin stands in that
 * list. The two 64-pin tables are the source: the 48-pin lists are cut from them and renumbered,
 * and the 36, 100 and 144-pin lists borrow their names but carry no pin numbers. TableOf builds a
 * package's list with its port-and-bit index on first use and keeps it for the rest of the run.
 * The three public functions are lookups into that cached table, so the spans and pointers they
 * return stay valid between calls.
 */
#include "reference/PackagePins.h"

#include <array>
#include <string>
#include <vector>

namespace vornesk::reference {

namespace {

// Short names for the third column of the tables, the five-volt tolerance of a pin. The columns
// after it are the main function, two columns of alternate functions, the port letter and the bit.
// Rows for supply, reset and boot pins have 0 as their port.
constexpr bool FT = true;
constexpr bool NoFT = false;

// The 64-pin package of each line, as the datasheets' pinout tables have it.
// The 48-pin package is the same list without port C's PC0-PC12, PD2 and the
// fourth VSS/VDD pair, numbered on.
// clang-format off
constexpr PinFacts kF103Lqfp64[] = {
    {1, "VBAT", NoFT, "VBAT", "", "", 0, 0},
    {2, "PC13-TAMPER-RTC", NoFT, "PC13", "TAMPER-RTC", "", 'C', 13},
    {3, "PC14-OSC32_IN", NoFT, "PC14", "OSC32_IN", "", 'C', 14},
    {4, "PC15-OSC32_OUT", NoFT, "PC15", "OSC32_OUT", "", 'C', 15},
    {5, "OSC_IN", NoFT, "OSC_IN", "", "PD0", 'D', 0},
    {6, "OSC_OUT", NoFT, "OSC_OUT", "", "PD1", 'D', 1},
    {7, "NRST", NoFT, "NRST", "", "", 0, 0},
    {8, "PC0", NoFT, "PC0", "ADC12_IN10", "", 'C', 0},
    {9, "PC1", NoFT, "PC1", "ADC12_IN11", "", 'C', 1},
    {10, "PC2", NoFT, "PC2", "ADC12_IN12", "", 'C', 2},
    {11, "PC3", NoFT, "PC3", "ADC12_IN13", "", 'C', 3},
    {12, "VSSA", NoFT, "VSSA", "", "", 0, 0},
    {13, "VDDA", NoFT, "VDDA", "", "", 0, 0},
    {14, "PA0-WKUP", NoFT, "PA0", "WKUP / USART2_CTS / ADC12_IN0 / TIM2_CH1_ETR", "", 'A', 0},
    {15, "PA1", NoFT, "PA1", "USART2_RTS / ADC12_IN1 / TIM2_CH2", "", 'A', 1},
    {16, "PA2", NoFT, "PA2", "USART2_TX / ADC12_IN2 / TIM2_CH3", "", 'A', 2},
    {17, "PA3", NoFT, "PA3", "USART2_RX / ADC12_IN3 / TIM2_CH4", "", 'A', 3},
    {18, "VSS_4", NoFT, "VSS_4", "", "", 0, 0},
    {19, "VDD_4", NoFT, "VDD_4", "", "", 0, 0},
    {20, "PA4", NoFT, "PA4", "SPI1_NSS / USART2_CK / ADC12_IN4", "", 'A', 4},
    {21, "PA5", NoFT, "PA5", "SPI1_SCK / ADC12_IN5", "", 'A', 5},
    {22, "PA6", NoFT, "PA6", "SPI1_MISO / ADC12_IN6 / TIM3_CH1", "TIM1_BKIN", 'A', 6},
    {23, "PA7", NoFT, "PA7", "SPI1_MOSI / ADC12_IN7 / TIM3_CH2", "TIM1_CH1N", 'A', 7},
    {24, "PC4", NoFT, "PC4", "ADC12_IN14", "", 'C', 4},
    {25, "PC5", NoFT, "PC5", "ADC12_IN15", "", 'C', 5},
    {26, "PB0", NoFT, "PB0", "ADC12_IN8 / TIM3_CH3", "TIM1_CH2N", 'B', 0},
    {27, "PB1", NoFT, "PB1", "ADC12_IN9 / TIM3_CH4", "TIM1_CH3N", 'B', 1},
    {28, "PB2", FT, "PB2/BOOT1", "", "", 'B', 2},
    {29, "PB10", FT, "PB10", "I2C2_SCL / USART3_TX", "TIM2_CH3", 'B', 10},
    {30, "PB11", FT, "PB11", "I2C2_SDA / USART3_RX", "TIM2_CH4", 'B', 11},
    {31, "VSS_1", NoFT, "VSS_1", "", "", 0, 0},
    {32, "VDD_1", NoFT, "VDD_1", "", "", 0, 0},
    {33, "PB12", FT, "PB12", "SPI2_NSS / I2C2_SMBA / USART3_CK / TIM1_BKIN", "", 'B', 12},
    {34, "PB13", FT, "PB13", "SPI2_SCK / USART3_CTS / TIM1_CH1N", "", 'B', 13},
    {35, "PB14", FT, "PB14", "SPI2_MISO / USART3_RTS / TIM1_CH2N", "", 'B', 14},
    {36, "PB15", FT, "PB15", "SPI2_MOSI / TIM1_CH3N", "", 'B', 15},
    {37, "PC6", FT, "PC6", "", "TIM3_CH1", 'C', 6},
    {38, "PC7", FT, "PC7", "", "TIM3_CH2", 'C', 7},
    {39, "PC8", FT, "PC8", "", "TIM3_CH3", 'C', 8},
    {40, "PC9", FT, "PC9", "", "TIM3_CH4", 'C', 9},
    {41, "PA8", FT, "PA8", "USART1_CK / TIM1_CH1 / MCO", "", 'A', 8},
    {42, "PA9", FT, "PA9", "USART1_TX / TIM1_CH2", "", 'A', 9},
    {43, "PA10", FT, "PA10", "USART1_RX / TIM1_CH3", "", 'A', 10},
    {44, "PA11", FT, "PA11", "USART1_CTS / CANRX / TIM1_CH4 / USBDM", "", 'A', 11},
    {45, "PA12", FT, "PA12", "USART1_RTS / CANTX / TIM1_ETR / USBDP", "", 'A', 12},
    {46, "PA13", FT, "JTMS-SWDIO", "", "PA13", 'A', 13},
    {47, "VSS_2", NoFT, "VSS_2", "", "", 0, 0},
    {48, "VDD_2", NoFT, "VDD_2", "", "", 0, 0},
    {49, "PA14", FT, "JTCK-SWCLK", "", "PA14", 'A', 14},
    {50, "PA15", FT, "JTDI", "", "TIM2_CH1_ETR / PA15 / SPI1_NSS", 'A', 15},
    {51, "PC10", FT, "PC10", "", "USART3_TX", 'C', 10},
    {52, "PC11", FT, "PC11", "", "USART3_RX", 'C', 11},
    {53, "PC12", FT, "PC12", "", "USART3_CK", 'C', 12},
    {54, "PD2", FT, "PD2", "TIM3_ETR", "", 'D', 2},
    {55, "PB3", FT, "JTDO", "", "TIM2_CH2 / PB3 / TRACESWO / SPI1_SCK", 'B', 3},
    {56, "PB4", FT, "NJTRST", "", "TIM3_CH1 / PB4 / SPI1_MISO", 'B', 4},
    {57, "PB5", NoFT, "PB5", "I2C1_SMBA", "TIM3_CH2 / SPI1_MOSI", 'B', 5},
    {58, "PB6", FT, "PB6", "I2C1_SCL / TIM4_CH1", "USART1_TX", 'B', 6},
    {59, "PB7", FT, "PB7", "I2C1_SDA / TIM4_CH2", "USART1_RX", 'B', 7},
    {60, "BOOT0", NoFT, "BOOT0", "", "", 0, 0},
    {61, "PB8", FT, "PB8", "TIM4_CH3", "I2C1_SCL / CANRX", 'B', 8},
    {62, "PB9", FT, "PB9", "TIM4_CH4", "I2C1_SDA / CANTX", 'B', 9},
    {63, "VSS_3", NoFT, "VSS_3", "", "", 0, 0},
    {64, "VDD_3", NoFT, "VDD_3", "", "", 0, 0},
};

// The value line: one ADC, TIM15-TIM17, the DAC and HDMI-CEC; no USB, no CAN.
constexpr PinFacts kF100Lqfp64[] = {
    {1, "VBAT", NoFT, "VBAT", "", "", 0, 0},
    {2, "PC13-TAMPER-RTC", NoFT, "PC13", "TAMPER-RTC", "", 'C', 13},
    {3, "PC14-OSC32_IN", NoFT, "PC14", "OSC32_IN", "", 'C', 14},
    {4, "PC15-OSC32_OUT", NoFT, "PC15", "OSC32_OUT", "", 'C', 15},
    {5, "OSC_IN", NoFT, "OSC_IN", "", "PD0", 'D', 0},
    {6, "OSC_OUT", NoFT, "OSC_OUT", "", "PD1", 'D', 1},
    {7, "NRST", NoFT, "NRST", "", "", 0, 0},
    {8, "PC0", NoFT, "PC0", "ADC1_IN10", "", 'C', 0},
    {9, "PC1", NoFT, "PC1", "ADC1_IN11", "", 'C', 1},
    {10, "PC2", NoFT, "PC2", "ADC1_IN12", "", 'C', 2},
    {11, "PC3", NoFT, "PC3", "ADC1_IN13", "", 'C', 3},
    {12, "VSSA", NoFT, "VSSA", "", "", 0, 0},
    {13, "VDDA", NoFT, "VDDA", "", "", 0, 0},
    {14, "PA0-WKUP", NoFT, "PA0", "WKUP / USART2_CTS / ADC1_IN0 / TIM2_CH1_ETR", "", 'A', 0},
    {15, "PA1", NoFT, "PA1", "USART2_RTS / ADC1_IN1 / TIM2_CH2", "", 'A', 1},
    {16, "PA2", NoFT, "PA2", "USART2_TX / ADC1_IN2 / TIM2_CH3 / TIM15_CH1", "", 'A', 2},
    {17, "PA3", NoFT, "PA3", "USART2_RX / ADC1_IN3 / TIM2_CH4 / TIM15_CH2", "", 'A', 3},
    {18, "VSS_4", NoFT, "VSS_4", "", "", 0, 0},
    {19, "VDD_4", NoFT, "VDD_4", "", "", 0, 0},
    {20, "PA4", NoFT, "PA4", "SPI1_NSS / USART2_CK / DAC1_OUT / ADC1_IN4", "", 'A', 4},
    {21, "PA5", NoFT, "PA5", "SPI1_SCK / DAC2_OUT / ADC1_IN5", "", 'A', 5},
    {22, "PA6", NoFT, "PA6", "SPI1_MISO / ADC1_IN6 / TIM3_CH1", "TIM1_BKIN / TIM16_CH1", 'A', 6},
    {23, "PA7", NoFT, "PA7", "SPI1_MOSI / ADC1_IN7 / TIM3_CH2", "TIM1_CH1N / TIM17_CH1", 'A', 7},
    {24, "PC4", NoFT, "PC4", "ADC1_IN14", "", 'C', 4},
    {25, "PC5", NoFT, "PC5", "ADC1_IN15", "", 'C', 5},
    {26, "PB0", NoFT, "PB0", "ADC1_IN8 / TIM3_CH3", "TIM1_CH2N", 'B', 0},
    {27, "PB1", NoFT, "PB1", "ADC1_IN9 / TIM3_CH4", "TIM1_CH3N", 'B', 1},
    {28, "PB2", FT, "PB2/BOOT1", "", "", 'B', 2},
    {29, "PB10", FT, "PB10", "I2C2_SCL / USART3_TX", "TIM2_CH3 / CEC", 'B', 10},
    {30, "PB11", FT, "PB11", "I2C2_SDA / USART3_RX", "TIM2_CH4", 'B', 11},
    {31, "VSS_1", NoFT, "VSS_1", "", "", 0, 0},
    {32, "VDD_1", NoFT, "VDD_1", "", "", 0, 0},
    {33, "PB12", FT, "PB12", "SPI2_NSS / I2C2_SMBA / USART3_CK / TIM1_BKIN", "", 'B', 12},
    {34, "PB13", FT, "PB13", "SPI2_SCK / USART3_CTS / TIM1_CH1N", "", 'B', 13},
    {35, "PB14", FT, "PB14", "SPI2_MISO / USART3_RTS / TIM1_CH2N / TIM15_CH1", "", 'B', 14},
    {36, "PB15", FT, "PB15", "SPI2_MOSI / TIM1_CH3N / TIM15_CH1N", "TIM15_CH2", 'B', 15},
    {37, "PC6", FT, "PC6", "", "TIM3_CH1", 'C', 6},
    {38, "PC7", FT, "PC7", "", "TIM3_CH2", 'C', 7},
    {39, "PC8", FT, "PC8", "", "TIM3_CH3", 'C', 8},
    {40, "PC9", FT, "PC9", "", "TIM3_CH4", 'C', 9},
    {41, "PA8", FT, "PA8", "USART1_CK / TIM1_CH1 / MCO", "", 'A', 8},
    {42, "PA9", FT, "PA9", "USART1_TX / TIM1_CH2", "TIM15_BKIN", 'A', 9},
    {43, "PA10", FT, "PA10", "USART1_RX / TIM1_CH3", "TIM17_BKIN", 'A', 10},
    {44, "PA11", FT, "PA11", "USART1_CTS / TIM1_CH4", "", 'A', 11},
    {45, "PA12", FT, "PA12", "USART1_RTS / TIM1_ETR", "", 'A', 12},
    {46, "PA13", FT, "JTMS-SWDIO", "", "PA13", 'A', 13},
    {47, "VSS_2", NoFT, "VSS_2", "", "", 0, 0},
    {48, "VDD_2", NoFT, "VDD_2", "", "", 0, 0},
    {49, "PA14", FT, "JTCK-SWCLK", "", "PA14", 'A', 14},
    {50, "PA15", FT, "JTDI", "", "TIM2_CH1_ETR / PA15 / SPI1_NSS", 'A', 15},
    {51, "PC10", FT, "PC10", "", "USART3_TX", 'C', 10},
    {52, "PC11", FT, "PC11", "", "USART3_RX", 'C', 11},
    {53, "PC12", FT, "PC12", "", "USART3_CK", 'C', 12},
    {54, "PD2", FT, "PD2", "TIM3_ETR", "", 'D', 2},
    {55, "PB3", FT, "JTDO", "", "TIM2_CH2 / PB3 / TRACESWO / SPI1_SCK", 'B', 3},
    {56, "PB4", FT, "NJTRST", "", "TIM3_CH1 / PB4 / SPI1_MISO", 'B', 4},
    {57, "PB5", NoFT, "PB5", "I2C1_SMBA / TIM16_BKIN", "TIM3_CH2 / SPI1_MOSI", 'B', 5},
    {58, "PB6", FT, "PB6", "I2C1_SCL / TIM4_CH1 / TIM16_CH1N", "USART1_TX", 'B', 6},
    {59, "PB7", FT, "PB7", "I2C1_SDA / TIM17_CH1N / TIM4_CH2", "USART1_RX", 'B', 7},
    {60, "BOOT0", NoFT, "BOOT0", "", "", 0, 0},
    {61, "PB8", FT, "PB8", "TIM4_CH3 / TIM16_CH1 / CEC", "I2C1_SCL", 'B', 8},
    {62, "PB9", FT, "PB9", "TIM4_CH4 / TIM17_CH1", "I2C1_SDA", 'B', 9},
    {63, "VSS_3", NoFT, "VSS_3", "", "", 0, 0},
    {64, "VDD_3", NoFT, "VDD_3", "", "", 0, 0},
};
// clang-format on

constexpr int kPorts = 7; // A..G

// A package's pin list with its reverse lookup. `index` holds positions in `pins`, counted from 0,
// not the package's pin numbers, and -1 where the package lacks that port pin. The list must keep
// its order after construction, or the positions would point to other pins.
struct Table {
    std::vector<PinFacts> pins;
    PortPinIndexes index{};

    // Every entry is set to -1 first, because a zero left from the default initialisation would
    // read as the first row of the list.
    explicit Table(std::vector<PinFacts> list) : pins(std::move(list)) {
        for (auto& port : index)
            port.fill(-1);
        // Rows that aren't port pins must be skipped: their port of 0 minus 'A' would be negative
        // and turn into a huge array index. In the 64-pin list PC13 is the second row, so
        // index[2][13] becomes 1. If two rows had the same port and bit, the later one would win.
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (pins[i].isPortPin())
                index[static_cast<std::size_t>(pins[i].port - 'A')][static_cast<std::size_t>(pins[i].bit)] =
                    static_cast<short>(i);
    }
};

// The view points to a constant table that lives as long as the program, so callers may keep
// pointers to its rows.
std::span<const PinFacts> Lqfp64(bool f103) {
    if (f103)
        return kF103Lqfp64;
    return kF100Lqfp64;
}

// The 48-pin package drops port C below PC13, PD2 and VSS_4/VDD_4.
std::vector<PinFacts> Lqfp48(bool f103) {
    // The loop variable is a copy, since its number is rewritten below while the 64-pin table
    // stays constant. The test drops 13 pins of port C, PD2 and two supply pins, which leaves 64 -
    // 16 = 48.
    std::vector<PinFacts> pins;
    for (PinFacts pin : Lqfp64(f103)) {
        const bool dropped = (pin.port == 'C' && pin.bit < 13) || (pin.port == 'D' && pin.bit == 2) ||
                             pin.name == "VSS_4" || pin.name == "VDD_4";
        if (dropped)
            continue;
        // Numbers follow from the count of pins kept so far, so the order of the 64-pin table
        // decides them. PA0 is pin 14 there; PC0 to PC3 are dropped before it, so here it becomes
        // pin 10.
        pin.number = static_cast<int>(pins.size()) + 1;
        pins.push_back(pin);
    }
    return pins;
}

// "PA0".."PG15", kept for the views of the packages listed without numbers.
const std::string& PortPinName(char port, int bit) {
    // The list is filled completely before the first reference is handed out and never changes
    // afterwards. This matters because the pin rows keep only views of these strings, and a
    // growing vector could move them.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (char port = 'A'; port < 'A' + kPorts; ++port)
            for (int bit = 0; bit < 16; ++bit)
                all.push_back(std::string("P") + port + std::to_string(bit));
        return all;
    }();
    // Sixteen names per port: PB3 is at 1 * 16 + 3 = 19. Port and bit aren't checked here, so
    // callers must stay within A to G and 0 to 15.
    return names[static_cast<std::size_t>((port - 'A') * 16 + bit)];
}

// A package known by its port pins only: OSC_IN and OSC_OUT, then every pin
// of `ports` that `has` keeps, each as the 64-pin table names it where it has
// it (PC13-TAMPER-RTC, JTMS-SWDIO) with its FT, and without alternate
// functions, which differ with the density.
template <typename Has>
std::vector<PinFacts> Unnumbered(bool f103, std::string_view ports, bool oscOnPd, Has has) {
    std::vector<PinFacts> pins;
    // Finds the pin's row in the 64-pin table of the same device line, or null if there is none.
    // The pointer goes into a constant table and outlives this call.
    const auto known = [f103](char port, int bit) -> const PinFacts* {
        // PD0/PD1 there are the crystal's OSC_IN/OSC_OUT, not port pins by name.
        for (const PinFacts& pin : Lqfp64(f103))
            if (pin.port == port && pin.bit == bit && port != 'D')
                return &pin;
        return nullptr;
    };
    // A number of 0 marks a pin whose place on the package isn't listed. With `oscOnPd` the two
    // crystal pins also count as PD0 and PD1 and are found under port D; otherwise they have no
    // port and stay out of the index.
    pins.push_back({0, "OSC_IN", NoFT, "OSC_IN", "", oscOnPd ? "PD0" : "", oscOnPd ? 'D' : char{0}, 0});
    pins.push_back({0, "OSC_OUT", NoFT, "OSC_OUT", "", oscOnPd ? "PD1" : "", oscOnPd ? 'D' : char{0}, 1});
    for (const char port : ports)
        for (int bit = 0; bit < 16; ++bit) {
            // When the crystal rows above already stand for PD0 and PD1, listing these again would
            // give them two rows, and the index would point to the later ones.
            if (!has(port, bit) || (oscOnPd && port == 'D' && bit < 2))
                continue;
            const std::string_view name = PortPinName(port, bit);
            // A known pin keeps its longer name, so PA0 appears as PA0-WKUP. One that the 64-pin
            // table lacks, such as PE0, uses its plain port name as both name and main function.
            if (const PinFacts* row = known(port, bit))
                pins.push_back({0, row->name, row->fiveVoltTolerant, row->mainFunction, "", "", port, bit});
            else
                pins.push_back({0, name, NoFT, name, "", "", port, bit});
        }
    return pins;
}

// Finds the table by the exact package name and gives null for any other spelling. The tables are
// static locals: the first request for a package builds them, later ones return the same address,
// and callers never own or free them.
const Table* TableOf(std::string_view package, bool f103) {
    const auto all = [](char, int) { return true; };
    if (package == "LQFP64") {
        // Both device lines are built together on the first request for this package, whichever of
        // them is asked for.
        static const Table f100(std::vector<PinFacts>(kF100Lqfp64, std::end(kF100Lqfp64)));
        static const Table f103Table(std::vector<PinFacts>(kF103Lqfp64, std::end(kF103Lqfp64)));
        return f103 ? &f103Table : &f100;
    }
    if (package == "LQFP48") {
        static const Table f100(Lqfp48(false));
        static const Table f103Table(Lqfp48(true));
        return f103 ? &f103Table : &f100;
    }
    if (package == "VFQFPN36") {
        // PA0-PA15, PB0-PB7 and the crystal's pins as PD0/PD1; no port C.
        static const Table table(Unnumbered(true, "ABD", true, [](char port, int bit) {
            // Keeps 16 pins of port A and 8 of port B, which with the two crystal rows makes a
            // list of 26. The single table is built from the F103 rows and is returned for either
            // value of `f103`.
            return port == 'A' || (port == 'B' && bit < 8) || (port == 'D' && bit < 2);
        }));
        return &table;
    }
    if (package == "LQFP100") {
        // Here PD0 and PD1 are pins of their own beside OSC_IN and OSC_OUT. The list has the 2
        // crystal rows and 5 * 16 port pins, 82 in all, so PA0 is at position 2 and PD0 at 2 + 3 *
        // 16 = 50.
        static const Table f100(Unnumbered(false, "ABCDE", false, all));
        static const Table f103Table(Unnumbered(true, "ABCDE", false, all));
        return f103 ? &f103Table : &f100;
    }
    if (package == "LQFP144") {
        // As for 100 pins but with ports F and G: 2 + 7 * 16 = 114 rows. These are the last ports
        // that kPorts and the name list cover.
        static const Table f100(Unnumbered(false, "ABCDEFG", false, all));
        static const Table f103Table(Unnumbered(true, "ABCDEFG", false, all));
        return f103 ? &f103Table : &f100;
    }
    return nullptr;
}

} // namespace

// An unknown package gives an empty span, so a caller can loop over the result without a check.
// Otherwise the span views the cached table and needs no copy.
std::span<const PinFacts> PackagePins(std::string_view package, bool f103) {
    const Table* table = TableOf(package, f103);
    if (!table)
        return {};
    return table->pins;
}

// Gives the position of a port pin in the list that PackagePins returns for the same package and
// line. For the 48-pin F103, PC13 gives 1 although its pin number is 2, and PC0 gives -1 because
// that package lacks it.
int PackagePinIndex(std::string_view package, bool f103, char port, int bit) {
    const Table* table = TableOf(package, f103);
    // The range check must come before the subtraction below, where a port under 'A' or a bit
    // outside 0 to 15 would read past the arrays. An unknown package and a pin out of range both
    // give -1, the same answer as for a pin the package doesn't have.
    if (!table || port < 'A' || port >= 'A' + kPorts || bit < 0 || bit > 15)
        return -1;
    return table->index[static_cast<std::size_t>(port - 'A')][static_cast<std::size_t>(bit)];
}

// Gives the whole index at once, so a caller with many pins to look up compares the package name a
// single time. It is null for an unknown package, and its entries still need the test for -1
// before they are used as positions.
const PortPinIndexes* PackagePinIndexes(std::string_view package, bool f103) {
    const Table* table = TableOf(package, f103);
    return table ? &table->index : nullptr;
}

} // namespace vornesk::reference
