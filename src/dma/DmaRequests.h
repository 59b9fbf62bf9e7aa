#pragma once

#include <array>
#include <string_view>

namespace vornesk::dma {

inline constexpr int kDmaChannelCount = 7;
inline constexpr int kRequestSlots = 7;

// The caption of a request button that carries no request on this channel.
inline constexpr std::string_view kNoRequest = "-------------";

// The peripheral requests that DMA1 routes to one channel, in the order of the
// request buttons. Slots past the channel's last request are empty.
using ChannelRequests = std::array<std::string_view, kRequestSlots>;

// The requests of channel 1..7.
const ChannelRequests& DmaRequestsOf(int channel);

// Whether DMA1 routes this request to the channel (1..7; any other number has none).
bool IsRequestOf(int channel, std::string_view request);

// Requests of the three USARTs: only these get a complete initialisation.
bool IsUsartRequest(std::string_view request);
// A USART transmit request moves data from memory to the peripheral.
bool IsTransmitRequest(std::string_view request);

} // namespace vornesk::dma
