// The register model and the harness themselves: small hand-written texts that
// show each behaviour the generator tests lean on, so that a model that stopped
// catching a fault would be noticed here first.
#include "device/DeviceHarness.h"

#include "dma/GenDmaCode.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vornesk::device {
namespace {

using text::CmsisHeader;

// Matches a piece of a fault message and says nothing about other faults in the run. Tests that
// must also rule out extra faults compare run.faults with a whole list instead.
bool HasFault(const DeviceRun& run, const std::string& piece) {
    // An empty fault list gives false, so a run without faults can't satisfy an expected message.
    // An empty piece would match the first fault there is, so pass a piece that tells one message
    // from another.
    return std::any_of(run.faults.begin(), run.faults.end(),
                       [&](const std::string& f) { return f.find(piece) != std::string::npos; });
}

// The lock sequence for pin 0: the pin's bit, then the key bit written 1, 0, 1, then two reads.
// The GPIO test relies on the positions: it replaces element 0 to lock another pin and takes the
// first four elements to drop the reads, so a line added or moved here changes what those cases
// test.
const std::vector<std::string> kLockPin0 = {
    "  GPIOA->LCKR|=  GPIO_LCKR_LCK0;",
    "  GPIOA->LCKR|=  GPIO_LCKR_LCKK;",
    "  GPIOA->LCKR&= ~GPIO_LCKR_LCKK;",
    "  GPIOA->LCKR|=  GPIO_LCKR_LCKK;",
    "  tmp = GPIOA->LCKR;",
    "  tmp = GPIOA->LCKR;",
};

// Takes a by value, so a shared text such as kLockPin0 stays as it was when it is the first
// argument. The result is a's lines followed by b's, and repeated lines are kept, so calls can be
// nested to build a longer program in order.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs the lock sequence whole, twice, before a reconfiguration and cut short. Together the cases
// show that the port's first complete sequence fixes which pins are locked, that later writes to
// those pins are lost, and that pins left out stay writable.
TEST(HardwareModel, GpioLockKeyLocksOnlyWhatTheFirstSequenceHeld) {
    std::vector<std::string> lockPin10 = kLockPin0;
    // Changes just the pin bit. The key steps stay the same, since the key belongs to the port and
    // not to a single pin.
    lockPin10[0] = "  GPIOA->LCKR|=  GPIO_LCKR_LCK10;";
    // Needed before the port is touched: a GPIO write with its enable bit off is lost and
    // reported, so without this line LCKR would stay 0 in each case.
    const std::vector<std::string> clock = {"  RCC->APB2ENR |= RCC_APB2ENR_IOPAEN;"};
    // One line for a locked pin and one for an unlocked pin in the same text. Pin 0 has its CNF
    // bits in CRL, pin 10 in CRH, so the two results can be read from separate registers.
    const std::vector<std::string> reconfigure = {"  GPIOA->CRL &= ~GPIO_CRL_CNF0;",
                                                  "  GPIOA->CRH &= ~GPIO_CRH_CNF10;"};
    // A case lists its name, the text under test, the names that text defines, a setup and the
    // statements that run it. An empty setup leaves the model in its reset state.
    DeviceBatch batch(
        "model_lock", Line::F103,
        {
            {"one sequence per pin",
             WrapInFunction("f", Concat(Concat(clock, kLockPin0), lockPin10)),
             {"f"},
             "",
             "f();"},
            {"all pins, then one sequence",
             WrapInFunction("f", Concat(Concat(clock, {"  GPIOA->LCKR|=  GPIO_LCKR_LCK10;"}), kLockPin0)),
             {"f"},
             "",
             "f();"},
            {"lock, then reconfigure",
             WrapInFunction("f", Concat(Concat(clock, kLockPin0), reconfigure)),
             {"f"},
             "",
             "f();"},
            {"key without the reads",
             WrapInFunction("f", Concat(clock, {kLockPin0.begin(), kLockPin0.begin() + 4})),
             {"f"},
             "",
             "f();"},
        });
    // The index i is the place of the case in the table above, and the switch depends on it. A
    // case put in the middle shifts the numbers of those after it, and a case without a label here
    // would run with nothing checked.
    RunEach(batch, [](std::size_t i, const DeviceRun& run) {
        switch (i) {
        case 0:
            // LCKK at bit 16 and LCK0 at bit 0 make 0x10001. Pin 10's bit 0x400 is missing because
            // its sequence came after the port was locked.
            EXPECT_EQ(run.reg("GPIOA.LCKR"), 0x10001u);
            EXPECT_TRUE(HasFault(run, "GPIOA.LCKR written after the port was locked"));
            break;
        case 1:
            // Bit 10 was set before the key sequence began, so the sequence holds both pins:
            // 0x10000 + 0x400 + 0x1 = 0x10401.
            EXPECT_EQ(run.reg("GPIOA.LCKR"), 0x10401u);
            break;
        case 2:
            // 0x44444444 is the reset value of CRL and CRH, one hex digit per pin. Pin 0's digit
            // is the lowest of CRL and must still be 4 after the attempt to clear CNF0.
            EXPECT_EQ(run.reg("GPIOA.CRL"), 0x44444444u) << "a locked pin keeps its configuration";
            // Pin 10 is the third digit of CRH, counted from pin 8 at the bottom. Clearing its CNF
            // bits turns that 4 into 0, which gives 0x44444044.
            EXPECT_EQ(run.reg("GPIOA.CRH"), 0x44444044u) << "pin 10 was not locked";
            break;
        case 3:
            // The pin bit written first is kept, but bit 16 must be absent. This fails if the
            // model locked on the three key writes alone.
            EXPECT_EQ(run.reg("GPIOA.LCKR"), 0x1u) << "no read, no lock";
            break;
        }
    });
}

// Starts the PLL from a working and a dead HSE, and waits for a PLL that was never turned on. The
// wait loops must end by the model's ready bits, by the text's own timeout, or by the model's
// report of a hang.
TEST(HardwareModel, ClockReadyBitsSwitchAndFlashWaitStates) {
    // A whole function instead of WrapInFunction, because the result of start() is checked. It
    // sets no flash wait states and clears PLLMULL after the PLL has started; both are there to
    // draw the two faults case 0 expects. TimeOut bounds the HSE wait, so a dead crystal ends in
    // return 1 and not in a hang.
    const std::vector<std::string> startHse = {
        "unsigned char start(void)",
        "{",
        "  unsigned long int TimeOut = 10000;",
        "  RCC->CR |= RCC_CR_HSEON;",
        "  while((RCC->CR & RCC_CR_HSERDY)==0)",
        "  if(TimeOut) TimeOut--; else break;",
        "  if(TimeOut==0) return 1;",
        "  RCC->CFGR |= RCC_CFGR_PLLSRC | RCC_CFGR_PLLMULL9;",
        "  RCC->CR |= RCC_CR_PLLON;",
        "  while((RCC->CR & RCC_CR_PLLRDY)==0) {}",
        "  RCC->CFGR |= RCC_CFGR_SW_PLL;",
        "  RCC->CFGR &= ~RCC_CFGR_PLLMULL;",
        "  return 0;",
        "}",
    };
    // No line sets PLLON, so PLLRDY can't come and the loop has no way out of its own. The case
    // shows that such a wait comes back as a result the test can check.
    const std::vector<std::string> pllWithoutOn =
        WrapInFunction("f", {"  while((RCC->CR & RCC_CR_PLLRDY)==0) {}"});
    // The first two cases run the same text and differ in the setup, which stops the HSE before
    // start() is called. hw_value stores the return value under a name, and run.value reads it
    // back by that name.
    DeviceBatch batch(
        "model_clock", Line::F103,
        {
            {"working HSE", startHse, {"start"}, "", "hw_value(\"start\", start());"},
            {"dead HSE", startHse, {"start"}, "hw.hse_dead = 1;", "hw_value(\"start\", start());"},
            {"PLLRDY without PLLON", pllWithoutOn, {"f"}, "", "f();"},
        });
    RunEach(batch, [](std::size_t i, const DeviceRun& run) {
        switch (i) {
        case 0:
            EXPECT_EQ(run.value("start"), 0u);
            // SW in bits 1:0 is 2 for the PLL and SWS in bits 3:2 repeats it: 0x2 + 0x8 = 0xA. A
            // model that left SWS at 0 would give 0x2.
            EXPECT_EQ(run.reg("RCC.CFGR") & 0xFu, 0xAu) << "SWS follows SW once the PLL is ready";
            // The mask covers bits 21:18. A multiplier of 9 is coded as 7, and 7 << 18 is
            // 0x1C0000, so the value must survive the text's attempt to clear the field.
            EXPECT_EQ(run.reg("RCC.CFGR") & 0x3C0000u, 0x1C0000u) << "PLLMUL stays while the PLL runs";
            // An 8 MHz HSE times 9.
            EXPECT_EQ(run.clocks.at("SYSCLK"), 72000000u);
            // start() leaves FLASH->ACR alone, so the switch to 72 MHz happens with the latency
            // still 0.
            EXPECT_TRUE(HasFault(run, "SYSCLK 72000000 Hz runs with 0 flash wait states"));
            EXPECT_TRUE(HasFault(run, "PLL configuration written while the PLL runs"));
            break;
        case 1:
            EXPECT_EQ(run.value("start"), 1u);
            // Bit 17 is HSERDY. It has to stay 0 with a dead HSE, which shows that start()
            // returned 1 through its timeout.
            EXPECT_EQ(run.reg("RCC.CR") & 0x20000u, 0u);
            break;
        case 2:
            // hungOn is empty for a run that finished. For a run that hung it names the register
            // being polled, as the RTC test checks with RTC.CRL.
            EXPECT_NE(run.hungOn, "") << "the wait never ends";
            break;
        }
    });
}

// The bus clocks against the line's limits after every single write of RCC:
// a divider written after the switch to a fast PLL leaves its bus too fast
// for a moment, though the end state is within every limit; the same lines
// with the dividers first are fine. A field cleared before it is set counts
// as one write too.
TEST(HardwareModel, BusClocksStayWithinTheirLimitsAfterEveryWriteOfRcc) {
    // Everything up to a ready PLL, without the switch to it, so that the divider lines can go on
    // either side of the switch. The two wait states come first; without them the runs would add a
    // flash fault to the lists compared below.
    const std::vector<std::string> pll72 = {
        "  FLASH->ACR |= FLASH_ACR_LATENCY_2;",
        "  RCC->CR |= RCC_CR_HSEON;",
        "  while((RCC->CR & RCC_CR_HSERDY)==0) {}",
        "  RCC->CFGR |= RCC_CFGR_PLLSRC | RCC_CFGR_PLLMULL9;",
        "  RCC->CR |= RCC_CR_PLLON;",
        "  while((RCC->CR & RCC_CR_PLLRDY)==0) {}",
    };
    // From 72 MHz these give PCLK1 = 72 / 2 = 36 MHz and ADCCLK = 72 / 6 = 12 MHz. They are two
    // separate writes, so the limits are looked at between them too.
    const std::vector<std::string> divide = {"  RCC->CFGR |= RCC_CFGR_PPRE1_DIV2;",
                                             "  RCC->CFGR |= RCC_CFGR_ADCPRE_DIV6;"};
    // The wait for SWS = 0x08 makes sure SYSCLK really is the PLL before the lines that follow, so
    // a divider placed after this block meets the fast clock.
    const std::vector<std::string> toPll = {"  RCC->CFGR |= RCC_CFGR_SW_PLL;",
                                            "  while((RCC->CFGR&RCC_CFGR_SWS)!=0x08){}"};
    // With ADCPRE cleared the divider is back at 2, so ADCCLK is 72 / 2 = 36 MHz until the second
    // line restores 12 MHz.
    const std::vector<std::string> clearAdc = {"  RCC->CFGR &= ~RCC_CFGR_ADCPRE;",
                                               "  RCC->CFGR |= RCC_CFGR_ADCPRE_DIV6;"};
    // The three texts end with the same dividers and the same clocks. What sets them apart is the
    // faults on the way there.
    DeviceBatch f103("model_bus_limits", Line::F103,
                     {
                         {"switch, then divide",
                          WrapInFunction("f", Concat(Concat(pll72, toPll), divide)),
                          {"f"},
                          "",
                          "f();"},
                         {"divide, then switch",
                          WrapInFunction("f", Concat(Concat(pll72, divide), toPll)),
                          {"f"},
                          "",
                          "f();"},
                         {"ADC divider cleared and set at 72 MHz",
                          WrapInFunction("f", Concat(Concat(Concat(pll72, divide), toPll), clearAdc)),
                          {"f"},
                          "",
                          "f();"},
                     });
    // The clock checks apply to each of the three cases alike, which shows that looking at the end
    // state alone would miss the faults.
    RunEach(f103, [](std::size_t i, const DeviceRun& run) {
        EXPECT_EQ(run.clocks.at("PCLK1"), 36000000u);
        EXPECT_EQ(run.clocks.at("PCLK2"), 72000000u) << "at its limit, not above";
        EXPECT_EQ(run.clocks.at("ADCCLK"), 12000000u);
        // One list per case, in table order. In the first case ADCCLK is still 36 MHz after the
        // PPRE1 write, yet its fault is expected once: a clock that stays too fast isn't listed
        // again for a write that leaves it unchanged.
        const std::vector<std::vector<std::string>> faults = {
            {"PCLK1 72000000 Hz above its 36000000 Hz limit",
             "ADCCLK 36000000 Hz above its 14000000 Hz limit"},
            {},
            {"ADCCLK 36000000 Hz above its 14000000 Hz limit"}};
        // Compares the whole list, so an extra fault, a missing one or another order fails.
        EXPECT_EQ(run.faults, faults[i]);
    });

    // The value line: 24 MHz everywhere and ADCCLK 12 MHz are its limits.
    const auto pllFromHsi = [](const char* multiplier) {
        // PLLSRC is left at 0, which feeds the PLL from HSI / 2 = 4 MHz. The multiplier is written
        // before PLLON because the model reports a PLL configuration written while the PLL runs.
        return WrapInFunction("f", {"  RCC->CFGR |= " + std::string(multiplier) + ";",
                                    "  RCC->CR |= RCC_CR_PLLON;", "  while((RCC->CR & RCC_CR_PLLRDY)==0) {}",
                                    "  RCC->CFGR |= RCC_CFGR_SW_PLL;"});
    };
    // The pair sits on both sides of the limit: 4 MHz x 6 = 24 MHz is just allowed, and x 7 = 28
    // MHz is the next step above it.
    DeviceBatch f100("model_bus_limits_vl", Line::F100,
                     {
                         {"HSI/2 x6 = 24 MHz, ADC / 2", pllFromHsi("RCC_CFGR_PLLMULL6"), {"f"}, "", "f();"},
                         {"HSI/2 x7 = 28 MHz", pllFromHsi("RCC_CFGR_PLLMULL7"), {"f"}, "", "f();"},
                     });
    RunEach(f100, [](std::size_t i, const DeviceRun& run) {
        if (i == 0) {
            // ADCPRE was never written, so the divider is 2 and 24 / 2 = 12 MHz, exactly at the
            // limit. Being equal to the limit must not count as a fault.
            EXPECT_EQ(run.clocks.at("ADCCLK"), 12000000u);
            EXPECT_EQ(run.faults, std::vector<std::string>{});
        } else {
            // The single write of SW moves the whole clock tree. With the bus dividers untouched,
            // HCLK, PCLK1 and PCLK2 run at 28 MHz like SYSCLK, and ADCCLK at 28 / 2 = 14 MHz, so
            // one write is expected to give five faults in this order.
            EXPECT_EQ(run.faults,
                      (std::vector<std::string>{"SYSCLK 28000000 Hz above its 24000000 Hz limit",
                                                "HCLK 28000000 Hz above its 24000000 Hz limit",
                                                "PCLK1 28000000 Hz above its 24000000 Hz limit",
                                                "PCLK2 28000000 Hz above its 24000000 Hz limit",
                                                "ADCCLK 14000000 Hz above its 12000000 Hz limit"}));
        }
    });
}

// Checks registers that don't simply keep what is written to them: clear registers that act on
// other bits, a port that loses a write made before its clock is on, and a USART data register
// that sends on a write and receives on a read.
TEST(HardwareModel, FlagsClearByWritingAndWritesNeedTheirClock) {
    // The setup places flags straight into DMA1->ISR and RCC->CIR, so the text starts with
    // something to clear. It also turns DMA1EN on, since the write to IFCR would otherwise be
    // lost. In the USART case the setup hands over the byte 0x5A before the text has enabled the
    // receiver.
    DeviceBatch batch(
        "model_flags", Line::F100,
        {
            {"IFCR and CIR",
             WrapInFunction("f", {"  DMA1->IFCR |= DMA_IFCR_CTCIF4;", "  RCC->CIR |= RCC_CIR_CSSC;"}),
             {"f"},
             "RCC->AHBENR = RCC_AHBENR_DMA1EN;\nDMA1->ISR = DMA_ISR_GIF4 | DMA_ISR_TCIF4 | "
             "DMA_ISR_TCIF5;\nRCC->CIR = RCC_CIR_CSSF;",
             "f();"},
            {"GPIO before its clock",
             WrapInFunction("f", {"  GPIOB->CRL = 0;", "  RCC->APB2ENR |= RCC_APB2ENR_IOPBEN;"}),
             {"f"},
             "",
             "f();"},
            {"USART send and receive",
             WrapInFunction("f", {"  RCC->APB1ENR |= RCC_APB1ENR_USART2EN;",
                                  "  USART2->CR1 |= USART_CR1_UE | USART_CR1_TE | USART_CR1_RE;",
                                  "  USART2->DR = 0x41;", "  while((USART2->SR & USART_SR_TC)==0) {}",
                                  "  while((USART2->SR & USART_SR_RXNE)==0) {}",
                                  "  hw_value(\"rx\", USART2->DR);"}),
             {"f"},
             "hw_usart_receive(2, 0x5A);",
             "f();"},
        });
    RunEach(batch, [](std::size_t i, const DeviceRun& run) {
        switch (i) {
        case 0:
            // The setup leaves 0x23000: GIF4 at bit 12, TCIF4 at bit 13 and TCIF5 at bit 17.
            // CTCIF4 takes away 0x2000 alone, which leaves 0x21000.
            EXPECT_EQ(run.reg("DMA1.ISR"), 0x21000u) << "GIF4 and channel 5's flag stay";
            // IFCR keeps nothing, so a text that uses |= on it reads 0 and clears no more than the
            // flag it names.
            EXPECT_EQ(run.reg("DMA1.IFCR"), 0u);
            // CSSC clears CSSF, and the clear bit itself isn't kept either, so the register ends
            // at 0.
            EXPECT_EQ(run.reg("RCC.CIR"), 0u);
            break;
        case 1:
            // The port keeps its reset value although its clock is turned on one line later: a
            // lost write isn't made up for.
            EXPECT_EQ(run.reg("GPIOB.CRL"), 0x44444444u);
            EXPECT_TRUE(HasFault(run, "GPIOB.CRL written while IOPBEN is off"));
            break;
        case 2:
            // The text wrote 0x41 to DR and reads 0x5A from it, so sending and receiving must not
            // share one stored value.
            EXPECT_EQ(run.value("rx"), 0x5Au);
            // One event for one write of DR. The received byte adds no event of its own.
            EXPECT_EQ(run.events, std::vector<std::string>{"USART2 sent 0x41"});
            // Bit 5 is RXNE. The read inside hw_value was the one that cleared it.
            EXPECT_EQ(run.reg("USART2.SR") & 0x20u, 0u) << "reading DR clears RXNE";
            break;
        }
    });
}

// A peripheral whose enable bit is off takes no write and reads as 0, and the
// model reports either access: the RTC behind the backup interface (BKPEN),
// and a write into it also behind its own clock (RTCEN).
TEST(HardwareModel, AnUnclockedPeripheralTakesNoAccessAndReadsAsZero) {
    const struct {
        const char* name;
        // The text reads the register under test into tmp as its last step, so tmp shows what a
        // program would see and not what the model holds inside.
        std::vector<std::string> lines;
        // Runs before the text, and its own accesses aren't reported: USART3->BRR gets 0x45 here
        // with USART3EN off, while the expected list holds just the text's read. The nonzero value
        // matters, since a read of 0 then proves the gate and not an empty register.
        const char* setup;
        // The exact list in order of access. A |= on an unclocked register is a read and then a
        // write, so it gives two faults. An empty list is a check too: the rows with the enable
        // bit set must pass without a report.
        std::vector<std::string> faults;
        // The value of tmp after the run: 0 where the peripheral is unclocked or the write was
        // lost. In the clocked rows it is the real content, such as 0x4 for USART1_REMAP at bit 2
        // of MAPR.
        std::uint64_t tmp;
    } rows[] = {
        {"USART3 read without USART3EN",
         {"  tmp = USART3->BRR;"},
         "USART3->BRR = 0x45;",
         {"USART3.BRR read while USART3EN is off"},
         0},
        {"USART1 written without USART1EN",
         {"  USART1->CR3 |= USART_CR3_DMAT;", "  tmp = USART1->CR3;"},
         "",
         {"USART1.CR3 read while USART1EN is off", "USART1.CR3 written while USART1EN is off",
          "USART1.CR3 read while USART1EN is off"},
         0},
        {"DMA1 written without DMA1EN",
         {"  DMA1_Channel4->CNDTR = 5;", "  tmp = DMA1_Channel4->CNDTR;"},
         "",
         {"DMA1_Channel4.CNDTR written while DMA1EN is off", "DMA1_Channel4.CNDTR read while DMA1EN is off"},
         0},
        {"BKP read without BKPEN",
         {"  tmp = BKP->DR1;"},
         "BKP->DR1 = 0x1234;",
         {"BKP.DR1 read while BKPEN is off"},
         0},
        {"RTC read without BKPEN", {"  tmp = RTC->CRL;"}, "", {"RTC.CRL read while BKPEN is off"}, 0},
        {"RTC written without RTCEN",
         {"  RTC->CRH = RTC_CRH_SECIE;", "  tmp = RTC->CRH;"},
         "RCC->APB1ENR = RCC_APB1ENR_PWREN | RCC_APB1ENR_BKPEN;\nPWR->CR = PWR_CR_DBP;",
         {"RTC.CRH written while RTCEN is off"},
         0},
        {"PWR read without PWREN",
         {"  tmp = PWR->CR;"},
         "PWR->CR = PWR_CR_DBP;",
         {"PWR.CR read while PWREN is off"},
         0},
        {"AFIO with AFIOEN",
         {"  AFIO->MAPR |= AFIO_MAPR_USART1_REMAP;", "  tmp = AFIO->MAPR;"},
         "RCC->APB2ENR = RCC_APB2ENR_AFIOEN;",
         {},
         0x4},
        {"GPIOC with IOPCEN",
         {"  tmp = GPIOC->IDR;"},
         "RCC->APB2ENR = RCC_APB2ENR_IOPCEN;\nGPIOC->IDR = 0x2000;",
         {},
         0x2000},
    };
    // One case per row in the same order, so the index handed to the check below also picks the
    // row with the expected results.
    std::vector<DeviceCase> cases;
    for (const auto& row : rows)
        cases.push_back({row.name, WrapInFunction("f", row.lines), {"f"}, row.setup, "f();"});
    // The table is run for both CMSIS headers, and the same expectations hold for each. A row that
    // passes under one header alone therefore fails the test.
    RunEachInEachHeader("model_unclocked", Line::F103, cases, [&](std::size_t i, const DeviceRun& run) {
        EXPECT_EQ(run.faults, rows[i].faults);
        EXPECT_EQ(run.value("tmp"), rows[i].tmp);
    });
}

// A timer as RM0008 14-15 lays it out: an access with its enable bit off is
// lost (APB1 and APB2 timers alike), SR's flags clear only where a 0 is
// written, and UG is an update event: PSC and ARR reach the counter's shadows
// and UIF is set, unless URS keeps UIF for an overflow or UDIS stops the event.
// ARR and its shadow start at 0xFFFF (RM0008's reset value), PSC's at 0.
TEST(HardwareModel, TimerNeedsItsClockClearsFlagsByZeroAndLoadsShadowsOnUpdate) {
    const struct {
        const char* name;
        // The rows of both device lines share this table. The loop below picks them apart, because
        // a batch is built for one line.
        Line line;
        std::vector<std::string> lines;
        const char* setup;
        // The exact fault list. In the TIM7 row the address in the message is the timer's base
        // 0x40001400 plus CCR1's offset 0x34: the header's struct has the member for any timer, so
        // that text compiles and the model has to notice the access.
        std::vector<std::string> faults;
        // The prefix of the register names read back after the run, such as TIM16 for TIM16.PSC.
        const char* timer;
        // The state after the run. psc and arr are what the registers hold, the shadows what the
        // counter works with. In the TIM1 row PSC is 71 while its shadow is still 0, because no
        // update event came. In the row that clears one flag, SR goes from 0x403 to 0x401: CC1IF
        // at bit 1 leaves, UIF and CC2OF stay.
        unsigned sr, psc, arr, pscShadow, arrShadow;
    } rows[] = {
        {"TIM3 written without TIM3EN",
         Line::F103,
         {"  TIM3->PSC = 71;", "  tmp = TIM3->PSC;"},
         "",
         {"TIM3.PSC written while TIM3EN is off", "TIM3.PSC read while TIM3EN is off"},
         "TIM3",
         0,
         0,
         0xFFFF,
         0,
         0xFFFF},
        {"TIM1 with TIM1EN, PSC waits for the update",
         Line::F103,
         {"  TIM1->PSC = 71;", "  TIM1->CR1 |= TIM_CR1_ARPE;", "  TIM1->ARR = 999;"},
         "RCC->APB2ENR = RCC_APB2ENR_TIM1EN;",
         {},
         "TIM1",
         0,
         71,
         999,
         0,
         0xFFFF},
        {"ARR without ARPE goes straight to the counter",
         Line::F100,
         {"  TIM2->ARR = 999;"},
         "RCC->APB1ENR = RCC_APB1ENR_TIM2EN;",
         {},
         "TIM2",
         0,
         0,
         999,
         0,
         999},
        {"UG loads the shadows and sets UIF",
         Line::F100,
         {"  TIM16->PSC = 23;", "  TIM16->CR1 |= TIM_CR1_ARPE;", "  TIM16->ARR = 499;",
          "  TIM16->EGR = TIM_EGR_UG;"},
         "RCC->APB2ENR = RCC_APB2ENR_TIM16EN;",
         {},
         "TIM16",
         0x1,
         23,
         499,
         23,
         499},
        {"UG with URS loads the shadows, no UIF",
         Line::F103,
         {"  TIM8->PSC = 7;", "  TIM8->ARR = 9;", "  TIM8->CR1 |= TIM_CR1_URS;", "  TIM8->EGR = TIM_EGR_UG;"},
         "RCC->APB2ENR = RCC_APB2ENR_TIM8EN;",
         {},
         "TIM8",
         0,
         7,
         9,
         7,
         9},
        {"UG with UDIS is no update event",
         Line::F103,
         {"  TIM4->PSC = 7;", "  TIM4->CR1 |= TIM_CR1_UDIS | TIM_CR1_ARPE;", "  TIM4->ARR = 9;",
          "  TIM4->EGR = TIM_EGR_UG;"},
         "RCC->APB1ENR = RCC_APB1ENR_TIM4EN;",
         {},
         "TIM4",
         0,
         7,
         9,
         0,
         0xFFFF},
        {"SR clears by writing 0, a 1 sets nothing",
         Line::F100,
         {"  TIM6->SR = ~TIM_SR_UIF;"},
         "RCC->APB1ENR = RCC_APB1ENR_TIM6EN;\nTIM6->SR = TIM_SR_UIF;",
         {},
         "TIM6",
         0,
         0,
         0xFFFF,
         0,
         0xFFFF},
        {"SR read-modify-write clears one flag",
         Line::F103,
         {"  TIM2->SR &= ~TIM_SR_CC1IF;"},
         "RCC->APB1ENR = RCC_APB1ENR_TIM2EN;\nTIM2->SR = TIM_SR_UIF | TIM_SR_CC1IF | TIM_SR_CC2OF;",
         {},
         "TIM2",
         0x401,
         0,
         0xFFFF,
         0,
         0xFFFF},
        {"a basic timer has no CCR1",
         Line::F103,
         {"  TIM7->CCR1 = 5;"},
         "RCC->APB1ENR = RCC_APB1ENR_TIM7EN;",
         {"write to 0x40001434, which is no modelled register"},
         "TIM7",
         0,
         0,
         0xFFFF,
         0,
         0xFFFF},
    };
    for (const Line line : {Line::F100, Line::F103}) {
        std::vector<DeviceCase> cases;
        // Maps a case's number within its batch back to its row. The F100 rows are numbers 2, 3
        // and 6 of the table, so case 1 of that batch must be checked against row 3.
        std::vector<std::size_t> index;
        for (std::size_t i = 0; i < std::size(rows); ++i)
            if (rows[i].line == line) {
                // This push and the one to index belong together. If one of them were skipped, the
                // cases after it would be compared with another row's results.
                cases.push_back(
                    {rows[i].name, WrapInFunction("f", rows[i].lines), {"f"}, rows[i].setup, "f();"});
                index.push_back(i);
            }
        RunEachInEachHeader(line == Line::F100 ? "model_timer_f100" : "model_timer_f103", line, cases,
                            [&](std::size_t c, const DeviceRun& run) {
                                // c counts within the batch of one line, so it must go through
                                // index and can't be used on rows directly.
                                const auto& row = rows[index[c]];
                                const std::string t = row.timer;
                                // Compared for the rows without faults as well, so a model that
                                // objected to a correct timer access would fail here.
                                EXPECT_EQ(run.faults, row.faults);
                                EXPECT_EQ(run.reg(t + ".SR"), row.sr);
                                EXPECT_EQ(run.reg(t + ".PSC"), row.psc);
                                EXPECT_EQ(run.reg(t + ".ARR"), row.arr);
                                // The shadows are the model's own names and have no member in the
                                // CMSIS timer struct. A text can't read them, which is why they
                                // are checked through run.reg.
                                EXPECT_EQ(run.reg(t + ".PSC_SHADOW"), row.pscShadow);
                                EXPECT_EQ(run.reg(t + ".ARR_SHADOW"), row.arrShadow);
                                // Holds for each row, also those that wrote UG: the bit triggers
                                // the event and isn't kept.
                                EXPECT_EQ(run.reg(t + ".EGR"), 0u) << "EGR reads as 0";
                            });
    }
}

// The timer names the timer code writes exist for each line under both
// headers' builds (three compilers each), and the two layouts put every
// register at RM0008's offset: a 32-bit layout that lost a word, or a 16-bit
// one that lost a reserved half, moves every register after it.
std::vector<std::string> TimerBitNames() {
    // Names that don't follow the channel pattern are spelled out. Those that repeat per bit or
    // per channel are built in the loops below.
    std::vector<std::string> names = {
        "TIM_CR1_CEN",    "TIM_CR1_UDIS",    "TIM_CR1_URS",     "TIM_CR1_OPM",    "TIM_CR1_DIR",
        "TIM_CR1_CMS",    "TIM_CR1_CMS_0",   "TIM_CR1_CMS_1",   "TIM_CR1_ARPE",   "TIM_CR1_CKD",
        "TIM_CR1_CKD_0",  "TIM_CR1_CKD_1",   "TIM_CR2_CCPC",    "TIM_CR2_CCUS",   "TIM_CR2_CCDS",
        "TIM_CR2_MMS",    "TIM_CR2_MMS_0",   "TIM_CR2_MMS_1",   "TIM_CR2_MMS_2",  "TIM_CR2_TI1S",
        "TIM_CR2_OIS1",   "TIM_CR2_OIS1N",   "TIM_CR2_OIS4",    "TIM_SMCR_SMS",   "TIM_SMCR_SMS_0",
        "TIM_SMCR_SMS_1", "TIM_SMCR_SMS_2",  "TIM_SMCR_TS",     "TIM_SMCR_TS_0",  "TIM_SMCR_TS_1",
        "TIM_SMCR_TS_2",  "TIM_SMCR_MSM",    "TIM_SMCR_ETF",    "TIM_SMCR_ETF_0", "TIM_SMCR_ETF_3",
        "TIM_SMCR_ETPS",  "TIM_SMCR_ETPS_0", "TIM_SMCR_ETPS_1", "TIM_SMCR_ECE",   "TIM_SMCR_ETP",
        "TIM_DIER_UIE",   "TIM_DIER_COMIE",  "TIM_DIER_TIE",    "TIM_DIER_BIE",   "TIM_DIER_UDE",
        "TIM_DIER_COMDE", "TIM_DIER_TDE",    "TIM_SR_UIF",      "TIM_SR_COMIF",   "TIM_SR_TIF",
        "TIM_SR_BIF",     "TIM_EGR_UG",      "TIM_EGR_COMG",    "TIM_EGR_TG",     "TIM_EGR_BG",
        "TIM_CNT_CNT",    "TIM_PSC_PSC",     "TIM_ARR_ARR",     "TIM_RCR_REP",    "TIM_BDTR_DTG",
        "TIM_BDTR_LOCK",  "TIM_BDTR_LOCK_0", "TIM_BDTR_LOCK_1", "TIM_BDTR_OSSI",  "TIM_BDTR_OSSR",
        "TIM_BDTR_BKE",   "TIM_BDTR_BKP",    "TIM_BDTR_AOE",    "TIM_BDTR_MOE",   "TIM_DCR_DBA",
        "TIM_DCR_DBL",    "TIM_DMAR_DMAB",
    };
    for (int bit = 0; bit < 8; ++bit)
        names.push_back("TIM_BDTR_DTG_" + std::to_string(bit));
    // Builds the names that each of the four channels has, with the channel number set into the
    // register name, the field name or both: channel 1 gives TIM_CCR1_CCR1.
    for (int ch = 1; ch <= 4; ++ch) {
        // Channels 1 and 2 have their mode bits in CCMR1, channels 3 and 4 in CCMR2. Channel 3
        // therefore gives TIM_CCMR2_OC3M and not TIM_CCMR1_OC3M.
        const std::string n = std::to_string(ch), ccmr = ch <= 2 ? "TIM_CCMR1_" : "TIM_CCMR2_";
        // Each element of this list has to be a std::string. A bare literal among them would leave
        // the list without a single element type, and the loop would not compile.
        for (const std::string& name :
             {"TIM_DIER_CC" + n + "IE", "TIM_DIER_CC" + n + "DE",   "TIM_SR_CC" + n + "IF",
              "TIM_SR_CC" + n + "OF",   "TIM_EGR_CC" + n + "G",     "TIM_CCER_CC" + n + "E",
              "TIM_CCER_CC" + n + "P",  "TIM_CCR" + n + "_CCR" + n, ccmr + "CC" + n + "S",
              ccmr + "CC" + n + "S_0",  ccmr + "CC" + n + "S_1",    ccmr + "OC" + n + "FE",
              ccmr + "OC" + n + "PE",   ccmr + "OC" + n + "M",      ccmr + "OC" + n + "M_0",
              ccmr + "OC" + n + "M_1",  ccmr + "OC" + n + "M_2",    ccmr + "OC" + n + "CE",
              ccmr + "IC" + n + "PSC",  ccmr + "IC" + n + "PSC_0",  ccmr + "IC" + n + "PSC_1",
              ccmr + "IC" + n + "F",    ccmr + "IC" + n + "F_0",    ccmr + "IC" + n + "F_1",
              ccmr + "IC" + n + "F_2",  ccmr + "IC" + n + "F_3"})
            names.push_back(name);
        // Channel 4 has no complementary output, so CC4NE and CC4NP don't exist. Asking for them
        // would make the whole text fail to compile.
        if (ch < 4) {
            names.push_back("TIM_CCER_CC" + n + "NE");
            names.push_back("TIM_CCER_CC" + n + "NP");
        }
    }
    return names;
}

// Puts each name into one generated function per device line. Names for bits, enables and vectors
// pass by compiling; registers are also checked by the address the compiler gives them.
TEST(HardwareModel, TimerNamesExistUnderBothHeadersAtTheirOffsets) {
    struct Timer {
        const char* name;
        const char* enable; // RCC_APBxENR_TIMnEN
        // The timer's base address. The expected address of a register is this plus its offset, so
        // TIM1's BDTR is 0x40012C00 + 0x44 = 0x40012C44.
        std::uint32_t base;
    };
    // The timers checked for both lines. Those of one line alone stand in the rows below.
    const std::vector<Timer> common = {
        {"TIM1", "RCC_APB2ENR_TIM1EN", 0x40012C00},   {"TIM2", "RCC_APB1ENR_TIM2EN", 0x40000000},
        {"TIM3", "RCC_APB1ENR_TIM3EN", 0x40000400},   {"TIM4", "RCC_APB1ENR_TIM4EN", 0x40000800},
        {"TIM5", "RCC_APB1ENR_TIM5EN", 0x40000C00},   {"TIM6", "RCC_APB1ENR_TIM6EN", 0x40001000},
        {"TIM7", "RCC_APB1ENR_TIM7EN", 0x40001400},   {"TIM12", "RCC_APB1ENR_TIM12EN", 0x40001800},
        {"TIM13", "RCC_APB1ENR_TIM13EN", 0x40001C00}, {"TIM14", "RCC_APB1ENR_TIM14EN", 0x40002000},
    };
    const struct {
        Line line;
        std::vector<Timer> timers;
        // Interrupt names that differ between the lines, because the same vector is shared with
        // other peripherals: the value line has TIM1_UP_TIM16_IRQn where the F103 has
        // TIM1_UP_IRQn.
        std::vector<std::string> vectors;
    } rows[] = {
        {Line::F100,
         {{"TIM15", "RCC_APB2ENR_TIM15EN", 0x40014000},
          {"TIM16", "RCC_APB2ENR_TIM16EN", 0x40014400},
          {"TIM17", "RCC_APB2ENR_TIM17EN", 0x40014800}},
         {"TIM1_BRK_TIM15_IRQn", "TIM1_UP_TIM16_IRQn", "TIM1_TRG_COM_TIM17_IRQn", "TIM12_IRQn", "TIM13_IRQn",
          "TIM14_IRQn", "TIM6_DAC_IRQn"}},
        {Line::F103,
         {{"TIM8", "RCC_APB2ENR_TIM8EN", 0x40013400},
          {"TIM9", "RCC_APB2ENR_TIM9EN", 0x40014C00},
          {"TIM10", "RCC_APB2ENR_TIM10EN", 0x40015000},
          {"TIM11", "RCC_APB2ENR_TIM11EN", 0x40015400}},
         {"TIM1_BRK_IRQn", "TIM1_UP_IRQn", "TIM1_TRG_COM_IRQn", "TIM8_BRK_IRQn", "TIM8_UP_IRQn",
          "TIM8_TRG_COM_IRQn", "TIM8_CC_IRQn", "TIM6_IRQn"}},
    };
    // Each register's offset in RM0008's register map.
    const std::pair<const char*, std::uint32_t> offsets[] = {
        {"CR1", 0x00},  {"CR2", 0x04},   {"SMCR", 0x08},  {"DIER", 0x0C}, {"SR", 0x10},
        {"EGR", 0x14},  {"CCMR1", 0x18}, {"CCMR2", 0x1C}, {"CCER", 0x20}, {"CNT", 0x24},
        {"PSC", 0x28},  {"ARR", 0x2C},   {"RCR", 0x30},   {"CCR1", 0x34}, {"CCR2", 0x38},
        {"CCR3", 0x3C}, {"CCR4", 0x40},  {"BDTR", 0x44},  {"DCR", 0x48},  {"DMAR", 0x4C},
    };
    for (const auto& row : rows) {
        std::vector<Timer> timers = common;
        timers.insert(timers.end(), row.timers.begin(), row.timers.end());
        std::vector<std::string> lines;
        // The assignment is there to make the compiler look the name up. The value stored in tmp
        // isn't checked.
        for (const std::string& name : TimerBitNames())
            lines.push_back("  tmp = " + name + ";");
        // The vector names common to both lines; the row adds its own after them.
        for (const char* name :
             {"TIM1_CC_IRQn", "TIM2_IRQn", "TIM3_IRQn", "TIM4_IRQn", "TIM5_IRQn", "TIM7_IRQn"})
            lines.push_back("  tmp = " + std::string(name) + ";");
        for (const std::string& name : row.vectors)
            lines.push_back("  tmp = " + name + ";");
        for (const Timer& t : timers) {
            lines.push_back("  tmp = " + std::string(t.enable) + ";");
            // Takes the register's address without reading the register. That is why no timer
            // clock has to be on, and why the fault list further down must be empty.
            for (const auto& [reg, offset] : offsets)
                lines.push_back("  hw_value(\"" + std::string(t.name) + "." + reg + "\", (uintptr_t)&" +
                                t.name + "->" + reg + ");");
        }
        // One case holds all the lines, so a single unknown name fails the build of the whole
        // text. The compiler's message then tells which name it was.
        RunEachInEachHeader(row.line == Line::F100 ? "model_timer_names_f100" : "model_timer_names_f103",
                            row.line, {{"timer names", WrapInFunction("f", lines), {"f"}, "", "f();"}},
                            [&](std::size_t, const DeviceRun& run) {
                                EXPECT_EQ(run.faults, std::vector<std::string>{});
                                // The values are looked up by the same timer and register strings
                                // that the text stored them under. A change to the spelling in one
                                // place has to be made in the other.
                                for (const Timer& t : timers)
                                    for (const auto& [reg, offset] : offsets)
                                        EXPECT_EQ(run.value(std::string(t.name) + "." + reg), t.base + offset)
                                            << t.name << "->" << reg;
                            });
    }
}

// The RTC as RM0008 18.3 describes it: a configuration write is carried out
// by the RTC's own clock once CNF is cleared, and RTOFF is 0 until it is done
// (CNF set again before that is refused, a read of CNT gives the old value);
// without a running clock it never completes. A system reset clears RTC_CRH,
// RTC_CRL's flags with RSF, PWR_CR and the clock enables, and keeps the
// backup domain; CNT read before RSF came back gives a stale value.
TEST(HardwareModel, RtcWritesCompleteWithRtoffAndAResetKeepsTheBackupDomain) {
    // The order matters: PWR's clock has to run before DBP can be written, and DBP has to be set
    // before BDCR takes a write. The text doesn't wait for the LSE itself, so a dead one shows up
    // later, at the wait for RTOFF.
    const std::string start = "  RCC->APB1ENR |= RCC_APB1ENR_PWREN | RCC_APB1ENR_BKPEN;\n"
                              "  PWR->CR |= PWR_CR_DBP;\n"
                              "  RCC->BDCR |= RCC_BDCR_LSEON;\n"
                              "  RCC->BDCR |= RCC_BDCR_RTCSEL_LSE | RCC_BDCR_RTCEN;";
    const std::string rtoff = "  while((RTC->CRL & RTC_CRL_RTOFF) == 0) {}";
    // Builds one configuration write of the counter's low half. With wait it is the full
    // procedure, with a poll of RTOFF before and after; without it, the bare CNF, CNTL, CNF steps
    // that the cases for a hasty program need.
    const auto write = [&](const char* value, bool wait) {
        // The text ends without a line break, so a caller that appends more has to put one in
        // between.
        return std::string(wait ? rtoff + "\n" : "") + "  RTC->CRL |= RTC_CRL_CNF;\n  RTC->CNTL = " + value +
               ";\n  RTC->CRL &= ~RTC_CRL_CNF;" + (wait ? "\n" + rtoff : "");
    };
    // Splits a text into the lines WrapInFunction takes. The part after the last line break is
    // added in any case, so a text without a break gives one line and a text that ends in one
    // gives an empty last line.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::string::size_type at = 0, end;
        // end is set inside the condition and is the position of the next break. The loop stops at
        // the first search that finds none, and the rest of the text is left for the line after
        // the loop.
        while ((end = text.find('\n', at)) != std::string::npos) {
            out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        out.push_back(text.substr(at));
        return out;
    };
    const auto f = [&](const std::string& body) { return WrapInFunction("f", lines(body)); };
    // The reset case reads CNTL twice after the reset, once at once and once after RSF is back. It
    // saves APB1ENR first, because the next statement writes BKPEN into it and the register's end
    // value would no longer show what the reset did.
    DeviceBatch batch(
        "model_rtc", Line::F103,
        {
            {"two writes with RTOFF",
             f(start + "\n" + write("1", true) + "\n" + write("2", true)),
             {"f"},
             "",
             "f();"},
            {"second write too soon",
             f(start + "\n" + write("1", false) + "\n" + write("2", false)),
             {"f"},
             "",
             "f();"},
            {"read too soon",
             f(start + "\n" + write("1", false) + "\n  hw_value(\"cnt\", RTC->CNTL);"),
             {"f"},
             "",
             "f();"},
            {"write without a clock", f(start + "\n" + write("1", true)), {"f"}, "hw.lse_dead = 1;", "f();"},
            {"system reset",
             f(start + "\n" + write("5", true) +
               "\n  BKP->DR1 = 0x1234;\n  RTC->CRH |= RTC_CRH_SECIE;\n  NVIC_EnableIRQ(RTC_IRQn);"),
             {"f"},
             "",
             // the reset stops the backup interface's clock, which the RTC is read through
             "f();\nhw_system_reset();\nhw_value(\"APB1ENR after the reset\", RCC->APB1ENR);\n"
             "RCC->APB1ENR = RCC_APB1ENR_BKPEN;\nhw_value(\"stale\", RTC->CNTL);\n"
             "while((RTC->CRL & RTC_CRL_RSF) == 0) {}\nhw_value(\"synchronised\", RTC->CNTL);"},
        });
    RunEach(batch, [](std::size_t i, const DeviceRun& run) {
        switch (i) {
        case 0:
            // Polling RTOFF on both sides of a write is enough for two writes in a row to pass
            // without a fault.
            EXPECT_EQ(run.faults, std::vector<std::string>{});
            EXPECT_EQ(run.reg("RTC.CNTL"), 2u);
            // Bit 5 of CRL is RTOFF. Being set again means the second write was finished by the
            // end of the run.
            EXPECT_NE(run.reg("RTC.CRL") & 0x20u, 0u) << "RTOFF back";
            break;
        case 1:
            // The first write is still under way when CNF is set again. CNF stays 0, so the CNTL
            // write that follows falls outside configuration mode, and the counter keeps the 1 of
            // the first sequence.
            EXPECT_TRUE(HasFault(run, "RTC.CRL CNF set while RTOFF is 0"));
            EXPECT_TRUE(HasFault(run, "RTC.CNTL written outside configuration mode")) << "CNF was refused";
            EXPECT_EQ(run.reg("RTC.CNTL"), 1u);
            break;
        case 2:
            // The text ends its write by clearing CNF and reads CNTL at once, before the RTC has
            // carried the write out.
            EXPECT_TRUE(HasFault(run, "RTC.CNTL read while RTOFF is 0"));
            break;
        case 3:
            // The case runs the same kind of text as the first one, with the LSE stopped by the
            // setup. The name in hungOn shows that the poll of RTOFF is what never ended.
            EXPECT_EQ(run.hungOn, "RTC.CRL") << "RTOFF never comes back";
            break;
        case 4:
            // The exact list also shows that the part before the reset ran without a fault. The
            // value recorded as stale has no expectation of its own; the fault is what marks that
            // read.
            EXPECT_EQ(run.faults, std::vector<std::string>{"RTC.CNTL read before RSF since the reset"});
            // The 5 written before the reset is still there once RSF is set, so the counter was
            // kept and not loaded anew.
            EXPECT_EQ(run.value("synchronised"), 5u);
            // RTCEN 0x8000, RTCSEL 0x100, LSERDY 0x2 and LSEON 0x1 add up to 0x8103.
            EXPECT_EQ(run.reg("RCC.BDCR"), 0x8103u) << "LSE on and ready, LSE selected, RTCEN";
            EXPECT_EQ(run.reg("BKP.DR1"), 0x1234u);
            EXPECT_EQ(run.reg("RTC.CRH"), 0u);
            // The text enabled the RTC's interrupt before the reset, so a 0 here shows that the
            // reset reached the NVIC as well.
            EXPECT_EQ(run.reg("NVIC.ISER0"), 0u);
            EXPECT_EQ(run.reg("PWR.CR"), 0u);
            // Taken in the run right after the reset. At the end of the run the register holds
            // BKPEN again.
            EXPECT_EQ(run.value("APB1ENR after the reset"), 0u);
            EXPECT_EQ(run.events, std::vector<std::string>{"system reset"});
            break;
        }
    });
}

// With PCE the data register shows the received parity bit at the frame's
// top: bit 8 with M, bit 7 without, over the data bits that are left. 0xA4
// holds three ones, 0x24 (its low 7 bits) two.
TEST(HardwareModel, ReceivedParityBitStandsAtTheTopOfTheFrame) {
    const struct {
        const char* name;
        // ORed into the CR1 value next to UE and RE, which is why the row without parity passes
        // "0".
        const char* cr1;
        // What a read of DR gives for the sent 0xA4. With even parity and M, the three ones need a
        // 1 at bit 8: 0x1A4. Without M, the two ones of 0x24 need a 0 at bit 7 for even parity and
        // a 1 for odd, and the latter gives 0xA4 again.
        unsigned dr;
    } cases[] = {
        {"no parity", "0", 0xA4},
        {"even, 9-bit frame", "USART_CR1_M | USART_CR1_PCE", 0x1A4},
        {"odd, 9-bit frame", "USART_CR1_M | USART_CR1_PCE | USART_CR1_PS", 0x0A4},
        {"even, 8-bit frame", "USART_CR1_PCE", 0x24},
        {"odd, 8-bit frame", "USART_CR1_PCE | USART_CR1_PS", 0xA4},
    };
    std::vector<DeviceCase> table;
    // The cases differ in the CR1 bits alone and receive the same byte, so a difference in DR
    // comes from the frame format.
    for (const auto& c : cases)
        table.push_back(
            {c.name,
             WrapInFunction(
                 "f", {"  RCC->APB1ENR |= RCC_APB1ENR_USART2EN;",
                       "  USART2->CR1 |= USART_CR1_UE | USART_CR1_RE | " + std::string(c.cr1) + ";",
                       "  while((USART2->SR & USART_SR_RXNE)==0) {}", "  hw_value(\"rx\", USART2->DR);"}),
             {"f"},
             "hw_usart_receive(2, 0xA4);",
             "f();"});
    // The batch is a temporary that lives until RunEach returns. The check picks its row by i,
    // since table was filled in the order of cases.
    RunEach(DeviceBatch("model_parity", Line::F100, table),
            [&](std::size_t i, const DeviceRun& run) { EXPECT_EQ(run.value("rx"), cases[i].dr); });
}

// Each compiler rejects what the device would not build: a name the header
// does not have, a register, timer or vector of the other device line, and
// the DMA page's text in the names of the other header (DMA_CCR4_EN or
// DMA_CCR_EN).
TEST(HardwareModel, CompilersRejectWhatTheDeviceWouldNotBuild) {
    const auto dma = dma::GenDmaCode(dma::DmaSettings{}); // channel 4
    // Has to stop the test when generation failed, because the rows below read dma->lines.
    ASSERT_TRUE(dma.ok()) << dma.error();
    const struct {
        Line line;
        CmsisHeader header;
        std::vector<std::string> code;
        // A piece the compilers' messages must contain. The two DMA rows begin with the quote mark
        // that stands before a name in those messages, so the name has to start there: 'DMA_CCR_
        // doesn't match a message about 'DMA_CCR4_EN'.
        const char* expected;
    } rows[] = {
        {Line::F103, CmsisHeader::Classic, WrapInFunction("f", {"  RCC->CFGR2 |= RCC_CFGR2_PREDIV1_DIV2;"}),
         "CFGR2"},
        {Line::F100, CmsisHeader::Classic, WrapInFunction("f", {"  RCC->CFGR |= RCC_CFGR_USBPRE;"}),
         "RCC_CFGR_USBPRE"},
        {Line::F103, CmsisHeader::Classic, WrapInFunction("f", {"  GPIOA->CRL |= GPIO_CRL_MODE8;"}),
         "GPIO_CRL_MODE8"},
        {Line::F103, CmsisHeader::Classic, WrapInFunction("f", {"  TIM15->PSC = 0;"}), "TIM15"},
        {Line::F100, CmsisHeader::Current, WrapInFunction("f", {"  RCC->APB2ENR |= RCC_APB2ENR_TIM8EN;"}),
         "RCC_APB2ENR_TIM8EN"},
        {Line::F100, CmsisHeader::Classic, WrapInFunction("f", {"  NVIC_EnableIRQ(TIM1_UP_IRQn);"}),
         "TIM1_UP_IRQn"},
        {Line::F103, CmsisHeader::Current, dma->lines, "'DMA_CCR4_"},
        {Line::F103, CmsisHeader::Classic, text::WithHeaderNames(dma->lines, CmsisHeader::Current),
         "'DMA_CCR_"},
    };
    // A batch per row, since each row may have its own line and header. One shared batch couldn't
    // show which text was turned down.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.expected) + " in the names of " +
                     std::string(text::HeaderFileName(row.header)));
        // The text is compiled and never run, so the names, the setup and the run statements are
        // left empty.
        DeviceBatch batch("model_reject", row.line, {{"wrong name", row.code, {}, "", ""}}, row.header);
        const std::string problems = JoinProblems(batch.compileProblems());
        // Each of the three compilers has to name the case. A single one that let the text through
        // would otherwise go unnoticed behind the others' messages.
        for (const char* compiler : {"host C11", "host C++17", "arm-none-eabi C11"})
            EXPECT_NE(problems.find(std::string(compiler) + ": case \"wrong name\""), std::string::npos)
                << problems;
        // Ties the rejection to the intended name. Without it, a slip elsewhere in the row's text
        // would count as a pass.
        EXPECT_NE(problems.find(row.expected), std::string::npos) << problems;
    }
}

