// The board: what the firmware will run when its pages are put together, and
// the warnings where one page counts on another that the firmware does not
// give it.

#include "project/Board.h"
#include "project/Firmware.h"
#include "project/PinMap.h"
#include "project/ProjectLimits.h"
#include "project/ProjectSamples.h"
#include "project/ProjectTexts.h"
#include "timer/TimerSolver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vornesk::project::BoardWarning;
using vornesk::project::PinPage;
using vornesk::project::Project;
using vornesk::project::WarningKind;
using vornesk::rtc::RtcSource;

// The default project with its changes.
Project With(const std::function<void(Project&)>& change) {
    // Each call starts from a fresh default project, so a change made for one row cannot leak into
    // another.
    Project p;
    change(p);
    return p;
}

// Sets only the fields the warnings depend on; buffer size, element size and interrupts keep their
// defaults unless the row changes them.
vornesk::dma::DmaSettings Channel(int channel, const char* request, bool readFromMemory) {
    vornesk::dma::DmaSettings d;
    d.channel = channel;
    d.request = request;
    d.readFromMemory = readFromMemory;
    return d;
}

// Turns the list into text, one line per warning, so that a mismatch prints readably and the order
// of the warnings is compared along with their content.
std::string Describe(const std::vector<BoardWarning>& warnings) {
    std::string text;
    // The kind is written as its enumerator's number. The expected texts of the timer test below
    // contain these numbers, so reordering WarningKind means changing them too.
    for (const BoardWarning& w : warnings)
        text += std::to_string(static_cast<int>(w.kind)) + " " +
                std::string(vornesk::project::PinPageTitle(w.page)) + ": " + w.text + "\n";
    return text;
}

