#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornesk::text {

// The CMSIS device header the generated code is compiled against. Its register
// names differ: the classic one names every DMA channel's CCR bits
// (DMA_CCR4_EN), the current one names the bits once (DMA_CCR_EN), and its
// FLASH_ACR_LATENCY_n are single bits rather than wait-state counts.
enum class CmsisHeader {
    Classic, // stm32f10x.h
    Current, // stm32f1xx.h (stm32f100xb.h, stm32f103xb.h, ...)
};

inline constexpr CmsisHeader kCmsisHeaders[] = {CmsisHeader::Classic, CmsisHeader::Current};

// "stm32f10x.h", "stm32f1xx.h".
std::string_view HeaderFileName(CmsisHeader header);

// The generators write the classic names; these are the lines with the names
// of `header`. Only the code before a line's "//" changes: comments stay as
// they are, and stay in their column where a name gets shorter.
std::vector<std::string> WithHeaderNames(std::vector<std::string> lines, CmsisHeader header);

} // namespace vornesk::text
