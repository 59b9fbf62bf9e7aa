/*
 * Checks the list of broken clock limits that a project yields, for both device lines. Small
 * builders turn a few clock settings into a whole project, and one table pairs such projects with
 * the openings of the messages expected for them. The first test compares count, order and
 * openings with the table. The second computes the clock tree from the same settings and demands
 * that the messages equal the tips of the read-outs over their limit, then pins one complete list
 * word for word.
 */
#include "project/ProjectLimits.h"

#include "clock/ClockLimits.h"
#include "clock/ClockTree.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vornesk::project;
using vornesk::clock::SysClkSource;

namespace {

// The device is set before `set` runs, so the callback works on a project of the right line;
// whatever it leaves alone keeps its default.
Project Line(DeviceLine device, const std::function<void(ClockPageSettings&)>& set) {
    Project project;
    project.clock.device = device;
    set(project.clock);
    return project;
}

Project F100(const std::function<void(ClockPageSettings&)>& set) {
    return Line(DeviceLine::F100, set);
}

Project F103(const std::function<void(ClockPageSettings&)>& set) {
    return Line(DeviceLine::F103, set);
}

// The PLL as the system clock: from the crystal, or from HSI/2 when `hse` is 0.
void Pll(ClockPageSettings& c, int hse, int mul) {
    c.pllFromHse = hse != 0;
    // With 0 the crystal field keeps its earlier value. A 0 stored there would be judged as a
    // crystal frequency, since the HSE limit counts even when HSI is the system clock, as the 2
    // MHz row shows.
    if (hse != 0)
        c.hseMHz = hse;
    c.pllMul = mul;
    c.sysClk = SysClkSource::Pll;
}

// 72 MHz from an 8 MHz crystal, every bus, the ADC and USB within the limits.
void F103At72(ClockPageSettings& c) {
    // 8 x 9 = 72 MHz. APB1 gets 72 / 2 = 36, exactly its limit; the ADC 72 / 6 = 12, under 14; USB
    // 72 / 1.5 = 48.
    Pll(c, 8, 9);
    c.apb1Divider = 2;
    c.adcDivider = 6;
    c.usbDivideBy1_5 = true;
}

// An empty `starts` means that the project breaks no limit.
struct BreachCase {
    const char* name;
    Project project;
    // How each text begins: the clock, which side of its limit and the limit.
    std::vector<std::string> starts;
};

// Built once, on the first call, and shared by both tests, so a new row is checked against the
// expected openings and against the read-outs.
const std::vector<BreachCase>& Cases() {
    static const std::vector<BreachCase> cases = {
        {"STM32F100xx as it starts: HSI 8 MHz", Project{}, {}},
        {"STM32F100xx at 24 MHz, ADCCLK exactly at its 12 MHz", F100([](auto& c) { Pll(c, 8, 3); }), {}},
        {"STM32F100xx, a PLL far too fast that drives nothing",
         F100([](auto& c) {
             Pll(c, 8, 16);
             // Must follow `Pll`, which selects the PLL as system clock. The PLL stays set for 128
             // MHz, yet no breach is expected.
             c.sysClk = SysClkSource::Hse;
         }),
         {}},
        {"STM32F103xx at 72 MHz", F103(F103At72), {}},

        {"STM32F100xx, PLL x16 from an 8 MHz crystal",
         F100([](auto& c) {
             // 8 x 16 = 128 MHz. Halving it for APB1 still leaves 64, so PCLK1 is listed with the
             // others.
             Pll(c, 8, 16);
             c.apb1Divider = 2;
         }),
         {"PLLCLK: выше 24 МГц", "SYSCLK: выше 24 МГц", "HCLK: выше 24 МГц", "PCLK1: выше 24 МГц",
          "PCLK2: выше 24 МГц", "ADCCLK: выше 12 МГц"}},
        {"STM32F100xx, 0.25 MHz into the PLL",
         F100([](auto& c) {
             // 4 / 16 = 0.25 MHz goes in and x16 makes 4 MHz, so both the input and the output of
             // the PLL are too low.
             Pll(c, 4, 16);
             c.prediv1 = 16;
         }),
         {"Вход PLL: ниже 1 МГц", "PLLCLK: ниже 16 МГц"}},
        {"STM32F100xx, AHB / 512 starves the ADC",
         F100([](auto& c) { c.ahbDivider = 512; }),
         {"ADCCLK: ниже 0,6 МГц"}},
        {"STM32F100xx, a crystal no list offers", F100([](auto& c) { c.hseMHz = 2; }), {"HSE: ниже 4 МГц"}},

        {"STM32F103xx as the line starts: USB at 8 MHz, but not used", F103([](auto&) {}), {}},
        {"STM32F103xx at 64 MHz from HSI/2, USB at 64 MHz, not used",
         F103([](auto& c) {
             // HSI/2 is 4 MHz, x16 = 64. APB1 gets 32 and the ADC about 10.7, both allowed.
             Pll(c, 0, 16);
             c.apb1Divider = 2;
             c.adcDivider = 6;
         }),
         {}},
        {"STM32F103xx at 64 MHz from HSI/2 with USB used",
         F103([](auto& c) {
             Pll(c, 0, 16);
             c.apb1Divider = 2;
             c.adcDivider = 6;
             c.usbUsed = true;
         }),
         {"USBCLK: не ровно 48 МГц"}},
        {"STM32F103xx at 72 MHz, USB used at its 48 MHz",
         F103([](auto& c) {
             F103At72(c);
             c.usbUsed = true;
         }),
         {}},
        {"STM32F103xx at 72 MHz with APB1 undivided",
         F103([](auto& c) {
             F103At72(c);
             // Overrides the divider `F103At72` has just set: PCLK1 becomes 72 MHz, and nothing
             // else changes.
             c.apb1Divider = 1;
         }),
         {"PCLK1: выше 36 МГц"}},
        {"STM32F103xx, PLL x9 from a 16 MHz crystal, USB used",
         F103([](auto& c) {
             F103At72(c);
             // Twice the crystal doubles every clock: 144 MHz from the PLL, 72 on APB1, 24 at the
             // ADC and 96 at USB.
             c.hseMHz = 16;
             c.usbUsed = true;
         }),
         {"PLLCLK: выше 72 МГц", "SYSCLK: выше 72 МГц", "HCLK: выше 72 МГц", "PCLK1: выше 36 МГц",
          "PCLK2: выше 72 МГц", "ADCCLK: выше 14 МГц", "USBCLK: не ровно 48 МГц"}},
        {"STM32F103xx, PLL x2 from HSI/2", F103([](auto& c) { Pll(c, 0, 2); }), {"PLLCLK: ниже 16 МГц"}},
        {"STM32F103xx, a 30 MHz crystal no list offers, into the PLL",
         F103([](auto& c) {
             F103At72(c);
             c.hseMHz = 30;
             // 30 x 2 = 60 MHz is a valid PLL output, so only the crystal and the PLL input are
             // reported.
             c.pllMul = 2;
         }),
         {"HSE: выше 16 МГц", "Вход PLL: выше 25 МГц"}},
    };
    return cases;
}

} // namespace

