#include "text/HeaderNames.h"

#include <gtest/gtest.h>

using vornesk::text::CmsisHeader;
using vornesk::text::WithHeaderNames;

TEST(HeaderNames, CurrentHeaderRenamesCodeAndLeavesComments) {
    const struct {
        const char* classic;
        const char* current;
    } cases[] = {
        // Per-channel CCR bits become the one set of names; the comment keeps its column.
        {"  DMA1_Channel4->CCR |=  DMA_CCR4_MINC;   //инкремент",
         "  DMA1_Channel4->CCR |=  DMA_CCR_MINC;    //инкремент"},
        {"DMA1_Channel7->CCR &= ~(DMA_CCR7_PL_0|DMA_CCR7_PL_1);",
         "DMA1_Channel7->CCR &= ~(DMA_CCR_PL_0|DMA_CCR_PL_1);"},
        // One and two wait states, each renamed once: 2 -> 1 must not go on to 0.
        {"FLASH->ACR |= FLASH_ACR_LATENCY_2;     //Пропускать 2 такта",
         "FLASH->ACR |= FLASH_ACR_LATENCY_1;     //Пропускать 2 такта"},
        {"FLASH->ACR |= FLASH_ACR_LATENCY_1;     //Пропускать 1 такт",
         "FLASH->ACR |= FLASH_ACR_LATENCY_0;     //Пропускать 1 такт"},
        // The clear mask, names that only start like a listed one, and comments stay.
        {"FLASH->ACR&= ~FLASH_ACR_LATENCY;       //Очистить FLASH_ACR_LATENCY_2",
         "FLASH->ACR&= ~FLASH_ACR_LATENCY;       //Очистить FLASH_ACR_LATENCY_2"},
        {"x = DMA_CCR4_EN_EXTRA + MY_DMA_CCR4_EN;", "x = DMA_CCR4_EN_EXTRA + MY_DMA_CCR4_EN;"},
        {"RCC->CFGR |=  RCC_CFGR_PLLMULL9;", "RCC->CFGR |=  RCC_CFGR_PLLMULL9;"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithHeaderNames({c.classic}, CmsisHeader::Current), std::vector<std::string>{c.current});
        EXPECT_EQ(WithHeaderNames({c.classic}, CmsisHeader::Classic), std::vector<std::string>{c.classic});
    }
}