// FLASH_ACR_LATENCY_n are in both headers with other values: wait-state counts
// in the classic one, bits of the field in the current one. A text that keeps
// the classic names under the current header compiles clean and sets the wrong
// wait states; only its registers tell, which is why the device tables compare
// the registers of their two builds.
TEST(HardwareModel, LatencyNamesCompileUnderBothHeadersAndOnlyTheRegistersTellThem) {
    const struct {
        const char* name;
        const char* statement;
        // The value of LATENCY when the text is built with the header its names come from:
        // LATENCY_1 is 1 and LATENCY_2 is 2.
        unsigned classic;   // the wait states the text means
        // In the current header the number counts bits of the field, so LATENCY_1 is 1 << 1 = 2
        // and LATENCY_2 is 1 << 2 = 4.
        unsigned unrenamed; // LATENCY under the current header's values
    } rows[] = {
        {"1 wait state", "  FLASH->ACR |= FLASH_ACR_LATENCY_1;", 1, 2},
        {"2 wait states", "  FLASH->ACR |= FLASH_ACR_LATENCY_2;", 2, 4},
    };
    std::vector<DeviceCase> cases;
    for (const auto& row : rows)
        cases.push_back({row.name, WrapInFunction("f", {row.statement}), {"f"}, "", "f();"});
    // Three builds of the same cases: classic names under the classic header, names changed to
    // suit the current header, and classic names left as they are under the current header. The
    // third is the one that goes wrong.
    const DeviceBatch classic("model_latency", Line::F103, cases);
    const DeviceBatch renamed("model_latency", Line::F103, InHeaderNames(cases, CmsisHeader::Current),
                              CmsisHeader::Current);
    // Has its own batch name, since it shares line and header with the renamed batch and differs
    // in the text alone.
    const DeviceBatch unrenamed("model_latency_unrenamed", Line::F103, cases, CmsisHeader::Current);
    // That the unrenamed batch compiles is part of what is shown here, and the runs below need all
    // three builds.
    for (const DeviceBatch* batch : {&classic, &renamed, &unrenamed})
        ASSERT_TRUE(batch->compileProblems().empty()) << JoinProblems(batch->compileProblems());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        std::string problem;
        const DeviceRun asMeant = classic.run(i, problem);
        const DeviceRun inCurrent = renamed.run(i, problem);
        const DeviceRun wrong = unrenamed.run(i, problem);
        EXPECT_EQ(problem, "");
        EXPECT_EQ(asMeant.reg("FLASH.ACR") & 7u, row.classic);
        // An empty string means the two runs don't differ, so the renamed text has the same effect
        // as the original.
        EXPECT_EQ(RunDifferences(asMeant, "classic", inCurrent, "renamed"), "");
        EXPECT_EQ(wrong.reg("FLASH.ACR") & 7u, row.unrenamed);
        // Checks that the comparison names the register at fault, and not merely that it found
        // some difference.
        EXPECT_NE(RunDifferences(asMeant, "classic", wrong, "unrenamed").find("register FLASH.ACR"),
                  std::string::npos);
        // An equality, so it also demands that there is no such fault in the first row. There
        // LATENCY ends at 2, a valid setting that is merely not the one meant, and the fault list
        // can't reveal it.
        EXPECT_EQ(HasFault(wrong, "LATENCY 4 is a reserved setting"), row.unrenamed == 4);
    }
}

