#include "dma/DmaRequests.h"

#include <algorithm>

namespace vornesk::dma {

namespace {

// The first request of each channel is the one the page works with; the rest
// are shown for reference, as the reference manuals route them (RM0008 and,
// for the value line, RM0041: channel 7 carries TIM4_UP, where TIM2_UP is
// channel 2's).
constexpr std::array<ChannelRequests, kDmaChannelCount> kRequests{{
    {"ADC1", "TIM2_CH3", "TIM4_CH1"},
    {"USART3_TX", "TIM1_CH1", "TIM2_UP", "TIM3_CH3", "SPI1_RX"},
    {"USART3_RX", "TIM1_CH2", "TIM3_CH4", "TIM3_UP", "SPI1_TX"},
    {"USART1_TX", "TIM1_CH4", "TIM1_TRIG", "TIM1_COM", "TIM4_CH2", "SPI/I2SR_RX", "I2C2_TX"},
    {"USART1_RX", "TIM1_UP", "SPI/I2SR_TX", "TIM2_CH1", "TIM4_CH3", "I2C2_RX"},
    {"USART2_RX", "TIM1_CH3", "TIM3_CH1", "TIM3_TRIG", "I2C1_TX"},
    {"USART2_TX", "TIM2_CH2", "TIM2_CH4", "TIM4_UP", "I2C1_RX"},
}};

constexpr std::array<std::string_view, 3> kTransmitRequests{"USART1_TX", "USART2_TX", "USART3_TX"};
constexpr std::array<std::string_view, 3> kReceiveRequests{"USART1_RX", "USART2_RX", "USART3_RX"};

bool OneOf(std::string_view request, const std::array<std::string_view, 3>& set) {
    return std::find(set.begin(), set.end(), request) != set.end();
}

} // namespace

const ChannelRequests& DmaRequestsOf(int channel) {
    return kRequests.at(static_cast<std::size_t>(channel - 1));
}

bool IsRequestOf(int channel, std::string_view request) {
    if (channel < 1 || channel > kDmaChannelCount || request.empty())
        return false;
    const ChannelRequests& requests = DmaRequestsOf(channel);
    return std::find(requests.begin(), requests.end(), request) != requests.end();
}

bool IsUsartRequest(std::string_view request) {
    return OneOf(request, kTransmitRequests) || OneOf(request, kReceiveRequests);
}

bool IsTransmitRequest(std::string_view request) {
    return OneOf(request, kTransmitRequests);
}

} // namespace vornesk::dma
