// The USART's baud rate register and the clock limits of whole projects,
// worked out from the clocks the chip runs, not from the read-outs' cut
// texts.

#include "project/Project.h"
#include "project/ProjectLimits.h"
#include "project/ProjectTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

using namespace vornesk::project;
using vornesk::clock::Frequency;
using vornesk::clock::SysClkSource;

namespace {

std::string Shown(const Frequency& clock) {
    return std::to_string(clock.numerator()) + "/" + std::to_string(clock.denominator()) + " Hz";
}

// The register value as RM0008 defines it, found by trying every one: the
// BRR whose USARTDIV = BRR / 16 lies nearest clock / (16 × baud), the larger
// one on a tie; nothing when the clock is below 16 × baud (USARTDIV < 1) or
// even 0xFFFF is too fast. |BRR / 16 − num / (16 × den × baud)| compares as
// |BRR × den × baud − num|, all whole numbers.
std::optional<std::uint64_t> NearestSixteenth(const Frequency& clock, std::uint64_t baud) {
    const std::uint64_t num = clock.numerator();
    const std::uint64_t step = clock.denominator() * baud;
    if (num < 16 * step)
        return std::nullopt;
    std::uint64_t best = 0;
    std::uint64_t bestDistance = UINT64_MAX;
    for (std::uint64_t brr = 0x0010; brr <= 0x10000; ++brr) {
        const std::uint64_t at = brr * step;
        const std::uint64_t distance = at > num ? at - num : num - at;
        if (distance <= bestDistance) {
            best = brr;
            bestDistance = distance;
        }
    }
    if (best > 0xFFFF)
        return std::nullopt;
    return best;
}

Project WithClock(DeviceLine device, int usart, const std::function<void(ClockPageSettings&)>& set) {
    Project p;
    p.clock.device = device;
    set(p.clock);
    p.usarts.front().usart = usart;
    return p;
}

void PllFromHse(ClockPageSettings& c, int hseMHz, int prediv1, int mul) {
    c.hseMHz = hseMHz;
    c.prediv1 = prediv1;
    c.pllFromHse = true;
    c.pllMul = mul;
    c.sysClk = SysClkSource::Pll;
}

struct ClockCase {
    const char* name;
    Project project;
    Frequency busClock; // the USART's, worked out by hand
    const char* readout;
};

// Bus clocks whose read-outs are cut or whose chain of read-outs drifts from
// the clock, and the common whole ones.
const std::vector<ClockCase>& ClockCases() {
    static const std::vector<ClockCase> cases = {
        {"STM32F103xx HSI, AHB /512", WithClock(DeviceLine::F103, 1, [](auto& c) { c.ahbDivider = 512; }),
         Frequency::Hz(15'625), "0.015MHz"},
        {"STM32F100xx 24 MHz / 9 x 6",
         WithClock(DeviceLine::F100, 1, [](auto& c) { PllFromHse(c, 24, 9, 6); }), Frequency::MHz(16),
         "15.99MHz"},
        {"STM32F100xx 24 MHz / 9 x 6, AHB /512",
         WithClock(DeviceLine::F100, 1,
                   [](auto& c) {
                       PllFromHse(c, 24, 9, 6);
                       c.ahbDivider = 512;
                   }),
         Frequency::Hz(31'250), "0.031MHz"},
        {"STM32F100xx 12 MHz / 7 x 14",
         WithClock(DeviceLine::F100, 1, [](auto& c) { PllFromHse(c, 12, 7, 14); }), Frequency::MHz(24),
         "23.99MHz"},
        {"STM32F100xx 12 MHz / 8 = 1.5 MHz x 11, AHB /4, APB1 /16, USART2",
         WithClock(DeviceLine::F100, 2,
                   [](auto& c) {
                       PllFromHse(c, 12, 8, 11);
                       c.ahbDivider = 4;
                       c.apb1Divider = 16;
                   }),
         Frequency::Ratio(2'062'500, 8), "0.257MHz"},
        {"STM32F100xx 8 MHz / 3 x 9, USART3",
         WithClock(DeviceLine::F100, 3, [](auto& c) { PllFromHse(c, 8, 3, 9); }), Frequency::MHz(24),
         "23.99MHz"},
        {"STM32F103xx HSI/2 x 16, AHB /512, APB1 /16, USART2",
         WithClock(DeviceLine::F103, 2,
                   [](auto& c) {
                       c.pllMul = 16;
                       c.sysClk = SysClkSource::Pll;
                       c.ahbDivider = 512;
                       c.apb1Divider = 16;
                   }),
         Frequency::Ratio(15'625, 2), "7812Hz"},
        {"STM32F103xx 72 MHz, USART1",
         WithClock(DeviceLine::F103, 1,
                   [](auto& c) {
                       PllFromHse(c, 8, 1, 9);
                       c.apb1Divider = 2;
                   }),
         Frequency::MHz(72), "72MHz"},
        {"STM32F103xx 72 MHz, USART2 on 36 MHz",
         WithClock(DeviceLine::F103, 2,
                   [](auto& c) {
                       PllFromHse(c, 8, 1, 9);
                       c.apb1Divider = 2;
                   }),
         Frequency::MHz(36), "36MHz"},
    };
    return cases;
}

} // namespace

TEST(ExactClock, UsartGetsTheExactBusClockAndThePageItsReadout) {
    for (const ClockCase& c : ClockCases()) {
        SCOPED_TRACE(c.name);
        const auto settings = UsartSettingsOf(c.project, c.project.usarts.front());
        EXPECT_EQ(settings.clock, c.busClock) << Shown(settings.clock);
        EXPECT_EQ(settings.clockReadout, c.readout);
    }
}

TEST(ExactClock, BrrIsTheNearestSixteenthOfTheExactClock) {
    for (const ClockCase& c : ClockCases()) {
        for (const unsigned long baud :
             {300ul, 1200ul, 9600ul, 19200ul, 57600ul, 115200ul, 921600ul, 4'500'000ul}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(baud) + " baud");
            Project project = c.project;
            project.usarts.front().baudRate = std::to_string(baud);
            const std::optional<std::uint64_t> expected = NearestSixteenth(c.busClock, baud);
            const auto code = UsartCodeOf(project, project.usarts.front());
            ASSERT_EQ(code.ok(), expected.has_value()) << (code ? code->baudRate.brrText : code.error());
            if (!expected)
                continue;
            EXPECT_EQ(code->baudRate.brr, *expected);
            // The error as the page gives it: how far the programmed rate is
            // off the asked one, in percent of the programmed rate.
            const long double programmed = c.busClock.hz() / static_cast<long double>(*expected);
            EXPECT_NEAR(static_cast<double>(code->baudRate.error),
                        static_cast<double>(100 * (programmed - baud) / programmed), 1e-9);
        }
    }
}

// What the cut read-out once gave: 0.015 MHz / 300 = 50 = 0x0032, 312.5
// baud, 4 % off; the clock itself is 15625 Hz, 52.08 sixteenths, and 0x0034
// gives 300.48 baud.
TEST(ExactClock, HsiOver512At300BaudIsNotWorkedOutFromItsReadout) {
    Project project = ClockCases().front().project;
    project.usarts.front().baudRate = "300";
    const auto code = UsartCodeOf(project, project.usarts.front());
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_EQ(code->baudRate.brrText, "0x0034");
    EXPECT_EQ(code->baudRate.errorText, "0.16");
    bool written = false;
    for (const std::string& line : code->lines)
        written = written || line.find("USART1->BRR   =   0x0034;") != std::string::npos;
    EXPECT_TRUE(written);
}

// A clock exactly at a bound of its line is within it, whatever its cut
// read-out shows; one step beyond is not.
TEST(ExactClock, LimitsAreJudgedOnTheExactClock) {
    const struct {
        const char* name;
        Project project;
        std::vector<std::string> breaches; // how each begins
    } cases[] = {
        {"STM32F100xx PLL at 16 MHz: 24 MHz / 9 x 6 shows 15.99MHz",
         WithClock(DeviceLine::F100, 1, [](auto& c) { PllFromHse(c, 24, 9, 6); }),
         {}},
        {"STM32F100xx PLL at 24 MHz: 12 MHz / 7 x 14 shows 23.99MHz",
         WithClock(DeviceLine::F100, 1, [](auto& c) { PllFromHse(c, 12, 7, 14); }),
         {}},
        {"STM32F100xx 24 MHz / 9 x 5: 13.3 MHz is below 16",
         WithClock(DeviceLine::F100, 1, [](auto& c) { PllFromHse(c, 24, 9, 5); }),
         {"PLLCLK: ниже 16 МГц"}},
        {"STM32F100xx 12 MHz / 7 x 15: 25.7 MHz is above 24",
         WithClock(DeviceLine::F100, 1, [](auto& c) { PllFromHse(c, 12, 7, 15); }),
         {"PLLCLK: выше 24 МГц", "SYSCLK: выше 24 МГц", "HCLK: выше 24 МГц", "PCLK1: выше 24 МГц",
          "PCLK2: выше 24 МГц", "ADCCLK: выше 12 МГц"}},
        {"STM32F103xx 72 MHz with USB /1.5 at 48",
         WithClock(DeviceLine::F103, 1,
                   [](auto& c) {
                       PllFromHse(c, 12, 1, 6);
                       c.apb1Divider = 2;
                       c.adcDivider = 6;
                       c.usbDivideBy1_5 = true;
                   }),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> breaches = ClockLimitBreaches(c.project);
        ASSERT_EQ(breaches.size(), c.breaches.size()) << (breaches.empty() ? "" : breaches.front());
        for (std::size_t i = 0; i < breaches.size(); ++i)
            EXPECT_TRUE(breaches[i].starts_with(c.breaches[i] + " — ")) << breaches[i];
    }
}