// The interrupt hardware as PM0056 and RM0008 describe it: ISER/ICER and
// ISPR/ICPR are set and clear views of one state each, a priority byte keeps
// its upper 4 bits, AIRCR takes a write only with its key, the SysTick wraps
// every LOAD + 1 clocks with COUNTFLAG (cleared by reading CTRL) and TICKINT
// pending its exception, and an EXTI line reaches PR only through IMR and,
// from a pin, only from the port AFIO_EXTICR routes to it. An EXTI request is
// a level: its NVIC line stays pending while PR is set.
TEST(HardwareModel, InterruptControllerSysTickAndExtiKeepTheCoresRules) {
    // Setup for the pin cases: EXTICR takes no write until AFIO is clocked, as a later row shows.
    const std::string afio = "RCC->APB2ENR = RCC_APB2ENR_AFIOEN;";
    const std::vector<std::string> buttonOnPb2 = {"  AFIO->EXTICR[0] |= AFIO_EXTICR1_EXTI2_PB;",
                                                  "  EXTI->FTSR |= EXTI_FTSR_TR2;",
                                                  "  EXTI->IMR |= EXTI_IMR_MR2;"};
    const struct {
        const char* name;
        Line line;
        std::vector<std::string> lines;
        // setup runs before the text. run usually holds just what comes after f(); a row that
        // needs statements before the call writes f(); itself, as the COUNTFLAG row does to start
        // the counter first.
        std::string setup, run; // run: after f()
        // Registers after the run, by the model's names. A register left out isn't checked, so a
        // row states no more than its subject needs.
        std::vector<std::pair<const char*, std::uint32_t>> registers;
        // Values the text or the run statements stored with hw_value, for what is gone by the end
        // of the run. The COUNTFLAG row reads CTRL twice: 0x10001 first, then 0x1, because the
        // first read cleared the flag.
        std::vector<std::pair<const char*, std::uint64_t>> values;
        // Both lists are compared whole, so a row that leaves them empty states that nothing was
        // reported. An EXTI line enabled in EMR shows up in events and not in PR.
        std::vector<std::string> faults, events;
    } rows[] = {
        {"enable and disable share one state",
         Line::F103,
         {"  NVIC_EnableIRQ(EXTI0_IRQn);", "  NVIC_EnableIRQ(DMA1_Channel4_IRQn);",
          "  NVIC_EnableIRQ(USART1_IRQn);", "  NVIC_DisableIRQ(EXTI0_IRQn);"},
         "",
         "",
         {{"NVIC.ISER0", 1u << 14},
          {"NVIC.ICER0", 1u << 14},
          {"NVIC.ISER1", 1u << 5},
          {"NVIC.ICER1", 1u << 5}},
         {},
         {},
         {}},
        {"set and clear pending share one state",
         Line::F100,
         {"  NVIC_SetPendingIRQ(TIM2_IRQn);", "  NVIC_SetPendingIRQ(RTC_IRQn);",
          "  NVIC_ClearPendingIRQ(RTC_IRQn);", "  hw_value(\"TIM2 pending\", NVIC_GetPendingIRQ(TIM2_IRQn));",
          "  hw_value(\"RTC pending\", NVIC_GetPendingIRQ(RTC_IRQn));"},
         "",
         "",
         {{"NVIC.ISPR0", 1u << 28}, {"NVIC.ICPR0", 1u << 28}, {"NVIC.ISER0", 0}},
         {{"TIM2 pending", 1}, {"RTC pending", 0}},
         {},
         {}},
        {"a priority byte keeps its upper 4 bits",
         Line::F103,
         {"  NVIC_SetPriority(EXTI1_IRQn, 5);", "  NVIC->IP[USART2_IRQn] = 0xFF;",
          "  NVIC_SetPriority(TIM3_IRQn, 0x13);", "  hw_value(\"EXTI1\", NVIC_GetPriority(EXTI1_IRQn));"},
         "",
         "",
         // IRQ 7 is IPR1's top byte, 38 IPR9's third, 29 IPR7's second (0x13 cut to 3)
         {{"NVIC.IPR1", 0x50000000}, {"NVIC.IPR9", 0x00F00000}, {"NVIC.IPR7", 0x00003000}},
         {{"EXTI1", 5}},
         {},
         {}},
        {"system priorities in SHP, SysTick's top byte of SHPR3",
         Line::F100,
         {"  NVIC_SetPriority(SysTick_IRQn, 15);", "  NVIC_SetPriority(PendSV_IRQn, 3);",
          "  NVIC_SetPriority(MemoryManagement_IRQn, 1);", "  SCB->SHP[3] = 0xFF;",
          "  hw_value(\"SysTick\", NVIC_GetPriority(SysTick_IRQn));"},
         "",
         "",
         {{"SCB.SHPR1", 0x00000010}, {"SCB.SHPR3", 0xF0300000}},
         {{"SysTick", 15}},
         {},
         {}},
        {"grouping written with its key reads back",
         Line::F103,
         {"  NVIC_SetPriorityGrouping(5);", "  hw_value(\"group\", NVIC_GetPriorityGrouping());"},
         "",
         "",
         {{"SCB.AIRCR", 0xFA050500}},
         {{"group", 5}},
         {},
         {}},
        {"AIRCR without VECTKEY is ignored",
         Line::F103,
         {"  SCB->AIRCR = 3 << SCB_AIRCR_PRIGROUP_Pos;",
          "  hw_value(\"group\", NVIC_GetPriorityGrouping());"},
         "",
         "",
         {{"SCB.AIRCR", 0xFA050000}},
         {{"group", 0}},
         {"SCB.AIRCR written without VECTKEY 0x05FA: the write is ignored"},
         {}},
        {"preemption and sub-priority split by the grouping",
         Line::F103,
         {"  hw_value(\"group 5: 2+2 bits\", NVIC_EncodePriority(5, 1, 1));",
          "  hw_value(\"group 3: all preemption\", NVIC_EncodePriority(3, 9, 1));",
          "  hw_value(\"group 7: all sub\", NVIC_EncodePriority(7, 3, 2));",
          "  hw_value(\"group 6: cut to 1+3\", NVIC_EncodePriority(6, 3, 9));"},
         "",
         "",
         {},
         {{"group 5: 2+2 bits", 5},
          {"group 3: all preemption", 9},
          {"group 7: all sub", 2},
          {"group 6: cut to 1+3", 9}},
         {},
         {}},
        {"SysTick_Config: 1 ms at 72 MHz, three wraps",
         Line::F103,
         {"  hw_value(\"config\", SysTick_Config(72000));"},
         "",
         "hw_value(\"wraps\", hw_systick_advance(3ul * 72000 + 5));",
         // the first clock loads LOAD into VAL = 0; 5 clocks into the fourth period
         {{"SysTick.LOAD", 71999},
          {"SysTick.VAL", 71995},
          {"SysTick.CTRL", 0x10007},
          {"SCB.SHPR3", 0xF0000000},
          {"SCB.ICSR", 0x04000000}},
         {{"config", 0}, {"wraps", 3}},
         {},
         {}},
        {"a reload the 24 bits cannot hold is refused",
         Line::F100,
         {"  hw_value(\"config\", SysTick_Config(0x1000001));"},
         "",
         "",
         {{"SysTick.LOAD", 0}, {"SysTick.CTRL", 0}},
         {{"config", 1}},
         {},
         {}},
        {"HCLK/8 without TICKINT: COUNTFLAG, cleared by reading CTRL, no exception",
         Line::F103,
         {"  hw_value(\"first read\", SysTick->CTRL);", "  hw_value(\"second read\", SysTick->CTRL);"},
         "",
         "SysTick->LOAD = 999;\nSysTick->VAL = 0;\nSysTick->CTRL = SysTick_CTRL_ENABLE_Msk;\n"
         "hw_value(\"wraps\", hw_systick_advance(8ul * 1000 + 7));\nf();\n"
         "hw_value(\"eighth clock\", hw_systick_advance(1));",
         {{"SysTick.VAL", 999}, {"SysTick.CTRL", 0x1}, {"SCB.ICSR", 0}},
         {{"wraps", 1}, {"first read", 0x10001}, {"second read", 0x1}, {"eighth clock", 0}},
         {},
         {}},
        {"a write of VAL clears the counter and COUNTFLAG; PendSV pends by ICSR",
         Line::F100,
         {"  SysTick->VAL = 123;", "  SCB->ICSR = SCB_ICSR_PENDSVSET_Msk;"},
         "SysTick->LOAD = 9;\nSysTick->CTRL = SysTick_CTRL_ENABLE_Msk | SysTick_CTRL_CLKSOURCE_Msk;",
         "hw_value(\"wraps\", hw_systick_advance(15));\nf();",
         {{"SysTick.VAL", 0}, {"SysTick.CTRL", 0x5}, {"SCB.ICSR", 0x10000000}},
         {{"wraps", 1}},
         {},
         {}},
        {"SWIER sets PR where IMR allows, an event where EMR does",
         Line::F103,
         {"  EXTI->IMR = EXTI_IMR_MR3 | EXTI_IMR_MR7;", "  EXTI->EMR = EXTI_EMR_MR5;",
          "  EXTI->SWIER = EXTI_SWIER_SWIER3 | EXTI_SWIER_SWIER5 | EXTI_SWIER_SWIER7;",
          "  EXTI->PR = EXTI_PR_PR7;"},
         "",
         "",
         // PR7 was pending in the NVIC (EXTI9_5, 23) before it was cleared
         {{"EXTI.PR", 1u << 3},
          {"EXTI.SWIER", (1u << 3) | (1u << 5)},
          {"NVIC.ISPR0", (1u << 9) | (1u << 23)}},
         {},
         {},
         {"EXTI line 5 event"}},
        {"an NVIC clear while PR stays set pends again",
         Line::F103,
         {"  EXTI->IMR = EXTI_IMR_MR0;", "  EXTI->SWIER = EXTI_SWIER_SWIER0;",
          "  NVIC_ClearPendingIRQ(EXTI0_IRQn);"},
         "",
         "",
         {{"EXTI.PR", 1}, {"NVIC.ISPR0", 1u << 6}},
         {},
         {},
         {}},
        {"PR cleared first, then the NVIC line",
         Line::F103,
         {"  EXTI->IMR = EXTI_IMR_MR15;", "  EXTI->SWIER = EXTI_SWIER_SWIER15;", "  EXTI->PR = EXTI_PR_PR15;",
          "  NVIC_ClearPendingIRQ(EXTI15_10_IRQn);"},
         "",
         "",
         {{"EXTI.PR", 0}, {"EXTI.SWIER", 0}, {"NVIC.ISPR1", 0}},
         {},
         {},
         {}},
        {"a falling edge on the routed pin",
         Line::F103,
         buttonOnPb2,
         afio,
         "hw_pin_edge('B', 2, 0);",
         {{"AFIO.EXTICR1", 0x100}, {"EXTI.PR", 1u << 2}, {"NVIC.ISPR0", 1u << 8}},
         {},
         {},
         {}},
        {"the same line's pin of another port",
         Line::F103,
         buttonOnPb2,
         afio,
         "hw_pin_edge('A', 2, 0);",
         {{"EXTI.PR", 0}, {"NVIC.ISPR0", 0}},
         {},
         {},
         {}},
        {"the edge the line does not select",
         Line::F100,
         buttonOnPb2,
         afio,
         "hw_pin_edge('B', 2, 1);",
         {{"EXTI.PR", 0}},
         {},
         {},
         {}},
        {"EXTICR needs the AFIO clock",
         Line::F103,
         {"  AFIO->EXTICR[3] |= AFIO_EXTICR4_EXTI13_PC;"},
         "",
         "",
         {{"AFIO.EXTICR4", 0}},
         {},
         {"AFIO.EXTICR4 read while AFIOEN is off", "AFIO.EXTICR4 written while AFIOEN is off"},
         {}},
        {"the STM32F103xx has 19 lines",
         Line::F103,
         {"  EXTI->IMR = 0xFFFFFFFF;", "  hw_value(\"line 18\", EXTI_IMR_MR18);"},
         "",
         "",
         {{"EXTI.IMR", 0x7FFFF}},
         {{"line 18", 1u << 18}},
         {},
         {}},
        {"the value line has 18",
         Line::F100,
         {"  EXTI->RTSR = 0xFFFFFFFF;", "  hw_value(\"line 17\", EXTI_RTSR_TR17);"},
         "",
         "",
         {{"EXTI.RTSR", 0x3FFFF}},
         {{"line 17", 1u << 17}},
         {},
         {}},
        {"the port and bit names at their places",
         Line::F100,
         {"  hw_value(\"EXTI15 PG\", AFIO_EXTICR4_EXTI15_PG);",
          "  hw_value(\"EXTI9 PD\", AFIO_EXTICR3_EXTI9_PD);",
          "  hw_value(\"EXTI4 mask\", AFIO_EXTICR2_EXTI4);",
          "  hw_value(\"EXTI0 PA\", AFIO_EXTICR1_EXTI0_PA);",
          "  hw_value(\"PENDSTSET\", SCB_ICSR_PENDSTSET_Msk);",
          "  hw_value(\"COUNTFLAG\", SysTick_CTRL_COUNTFLAG_Msk);",
          "  hw_value(\"RELOAD\", SysTick_LOAD_RELOAD_Msk);", "  hw_value(\"EXTI9_5\", EXTI9_5_IRQn);",
          "  hw_value(\"EXTI15_10\", EXTI15_10_IRQn);",
          "  hw_value(\"SysTick_IRQn\", (uint32_t)-SysTick_IRQn);"},
         "",
         "",
         {},
         {{"EXTI15 PG", 0x6000},
          {"EXTI9 PD", 0x30},
          {"EXTI4 mask", 0xF},
          {"EXTI0 PA", 0},
          {"PENDSTSET", 1u << 26},
          {"COUNTFLAG", 1u << 16},
          {"RELOAD", 0xFFFFFF},
          {"EXTI9_5", 23},
          {"EXTI15_10", 40},
          {"SysTick_IRQn", 1}},
         {},
         {}},
    };
    for (const Line line : {Line::F100, Line::F103}) {
        std::vector<DeviceCase> cases;
        // Leads from a case's number in the batch back to its row, as in the timer test.
        std::vector<std::size_t> index;
        for (std::size_t i = 0; i < std::size(rows); ++i)
            if (rows[i].line == line) {
                // The search for f(); decides how the run is built. With "hw_pin_edge('B', 2, 0);"
                // it finds none and puts the call in front, so the edge comes after the text has
                // set up the line. A row that holds the call is used unchanged, and f isn't run
                // twice.
                cases.push_back(
                    {rows[i].name,
                     WrapInFunction("f", rows[i].lines),
                     {"f"},
                     rows[i].setup,
                     rows[i].run.find("f();") == std::string::npos ? "f();\n" + rows[i].run : rows[i].run});
                index.push_back(i);
            }
        RunEachInEachHeader(line == Line::F100 ? "model_interrupts_f100" : "model_interrupts_f103", line,
                            cases, [&](std::size_t c, const DeviceRun& run) {
                                const auto& row = rows[index[c]];
                                EXPECT_EQ(run.faults, row.faults);
                                EXPECT_EQ(run.events, row.events);
                                // A name that appears in both lists means different things:
                                // registers are read from the model after the run, values were
                                // stored while it ran.
                                for (const auto& [name, value] : row.registers)
                                    EXPECT_EQ(run.reg(name), value) << name;
                                for (const auto& [name, value] : row.values)
                                    EXPECT_EQ(run.value(name), value) << name;
                            });
    }
}

