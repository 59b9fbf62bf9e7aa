// The DMA1 text compiled and run against the register model.
#include "device/DeviceHarness.h"

#include "dma/DmaRequests.h"
#include "dma/GenDmaCode.h"

#include <gtest/gtest.h>

namespace vornesk::device {
namespace {

using dma::DmaSettings;

// The test uses this table twice, once to build the cases and once by case number to check the
// results, so both must see the same order. The rows touch each of the seven channels, and the
// buffer sizes include 1 and 65535, the largest count the 16-bit CNDTR takes. The two ADC1 rows
// take the branch without a USART, one with an interrupt and one without.
const DmaSettings kCases[] = {
    {}, // the page at start: channel 4, USART1_TX, 32 bytes, memory increment
    {.channel = 6,
     .request = "USART2_RX",
     .bufferSize = "128",
     .readFromMemory = false,
     .priority = 2,
     .circular = true,
     .halfTransferInterrupt = true,
     .transferCompleteInterrupt = true,
     .transferErrorInterrupt = true},
    {.channel = 2,
     .request = "USART3_TX",
     .bufferSize = "16",
     .peripheralSize = 1,
     .peripheralIncrement = true,
     .memorySize = 2,
     .priority = 3,
     .transferCompleteInterrupt = true},
    {.channel = 5,
     .request = "USART1_RX",
     .bufferSize = "1",
     .readFromMemory = false,
     .priority = 1,
     .halfTransferInterrupt = true},
    {.channel = 7,
     .request = "USART2_TX",
     .bufferSize = "65535",
     .priority = 0,
     .transferErrorInterrupt = true},
    {.channel = 3,
     .request = "USART3_RX",
     .bufferSize = "2048",
     .peripheralSize = 2,
     .memorySize = 1,
     .memoryIncrement = false,
     .readFromMemory = false},
    {.channel = 1, .request = "ADC1"},
    {.channel = 1, .request = "ADC1", .transferCompleteInterrupt = true},
};

std::string Name(const DmaSettings& s) {
    return "channel " + std::to_string(s.channel) + " " + s.request + " [" + s.bufferSize + "]" +
           (s.anyInterrupt() ? " with interrupts" : "");
}

constexpr unsigned kUsartBase[] = {0x40013800u, 0x40004400u, 0x40004800u};

TEST(DmaDevice, ChannelSetUpStartAndFlags) {
    std::vector<DeviceCase> cases;
    for (const auto& s : kCases) {
        const auto code = dma::GenDmaCode(s);
        ASSERT_TRUE(code.ok()) << code.error();
        const std::string n = std::to_string(s.channel);
        const std::string flags =
            "DMA_ISR_GIF" + n + " | DMA_ISR_TCIF" + n + " | DMA_ISR_HTIF" + n + " | DMA_ISR_TEIF" + n;
        // For a USART request the setup turns on the USART clocks but not DMA1's, so the DMA1EN
        // check below shows that the generated text enabled it. The other branch adds DMA1EN to
        // the setup, as no init function is called there.
        std::string setup = "RCC->APB2ENR = RCC_APB2ENR_USART1EN;\nRCC->APB1ENR = RCC_APB1ENR_USART2EN | "
                            "RCC_APB1ENR_USART3EN;";
        std::string run;
        if (dma::IsUsartRequest(s.request)) {
            const std::string buffer = dma::IsTransmitRequest(s.request) ? "BuffTxd" : "BuffRxd";
            run += s.request + "_DMA_Init();\nhw_value(\"&buffer\", (unsigned long)(uintptr_t)&" + buffer +
                   "[0]);\n";
            // CCR and CNDTR are recorded now because the start call further down sets EN and
            // replaces the count with 10; the final registers no longer show what init left.
            run += "hw_value(\"CCR after init\", DMA1_Channel" + n + "->CCR);\n";
            run += "hw_value(\"CNDTR after init\", DMA1_Channel" + n + "->CNDTR);\n";
        } else {
            setup += "\nRCC->AHBENR = RCC_AHBENR_DMA1EN;";
        }
        // A finished transfer's flags are standing when the next one starts.
        run += "hw_detach();\nDMA1->ISR = " + flags + " | DMA_ISR_TCIF" + (s.channel == 1 ? "2" : "1") +
               ";\nhw_attach();\n";
        // The flag of the other channel, TCIF2 for channel 1 and TCIF1 for the rest, shows whether
        // the start function or the handler clears more than its own four bits.
        run += "StartDMAChannel" + n + "(10);\n";
        // With interrupts the four flags are raised again after the start, so the handler has
        // something to clear, and it is called as a plain function. Without them the state
        // function is asked twice, before and after TCIF is raised, and must answer 0 and then 1.
        if (s.anyInterrupt()) {
            run += "hw_detach();\nDMA1->ISR |= " + flags + ";\nhw_attach();\nDMA1_Channel" + n +
                   "_IRQHandler();";
        } else {
            run += "hw_value(\"running\", GetStateDMAChannel" + n + "());\n";
            run += "hw_detach();\nDMA1->ISR |= DMA_ISR_TCIF" + n + ";\nhw_attach();\n";
            run += "hw_value(\"finished\", GetStateDMAChannel" + n + "());";
        }
        cases.push_back({Name(s),
                         code->lines,
                         {"BuffTxd", "BuffRxd", s.request + "_DMA_Init", "StartDMAChannel" + n,
                          "GetStateDMAChannel" + n, "DMA1_Channel" + n + "_IRQHandler"},
                         setup,
                         run});
    }
    RunEachInEachHeader("dma", Line::F103, cases, [&](std::size_t i, const DeviceRun& run) {
        const auto& s = kCases[i];
        const std::string channel = "DMA1_Channel" + std::to_string(s.channel);
        // Each channel owns four neighbouring bits of ISR, so channel 4 starts at bit 12.
        const unsigned shift = 4 * static_cast<unsigned>(s.channel - 1);
        EXPECT_EQ(run.hungOn, "");
        EXPECT_EQ(run.faults, std::vector<std::string>{});
        EXPECT_NE(run.reg("RCC.AHBENR") & 1u, 0u) << "DMA1EN";

        if (dma::IsUsartRequest(s.request)) {
            // The sixth character is the USART's digit: USART2_RX gives index 1, so CPAR must be
            // 0x40004400 + 4 = 0x40004404.
            const int usart = s.request[5] - '1';
            EXPECT_EQ(run.reg(channel + ".CPAR"), kUsartBase[usart] + 4) << "the USART's DR";
            EXPECT_EQ(run.reg(channel + ".CMAR"), run.value("&buffer")) << "the buffer";
            EXPECT_EQ(run.value("CNDTR after init"), std::stoul(s.bufferSize)) << "the buffer size";
            const std::uint32_t ccr = static_cast<std::uint32_t>(run.value("CCR after init"));
            EXPECT_EQ(ccr & 1u, 0u) << "EN waits for the start function";
            EXPECT_EQ((ccr >> 4) & 1u, dma::IsTransmitRequest(s.request) ? 1u : 0u) << "DIR";
            EXPECT_EQ((ccr >> 5) & 1u, s.circular ? 1u : 0u) << "CIRC";
            EXPECT_EQ((ccr >> 6) & 1u, s.peripheralIncrement ? 1u : 0u) << "PINC";
            EXPECT_EQ((ccr >> 7) & 1u, s.memoryIncrement ? 1u : 0u) << "MINC";
            EXPECT_EQ((ccr >> 8) & 3u, static_cast<unsigned>(s.peripheralSize)) << "PSIZE";
            EXPECT_EQ((ccr >> 10) & 3u, static_cast<unsigned>(s.memorySize)) << "MSIZE";
            // The priority counts only when an interrupt is chosen; without one PL is expected to
            // be 0 whatever the setting holds.
            EXPECT_EQ((ccr >> 12) & 3u, s.anyInterrupt() ? static_cast<unsigned>(s.priority) : 0u) << "PL";
            // Bits 1 to 3 of CCR move down to 0 to 2: half transfer alone, as on channel 5, gives
            // 2, and all three, as on channel 6, give 7.
            EXPECT_EQ((ccr >> 1) & 7u, (s.transferCompleteInterrupt ? 1u : 0u) |
                                           (s.halfTransferInterrupt ? 2u : 0u) |
                                           (s.transferErrorInterrupt ? 4u : 0u))
                << "TCIE, HTIE, TEIE";
            const std::string usartName = s.request.substr(0, 6);
            EXPECT_EQ(run.reg(usartName + ".CR3"), dma::IsTransmitRequest(s.request) ? 0x80u : 0x40u)
                << "DMAT / DMAR";
        }
        // Channel 1's interrupt is number 11, hence 10 plus the channel. The bit is expected only
        // for USART requests, since their init function runs here; the ADC1 row with an interrupt
        // must leave it clear.
        EXPECT_EQ((run.reg("NVIC.ISER0") >> (10 + s.channel)) & 1u,
                  s.anyInterrupt() && dma::IsUsartRequest(s.request) ? 1u : 0u)
            << "DMA1_Channel" << s.channel << "_IRQn";

        // The start function: a new count, then the channel enabled.
        EXPECT_EQ(run.reg(channel + ".CNDTR"), 10u);
        EXPECT_NE(run.reg(channel + ".CCR") & 1u, 0u) << "EN";
        const std::uint32_t isr = run.reg("DMA1.ISR");
        EXPECT_NE(isr & (s.channel == 1 ? 0x20u : 0x2u), 0u) << "another channel's flag stays";
        // In the polled case TCIF was raised last, so the recorded answers are compared instead of
        // the channel's final flags.
        if (s.anyInterrupt()) {
            EXPECT_EQ((isr >> shift) & 0xFu, 0u) << "the handler clears all flags of its channel";
        } else {
            EXPECT_EQ(run.value("running"), 0u) << "the start function cleared TCIF";
            EXPECT_EQ(run.value("finished"), 1u);
        }
    });
}

} // namespace
} // namespace vornesk::device