TEST(ClockLimitBreaches, NamesEveryBrokenLimitInTheOrderOfTheTree) {
    for (const BreachCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> breaches = ClockLimitBreaches(c.project);
        // Stops the test on a different count, because the loop below indexes `starts` by the
        // position in `breaches`.
        ASSERT_EQ(breaches.size(), c.starts.size()) << (breaches.empty() ? "" : breaches.front());
        for (std::size_t i = 0; i < breaches.size(); ++i)
            EXPECT_TRUE(breaches[i].starts_with(c.starts[i] + " — ")) << breaches[i];
    }
}

// The list says what the red read-outs' tool tips say, word for word; only
// the STM32F100xx bus clocks, whose limit SYSCLK's read-out marks, and the
// crystal, which has no read-out, add lines of their own.
TEST(ClockLimitBreaches, TextsAreThoseOfTheRedReadouts) {
    for (const BreachCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const bool f103 = c.project.clock.deviceIsF103();
        const vornesk::clock::ClockTree tree =
            vornesk::clock::ComputeClockTree(TreeSettingsOf(c.project.clock));
        // Collected from the PLL input down to USB; the comparison below is by position, so the
        // breaches must come in this order too.
        std::vector<std::string> redTips;
        for (const vornesk::clock::Readout* readout : {&tree.pllInput, &tree.pllClk, &tree.sysClk, &tree.hclk,
                                                       &tree.pclk1, &tree.pclk2, &tree.adcClk, &tree.usbClk})
            if (readout->overLimit)
                redTips.push_back(readout->tip);
        std::vector<std::string> ownLines;
        for (const std::string& breach : ClockLimitBreaches(c.project)) {
            // On the STM32F103xx the bus clocks are not skipped: their breaches must match the
            // tips of their own read-outs.
            const bool unmarked = breach.starts_with("HSE:") || (!f103 && breach.starts_with("PCLK"));
            if (!unmarked)
                ownLines.push_back(breach);
        }
        EXPECT_EQ(ownLines, redTips);
    }

    // The example a user met: 128 MHz on a 24 MHz line, in full.
    const Project example = F100([](auto& c) {
        Pll(c, 8, 16);
        c.apb1Divider = 2;
    });
    // The loop above leaves out the PCLK lines of this device line, so their full wording is
    // checked only here.
    EXPECT_EQ(ClockLimitBreaches(example),
              (std::vector<std::string>{
                  "PLLCLK: выше 24 МГц — предел STM32F100xx. Выход PLL работает только в этих пределах.",
                  "SYSCLK: выше 24 МГц — предел STM32F100xx. Наибольшая частота ядра.",
                  "HCLK: выше 24 МГц — предел STM32F100xx. Наибольшая частота шины AHB: ядра, памяти и DMA.",
                  "PCLK1: выше 24 МГц — предел STM32F100xx. Наибольшая частота шины APB1; шина не бывает "
                  "быстрее SYSCLK, поэтому этот предел отмечает SYSCLK.",
                  "PCLK2: выше 24 МГц — предел STM32F100xx. Наибольшая частота шины APB2; шина не бывает "
                  "быстрее SYSCLK, поэтому этот предел отмечает SYSCLK.",
                  "ADCCLK: выше 12 МГц — предел STM32F100xx. АЦП преобразует с заявленной точностью только "
                  "на этих частотах.",
              }));
}