// A handler given to the model runs at each SysTick exception, attached like
// the case: a millisecond counter counts the wraps, the handler sees itself
// active (SHCSR's SYSTICKACT) and the pending bit taken. Without TICKINT
// nothing is pending, so it never runs.
TEST(HardwareModel, SysTickHandlerRunsAtEachExceptionTheCounterMakes) {
    // The counters and the handler belong to the text under test, not to the model. They are
    // volatile because the handler changes them while other code reads them. Bit 11 of SHCSR is
    // SYSTICKACT, so active grows by 1 for a call that sees itself marked active.
    const std::vector<std::string> code = {
        "static volatile unsigned long ms, active;",
        "static void tick(void)",
        "{",
        "  ++ms;",
        "  active += (SCB->SHCSR >> 11) & 1u;",
        "}",
    };
    // Adds start() to the shared code with the given CTRL value, so the two cases differ in
    // TICKINT alone. VAL is set to 0 before the counter is enabled, which makes the first clock
    // load LOAD.
    const auto with = [&](const std::string& ctrl) {
        std::vector<std::string> lines = code;
        lines.insert(lines.end(), {"void start(void)", "{", "  SysTick->LOAD = 71999;", "  SysTick->VAL = 0;",
                                   "  SysTick->CTRL = " + ctrl + ";", "}"});
        return lines;
    };
    // The handler is attached before start() so that it is in place for the first wrap. The run
    // then reads ms and active by name, which is why the cases list them among the names the text
    // defines.
    const std::string run = "hw_on_systick(tick);\nstart();\n"
                            "hw_value(\"wraps\", hw_systick_advance(10ul * 72000 + 100));\n"
                            "hw_value(\"ms\", ms);\nhw_value(\"active\", active);";
    const std::vector<DeviceCase> cases = {
        {"TICKINT",
         with("SysTick_CTRL_CLKSOURCE_Msk | SysTick_CTRL_TICKINT_Msk | SysTick_CTRL_ENABLE_Msk"),
         {"ms", "active", "tick", "start"},
         "",
         run},
        {"no TICKINT",
         with("SysTick_CTRL_CLKSOURCE_Msk | SysTick_CTRL_ENABLE_Msk"),
         {"ms", "active", "tick", "start"},
         "",
         run},
    };
    RunEachInEachHeader("model_systick_handler", Line::F103, cases, [&](std::size_t i, const DeviceRun& run) {
        EXPECT_EQ(run.faults, std::vector<std::string>{});
        // The counter wraps ten times with TICKINT or without it, so the zeros expected below come
        // from the missing exception and not from a counter that stood still.
        EXPECT_EQ(run.value("wraps"), 10u);
        EXPECT_EQ(run.value("ms"), i == 0 ? 10u : 0u);
        // Equal to ms in both cases: each call of the handler found its active bit set.
        EXPECT_EQ(run.value("active"), i == 0 ? 10u : 0u);
        EXPECT_EQ(run.reg("SCB.ICSR"), 0u) << "taken, or never pending";
        EXPECT_EQ(run.reg("SCB.SHCSR"), 0u) << "no longer active";
        // 100 clocks into the eleventh period: the first loads 71999 and the other 99 count down,
        // which leaves 71900.
        EXPECT_EQ(run.reg("SysTick.VAL"), 71999u - 99u);
    });
}