// Each row changes the default project in one respect and gives the complete list expected, so an
// extra warning fails the row as surely as a missing one. Rows that expect an empty list mark
// where a warning must stop: a neighbouring setting that is fine, or a page left out of the
// firmware.
TEST(BoardWarnings, EachThatTheFirmwareWouldNotDoAsItsPagesSay) {
    const struct {
        const char* name;
        Project project;
        std::vector<BoardWarning> expected;
    } cases[] = {
        {"the window's start state", Project{}, {}},
        {"USART2's transmit channel while the list holds USART1 alone",
         With([](Project& p) { p.dmaChannels = {Channel(7, "USART2_TX", true)}; }),
         {{WarningKind::Unconfigured, PinPage::Dma,
           "DMA1, канал 7: запрос USART2_TX, а USART2 нет в списке страницы USART: USART2 не тактируется, и "
           "DMAT в USART2->CR3 не запишется — канал не получит запросов"}}},
        {"USART1's receive channel with the USART page left out of the firmware",
         With([](Project& p) {
             p.dmaChannels = {Channel(5, "USART1_RX", false)};
             // USART1 is still in the list, but no code of its page goes into the firmware, so the
             // channel is warned of just as if the USART were absent.
             p.firmware.usart = false;
         }),
         {{WarningKind::Unconfigured, PinPage::Dma,
           "DMA1, канал 5: запрос USART1_RX, а страницы USART нет в прошивке: USART1 не тактируется, и DMAR "
           "в "
           "USART1->CR3 не запишется — канал не получит запросов"}}},
        {"ADC1's channel, which no page sets up",
         With([](Project& p) { p.dmaChannels = {Channel(1, "ADC1", false)}; }),
         {{WarningKind::Unconfigured, PinPage::Dma,
           "DMA1, канал 1: запрос ADC1, а АЦП ADC1 не настраивает ни одна страница — канал не получит "
           "запросов"}}},
        {"a transmit request reading the peripheral",
         With([](Project& p) { p.dmaChannels = {Channel(4, "USART1_TX", false)}; }),
         {{WarningKind::DirectionAgainst, PinPage::Dma,
           "DMA1, канал 4: запрос USART1_TX передаёт из памяти в USART1, а направление — чтение из "
           "периферии"}}},
        {"a receive request reading the memory",
         With([](Project& p) { p.dmaChannels = {Channel(5, "USART1_RX", true)}; }),
         {{WarningKind::DirectionAgainst, PinPage::Dma,
           "DMA1, канал 5: запрос USART1_RX принимает из USART1 в память, а направление — чтение из "
           "памяти"}}},
        {"ADC1 reading the memory: both",
         With([](Project& p) { p.dmaChannels = {Channel(1, "ADC1", true)}; }),
         {{WarningKind::Unconfigured, PinPage::Dma,
           "DMA1, канал 1: запрос ADC1, а АЦП ADC1 не настраивает ни одна страница — канал не получит "
           "запросов"},
          {WarningKind::DirectionAgainst, PinPage::Dma,
           "DMA1, канал 1: запрос ADC1 принимает из ADC1 в память, а направление — чтение из памяти"}}},
        {"the RTC on HSE/128 while SYSCLK runs from HSI",
         With([](Project& p) { p.rtcs.front().source = RtcSource::HseDiv128; }),
         {{WarningKind::StoppedClock, PinPage::Rtc,
           "RTC: источник HSE/128, а HSE не запущен — InitClk его не запускает: SYSCLK и PLL не от HSE, а "
           "«вкл» "
           "у HSE не отмечен; RtcInit вернёт 2, часы стоят"}}},
        {"the RTC on HSE/128 with the clock page left out, though its route runs HSE",
         With([](Project& p) {
             p.rtcs.front().source = RtcSource::HseDiv128;
             p.clock.sysClk = vornesk::clock::SysClkSource::Hse;
             // SYSCLK from HSE is enough to keep the RTC's source running in a later row. Here the
             // same route does not count, because the code that would start the crystal is not in
             // the firmware, and the text names that reason instead.
             p.firmware.clock = false;
         }),
         {{WarningKind::StoppedClock, PinPage::Rtc,
           "RTC: источник HSE/128, а HSE не запущен — страницы Тактирование нет в прошивке; RtcInit вернёт "
           "2, часы стоят"}}},
        {"USART3 on a low-density STM32F103",
         With([](Project& p) {
             // The device line on the clock page and the part name are separate settings, so both
             // are changed to keep the project consistent.
             p.clock.device = vornesk::project::DeviceLine::F103;
             p.firmware.device = "STM32F103C6";
             p.usarts.front().usart = 3;
             // The channels go because one that asks for a USART no longer in the list would add a
             // warning of its own, and the row is about the missing USART3 alone.
             p.dmaChannels.clear();
         }),
         {{WarningKind::Missing, PinPage::Usart,
           "USART3: нет у STM32F103C6 — у него два USART (USART1 и USART2)"}}},
        {"USART3 on a low-density STM32F100",
         With([](Project& p) {
             p.firmware.device = "STM32F100R6";
             p.usarts.front().usart = 3;
             p.dmaChannels.clear();
         }),
         {{WarningKind::Missing, PinPage::Usart,
           "USART3: нет у STM32F100R6 — у него два USART (USART1 и USART2)"}}},
        {"a group and an action on a port the 64-pin package lacks",
         With([](Project& p) {
             p.gpio.groups.front().port = 'E';
             // A group and an output action both name port E, yet one warning is expected: a
             // missing port is reported once, not for each item that uses it.
             p.gpio.outputs.front().port = 'E';
         }),
         {{WarningKind::Missing, PinPage::Gpio, "порта GPIOE нет в корпусе LQFP64 (STM32F100RB)"}}},
        {"an input action on PC0, which the Blue Pill's LQFP48 lacks",
         vornesk::testing::F103At72MHz(),
         {{WarningKind::Missing, PinPage::Gpio, "GpioInput: вывода PC0 нет в корпусе LQFP48 (STM32F103C8)"}}},
        {"DMA buffers and the stack over 4 KiB of RAM",
         With([](Project& p) {
             p.firmware.device = "STM32F100C4";
             // 1537 elements of 2 bytes are 3074 bytes, and with the 1024 bytes of stack 4098,
             // just over the 4096 available. One element fewer would fit exactly.
             p.dmaChannels.front().bufferSize = "1537";
             p.dmaChannels.front().memorySize = 1; // 16 bits: 3074 bytes
         }),
         {{WarningKind::RamOverflow, PinPage::Dma,
           "DMA1: буферы (3074 байт) и стек (1024 байт) больше ОЗУ STM32F100C4 (4096 байт) — прошивка не "
           "соберётся"}}},
        {"DMA buffers and the stack filling 4 KiB of RAM exactly",
         With([](Project& p) {
             p.firmware.device = "STM32F100C4";
             // 3072 bytes and the 1024 of the stack make 4096. Reaching the size of the RAM is
             // allowed; only going beyond it is warned of.
             p.dmaChannels.front().bufferSize = "3072";
         }),
         {}},
        {"a USART whose clock its page switches off",
         With([](Project& p) {
             p.usarts.front().usart = 2;
             // The page still writes CR1, but the registers of a peripheral without its clock do
             // not take writes, hence the warning about the order.
             p.usarts.front().clockOn = false;
             p.dmaChannels.clear();
         }),
         {{WarningKind::ClockOffEarly, PinPage::Usart,
           "USART2: тактирование выключено до настройки CR1 — UE, TE, RE не запишутся"}}},
        {"the RTC on HSE/128 with SYSCLK from the crystal",
         With([](Project& p) {
             p.rtcs.front().source = RtcSource::HseDiv128;
             // With SYSCLK taken from HSE the clock code has to start the crystal anyway, so
             // HSE/128 runs and nothing is reported.
             p.clock.sysClk = vornesk::clock::SysClkSource::Hse;
         }),
         {}},
        {"the RTC on HSE/128 with SYSCLK from HSI and HSE's вкл box ticked",
         With([](Project& p) {
             p.rtcs.front().source = RtcSource::HseDiv128;
             // Here SYSCLK stays on HSI, and the tick box alone makes the clock code start HSE for
             // the RTC.
             p.clock.hseOn = true;
         }),
         {}},
        {"what the DMA page would be warned of, the DMA page left out",
         With([](Project& p) {
             // Both channels would be warned of with the page present: ADC1 is set up by no page
             // and reads the wrong way, and USART2 is not in the list and its transmit request
             // reads the peripheral.
             p.dmaChannels = {Channel(1, "ADC1", true), Channel(7, "USART2_TX", false)};
             p.firmware.dma = false;
         }),
         {}},
        {"USART3 and a USART off, the USART page left out",
         With([](Project& p) {
             p.firmware.device = "STM32F100R6";
             p.usarts.front().usart = 3;
             p.usarts.front().clockOn = false;
             p.dmaChannels.clear();
             // The same part and settings bring a Missing warning in an earlier row; without the
             // page no code touches the USART, so nothing is left to warn of.
             p.firmware.usart = false;
         }),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the texts and not the structures lets a failure show both lists in full.
        EXPECT_EQ(Describe(vornesk::project::BoardWarnings(c.project)), Describe(c.expected));
    }
}

// Without the clock page the chip keeps the reset clock: HSI 8 MHz on every
// bus. The USART's BRR is that clock's, and the clock page's limits are not
// the chip's.
TEST(Board, WithoutTheClockPageTheChipRunsTheResetHsi) {
    // One project is used throughout and only the firmware flag for the clock page is switched, so
    // each change in the results comes from that page being in or out.
    Project p;
    p.clock.sysClk = vornesk::clock::SysClkSource::Pll; // HSI/2 x 6 = 24 MHz
    p.clock.pllMul = 6;
    p.usarts.front().baudRate = "115200";
    // Takes the value from the code generated for the USART page, which shows that the page itself
    // works from the board's clock and not from the clock page's settings.
    const auto brr = [](const Project& project) {
        return vornesk::project::UsartCodeOf(project, project.usarts.front()).value().baudRate.brr;
    };
    // 208.3 is rounded to 208, which is 0xD0.
    EXPECT_EQ(brr(p), 0xD0U); // 24 MHz / 115200 = 208.3
    EXPECT_EQ(vornesk::project::BoardOf(p).tree.clocks.pclk2, vornesk::clock::Frequency::MHz(24));

    p.firmware.clock = false;
    // The same baud rate now needs 69.4, rounded to 69, which is 0x45. A BRR still computed for 24
    // MHz would make the port run at about a third of its rate.
    EXPECT_EQ(brr(p), 0x45U); // 8 MHz / 115200 = 69.4
    const vornesk::project::Board board = vornesk::project::BoardOf(p);
    for (const auto* clock : {&board.tree.clocks.sysClk, &board.tree.clocks.hclk, &board.tree.clocks.pclk1,
                              &board.tree.clocks.pclk2})
        EXPECT_EQ(*clock, vornesk::clock::Frequency::MHz(8));
    // After reset the ADC prescaler of the STM32F1 divides PCLK2 by 2, so 8 MHz gives 4 MHz.
    EXPECT_EQ(board.tree.clocks.adcClk, vornesk::clock::Frequency::MHz(4));
    // The settings still ask for the PLL, but without the page's code nothing starts it.
    EXPECT_FALSE(board.oscillators.pll);

    // A tree far over the STM32F100's 24 MHz: its breaches are the page's,
    // not the chip's, while the page stays out.
    p.clock.pllMul = 16;
    // HSI/2 × 16 is 64 MHz on paper. The chip stays at 8 MHz, so no limit is broken until the page
    // goes back in.
    EXPECT_TRUE(vornesk::project::ClockLimitBreaches(p).empty());
    p.firmware.clock = true;
    EXPECT_FALSE(vornesk::project::ClockLimitBreaches(p).empty());
}

// A page left out of the firmware claims nothing: its pins are free for a
// group, and its conflicts go with it.
TEST(Board, PagesLeftOutClaimNoPin) {
    // Only the number of conflicts matters here, since each row is built to have exactly one.
    const auto conflicts = [](const Project& p) { return vornesk::project::PinConflicts(p).size(); };
    const struct {
        const char* name;
        // The first function puts a group on a pin another page needs; the second takes one of the
        // two pages out of the firmware.
        std::function<void(Project&)> set;
        std::function<void(Project&)> leaveOut;
    } cases[] = {
        {"PC14 beside the RTC's LSE", [](Project& p) { p.gpio.groups = {{.port = 'C', .pins = 1U << 14}}; },
         [](Project& p) { p.firmware.rtc = false; }},
        {"PA9 beside USART1's TX", [](Project& p) { p.gpio.groups = {{.port = 'A', .pins = 1U << 9}}; },
         [](Project& p) { p.firmware.usart = false; }},
        {"OSC_IN beside a group on PD0 of a 64-pin chip",
         [](Project& p) {
             // Running from the crystal makes the clock page claim OSC_IN, which on a 64-pin part
             // is the same pin as PD0.
             p.clock.sysClk = vornesk::clock::SysClkSource::Hse;
             p.gpio.groups = {{.port = 'D', .pins = 1U}};
         },
         [](Project& p) { p.firmware.clock = false; }},
        {"a group on the debug port", [](Project& p) { p.gpio.groups = {{.port = 'A', .pins = 1U << 13}}; },
         [](Project& p) { p.firmware.gpio = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        // The start's input action reads PA0, which these groups leave unconfigured.
        p.gpio.inputs.clear();
        p.gpio.input = -1;
        c.set(p);
        // The conflict must be there first, or the zero after leaving the page out would prove
        // nothing.
        EXPECT_EQ(conflicts(p), 1U);
        c.leaveOut(p);
        EXPECT_EQ(conflicts(p), 0U);
    }
    // The crystal left out, PD0 is a port pin again: GpioConfig remaps it.
    Project pd0;
    pd0.clock.sysClk = vornesk::clock::SysClkSource::Hse;
    pd0.gpio.groups = {{.port = 'D', .pins = 1U}};
    // The device is looked up once and used for both checks. That holds because only the clock
    // flag changes in between, not the part name.
    const auto& device = vornesk::project::ProjectDevice(pd0);
    // The group is on PD0, but the crystal holds the pin, so remapping it to the port would take
    // the oscillator's input away.
    EXPECT_FALSE(vornesk::project::NeedsPd01Remap(pd0, device));
    pd0.firmware.clock = false;
    EXPECT_TRUE(vornesk::project::NeedsPd01Remap(pd0, device));
}

// One board with something of every page: its clocked peripherals, DMA
// requests and interrupts, as the next pages' interrupt table will take them.
TEST(Board, ClocksRequestsAndInterruptsOfEveryPage) {
    Project p = vornesk::testing::F103At72MHz(); // HSE, PLL; USART1 with RXNE; RTC second
    // The sample's input action reads PC0, which LQFP48 does not have and which is warned of in
    // the test above. PC13 exists there, so the board can be expected to have no warnings at all.
    p.gpio.inputs.front().pin = 13;
    p.usarts.push_back({});
    // Both channels below ask for USART2, so it has to be in the list, or each would be reported
    // as unconfigured.
    p.usarts.back().usart = 2;
    p.dmaChannels = {Channel(7, "USART2_TX", true), Channel(6, "USART2_RX", false)};
    // Set on channel 6 only, so channel 7 must be missing from the interrupt list.
    p.dmaChannels.back().transferCompleteInterrupt = true;
    // Size code 2 stands for 32-bit elements, so 10 of them take 40 bytes; the warning rows above
    // use code 1 for 16 bits.
    p.dmaChannels.back().memorySize = 2;
    p.dmaChannels.back().bufferSize = "10";
    const vornesk::project::Board board = vornesk::project::BoardOf(p);

    EXPECT_EQ(std::string(board.device->name), "STM32F103C8");
    // HSI stays on beside HSE and the PLL, and LSE runs for the RTC. LSI is the one oscillator
    // expected to be off.
    EXPECT_TRUE(board.oscillators.hsi && board.oscillators.hse && board.oscillators.pll &&
                board.oscillators.lse && !board.oscillators.lsi);
    EXPECT_EQ(board.tree.clocks.pclk1, vornesk::clock::Frequency::MHz(36));
    EXPECT_EQ(board.tree.clocks.pclk2, vornesk::clock::Frequency::MHz(72));

    std::string clocked;
    for (const auto& c : board.clocked)
        clocked +=
            c.name + " " + c.register_ + " " + std::string(vornesk::project::PinPageTitle(c.page)) + "\n";
    // Each clock is listed once, under the page that needs it first: both USARTs have their pins
    // on port A, but GPIOA and AFIO appear a single time. The order follows the pages, so moving a
    // page changes this text.
    EXPECT_EQ(clocked, "GPIOC APB2ENR Порты\n"
                       "GPIOA APB2ENR USART\n"
                       "AFIO APB2ENR USART\n"
                       "USART1 APB2ENR USART\n"
                       "USART2 APB1ENR USART\n"
                       "DMA1 AHBENR DMA1\n"
                       "PWR APB1ENR RTC\n"
                       "BKP APB1ENR RTC\n");

    // ASSERT stops the test here if the size is wrong, before the elements are read by index.
    ASSERT_EQ(board.dmaRequests.size(), 2U);
    EXPECT_EQ(board.dmaRequests[0].peripheral, "USART2");
    EXPECT_EQ(board.dmaRequests[0].direction, vornesk::project::DmaDirection::MemoryToPeripheral);
    EXPECT_EQ(board.dmaRequests[0].buffer, "BuffTxd");
    // This channel keeps the default buffer, which comes to 32 bytes.
    EXPECT_EQ(board.dmaRequests[0].bufferBytes, 32);
    EXPECT_EQ(board.dmaRequests[1].direction, vornesk::project::DmaDirection::PeripheralToMemory);
    EXPECT_EQ(board.dmaRequests[1].buffer, "BuffRxd");
    EXPECT_EQ(board.dmaRequests[1].bufferBytes, 40); // 10 words

    std::string irqs;
    for (const auto& irq : board.interrupts)
        irqs += irq.irq + " " + std::to_string(irq.number) + " " + irq.handler + " " +
                std::string(vornesk::project::PinPageTitle(irq.page)) + "\n";
    // The interrupts are ordered by number and not by page, with the negative number of the core's
    // exception first. USART2 is missing because no interrupt was turned on for it.
    EXPECT_EQ(irqs, "NonMaskableInt_IRQn -14 NMI_Handler Тактирование\n"
                    "RTC_IRQn 3 RTC_IRQHandler RTC\n"
                    "DMA1_Channel6_IRQn 16 DMA1_Channel6_IRQHandler DMA1\n"
                    "USART1_IRQn 37 USART1_IRQHandler USART\n");
    EXPECT_EQ(Describe(board.warnings), "");

    // The firmware without the RTC and DMA pages: neither clocks nor
    // interrupts of theirs.
    p.firmware.rtc = p.firmware.dma = false;
    // A second board is built from the changed project; the first one keeps what it held before.
    const vornesk::project::Board without = vornesk::project::BoardOf(p);
    EXPECT_TRUE(without.dmaRequests.empty());
    EXPECT_FALSE(without.oscillators.lse);
    for (const auto& c : without.clocked)
        EXPECT_TRUE(c.page != PinPage::Rtc && c.page != PinPage::Dma) << c.name;
    // What stays is the clock page's NMI and USART1's line, in that order, so index 1 below is the
    // USART.
    ASSERT_EQ(without.interrupts.size(), 2U);
    EXPECT_EQ(without.interrupts[1].irq, "USART1_IRQn");
}

} // namespace

namespace {

using vornesk::timer::TimerSettings;
using vornesk::timer::TimerUse;

// A board of the device with nothing but its timers.
Project TimersOn(const char* device, std::vector<TimerSettings> timers) {
    // Everything but the timers is emptied or switched off, so the pins, clocks and interrupts
    // found belong to them. The clock page stays in, because a timer's prescaler depends on the
    // clock it sets.
    Project p;
    // The line on the clock page has to match the part name. The default project is already of the
    // STM32F100 line, so only an STM32F103 name needs the change.
    if (std::string_view(device).starts_with("STM32F103"))
        p.clock.device = vornesk::project::DeviceLine::F103;
    p.firmware.device = device;
    p.firmware.gpio = false;
    p.usarts.clear();
    p.dmaChannels.clear();
    p.rtcs.clear();
    p.timers = std::move(timers);
    return p;
}

// Fills in the number and the use, then lets the row adjust the rest. The change comes last, so it
// can override whatever was set before it.
TimerSettings Timer(int number, TimerUse use, const std::function<void(TimerSettings&)>& change = {}) {
    TimerSettings t;
    t.timer = number;
    t.use = use;
    // The default argument is an empty std::function, and calling one throws, so it is tested
    // first.
    if (change)
        change(t);
    return t;
}

vornesk::timer::PwmChannel Pwm(int channel, bool complementary = false) {
    vornesk::timer::PwmChannel c;
    c.channel = channel;
    // A complementary channel also claims its CHxN pin, as TIM1's PA7 beside PA8 on the partial
    // remap.
    c.complementary = complementary;
    return c;
}

// What the board holds of the timer page, one line each.
struct TimerPart {
    std::string claims, clocked, dma, irqs, warnings;
};

// Builds the whole board and keeps the timer page's share of it as text, in the board's own order,
// so the order is checked as well.
TimerPart TimerPartOf(const Project& project) {
    const vornesk::project::Board board = vornesk::project::BoardOf(project);
    TimerPart part;
    for (const auto& claim : board.claims)
        if (claim.page == PinPage::Timer)
            part.claims +=
                std::string("P") + claim.port + std::to_string(claim.bit) + " " + claim.function + "\n";
    // A clock counts for the page it is listed under. In the row with USART3 the USART's own
    // clocks are therefore left out of the expected text.
    for (const auto& c : board.clocked)
        if (c.page == PinPage::Timer)
            part.clocked += c.name + " " + c.register_ + "\n";
    for (const auto& use : board.dmaRequests)
        if (use.page == PinPage::Timer)
            part.dma += "DMA" + std::to_string(use.controller) + " " + std::to_string(use.channel) + " " +
                        use.request + "\n";
    for (const auto& irq : board.interrupts)
        if (irq.page == PinPage::Timer)
            part.irqs += irq.irq + " " + std::to_string(irq.number) + " " + irq.handler + "\n";
    // Warnings are not filtered by page: one that another page raised because of how the row was
    // built would fail the row.
    part.warnings = Describe(board.warnings);
    return part;
}

} // namespace

// Each timer's pins on the mapping of its remap, the clocks its code starts,
// the update request UDE raises, the interrupt its use enables, and what the
// chip cannot do as the page says.
TEST(BoardTimers, PinsClocksRequestsInterruptsAndWarningsOfEachUse) {
    // Makes the change function for a PWM row. Channels and remap are captured by value because
    // the returned function is called after these parameters are gone.
    const auto pwm = [](std::vector<vornesk::timer::PwmChannel> channels, int remap = 0) {
        return [channels, remap](TimerSettings& t) {
            t.channels = channels;
            t.remap = remap;
        };
    };
    const struct {
        const char* name;
        Project project;
        TimerPart expected;
    } cases[] = {
        {"TIM2's PWM on CH1 and CH2 and TIM3's tick on the Blue Pill",
         TimersOn("STM32F103C8", {Timer(2, TimerUse::Pwm, pwm({Pwm(1), Pwm(2)})), Timer(3, TimerUse::TimeBase)}),
         {"PA0 TIM2_CH1\nPA1 TIM2_CH2\n", "GPIOA APB2ENR\nTIM2 APB1ENR\nTIM3 APB1ENR\n", "",
          "TIM3_IRQn 29 TIM3_IRQHandler\n", ""}},
        {"TIM1's CH1 and its complementary output on the partial remap, CH4 without one",
         TimersOn("STM32F103C8", {Timer(1, TimerUse::Pwm, pwm({Pwm(1, true), Pwm(4)}, 1))}),
         {"PA8 TIM1_CH1 (частичный ремап, AFIO_MAPR TIM1_REMAP = 1)\n"
          "PA7 TIM1_CH1N (частичный ремап, AFIO_MAPR TIM1_REMAP = 1)\n"
          "PA11 TIM1_CH4 (частичный ремап, AFIO_MAPR TIM1_REMAP = 1)\n",
          "GPIOA APB2ENR\nAFIO APB2ENR\nTIM1 APB2ENR\n", "", "", ""}},
        {"TIM3's encoder on its full remap, asking DMA1 at each update",
         TimersOn("STM32F103RB", {Timer(3, TimerUse::Encoder, [](TimerSettings& t) {
                      // Remap 3 moves both encoder inputs to PC6 and PC7, which brings in the
                      // clocks of GPIOC and AFIO.
                      t.remap = 3;
                      // Adds the TIM3_UP request on DMA1 channel 3. The encoder enables no
                      // interrupt, so that part stays empty.
                      t.updateDma = true;
                  })}),
         {"PC6 TIM3_CH1 (полный ремап, AFIO_MAPR TIM3_REMAP = 3)\nPC7 TIM3_CH2 (полный ремап, AFIO_MAPR "
          "TIM3_REMAP = 3)\n",
          "GPIOC APB2ENR\nAFIO APB2ENR\nTIM3 APB1ENR\n", "DMA1 3 TIM3_UP\n", "", ""}},
        {"capture on TI2 of TIM1 with its interrupt: the capture/compare line",
         TimersOn("STM32F103C8", {Timer(1, TimerUse::Capture, [](TimerSettings& t) { t.captureChannel = 2; })}),
         {"PA9 TIM1_CH2\n", "GPIOA APB2ENR\nTIM1 APB2ENR\n", "", "TIM1_CC_IRQn 27 TIM1_CC_IRQHandler\n", ""}},
        {"TIM1's and TIM8's ticks on the STM32F103: lines of their own",
         TimersOn("STM32F103ZE", {Timer(1, TimerUse::TimeBase), Timer(8, TimerUse::TimeBase)}),
         {"", "TIM1 APB2ENR\nTIM8 APB2ENR\n", "",
          "TIM1_UP_IRQn 25 TIM1_UP_IRQHandler\nTIM8_UP_IRQn 44 TIM8_UP_IRQHandler\n", ""}},
        {"the value line's TIM6 tick asking for DMA, and TIM17's capture",
         TimersOn("STM32F100RB", {Timer(6, TimerUse::TimeBase, [](TimerSettings& t) { t.updateDma = true; }),
                                  Timer(17, TimerUse::Capture, [](TimerSettings& t) { t.remap = 1; })}),
         {"PA7 TIM17_CH1 (ремап, AFIO_MAPR2 TIM17_REMAP = 1)\n", "TIM6 APB1ENR\nGPIOA APB2ENR\nAFIO APB2ENR\nTIM17 APB2ENR\n",
          "DMA1 3 TIM6_UP\n",
          "TIM1_TRG_COM_TIM17_IRQn 26 TIM1_TRG_COM_TIM17_IRQHandler\nTIM6_DAC_IRQn 54 TIM6_DAC_IRQHandler\n", ""}},
        {"TIM6 of the high-density value line asks DMA2",
         TimersOn("STM32F100ZE", {Timer(6, TimerUse::TimeBase, [](TimerSettings& t) {
                      // The same TIM6_UP request goes to DMA1 on the STM32F100RB in the row above
                      // and to DMA2 here, which shows that the part decides the controller.
                      t.updateDma = true;
                      // A tick enables its interrupt by default; switching it off leaves the DMA
                      // request as the only thing to find.
                      t.updateInterrupt = false;
                  })}),
         {"", "TIM6 APB1ENR\n", "DMA2 3 TIM6_UP\n", "", ""}},
        {"PWM and the encoder without interrupts, a tick without its interrupt",
         TimersOn("STM32F103C8", {Timer(4, TimerUse::Pwm), Timer(2, TimerUse::Encoder),
                                  Timer(3, TimerUse::TimeBase, [](TimerSettings& t) { t.updateInterrupt = false; })}),
         {"PB6 TIM4_CH1\nPA0 TIM2_CH1\nPA1 TIM2_CH2\n", "GPIOB APB2ENR\nTIM4 APB1ENR\nGPIOA APB2ENR\nTIM2 APB1ENR\nTIM3 APB1ENR\n",
          "", "", ""}},
        {"timers the device lacks: TIM5 of the line, TIM8 of the other line",
         TimersOn("STM32F103C8", {Timer(5, TimerUse::Pwm)}),
         {"PA0 TIM5_CH1\n", "GPIOA APB2ENR\n", "", "",
          "2 Таймеры: TIM5: нет у STM32F103C8 — у него TIM1–TIM4\n"}},
        {"TIM8 on the value line", TimersOn("STM32F100RB", {Timer(8, TimerUse::Pwm)}),
         {"", "", "", "", "2 Таймеры: TIM8: нет у STM32F100RB — у него TIM1–TIM4, TIM6, TIM7, TIM15–TIM17\n"}},
        {"AFIO values the timers have not: no code, so nothing clocked",
         TimersOn("STM32F103ZE", {Timer(3, TimerUse::Pwm, pwm({Pwm(1)}, 1)),
                                  Timer(6, TimerUse::TimeBase, [](TimerSettings& t) {
                                      // TIM6 has no pins to remap, so any value but 0 is refused.
                                      // A refused timer gets no code, and with it no clock, pin or
                                      // interrupt on the board.
                                      t.remap = 1;
                                      t.updateInterrupt = false;
                                  }),
                                  Timer(8, TimerUse::Pwm, pwm({Pwm(1)}, 2))}),
         {"", "", "", "",
          "2 Таймеры: TIM3: TIM3_REMAP = 1 не бывает — есть 0 (без ремапа), 2 (частичный ремап), 3 (полный "
          "ремап)\n"
          "2 Таймеры: TIM6: у таймера нет ни выводов, ни ремапа — значения ремапа 1 не бывает, только 0\n"
          "2 Таймеры: TIM8: ремапа у таймера нет — значения ремапа 2 не бывает, только 0 (без ремапа)\n"}},
        {"an update request where the timer has none",
         TimersOn("STM32F100ZE", {Timer(12, TimerUse::TimeBase, [](TimerSettings& t) {
                      // The timer itself works and keeps its clock; only the request is missing,
                      // so the DMA part is empty and a warning says that UDE has no effect.
                      t.updateDma = true;
                      t.updateInterrupt = false;
                  })}),
         {"", "TIM12 APB1ENR\n", "", "",
          "2 Таймеры: TIM12: запроса DMA по обновлению у таймера нет — UDE ничего не запросит\n"}},
        {"TIM2's update request on the channel the DMA page sets up for USART3_TX",
         [] {
             // TIM2_UP and USART3_TX share DMA1 channel 2, and the hardware joins the requests of
             // a channel, so each update would also move a byte of the USART's transfer.
             Project p = TimersOn("STM32F103C8", {Timer(2, TimerUse::TimeBase, [](TimerSettings& t) {
                                      t.updateDma = true;
                                      t.updateInterrupt = false;
                                  })});
             p.usarts = {{}};
             // USART3 is in the list, and its channel below reads from memory, so the clash with
             // TIM2 remains the only warning.
             p.usarts.front().usart = 3;
             p.dmaChannels = {Channel(2, "USART3_TX", true)};
             return p;
         }(),
         {"", "TIM2 APB1ENR\n", "DMA1 2 TIM2_UP\n", "",
          "8 Таймеры: TIM2: запрос TIM2_UP приходит в DMA1, канал 2, а этот канал страница DMA1 настраивает для "
          "USART3_TX — канал получит оба запроса, и передачи USART3_TX пойдут и по обновлениям TIM2\n"}},
        {"TIM1's update and TIM16 on the value line: one vector",
         TimersOn("STM32F100RB", {Timer(1, TimerUse::TimeBase), Timer(16, TimerUse::TimeBase)}),
         {"", "TIM1 APB2ENR\nTIM16 APB2ENR\n", "",
          "TIM1_UP_TIM16_IRQn 25 TIM1_UP_TIM16_IRQHandler\nTIM1_UP_TIM16_IRQn 25 TIM1_UP_TIM16_IRQHandler\n",
          "7 Таймеры: TIM1 и TIM16: у их прерываний один вектор, TIM1_UP_TIM16_IRQHandler, и timer.c определил бы "
          "его дважды — оставьте прерывание одному из них и проверяйте в его обработчике флаги обоих\n"}},
        {"TIM1's PWM beside TIM16's tick: TIM1 takes no line of TIM16's",
         TimersOn("STM32F100RB", {Timer(1, TimerUse::Pwm), Timer(16, TimerUse::TimeBase)}),
         {"PA8 TIM1_CH1\n", "GPIOA APB2ENR\nTIM1 APB2ENR\nTIM16 APB2ENR\n", "",
          "TIM1_UP_TIM16_IRQn 25 TIM1_UP_TIM16_IRQHandler\n", ""}},
        {"a rate that is no number: the plan's own reason, and no code to clock anything",
         TimersOn("STM32F103C8", {Timer(2, TimerUse::TimeBase, [](TimerSettings& t) {
                      // An empty frequency gives the plan nothing to compute. The expected text
                      // takes its reason from TypedFrequency, so the wording is kept in one place
                      // and the row checks that it is passed on.
                      t.frequency = "";
                      t.updateInterrupt = false;
                  })}),
         {"", "", "", "", "6 Таймеры: TIM2: " + vornesk::timer::TypedFrequency("").error() + ".\n"}},
        {"the timer page left out of the firmware",
         [] {
             // With the page in the firmware these timers would be warned of: TIM8 is missing on
             // this part, and TIM1's update shares a vector with TIM16.
             Project p = TimersOn("STM32F100RB", {Timer(1, TimerUse::TimeBase), Timer(16, TimerUse::Capture),
                                                  Timer(8, TimerUse::Pwm)});
             // The timers stay in the project; only the flag keeps them off the board, and every
             // part of the result must be empty.
             p.firmware.timer = false;
             return p;
         }(),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The board is built once per row, and the five parts are compared one by one, so a
        // failure names the part that differs and the others are still checked.
        const TimerPart found = TimerPartOf(c.project);
        EXPECT_EQ(found.claims, c.expected.claims);
        EXPECT_EQ(found.clocked, c.expected.clocked);
        EXPECT_EQ(found.dma, c.expected.dma);
        EXPECT_EQ(found.irqs, c.expected.irqs);
        EXPECT_EQ(found.warnings, c.expected.warnings);
    }
}
