#pragma once

#include "base/Result.h"
#include "text/CodeDefinitions.h"
#include "text/CodeWriter.h"
#include "text/NumberText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornesk::dma {

// The state of the DMA1 page that the code depends on. The defaults are the
// page's state right after start.
struct DmaSettings {
    int channel = 4;                   // 1..7
    std::string request = "USART1_TX"; // caption of the selected request button
    std::string bufferSize = "32";     // the buffer-size text as shown
    int peripheralSize = 0;            // 0 = 8, 1 = 16, 2 = 32 bits; -1 when none is chosen
    bool peripheralIncrement = false;
    int memorySize = 0; // as peripheralSize
    bool memoryIncrement = true;
    bool readFromMemory = true; // direction; false reads from the peripheral
    int priority = 0;           // 0 low .. 3 very high; -1 when none is chosen
    bool circular = false;
    bool halfTransferInterrupt = false;
    bool transferCompleteInterrupt = false;
    bool transferErrorInterrupt = false;

    bool anyInterrupt() const {
        return halfTransferInterrupt || transferCompleteInterrupt || transferErrorInterrupt;
    }
    bool operator==(const DmaSettings&) const = default;
};

// What one run produces: the memo text plus the page changes that come with it.
struct DmaCode {
    std::vector<std::string> lines;
    // New caption of the memory panel ("BuffTxd[32]"); set for USART requests.
    std::optional<std::string> bufferCaption;
    // Whether the priority list is offered; set whenever the initialisation
    // function was written.
    std::optional<bool> priorityEnabled;
    // What the text defines: for a USART request its buffer and set-up.
    text::CodeDefinitions defines = {};
};

// The transfer counts CNDTR holds: a 16-bit counter, and 0 transfers nothing.
inline constexpr text::WholeRange kBufferSizes{1, 65535};

// The transfer count of a buffer-size text, or why it cannot be used: a whole
// number (text::WholeNumber) within kBufferSizes, and since the text goes into
// the C code as it stands, no leading zero (it would make it octal in C). The
// page, the project file and the generator all ask this.
Result<int> ParseBufferSize(std::string_view text);

// The channel settings right after the channel or its request is chosen: the
// pointer increments and the priority start over, and a USART request also
// gets byte transfers, no circular mode and the direction of its data.
DmaSettings SetUpForRequest(DmaSettings settings);

// The whole text for the chosen channel and request: for a USART request the
// buffer and the initialisation function, then for every request the start
// function and either the interrupt handler or the flag-polling function.
// The page's reason for writing nothing when the buffer size, the channel or
// its request cannot be used.
// The channel set up anew, as choosing a channel or typing a buffer size does:
// the channel's first request (the one the code is written for), the buffer
// size as typed, the rest reset for the request by SetUpForRequest.
DmaSettings ChannelSetUp(int channel, std::string bufferSize, DmaSettings settings);

// `numberedBuffer`: the buffer's name ends in the channel's number
// ("BuffTxd7"), for a project whose earlier channel has the plain name.
Result<DmaCode> GenDmaCode(const DmaSettings& settings, bool numberedBuffer = false);

// The buffer a channel's code defines, "BuffTxd" or "BuffRxd"; empty for a
// request that is no USART's (its code defines none).
std::string BufferNameOf(const DmaSettings& settings);

// The buffer declaration and the <request>_DMA_Init function of a USART
// request; records the memory panel's caption and the priority list's state.
void GenDmaUsartInit(text::CodeWriter& code, const DmaSettings& settings, DmaCode& result,
                     bool numberedBuffer = false);

// The body of the initialisation function: clock, addresses, count and the
// configuration register bit by bit. Returns whether the priority and the
// interrupt lines were written (some channel interrupt is ticked).
bool GenDmaChannelSetup(text::CodeWriter& code, const DmaSettings& settings, std::string_view periph,
                        std::string_view buffer);

} // namespace vornesk::dma
