// InitClk, as the clock page writes it for its diagram, compiled and run
// against the register model: the registers must hold the diagram's choices
// and imply the frequencies that the diagram reads out.
#include "device/DeviceHarness.h"

#include "clock/ClockFields.h"
#include "clock/ClockLimits.h"
#include "clock/ClockSolver.h"
#include "clock/ClockTree.h"
#include "clock/InitClk.h"
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace vornesk::device {
namespace {

using clock::ClockTreeSettings;
using clock::SysClkSource;

// The diagram's lists as item indexes, as a person picks them: the sweeps
// below step through every item of every list.
struct ListPicks {
    bool deviceIsF103 = false;
    // Whole MHz, because SettingsOf casts the parsed number to int while CasesFor multiplies the
    // same text out to hertz for the model. A fraction would make the two disagree.
    std::string hseText = "8MHz";
    // Item k divides by k + 1, so 15 is / 16. CheckClockRun expects the index itself in the
    // PREDIV1 field of CFGR2, which it reads on the F100 alone.
    int prediv1Index = 0;
    bool pllXtpreHalf = false;
    bool pllSourceHse = false;
    // Item k multiplies by k + 2: 0 is x2, 7 is x9, 14 is x16. The index is also the raw PLLMUL
    // field value that CheckClockRun looks for.
    int pllMulIndex = 0;
    SysClkSource sysClk = SysClkSource::Hsi;
    int ahbIndex = 0;
    int apb1Index = 0;
    int apb2Index = 0;
    // The list position doubles as the raw ADCPRE field: 2 stands for / 6 and 3 for / 8. A list in
    // another order would break that comparison.
    int adcIndex = 0;
    // Item 1 divides the PLL clock by 1.5, item 0 leaves it undivided.
    int usbIndex = 0;
    bool usbUsed = false;
    bool hseOn = false; // the "вкл" boxes
    bool pllOn = false;
};

// The values the picked items stand for.
ClockTreeSettings SettingsOf(const ListPicks& p) {
    // Text that does not parse becomes an HSE of 0 MHz. As an example of the offsets, 24 MHz with
    // prediv1Index 15 and pllMulIndex 14 gives 24 / 16 x 16 = 24 MHz.
    return {.deviceIsF103 = p.deviceIsF103,
            .hseMHz = static_cast<int>(text::FreqTextToMHz(p.hseText).value_or(0)),
            .prediv1 = p.prediv1Index + 1,
            .pllXtpreHalf = p.pllXtpreHalf,
            .pllSourceHse = p.pllSourceHse,
            .pllMul = p.pllMulIndex + 2,
            .sysClk = p.sysClk,
            .ahbDivider = clock::AhbDivider(p.ahbIndex),
            .apb1Divider = clock::ApbDivider(p.apb1Index),
            .apb2Divider = clock::ApbDivider(p.apb2Index),
            .adcDivider = clock::AdcDivider(p.adcIndex),
            .usbDivideBy1_5 = p.usbIndex == 1,
            .usbUsed = p.usbUsed,
            .hseOn = p.hseOn,
            .pllOn = p.pllOn};
}

// The way back from SettingsOf, so that settings found by the solver can go through the same
// CasesFor and CheckClockRun as the hand-written rows. An hseMHz of 8 becomes "8MHz", which
// SettingsOf reads as 8 again.
ListPicks PicksOf(const ClockTreeSettings& s) {
    return {.deviceIsF103 = s.deviceIsF103,
            .hseText = std::to_string(s.hseMHz) + "MHz",
            .prediv1Index = clock::Prediv1IndexOf(s.prediv1),
            .pllXtpreHalf = s.pllXtpreHalf,
            .pllSourceHse = s.pllSourceHse,
            .pllMulIndex = clock::PllMulIndexOf(s.pllMul),
            .sysClk = s.sysClk,
            .ahbIndex = clock::AhbIndexOf(s.ahbDivider),
            .apb1Index = clock::ApbIndexOf(s.apb1Divider),
            .apb2Index = clock::ApbIndexOf(s.apb2Divider),
            .adcIndex = clock::AdcIndexOf(s.adcDivider),
            .usbIndex = clock::UsbIndexOf(s.usbDivideBy1_5),
            .usbUsed = s.usbUsed,
            .hseOn = s.hseOn,
            .pllOn = s.pllOn};
}

// One row of a test table. Its settings serve twice: CasesFor generates InitClk from them, and
// CheckClockRun derives the expected registers from them.
struct ClockCase {
    std::string name;
    ListPicks settings;
    // Makes the model's crystal fail to start. CheckClockRun then expects InitClk to return 1 and
    // SYSCLK to stay on HSI.
    bool hseDead = false;
};

// Index of each divider in its list, as the page offers them.
constexpr int kAhb2 = 1, kAhb512 = 8, kApb2 = 1, kApb4 = 2, kApb16 = 4, kAdc6 = 2, kAdc8 = 3;

// Fields a row leaves out keep the ListPicks defaults, and a trailing true sets hseDead. Rows of
// both device lines share the array; the test that uses them picks its own by deviceIsF103.
const ClockCase kNamedCases[] = {
    // STM32F100xx
    {"F100 defaults: HSI", {}},
    {"F100 HSE 8MHz, every bus divided",
     {.hseText = "8MHz",
      .sysClk = SysClkSource::Hse,
      .ahbIndex = kAhb2,
      .apb1Index = kApb4,
      .apb2Index = kApb16,
      .adcIndex = kAdc8}},
    {"F100 PLL from HSI/2 x6", {.pllMulIndex = 4, .sysClk = SysClkSource::Pll}},
    {"F100 PLL from HSE 8MHz / 2 x6",
     {.hseText = "8MHz",
      .prediv1Index = 1,
      .pllSourceHse = true,
      .pllMulIndex = 4,
      .sysClk = SysClkSource::Pll,
      .apb2Index = kApb2}},
    {"F100 PLL from HSE 24MHz / 16 x16",
     {.hseText = "24MHz",
      .prediv1Index = 15,
      .pllSourceHse = true,
      .pllMulIndex = 14,
      .sysClk = SysClkSource::Pll,
      .adcIndex = kAdc6}},
    {"F100 PLL from HSE 4MHz / 1 x2: PLLMUL and PREDIV1 at zero",
     {.hseText = "4MHz", .pllSourceHse = true, .pllMulIndex = 0, .sysClk = SysClkSource::Pll}},
    {"F100 HSI, AHB / 512", {.ahbIndex = kAhb512}},
    {"F100 HSE that never starts", {.hseText = "12MHz", .sysClk = SysClkSource::Hse}, true},
    {"F100 PLL from an HSE that never starts",
     {.hseText = "8MHz", .pllSourceHse = true, .pllMulIndex = 1, .sysClk = SysClkSource::Pll},
     true},
    // Oscillators SYSCLK does not take: started where their box is ticked.
    {"F100 HSI, HSE ticked: started beside it", {.hseText = "8MHz", .hseOn = true}},
    {"F100 HSI, a ticked HSE that never starts", {.hseText = "8MHz", .hseOn = true}, true},
    {"F100 HSI, PLL ticked: HSI/2 x6 idle", {.pllMulIndex = 4, .pllOn = true}},
    {"F100 HSI, PLL ticked from HSE 8MHz / 2 x3: HSE started for it",
     {.hseText = "8MHz", .prediv1Index = 1, .pllSourceHse = true, .pllMulIndex = 1, .pllOn = true}},
    {"F100 HSE 8MHz, PLL ticked from it x2",
     {.hseText = "8MHz", .pllSourceHse = true, .pllMulIndex = 0, .sysClk = SysClkSource::Hse, .pllOn = true}},
    {"F100 PLL from HSI/2 x6, HSE ticked",
     {.hseText = "8MHz", .pllMulIndex = 4, .sysClk = SysClkSource::Pll, .hseOn = true}},
    // STM32F103xx
    {"F103 defaults: HSI", {.deviceIsF103 = true}},
    {"F103 HSE 8MHz, USB used: the PLL x9 from HSE runs for USB at 48 MHz",
     {.deviceIsF103 = true,
      .hseText = "8MHz",
      .pllSourceHse = true,
      .pllMulIndex = 7,
      .sysClk = SysClkSource::Hse,
      .usbIndex = 1,
      .usbUsed = true}},
    {"F103 HSI, PLL ticked from HSI/2 x12, USB undivided at 48 MHz",
     {.deviceIsF103 = true, .pllMulIndex = 10, .usbIndex = 0, .pllOn = true}},
    {"F103 HSE 8MHz x9, APB1 / 2, ADC / 6",
     {.deviceIsF103 = true,
      .hseText = "8MHz",
      .pllSourceHse = true,
      .pllMulIndex = 7,
      .sysClk = SysClkSource::Pll,
      .apb1Index = kApb2,
      .adcIndex = kAdc6,
      .usbIndex = 1}},
    {"F103 PLL from HSI/2 x16, AHB / 2: 64 MHz SYSCLK",
     {.deviceIsF103 = true,
      .pllMulIndex = 14,
      .sysClk = SysClkSource::Pll,
      .ahbIndex = kAhb2,
      .apb1Index = kApb2}},
    {"F103 PLL from HSI/2 x9: 36 MHz", {.deviceIsF103 = true, .pllMulIndex = 7, .sysClk = SysClkSource::Pll}},
    {"F103 PLL from HSI/2 x6: 24 MHz", {.deviceIsF103 = true, .pllMulIndex = 4, .sysClk = SysClkSource::Pll}},
    {"F103 PLL from HSE 16MHz / 2 x7: 56 MHz",
     {.deviceIsF103 = true,
      .hseText = "16MHz",
      .pllXtpreHalf = true,
      .pllSourceHse = true,
      .pllMulIndex = 5,
      .sysClk = SysClkSource::Pll,
      .apb1Index = kApb2,
      .apb2Index = kApb4,
      .adcIndex = kAdc8}},
    {"F103 HSE 16MHz, APB2 / 2",
     {.deviceIsF103 = true, .hseText = "16MHz", .sysClk = SysClkSource::Hse, .apb2Index = kApb2}},
    {"F103 HSE that never starts",
     {.deviceIsF103 = true, .hseText = "8MHz", .sysClk = SysClkSource::Hse},
     true},
    {"F103 PLL from an HSE that never starts",
     {.deviceIsF103 = true,
      .hseText = "4MHz",
      .pllSourceHse = true,
      .pllMulIndex = 10,
      .sysClk = SysClkSource::Pll},
     true},
};

// Sweeps that reach every multiplier, every PREDIV1 divider and every item of
// every prescaler list; on the STM32F103xx the multipliers cross the flash
// boundaries at exactly 24 and 48 MHz.
std::vector<ClockCase> ClockTable() {
    std::vector<ClockCase> table(std::begin(kNamedCases), std::end(kNamedCases));
    // Sixteen steps cover PREDIV1 from / 1 to / 16, while the multiplier wraps after x16. Step 0
    // is 24 / 1 x 2 = 48 MHz, twice what the F100 allows, so this sweep also exercises the faults
    // that FinalLimitFaults predicts; step 15 is 24 / 16 x 2 = 3 MHz.
    for (int k = 0; k < 16; ++k) {
        // The remainders match the list lengths: 9 AHB items, 5 for each APB, 4 for the ADC. The
        // offset between APB1 and APB2 gives the two fields different values, so a swap of them
        // would show.
        ClockCase c{"F100 sweep " + std::to_string(k),
                    {.hseText = "24MHz",
                     .prediv1Index = k,
                     .pllSourceHse = true,
                     .pllMulIndex = k % 15,
                     .sysClk = SysClkSource::Pll,
                     .ahbIndex = k % 9,
                     .apb1Index = k % 5,
                     .apb2Index = (k + 2) % 5,
                     .adcIndex = k % 4}};
        table.push_back(c);
    }
    // k % 3 rotates the PLL input: HSI / 2, HSE / 2, HSE undivided, which is 4, 4 and 8 MHz. Step
    // 4 gives 4 x 6 = 24 MHz and step 10 gives 4 x 12 = 48 MHz, the two flash boundaries, and step
    // 14 gives 8 x 16 = 128 MHz, far above the limit.
    for (int k = 0; k < 15; ++k) {
        ClockCase c{"F103 sweep " + std::to_string(k),
                    {.deviceIsF103 = true,
                     .hseText = "8MHz",
                     .pllXtpreHalf = k % 3 == 1,
                     .pllSourceHse = k % 3 != 0,
                     .pllMulIndex = k,
                     .sysClk = SysClkSource::Pll,
                     .ahbIndex = (k + 4) % 9,
                     .apb1Index = (k + 1) % 5,
                     .apb2Index = (k + 3) % 5,
                     .adcIndex = (k + 1) % 4}};
        table.push_back(c);
    }
    return table;
}

// Expected HPRE bits, worked out here independently of the generator. Undivided is 0, and the
// divided values start at 8: 2 gives 8, 64 gives 12, 512 gives 15.
unsigned HpreField(int divider) {
    // There is no / 32 in the hardware, so the field cannot be computed from log2 as in PpreField.
    const int dividers[] = {2, 4, 8, 16, 64, 128, 256, 512};
    for (unsigned i = 0; i < 8; ++i)
        if (dividers[i] == divider)
            return 8 + i;
    return 0;
}

// Expected PPRE bits: 0 when undivided, then 4 to 7 for 2, 4, 8 and 16. For 16, log2 is 4 and the
// field is 7.
unsigned PpreField(int divider) {
    return divider == 1 ? 0 : 3 + static_cast<unsigned>(std::log2(divider));
}

// InitClk starts HSE, so reports whether it ran, and NMI_Handler is there.
bool StartsHse(const clock::ClockModel& model) {
    // This holds also when SYSCLK stays on HSI and HSE merely feeds a ticked PLL or runs beside
    // it. CheckClockRun asks RunningOscillators too; if the two differed, it would look for a
    // value that the run never reported.
    return clock::RunningOscillators(model).hse;
}

// Turns table rows into cases for the harness, in the same order and without dropping any, because
// the tests look up table[i] by the index of the run.
std::vector<DeviceCase> CasesFor(const std::vector<ClockCase>& table) {
    std::vector<DeviceCase> cases;
    for (const auto& c : table) {
        const auto tree = clock::ComputeClockTree(SettingsOf(c.settings));
        const long double hseMHz = text::FreqTextToMHz(c.settings.hseText).value_or(0);
        // The crystal is given to the model in hertz: "8MHz" becomes "hw.hse_hz = 8000000ul;". The
        // harness places the setup before hw_attach, so the frequency stands before InitClk
        // touches a register.
        std::string setup =
            "hw.hse_hz = " + std::to_string(static_cast<unsigned long>(hseMHz * 1000000)) + "ul;";
        if (c.hseDead)
            setup += "\nhw.hse_dead = 1;";
        // The return value is recorded under the name "InitClk", where CheckClockRun finds it.
        // Without HSE the call stands alone and no value is expected.
        std::string run = StartsHse(tree.model) ? "hw_value(\"InitClk\", InitClk());" : "InitClk();";
        if (StartsHse(tree.model)) {
            // a clock security interrupt: the handler must clear its flag
            run += "\nhw_detach();\nRCC->CIR |= RCC_CIR_CSSF;\nhw_attach();\nNMI_Handler();";
        }
        // Both function names are listed so that the harness can give them a prefix for each case;
        // all cases end up in one source file and would clash otherwise.
        cases.push_back({c.name, clock::GenInitClk(tree.model), {"InitClk", "NMI_Handler"}, setup, run});
    }
    return cases;
}

// Parses the diagram's text back into MHz and compares it with the hertz the model derived from
// the registers. A text that does not parse ends this helper, but the caller goes on with its
// other checks.
void ExpectReadout(const DeviceRun& run, const char* clockName, const std::string& readout) {
    const auto mhz = text::FreqTextToMHz(readout);
    ASSERT_TRUE(mhz.has_value()) << clockName << " read-out \"" << readout << "\"";
    // At 72 MHz the tolerance below comes to 0.145 MHz: 0.2 percent for the cut digits, plus 0.001
    // MHz to keep very slow clocks from failing on a rounding step.
    const long double actual = run.clocks.at(clockName) / 1e6L;
    // The read-outs are cut to five characters, stage after stage.
    EXPECT_NEAR(static_cast<double>(actual), static_cast<double>(*mhz),
                static_cast<double>(actual) * 0.002 + 0.001)
        << clockName << ": the registers imply " << actual << " MHz, the window shows \"" << readout << "\"";
}

// The bus clocks the model checks after every write of RCC, in its order.
constexpr std::pair<const char*, clock::ClockSignal> kBusClocks[] = {{"SYSCLK", clock::ClockSignal::SysClk},
                                                                     {"HCLK", clock::ClockSignal::Hclk},
                                                                     {"PCLK1", clock::ClockSignal::Pclk1},
                                                                     {"PCLK2", clock::ClockSignal::Pclk2},
                                                                     {"ADCCLK", clock::ClockSignal::AdcClk}};

// The model's faults for the bus clocks that end above the line's limit,
// where the settings themselves ask for that (the diagram shows them red).
// Every divider is written before the switch, so no bus runs too fast on
// the way to them: there is no other fault.
std::vector<std::string> FinalLimitFaults(bool f103, const DeviceRun& run) {
    // The texts and their order must equal the model's own reports, since CheckClockRun compares
    // the whole lists. F103 sweep 14, for example, expects "SYSCLK 128000000 Hz above its 72000000
    // Hz limit" first and the same for HCLK next, as its AHB is undivided.
    std::vector<std::string> faults;
    for (const auto& [name, signal] : kBusClocks) {
        const auto limitHz = static_cast<std::uint64_t>(clock::FindLimit(f103, signal)->maxMHz * 1'000'000);
        const std::uint64_t hz = run.clocks.at(name);
        // A clock exactly at its limit is allowed: 72 MHz on the F103 yields no fault.
        if (hz > limitHz)
            faults.push_back(std::string(name) + " " + std::to_string(hz) + " Hz above its " +
                             std::to_string(limitHz) + " Hz limit");
    }
    return faults;
}

// Compares one finished run with what the picks ask for: first hangs and faults, then the HSE
// result, then each register field, the flash settings and the read-outs. Three of the tests share
// it, so an expectation changed here changes for all of them.
void CheckClockRun(const ClockCase& c, const DeviceRun& run) {
    const auto& s = c.settings;
    const auto tree = clock::ComputeClockTree(SettingsOf(s));
    // What the "вкл" boxes and the route say runs, SYSCLK's source or not.
    const clock::Oscillators running = clock::RunningOscillators(tree.model);
    const std::uint32_t cr = run.reg("RCC.CR"), cfgr = run.reg("RCC.CFGR");
    // DeviceBatch::run does not count a non-zero exit as a problem when the program reports what
    // it hung on. This line is what turns such a hang into a failure.
    EXPECT_EQ(run.hungOn, "");
    EXPECT_EQ(run.faults, FinalLimitFaults(s.deviceIsF103, run));
    if (running.hse) {
        // InitClk returns 1 when the crystal did not start and 0 when it did.
        EXPECT_EQ(run.value("InitClk"), c.hseDead ? 1u : 0u);
        // Bit 7 of CIR is CSSF. CasesFor sets it by hand after InitClk and then calls NMI_Handler,
        // so a handler that forgets the flag leaves it standing here.
        EXPECT_EQ(run.reg("RCC.CIR") & 0x80u, 0u) << "NMI_Handler clears CSSF";
    }
    // A dead crystal must leave SW and SWS at 0, which is HSI, and PLLON clear. The field and
    // read-out checks below are skipped, also for the row that stays on HSI by choice.
    if (c.hseDead) {
        EXPECT_EQ(cfgr & 0xFu, 0u) << "still on HSI";
        EXPECT_EQ(cr & (1u << 24), 0u) << "no PLL without its source";
        return;
    }
    // SW codes are 0 for HSI, 1 for HSE and 2 for the PLL. SWS must show the same code, which
    // proves that the switch took effect and was not just requested.
    const unsigned sw = s.sysClk == SysClkSource::Hsi ? 0 : s.sysClk == SysClkSource::Hse ? 1 : 2;
    EXPECT_EQ(cfgr & 3u, sw) << "SW";
    EXPECT_EQ((cfgr >> 2) & 3u, sw) << "SWS";
    EXPECT_EQ((cfgr >> 4) & 0xFu, HpreField(clock::AhbDivider(s.ahbIndex))) << "HPRE";
    EXPECT_EQ((cfgr >> 8) & 7u, PpreField(clock::ApbDivider(s.apb1Index))) << "PPRE1";
    EXPECT_EQ((cfgr >> 11) & 7u, PpreField(clock::ApbDivider(s.apb2Index))) << "PPRE2";
    EXPECT_EQ((cfgr >> 14) & 3u, static_cast<unsigned>(s.adcIndex)) << "ADCPRE";
    // True as well when the PLL runs for USB alone or because its box is ticked. While it is off,
    // its source, divider and multiplier fields are expected to be 0, whatever the lists show.
    const bool pll = running.pll;
    EXPECT_EQ((cfgr >> 16) & 1u, pll && s.pllSourceHse ? 1u : 0u) << "PLLSRC";
    EXPECT_EQ((cfgr >> 17) & 1u, pll && s.deviceIsF103 && s.pllXtpreHalf ? 1u : 0u) << "PLLXTPRE";
    EXPECT_EQ((cfgr >> 18) & 0xFu, pll ? static_cast<unsigned>(s.pllMulIndex) : 0u) << "PLLMUL";
    // The value line divides HSE in CFGR2, where PREDIV1 holds the divider less one: / 16 is 15.
    // The F103 halves it with PLLXTPRE instead and is not asked for that register.
    if (!s.deviceIsF103) {
        EXPECT_EQ(run.reg("RCC.CFGR2") & 0xFu,
                  pll && s.pllSourceHse ? static_cast<unsigned>(s.prediv1Index) : 0u)
            << "PREDIV1";
    }
    EXPECT_EQ((cr >> 24) & 3u, pll ? 3u : 0u) << "PLLON and PLLRDY";
    // The mask 0xB takes bits 16, 17 and 19 and leaves out bit 18, HSEBYP. The clock security
    // system must be on whenever HSE runs.
    EXPECT_EQ((cr >> 16) & 0xBu, running.hse ? 0xBu : 0u) << "HSEON, HSERDY, CSSON";
    // HSI has to stay on and ready even when another source drives SYSCLK.
    EXPECT_EQ(cr & 3u, 3u) << "HSION, HSIRDY";

    // Flash: SYSCLK above 24 MHz needs the prefetch buffer and wait states.
    const long double sysMHz = run.clocks.at("SYSCLK") / 1e6L;
    const std::uint32_t acr = run.reg("FLASH.ACR");
    // The limits are exclusive: 24 MHz still needs no wait state, 48 MHz needs one and 64 MHz two.
    // SYSCLK decides and not HCLK, so the 64 MHz row with AHB / 2 expects two although HCLK is 32
    // MHz.
    if (s.deviceIsF103 && sysMHz > 24) {
        EXPECT_EQ(acr & 7u, sysMHz > 48 ? 2u : 1u) << "LATENCY";
        EXPECT_NE(acr & 0x10u, 0u) << "PRFTBE";
    } else {
        // An F100 lands here at any speed, also in the sweep steps that overclock it.
        EXPECT_EQ(acr, 0x30u) << "FLASH.ACR keeps its reset value";
    }

    ExpectReadout(run, "SYSCLK", tree.sysClk.text);
    ExpectReadout(run, "HCLK", tree.hclk.text);
    ExpectReadout(run, "PCLK1", tree.pclk1.text);
    ExpectReadout(run, "PCLK2", tree.pclk2.text);
    ExpectReadout(run, "ADCCLK", tree.adcClk.text);
    // The undivided item is left to the ClockDeviceUsb test, which compares the USB read-out for
    // both.
    if (s.deviceIsF103 && pll && s.usbIndex == 1) {
        // USBPRE keeps its reset value, which divides by 1.5
        ExpectReadout(run, "USBCLK", tree.usbClk.text);
    }
}

// The parameter is deviceIsF103: false runs a test for the F100, true for the F103.
class ClockDevice : public ::testing::TestWithParam<bool> {};

TEST_P(ClockDevice, InitClkLeavesTheDiagramsClockTree) {
    const bool f103 = GetParam();
    std::vector<ClockCase> table;
    // The index passed to the callback counts within this filtered table, so the same table has to
    // go to CasesFor and to the lookup.
    for (const auto& c : ClockTable())
        if (c.settings.deviceIsF103 == f103)
            table.push_back(c);
    RunEachInEachHeader(f103 ? "clock_f103" : "clock_f100", f103 ? Line::F103 : Line::F100, CasesFor(table),
                        [&](std::size_t i, const DeviceRun& run) { CheckClockRun(table[i], run); });
}

// Every route to SYSCLK at its fastest, and every item of every divider list
// on each, the other dividers raised just as far as the line's limits need:
// settings within every limit, so the model, which checks the bus clocks
// after each single write of RCC, finds nothing on the way there either.
std::vector<ClockCase> WithinLimitsTable(bool f103) {
    struct Route {
        const char* name;
        ListPicks settings;
        // Written out by hand and used to work out the bus clocks below, so it must agree with the
        // settings beside it: 8 MHz x 9 is 72.
        long double sysclkMHz;
    };
    std::vector<Route> routes;
    if (f103) {
        routes = {
            {"HSI", {.deviceIsF103 = true}, 8},
            {"HSE 16MHz", {.deviceIsF103 = true, .hseText = "16MHz", .sysClk = SysClkSource::Hse}, 16},
            {"PLL HSI/2 x16", {.deviceIsF103 = true, .pllMulIndex = 14, .sysClk = SysClkSource::Pll}, 64},
            {"PLL HSE 8MHz x9",
             {.deviceIsF103 = true,
              .hseText = "8MHz",
              .pllSourceHse = true,
              .pllMulIndex = 7,
              .sysClk = SysClkSource::Pll},
             72},
        };
    } else {
        routes = {
            {"HSI", {}, 8},
            {"HSE 24MHz", {.hseText = "24MHz", .sysClk = SysClkSource::Hse}, 24},
            {"PLL HSI/2 x6", {.pllMulIndex = 4, .sysClk = SysClkSource::Pll}, 24},
            {"PLL HSE 8MHz x3",
             {.hseText = "8MHz", .pllSourceHse = true, .pllMulIndex = 1, .sysClk = SysClkSource::Pll},
             24},
        };
    }
    const auto within = [f103](clock::ClockSignal signal, long double mhz) {
        return mhz <= clock::FindLimit(f103, signal)->maxMHz;
    };
    std::vector<ClockCase> table;
    for (const Route& route : routes) {
        // Pointers to members let one loop vary any of the four indexes. The item counts come from
        // the clock lists themselves, so an item added there is swept too.
        const struct {
            const char* list;
            int ListPicks::*index;
            int items;
        } lists[] = {{"AHB", &ListPicks::ahbIndex, static_cast<int>(clock::AhbDividers().size())},
                     {"APB1", &ListPicks::apb1Index, static_cast<int>(clock::ApbDividers().size())},
                     {"APB2", &ListPicks::apb2Index, static_cast<int>(clock::ApbDividers().size())},
                     {"ADC", &ListPicks::adcIndex, static_cast<int>(clock::AdcDividers().size())}};
        for (const auto& list : lists) {
            for (int item = 0; item < list.items; ++item) {
                // Each item starts again from the route's own settings, with the other dividers at
                // their first item, so nothing raised for the previous item carries over.
                ListPicks s = route.settings;
                s.*list.index = item;
                // Both lambdas read s by reference, so they give the new clocks after each step of
                // the loops below.
                const auto hclk = [&] { return route.sysclkMHz / clock::AhbDivider(s.ahbIndex); };
                const auto pclk2 = [&] { return hclk() / clock::ApbDivider(s.apb2Index); };
                // At 72 MHz with AHB undivided, APB1 goes from item 0 to item 1 and lands exactly
                // on its 36 MHz. When APB1 is the list under test its item must stay as it is, so
                // the loop does not run.
                while (!within(clock::ClockSignal::Pclk1, hclk() / clock::ApbDivider(s.apb1Index)) &&
                       list.index != &ListPicks::apb1Index)
                    ++s.apb1Index;
                // A fast ADC divider is reached by a slower APB2, a fast APB2 by a slower ADC.
                while (!within(clock::ClockSignal::AdcClk, pclk2() / clock::AdcDivider(s.adcIndex))) {
                    // At 72 MHz, ADC / 2 under test raises APB2 to / 4, giving 72 / 4 / 2 = 9 MHz.
                    // With APB2 undivided under test it is the ADC that moves, to / 6 and 12 MHz.
                    // Both fit the F103's 14 MHz.
                    if (list.index == &ListPicks::adcIndex)
                        ++s.apb2Index;
                    else
                        ++s.adcIndex;
                }
                if (!within(clock::ClockSignal::Pclk1, hclk() / clock::ApbDivider(s.apb1Index)))
                    continue; // APB1 undivided above 36 MHz: no other divider mends it
                table.push_back(
                    {std::string(route.name) + ", " + list.list + " item " + std::to_string(item), s});
            }
        }
        // The last row of the table is this route's final ADC item, already within the limits.
        // Copying it with usbIndex 1 makes CheckClockRun compare the USB read-out as well.
        if (f103 && route.settings.sysClk == SysClkSource::Pll) {
            ListPicks s = table.back().settings;
            s.usbIndex = 1;
            table.push_back({std::string(route.name) + ", USB divided by 1.5", s});
        }
    }
    return table;
}

TEST_P(ClockDevice, NoWriteOfRccTakesABusAboveItsLimit) {
    const bool f103 = GetParam();
    const std::vector<ClockCase> table = WithinLimitsTable(f103);
    RunEachInEachHeader(f103 ? "clock_limits_f103" : "clock_limits_f100", f103 ? Line::F103 : Line::F100,
                        CasesFor(table), [&](std::size_t i, const DeviceRun& run) {
                            // CheckClockRun by itself accepts faults for clocks that end above
                            // their limit. Here the list must be empty, which also covers each
                            // write on the way.
                            EXPECT_EQ(run.faults, std::vector<std::string>{});
                            CheckClockRun(table[i], run);
                        });
}

// InitClk sets the USB divider the list shows before it starts the PLL, so
// the device's USB clock is the one the diagram reads out, for both items.
TEST(ClockDeviceUsb, InitClkAppliesTheUsbDivider) {
    // From 8 MHz, index 4 gives x6 = 48 MHz and index 7 gives x9 = 72 MHz, so USB should read 48,
    // 48 and 72 MHz. The last row differs from the second in the divider alone.
    const struct {
        const char* name;
        int pllMulIndex;
        int usbIndex;
    } kCases[] = {{"PLL 48 MHz, USB undivided", 4, 0},
                  {"PLL 72 MHz, USB divided by 1.5", 7, 1},
                  {"PLL 72 MHz, USB undivided", 7, 0}};
    std::vector<DeviceCase> cases;
    std::vector<clock::ClockTree> trees;
    for (const auto& c : kCases) {
        const ListPicks settings{.deviceIsF103 = true,
                                 .hseText = "8MHz",
                                 .pllSourceHse = true,
                                 .pllMulIndex = c.pllMulIndex,
                                 .sysClk = SysClkSource::Pll,
                                 .usbIndex = c.usbIndex};
        trees.push_back(clock::ComputeClockTree(SettingsOf(settings)));
        // The setup is empty, so hw.hse_hz keeps the model's starting value. The read-outs can
        // agree only if that is the 8 MHz named in the picks.
        cases.push_back({c.name,
                         clock::GenInitClk(trees.back().model),
                         {"InitClk", "NMI_Handler"},
                         "",
                         "hw_value(\"InitClk\", InitClk());"});
    }
    RunEachInEachHeader("clock_usb", Line::F103, cases, [&](std::size_t i, const DeviceRun& run) {
        ExpectReadout(run, "USBCLK", trees[i].usbClk.text);
    });
}

// The first setting the clock solver proposes for each goal, written by
// InitClk and run: the registers hold it, and the clocks they give are the
// ones the solver computed (the registers' integer hertz aside).
TEST_P(ClockDevice, SolvedSettingsRunAtTheSolvedClocks) {
    const bool f103 = GetParam();
    const auto goal = [f103](bool fromHse, int hseMHz, long double sysclk) {
        clock::ClockGoal g;
        g.deviceIsF103 = f103;
        g.fromHse = fromHse;
        g.hseMHz = hseMHz;
        g.sysclkMHz = sysclk;
        return g;
    };
    std::vector<clock::ClockGoal> goals;
    if (f103) {
        goals = {goal(true, 8, 72),  goal(false, 8, 48), goal(true, 16, 56),
                 goal(true, 12, 36), goal(true, 4, 64),  goal(true, 16, 16)};
        // Goals are changed by position, so one inserted in front would shift these lines. USB at
        // 48 MHz needs the 1.5 divider from 72 MHz and none from 48 MHz.
        goals[0].usb48 = goals[1].usb48 = true;
        goals[3].pclk2MHz = 9;
        goals[3].adcMaxMHz = 2;
        // 16 MHz down to 0.5 MHz is a division by 32. APB1 reaches 16 at most, so the solver has
        // to use the AHB divider as well.
        goals[5].pclk1MHz = 0.5L;
    } else {
        goals = {goal(true, 8, 24), goal(false, 8, 24), goal(true, 12, 22), goal(true, 20, 20),
                 goal(true, 24, 24)};
        goals[4].pclk1MHz = 6;
        goals[4].adcMaxMHz = 3;
    }
    std::vector<ClockCase> table;
    std::vector<clock::ClockSolution> solutions;
    for (const clock::ClockGoal& g : goals) {
        const auto result = clock::SolveClock(g);
        // A goal that fails to solve ends the test before anything is compiled.
        ASSERT_TRUE(result.ok()) << result.error();
        ASSERT_FALSE(result->solutions.empty()) << clock::GoalText(g);
        solutions.push_back(result->solutions.front());
        // Without an exact solution the run could match the solver and still miss the goal, so the
        // solver's reason is printed instead.
        ASSERT_TRUE(solutions.back().exact) << clock::GoalText(g) << ": " << result->whyNotExact;
        table.push_back({"solved: " + clock::GoalText(g), PicksOf(solutions.back().settings)});
    }
    RunEachInEachHeader(
        f103 ? "clock_solved_f103" : "clock_solved_f100", f103 ? Line::F103 : Line::F100, CasesFor(table),
        [&](std::size_t i, const DeviceRun& run) {
            CheckClockRun(table[i], run);
            const clock::ClockFrequencies& mhz = solutions[i].mhz;
            const std::pair<const char*, long double> clocks[] = {
                {"SYSCLK", mhz.sysclk}, {"HCLK", mhz.hclk},     {"PCLK1", mhz.pclk1},
                {"PCLK2", mhz.pclk2},   {"ADCCLK", mhz.adcclk}, {"USBCLK", mhz.usbclk}};
            for (const auto& [name, value] : clocks) {
                if (std::string(name) == "USBCLK" && value == 0)
                    continue;
                // Two hertz leave room for whole-number clocks, such as 64 MHz / 1.5 = 42666666.67
                // Hz, and are far stricter than the tolerance of ExpectReadout.
                EXPECT_NEAR(static_cast<double>(run.clocks.at(name)), static_cast<double>(value * 1e6L), 2.0)
                    << name;
            }
        });
}

INSTANTIATE_TEST_SUITE_P(BothLines, ClockDevice, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "STM32F103xx" : "STM32F100xx"; });

} // namespace
} // namespace vornesk::device