// The two headers' CMSIS versions of SysTick_Config differ at the top of the
// 24-bit reload: the current one takes 0x1000000 ticks (LOAD 0xFFFFFF), the
// classic one refuses them. A generator that wants the longest period must
// not lean on either.
TEST(HardwareModel, SysTickConfigTakesTheWholeReloadOnlyUnderTheCurrentHeader) {
    // The two tick counts lie on either side of the point where the headers differ. The second is
    // one both accept, which shows that the refusal comes from the size of the first.
    const std::vector<DeviceCase> cases = {
        {"0x1000000 ticks",
         WrapInFunction("f", {"  hw_value(\"config\", SysTick_Config(0x1000000));"}),
         {"f"},
         "",
         "f();"},
        {"0xFFFFFF ticks",
         WrapInFunction("f", {"  hw_value(\"config\", SysTick_Config(0xFFFFFF));"}),
         {"f"},
         "",
         "f();"},
    };
    // The same cases once per header. They are run here as separate batches because the results
    // are meant to differ, and RunEachInEachHeader applies one expectation to both builds.
    const DeviceBatch classic("model_systick_config", Line::F100, cases);
    const DeviceBatch current("model_systick_config", Line::F100, InHeaderNames(cases, CmsisHeader::Current),
                              CmsisHeader::Current);
    const struct {
        // Points to one of the two batches above, which outlive the table.
        const DeviceBatch* batch;
        // Indexed by case: 0 for accepted, 1 for refused.
        std::uint64_t config[2];
        // LOAD is the tick count minus 1, so 0xFFFFFF ticks give 0xFFFFFE. A refused call leaves
        // it at 0.
        std::uint32_t load[2];
    } rows[] = {
        {&classic, {1, 0}, {0, 0xFFFFFE}},
        {&current, {0, 0}, {0xFFFFFF, 0xFFFFFE}},
    };
    for (const auto& row : rows) {
        // Names the header in a failure message, since both batches carry the same name.
        SCOPED_TRACE(std::string(text::HeaderFileName(row.batch->header())));
        RunEach(*row.batch, [&](std::size_t i, const DeviceRun& run) {
            EXPECT_EQ(run.value("config"), row.config[i]);
            EXPECT_EQ(run.reg("SysTick.LOAD"), row.load[i]);
            // 7 is ENABLE, TICKINT and CLKSOURCE together. A refused call must not start the
            // counter, so CTRL stays 0.
            EXPECT_EQ(run.reg("SysTick.CTRL"), row.config[i] == 0 ? 7u : 0u);
        });
    }
}

} // namespace
} // namespace vornesk::device
