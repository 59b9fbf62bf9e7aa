/* Register model of the STM32F100xx / STM32F103xx peripherals that the generated
 * code touches: register layouts, base addresses and the CMSIS names of registers,
 * fields and bits, written from the RM0008 register descriptions.
 *
 * The same header serves the device compiler (arm-none-eabi-gcc checks the text at
 * the device's width) and the host, where tests/device maps memory at the very
 * peripheral addresses below, so that `(uint32_t) &USART1->DR` is the device's own
 * address on both.
 *
 * Device line: define STM32F10X_MD_VL for the STM32F100xx (value line: CFGR2 and
 * PREDIV1) or STM32F10X_MD for the STM32F103xx (USBPRE).
 *
 * Timers: TIM_TypeDef, each line's instances, their enable bits and vectors,
 * and the TIM_x bits (RM0008 sections 14-15, RM0041 for the value line).
 *
 * Interrupts: the core's NVIC, SCB and SysTick with the CMSIS functions a
 * firmware sets priorities and the tick with (PM0056), EXTI and AFIO_EXTICRx.
 *
 * Names: by default those of the classic header, stm32f10x.h. With
 * VORNESK_CMSIS_CURRENT they are those of the current one, stm32f1xx.h
 * (stm32f100xb.h, stm32f103xb.h), where the program's texts differ from the
 * classic ones: one set of DMA_CCR_x bits for all channels instead of
 * DMA_CCRn_x, FLASH_ACR_LATENCY_n as bits of the LATENCY field instead of
 * wait-state counts, and the USART, RTC, BKP and timer registers as 32-bit words
 * without reserved halves. The addresses are the same under both. */
#pragma once

#include <stdint.h>

#if defined(STM32F10X_MD_VL) == defined(STM32F10X_MD)
#error "define exactly one of STM32F10X_MD_VL (STM32F100xx) and STM32F10X_MD (STM32F103xx)"
#endif

/* Registers are reached by laying a struct over a fixed address: a _TypeDef gives the offsets, a
   _BASE macro the address, and the instance macro casts one to the other, so TIM2->SR is a load or
   store at 0x40000010. The bit macros are then masks for the value read or written. Volatile keeps
   the compiler from caching, merging or dropping those accesses; without it a loop that waits for
   a ready flag could read the register once and spin forever. */
#define __IO volatile

/* The Cortex-M3's own exceptions (negative: they have no NVIC line; their
 * priorities are in SCB->SHP) and each line's vectors as RM0008 and RM0041 number
 * them. The medium-density devices end at 42; the high-density vectors given
 * are those of the timers the header has. */
typedef enum IRQn {
    /* The value is the exception number minus 16, so the word of the vector table for a given IRQn
       sits at (16 + IRQn) * 4: SysTick (-1) at 0x3C, TIM2 (28) at 0xB0. The numbers are fixed by
       the core and the chip, so a changed value would enable or prioritise a different interrupt
       without a compile error. */
    NonMaskableInt_IRQn = -14,
    MemoryManagement_IRQn = -12,
    BusFault_IRQn = -11,
    UsageFault_IRQn = -10,
    SVCall_IRQn = -5,
    DebugMonitor_IRQn = -4,
    PendSV_IRQn = -2,
    SysTick_IRQn = -1,
    /* From here on the number also selects a bit in the NVIC: word n >> 5, bit n & 31. Numbers
       0..31 are in word 0 and 32..63 in word 1, which is how the NVIC functions below find them. */
    WWDG_IRQn = 0,
    PVD_IRQn = 1,
    TAMPER_IRQn = 2,
    RTC_IRQn = 3,
    FLASH_IRQn = 4,
    RCC_IRQn = 5,
    EXTI0_IRQn = 6,
    EXTI1_IRQn = 7,
    EXTI2_IRQn = 8,
    EXTI3_IRQn = 9,
    EXTI4_IRQn = 10,
    /* Channels 1 to 7 have consecutive numbers, so channel n is 10 + n: channel 4 is 14. Half
       transfer, transfer complete and error of one channel share that vector, and the handler
       tells them apart by the channel's bits in DMA1->ISR. */
    DMA1_Channel1_IRQn = 11,
    DMA1_Channel2_IRQn = 12,
    DMA1_Channel3_IRQn = 13,
    DMA1_Channel4_IRQn = 14,
    DMA1_Channel5_IRQn = 15,
    DMA1_Channel6_IRQn = 16,
    DMA1_Channel7_IRQn = 17,
#ifdef STM32F10X_MD_VL
    /* The same number 18 has two names because the vector is shared by two converters on the
       STM32F103 and belongs to one on the value line. Numbers 19 to 22 get names on the STM32F103
       side alone, so code for USB or CAN vectors does not compile for the value line. */
    ADC1_IRQn = 18,
#else
    ADC1_2_IRQn = 18,
    USB_HP_CAN1_TX_IRQn = 19,
    USB_LP_CAN1_RX0_IRQn = 20,
    CAN1_RX1_IRQn = 21,
    CAN1_SCE_IRQn = 22,
#endif
    EXTI9_5_IRQn = 23,
    I2C1_EV_IRQn = 31,
    I2C1_ER_IRQn = 32,
    I2C2_EV_IRQn = 33,
    I2C2_ER_IRQn = 34,
    SPI1_IRQn = 35,
    SPI2_IRQn = 36,
    USART1_IRQn = 37,
    USART2_IRQn = 38,
    USART3_IRQn = 39,
    EXTI15_10_IRQn = 40,
/* The alarm (EXTI line 17) is RTC_Alarm_IRQn in the current header. */
#ifdef VORNESK_CMSIS_CURRENT
    RTC_Alarm_IRQn = 41,
#else
    RTCAlarm_IRQn = 41,
#endif
#ifdef STM32F10X_MD_VL
    CEC_IRQn = 42,
#else
    USBWakeUp_IRQn = 42,
#endif
/* Timers: the two lines share TIM1's vectors 24..26 with TIM15..TIM17 on
 * the value line, and 43..45 with TIM12..TIM14 there (TIM8's on the
 * STM32F103); TIM6 shares its vector with the DAC on the value line. The
 * XL-density STM32F103's shared names for TIM9..TIM14 are not given. */
#ifdef STM32F10X_MD_VL
    TIM1_BRK_TIM15_IRQn = 24,
    /* These names join two timers because both raise the same vector. A handler for TIM16 must
       test TIM16's own SR, since it also runs for an update of TIM1 when that interrupt is
       enabled. */
    TIM1_UP_TIM16_IRQn = 25,
    TIM1_TRG_COM_TIM17_IRQn = 26,
#else
    TIM1_BRK_IRQn = 24,
    TIM1_UP_IRQn = 25,
    TIM1_TRG_COM_IRQn = 26,
#endif
    /* TIM1's capture and compare events have a vector separate from its update event, so a
       firmware that uses both needs two handlers and two enables. The general-purpose timers TIM2
       to TIM4 that follow have a single vector for their updates and channels. */
    TIM1_CC_IRQn = 27,
    TIM2_IRQn = 28,
    TIM3_IRQn = 29,
    TIM4_IRQn = 30,
#ifdef STM32F10X_MD_VL
    TIM12_IRQn = 43,
    TIM13_IRQn = 44,
    TIM14_IRQn = 45,
#else
    TIM8_BRK_IRQn = 43,
    TIM8_UP_IRQn = 44,
    TIM8_TRG_COM_IRQn = 45,
    TIM8_CC_IRQn = 46,
#endif
    /* The numbers jump from the forties to 50 because the enumerators are set explicitly; a name
       added in the gap needs its own value, as the implicit one would just be the previous plus
       one. */
    TIM5_IRQn = 50,
#ifdef STM32F10X_MD_VL
    TIM6_DAC_IRQn = 54,
#else
    TIM6_IRQn = 54,
#endif
    TIM7_IRQn = 55
} IRQn_Type;

/* The STM32F1 implements the upper 4 bits of each 8-bit priority. */
#define __NVIC_PRIO_BITS 4

/* The order and width of the members are the address map: each word adds 4, so CFGR is at 0x04,
   APB2ENR at 0x18 and CSR at 0x24. A member added, removed or reordered would shift those after it
   onto other registers. */
typedef struct {
    __IO uint32_t CR;
    __IO uint32_t CFGR;
    __IO uint32_t CIR;
    __IO uint32_t APB2RSTR;
    __IO uint32_t APB1RSTR;
    __IO uint32_t AHBENR;
    __IO uint32_t APB2ENR;
    __IO uint32_t APB1ENR;
    __IO uint32_t BDCR;
    __IO uint32_t CSR;
#ifdef STM32F10X_MD_VL
    /* A gap word at 0x28 that keeps CFGR2 at 0x2C. It is part of the layout although nothing is
       accessed through it; removing it would move CFGR2 onto the unused address. */
    uint32_t RESERVED0;
    __IO uint32_t CFGR2;
#endif
} RCC_TypeDef;

/* KEYR and OPTKEYR take the unlock sequences, and CR stays locked until its sequence has been
   written to KEYR in order. ACR is not behind that lock, so the wait states can be set without
   unlocking. The RESERVED word at 0x18 keeps OBR at 0x1C and WRPR at 0x20. */
typedef struct {
    __IO uint32_t ACR;
    __IO uint32_t KEYR;
    __IO uint32_t OPTKEYR;
    __IO uint32_t SR;
    __IO uint32_t CR;
    __IO uint32_t AR;
    __IO uint32_t RESERVED;
    __IO uint32_t OBR;
    __IO uint32_t WRPR;
} FLASH_TypeDef;

typedef struct {
    __IO uint32_t CR;
    __IO uint32_t CSR;
} PWR_TypeDef;

/* CRL and CRH configure the pins, IDR reads them and ODR holds the output latch. BSRR and BRR
   change the latch by writing ones, so a single store alters chosen pins without reading ODR
   first; that keeps an interrupt between a read and a write from losing another pin's change. */
typedef struct {
    __IO uint32_t CRL;
    __IO uint32_t CRH;
    __IO uint32_t IDR;
    __IO uint32_t ODR;
    __IO uint32_t BSRR;
    __IO uint32_t BRR;
    __IO uint32_t LCKR;
} GPIO_TypeDef;

/* EXTICR is an array, so the register RM0008 calls AFIO_EXTICR1 is EXTICR[0] and AFIO_EXTICR4 is
   EXTICR[3]. The array covers 0x08 to 0x17, and the reserved word at 0x18 puts MAPR2 at 0x1C. */
typedef struct {
    __IO uint32_t EVCR;
    __IO uint32_t MAPR;
    __IO uint32_t EXTICR[4];
    uint32_t RESERVED0;
    __IO uint32_t MAPR2;
} AFIO_TypeDef;

/* USART registers are 16 bits wide at 32-bit spacing. The current header
 * declares them as 32-bit words; the chip keeps their upper half at 0. */
#ifdef VORNESK_CMSIS_CURRENT
typedef struct {
    __IO uint32_t SR;
    __IO uint32_t DR;
    __IO uint32_t BRR;
    __IO uint32_t CR1;
    __IO uint32_t CR2;
    __IO uint32_t CR3;
    __IO uint32_t GTPR;
} USART_TypeDef;
#else
/* The reserved halves pad each 16-bit register to 4 bytes, which gives the same offsets as the
   32-bit version: DR at 0x04, BRR at 0x08, CR1 at 0x0C. The compiler then uses halfword accesses
   here and word accesses there, and a pointer taken to a register has a different type in the two
   versions. */
typedef struct {
    __IO uint16_t SR;
    uint16_t RESERVED0;
    __IO uint16_t DR;
    uint16_t RESERVED1;
    __IO uint16_t BRR;
    uint16_t RESERVED2;
    __IO uint16_t CR1;
    uint16_t RESERVED3;
    __IO uint16_t CR2;
    uint16_t RESERVED4;
    __IO uint16_t CR3;
    uint16_t RESERVED5;
    __IO uint16_t GTPR;
    uint16_t RESERVED6;
} USART_TypeDef;
#endif

/* One status and one clear register serve seven channels, with four bits per channel. ISR is read
   to see what happened and IFCR is written with ones to clear it; ISR itself does not change on a
   write. */
typedef struct {
    __IO uint32_t ISR;
    __IO uint32_t IFCR;
} DMA_TypeDef;

/* The struct is 16 bytes, while the channels lie 20 bytes (0x14) apart. Stepping a
   DMA_Channel_TypeDef pointer with ++ or an index therefore lands in the wrong place, and each
   channel has its own base address below instead. CNDTR, CPAR and CMAR may be written while the
   channel's EN bit is 0. */
typedef struct {
    __IO uint32_t CCR;
    __IO uint32_t CNDTR;
    __IO uint32_t CPAR;
    __IO uint32_t CMAR;
} DMA_Channel_TypeDef;

/* RTC registers are 16 bits wide at 32-bit spacing. The current header
 * declares them as 32-bit words; the chip keeps their upper half at 0. */
#ifdef VORNESK_CMSIS_CURRENT
typedef struct {
    __IO uint32_t CRH;
    __IO uint32_t CRL;
    __IO uint32_t PRLH;
    __IO uint32_t PRLL;
    __IO uint32_t DIVH;
    __IO uint32_t DIVL;
    __IO uint32_t CNTH;
    __IO uint32_t CNTL;
    __IO uint32_t ALRH;
    __IO uint32_t ALRL;
} RTC_TypeDef;
#else
/* The prescaler, divider, counter and alarm are each split over a high and a low register. The two
   halves of the counter cannot be read in one access, so a reader takes CNTH, CNTL and then CNTH
   again, and repeats when the high half changed: a step from 0x0001FFFF to 0x00020000 in between
   would otherwise give 0x00010000 or 0x0002FFFF. */
typedef struct {
    __IO uint16_t CRH;
    uint16_t RESERVED0;
    __IO uint16_t CRL;
    uint16_t RESERVED1;
    __IO uint16_t PRLH;
    uint16_t RESERVED2;
    __IO uint16_t PRLL;
    uint16_t RESERVED3;
    __IO uint16_t DIVH;
    uint16_t RESERVED4;
    __IO uint16_t DIVL;
    uint16_t RESERVED5;
    __IO uint16_t CNTH;
    uint16_t RESERVED6;
    __IO uint16_t CNTL;
    uint16_t RESERVED7;
    __IO uint16_t ALRH;
    uint16_t RESERVED8;
    __IO uint16_t ALRL;
    uint16_t RESERVED9;
} RTC_TypeDef;
#endif

/* Backup registers: BKP_DR1..DR10, as every STM32F100xx/F103xx has them (the
 * larger devices' DR11..DR42 are left out), 16 bits wide at 32-bit spacing
 * like the RTC's. They belong to the backup domain: a system reset keeps them,
 * a backup domain reset (RCC_BDCR_BDRST) clears them. */
#ifdef VORNESK_CMSIS_CURRENT
typedef struct {
    uint32_t RESERVED0;
    __IO uint32_t DR1;
    __IO uint32_t DR2;
    __IO uint32_t DR3;
    __IO uint32_t DR4;
    __IO uint32_t DR5;
    __IO uint32_t DR6;
    __IO uint32_t DR7;
    __IO uint32_t DR8;
    __IO uint32_t DR9;
    __IO uint32_t DR10;
    __IO uint32_t RTCCR;
    __IO uint32_t CR;
    __IO uint32_t CSR;
} BKP_TypeDef;
#else
/* The data registers start at 0x04, after a whole reserved word, so DRn is at 4 * n: DR1 at 0x04,
   DR10 at 0x28. RTCCR, CR and CSR follow at 0x2C, 0x30 and 0x34. Writes to the data registers take
   effect once PWR_CR_DBP has opened the backup domain. */
typedef struct {
    uint32_t RESERVED0;
    __IO uint16_t DR1;
    uint16_t RESERVED1;
    __IO uint16_t DR2;
    uint16_t RESERVED2;
    __IO uint16_t DR3;
    uint16_t RESERVED3;
    __IO uint16_t DR4;
    uint16_t RESERVED4;
    __IO uint16_t DR5;
    uint16_t RESERVED5;
    __IO uint16_t DR6;
    uint16_t RESERVED6;
    __IO uint16_t DR7;
    uint16_t RESERVED7;
    __IO uint16_t DR8;
    uint16_t RESERVED8;
    __IO uint16_t DR9;
    uint16_t RESERVED9;
    __IO uint16_t DR10;
    uint16_t RESERVED10;
    __IO uint16_t RTCCR;
    uint16_t RESERVED11;
    __IO uint16_t CR;
    uint16_t RESERVED12;
    __IO uint16_t CSR;
    uint16_t RESERVED13;
} BKP_TypeDef;
#endif

/* Timer registers are 16 bits wide at 32-bit spacing (RCR 8 bits). The current
 * header declares them as 32-bit words; the chip keeps their upper half at 0.
 * A basic timer (TIM6, TIM7) has only CR1, CR2, DIER, SR, EGR, CNT, PSC, ARR. */
#ifdef VORNESK_CMSIS_CURRENT
typedef struct {
    __IO uint32_t CR1;
    __IO uint32_t CR2;
    __IO uint32_t SMCR;
    __IO uint32_t DIER;
    __IO uint32_t SR;
    __IO uint32_t EGR;
    __IO uint32_t CCMR1;
    __IO uint32_t CCMR2;
    __IO uint32_t CCER;
    __IO uint32_t CNT;
    __IO uint32_t PSC;
    __IO uint32_t ARR;
    __IO uint32_t RCR;
    __IO uint32_t CCR1;
    __IO uint32_t CCR2;
    __IO uint32_t CCR3;
    __IO uint32_t CCR4;
    __IO uint32_t BDTR;
    __IO uint32_t DCR;
    __IO uint32_t DMAR;
} TIM_TypeDef;
#else
/* The same layout is used for every timer, whatever registers the timer really has, so the
   compiler accepts TIM6->CCR1 though a basic timer has no channel. Offsets step by 4: SR is at
   0x10, CNT at 0x24, ARR at 0x2C, CCR1 at 0x34 and DMAR at 0x4C. */
typedef struct {
    __IO uint16_t CR1;
    uint16_t RESERVED0;
    __IO uint16_t CR2;
    uint16_t RESERVED1;
    __IO uint16_t SMCR;
    uint16_t RESERVED2;
    __IO uint16_t DIER;
    uint16_t RESERVED3;
    __IO uint16_t SR;
    uint16_t RESERVED4;
    __IO uint16_t EGR;
    uint16_t RESERVED5;
    __IO uint16_t CCMR1;
    uint16_t RESERVED6;
    __IO uint16_t CCMR2;
    uint16_t RESERVED7;
    __IO uint16_t CCER;
    uint16_t RESERVED8;
    __IO uint16_t CNT;
    uint16_t RESERVED9;
    __IO uint16_t PSC;
    uint16_t RESERVED10;
    __IO uint16_t ARR;
    uint16_t RESERVED11;
    __IO uint16_t RCR;
    uint16_t RESERVED12;
    __IO uint16_t CCR1;
    uint16_t RESERVED13;
    __IO uint16_t CCR2;
    uint16_t RESERVED14;
    __IO uint16_t CCR3;
    uint16_t RESERVED15;
    __IO uint16_t CCR4;
    uint16_t RESERVED16;
    __IO uint16_t BDTR;
    uint16_t RESERVED17;
    __IO uint16_t DCR;
    uint16_t RESERVED18;
    __IO uint16_t DMAR;
    uint16_t RESERVED19;
} TIM_TypeDef;
#endif

/* The core's System Control Space: SysTick at 0xE000E010, the NVIC at
 * 0xE000E100, the SCB at 0xE000ED00 (PM0056, section 4). */
typedef struct {
    /* The arrays are sized by the architecture, not by this chip: 8 words give one bit to each of
       256 lines. The gaps of 24 words put the next array 0x80 further, so ICER is at 0x080, ISPR
       at 0x100 and ICPR at 0x180. */
    __IO uint32_t ISER[8];
    uint32_t RESERVED0[24];
    __IO uint32_t ICER[8];
    uint32_t RESERVED1[24];
    __IO uint32_t ISPR[8];
    uint32_t RESERVED2[24];
    __IO uint32_t ICPR[8];
    uint32_t RESERVED3[24];
    __IO uint32_t IABR[8];
    /* After IABR at 0x200 the gap is 56 words (0xE0 bytes), which brings IP to 0x300. IP is a byte
       array with one priority per line and is indexed by the IRQ number directly, unlike the bit
       arrays above. */
    uint32_t RESERVED4[56];
    __IO uint8_t IP[240];
    /* 644 words (0xA10 bytes) reach from the end of IP at 0x3F0 to STIR at 0xE00. The sizes of the
       gaps depend on the arrays before them, so a change to one needs the matching change to the
       other. */
    uint32_t RESERVED5[644];
    __IO uint32_t STIR;
} NVIC_Type;

typedef struct {
    __IO uint32_t CPUID;
    __IO uint32_t ICSR;
    __IO uint32_t VTOR;
    __IO uint32_t AIRCR;
    __IO uint32_t SCR;
    __IO uint32_t CCR;
    /* Twelve bytes for the system exceptions 4 to 15, so exception e is SHP[e - 4]. NMI and the
       hard fault have fixed priorities and no byte here. As the array takes exactly three words,
       SHCSR follows at 0x24 without padding. */
    __IO uint8_t SHP[12];
    __IO uint32_t SHCSR;
    __IO uint32_t CFSR;
    __IO uint32_t HFSR;
    __IO uint32_t DFSR;
    __IO uint32_t MMFAR;
    __IO uint32_t BFAR;
    __IO uint32_t AFSR;
} SCB_Type;

/* LOAD is the value the counter restarts from and VAL the running value, so a period is LOAD + 1
   clock cycles. Reading CTRL clears its COUNTFLAG, which matters when two pieces of code poll the
   same counter. */
typedef struct {
    __IO uint32_t CTRL;
    __IO uint32_t LOAD;
    __IO uint32_t VAL;
    __IO uint32_t CALIB;
} SysTick_Type;

/* IMR lets a line raise an interrupt and EMR lets it raise an event that wakes the core without a
   handler. RTSR and FTSR choose the edges, and both may be set for one line to react to either
   edge. */
typedef struct {
    __IO uint32_t IMR;
    __IO uint32_t EMR;
    __IO uint32_t RTSR;
    __IO uint32_t FTSR;
    __IO uint32_t SWIER;
    __IO uint32_t PR;
} EXTI_TypeDef;

/* Memory map */
#define PERIPH_BASE ((uint32_t)0x40000000)
/* The three buses are three base addresses, and the bus also decides which RCC enable register
   holds a peripheral's clock bit. The cast in PERIPH_BASE keeps the sums below unsigned 32-bit:
   RCC is 0x40000000 + 0x20000 + 0x1000 = 0x40021000. */
#define APB1PERIPH_BASE PERIPH_BASE
#define APB2PERIPH_BASE (PERIPH_BASE + 0x10000)
#define AHBPERIPH_BASE (PERIPH_BASE + 0x20000)

/* Timers: each line has only its own (RM0008: TIM1..TIM14, TIM8 and TIM5..TIM7
 * on the high-density STM32F103, TIM9..TIM14 on the XL-density one; RM0041:
 * TIM1..TIM7, TIM12..TIM17, TIM5 and TIM12..TIM14 on the high-density value line). */
#define TIM2_BASE (APB1PERIPH_BASE + 0x0000)
/* TIM2 to TIM7 and TIM12 to TIM14 sit in 0x400 steps on APB1, while TIM1 and the timers in the
   conditional part below are on APB2. A timer's clock therefore depends on PPRE1 for the first
   group and on PPRE2 for the second. */
#define TIM3_BASE (APB1PERIPH_BASE + 0x0400)
#define TIM4_BASE (APB1PERIPH_BASE + 0x0800)
#define TIM5_BASE (APB1PERIPH_BASE + 0x0C00)
#define TIM6_BASE (APB1PERIPH_BASE + 0x1000)
#define TIM7_BASE (APB1PERIPH_BASE + 0x1400)
#define TIM12_BASE (APB1PERIPH_BASE + 0x1800)
#define TIM13_BASE (APB1PERIPH_BASE + 0x1C00)
#define TIM14_BASE (APB1PERIPH_BASE + 0x2000)
#define TIM1_BASE (APB2PERIPH_BASE + 0x2C00)
#ifdef STM32F10X_MD_VL
#define TIM15_BASE (APB2PERIPH_BASE + 0x4000)
#define TIM16_BASE (APB2PERIPH_BASE + 0x4400)
#define TIM17_BASE (APB2PERIPH_BASE + 0x4800)
#else
#define TIM8_BASE (APB2PERIPH_BASE + 0x3400)
#define TIM9_BASE (APB2PERIPH_BASE + 0x4C00)
#define TIM10_BASE (APB2PERIPH_BASE + 0x5000)
#define TIM11_BASE (APB2PERIPH_BASE + 0x5400)
#endif
#define RTC_BASE (APB1PERIPH_BASE + 0x2800)
#define USART2_BASE (APB1PERIPH_BASE + 0x4400)
#define USART3_BASE (APB1PERIPH_BASE + 0x4800)
#define BKP_BASE (APB1PERIPH_BASE + 0x6C00)
#define PWR_BASE (APB1PERIPH_BASE + 0x7000)
#define AFIO_BASE (APB2PERIPH_BASE + 0x0000)
#define EXTI_BASE (APB2PERIPH_BASE + 0x0400)
/* The ports are 0x400 apart, so port k (A = 0) is at 0x40010800 + k * 0x400: port C is at
   0x40011000. The enable bits in APB2ENR follow the same order from bit 2 upwards. */
#define GPIOA_BASE (APB2PERIPH_BASE + 0x0800)
#define GPIOB_BASE (APB2PERIPH_BASE + 0x0C00)
#define GPIOC_BASE (APB2PERIPH_BASE + 0x1000)
#define GPIOD_BASE (APB2PERIPH_BASE + 0x1400)
#define GPIOE_BASE (APB2PERIPH_BASE + 0x1800)
#define GPIOF_BASE (APB2PERIPH_BASE + 0x1C00)
#define GPIOG_BASE (APB2PERIPH_BASE + 0x2000)
/* USART1 is on APB2 while USART2 and USART3 are on APB1. Their baud rates are derived from
   different bus clocks, so a BRR value worked out for one can be wrong for the other when PCLK1
   and PCLK2 differ. */
#define USART1_BASE (APB2PERIPH_BASE + 0x3800)
#define DMA1_BASE (AHBPERIPH_BASE + 0x0000)
#define DMA1_Channel1_BASE (AHBPERIPH_BASE + 0x0008)
/* Channel n is at 0x08 + (n - 1) * 0x14 from the controller: channel 4 is 0x08 + 0x3C = 0x44. The
   first 8 bytes hold the shared ISR and IFCR. */
#define DMA1_Channel2_BASE (AHBPERIPH_BASE + 0x001C)
#define DMA1_Channel3_BASE (AHBPERIPH_BASE + 0x0030)
#define DMA1_Channel4_BASE (AHBPERIPH_BASE + 0x0044)
#define DMA1_Channel5_BASE (AHBPERIPH_BASE + 0x0058)
#define DMA1_Channel6_BASE (AHBPERIPH_BASE + 0x006C)
#define DMA1_Channel7_BASE (AHBPERIPH_BASE + 0x0080)
#define RCC_BASE (AHBPERIPH_BASE + 0x1000)
#define FLASH_R_BASE (AHBPERIPH_BASE + 0x2000)
/* The core's own block lies outside the peripheral region and needs no RCC clock enable. The
   SysTick, NVIC and SCB bases are offsets from it, which matches the layouts of the three core
   structs above. */
#define SCS_BASE ((uint32_t)0xE000E000)
#define SysTick_BASE (SCS_BASE + 0x0010)
#define NVIC_BASE (SCS_BASE + 0x0100)
#define SCB_BASE (SCS_BASE + 0x0D00)

/* The instances are plain constant pointers without storage, so using one costs no memory and no
   initialisation. On a chip or host where nothing answers at the address, the access faults; the
   pointer itself is no sign that the peripheral exists or has its clock. */
#define TIM2 ((TIM_TypeDef*)TIM2_BASE)
#define TIM3 ((TIM_TypeDef*)TIM3_BASE)
#define TIM4 ((TIM_TypeDef*)TIM4_BASE)
#define TIM5 ((TIM_TypeDef*)TIM5_BASE)
#define TIM6 ((TIM_TypeDef*)TIM6_BASE)
#define TIM7 ((TIM_TypeDef*)TIM7_BASE)
#define TIM12 ((TIM_TypeDef*)TIM12_BASE)
#define TIM13 ((TIM_TypeDef*)TIM13_BASE)
#define TIM14 ((TIM_TypeDef*)TIM14_BASE)
#define TIM1 ((TIM_TypeDef*)TIM1_BASE)
#ifdef STM32F10X_MD_VL
#define TIM15 ((TIM_TypeDef*)TIM15_BASE)
#define TIM16 ((TIM_TypeDef*)TIM16_BASE)
#define TIM17 ((TIM_TypeDef*)TIM17_BASE)
#else
#define TIM8 ((TIM_TypeDef*)TIM8_BASE)
#define TIM9 ((TIM_TypeDef*)TIM9_BASE)
#define TIM10 ((TIM_TypeDef*)TIM10_BASE)
#define TIM11 ((TIM_TypeDef*)TIM11_BASE)
#endif
#define RTC ((RTC_TypeDef*)RTC_BASE)
#define USART2 ((USART_TypeDef*)USART2_BASE)
#define USART3 ((USART_TypeDef*)USART3_BASE)
#define BKP ((BKP_TypeDef*)BKP_BASE)
#define PWR ((PWR_TypeDef*)PWR_BASE)
#define AFIO ((AFIO_TypeDef*)AFIO_BASE)
#define EXTI ((EXTI_TypeDef*)EXTI_BASE)
#define GPIOA ((GPIO_TypeDef*)GPIOA_BASE)
#define GPIOB ((GPIO_TypeDef*)GPIOB_BASE)
#define GPIOC ((GPIO_TypeDef*)GPIOC_BASE)
#define GPIOD ((GPIO_TypeDef*)GPIOD_BASE)
#define GPIOE ((GPIO_TypeDef*)GPIOE_BASE)
#define GPIOF ((GPIO_TypeDef*)GPIOF_BASE)
#define GPIOG ((GPIO_TypeDef*)GPIOG_BASE)
#define USART1 ((USART_TypeDef*)USART1_BASE)
#define DMA1 ((DMA_TypeDef*)DMA1_BASE)
#define DMA1_Channel1 ((DMA_Channel_TypeDef*)DMA1_Channel1_BASE)
#define DMA1_Channel2 ((DMA_Channel_TypeDef*)DMA1_Channel2_BASE)
#define DMA1_Channel3 ((DMA_Channel_TypeDef*)DMA1_Channel3_BASE)
#define DMA1_Channel4 ((DMA_Channel_TypeDef*)DMA1_Channel4_BASE)
#define DMA1_Channel5 ((DMA_Channel_TypeDef*)DMA1_Channel5_BASE)
#define DMA1_Channel6 ((DMA_Channel_TypeDef*)DMA1_Channel6_BASE)
#define DMA1_Channel7 ((DMA_Channel_TypeDef*)DMA1_Channel7_BASE)
#define RCC ((RCC_TypeDef*)RCC_BASE)
#define FLASH ((FLASH_TypeDef*)FLASH_R_BASE)
#define NVIC ((NVIC_Type*)NVIC_BASE)
#define SCB ((SCB_Type*)SCB_BASE)
#define SysTick ((SysTick_Type*)SysTick_BASE)

/* SCB_ICSR */
#define SCB_ICSR_NMIPENDSET_Pos 31
/* Each SCB and SysTick field has a position and a mask. A field is written as (value << _Pos) &
   _Msk and read as (reg & _Msk) >> _Pos, which keeps a value that is too large out of the
   neighbouring fields. */
#define SCB_ICSR_NMIPENDSET_Msk (1UL << SCB_ICSR_NMIPENDSET_Pos)
/* PendSV and SysTick each have a set bit and a clear bit, and writing 0 to either does nothing. A
   plain store of one mask is enough to pend or unpend an exception; no read of ICSR is needed
   first. */
#define SCB_ICSR_PENDSVSET_Pos 28
#define SCB_ICSR_PENDSVSET_Msk (1UL << SCB_ICSR_PENDSVSET_Pos)
#define SCB_ICSR_PENDSVCLR_Pos 27
#define SCB_ICSR_PENDSVCLR_Msk (1UL << SCB_ICSR_PENDSVCLR_Pos)
#define SCB_ICSR_PENDSTSET_Pos 26
#define SCB_ICSR_PENDSTSET_Msk (1UL << SCB_ICSR_PENDSTSET_Pos)
#define SCB_ICSR_PENDSTCLR_Pos 25
#define SCB_ICSR_PENDSTCLR_Msk (1UL << SCB_ICSR_PENDSTCLR_Pos)
#define SCB_ICSR_ISRPENDING_Pos 22
#define SCB_ICSR_ISRPENDING_Msk (1UL << SCB_ICSR_ISRPENDING_Pos)
#define SCB_ICSR_VECTPENDING_Pos 12
/* The field holds an exception number, not an IRQn. Subtract 16 to compare it with the
   enumeration: USART1 (37) shows up as 53, and 0 means that nothing is pending. */
#define SCB_ICSR_VECTPENDING_Msk (0x1FFUL << SCB_ICSR_VECTPENDING_Pos)
#define SCB_ICSR_RETTOBASE_Pos 11
#define SCB_ICSR_RETTOBASE_Msk (1UL << SCB_ICSR_RETTOBASE_Pos)
#define SCB_ICSR_VECTACTIVE_Pos 0
/* The exception number now being handled, again 16 above the IRQn; 0 means the code runs in thread
   mode, outside a handler. It can be used to tell whether a function was called from an interrupt. */
#define SCB_ICSR_VECTACTIVE_Msk (0x1FFUL << SCB_ICSR_VECTACTIVE_Pos)

/* SCB_AIRCR: a write takes effect only with 0x05FA in VECTKEY; a read gives
 * 0xFA05 there (VECTKEYSTAT). PRIGROUP is the split of the priority bits:
 * group g leaves bits [7:g+1] to the preemption priority. */
#define SCB_AIRCR_VECTKEY_Pos 16
/* VECTKEY and VECTKEYSTAT are two names for the same upper half: the first for what is written,
   the second for what is read back. As the two values differ, a value read from AIRCR cannot be
   written back as it stands. */
#define SCB_AIRCR_VECTKEY_Msk (0xFFFFUL << SCB_AIRCR_VECTKEY_Pos)
#define SCB_AIRCR_VECTKEYSTAT_Pos 16
#define SCB_AIRCR_VECTKEYSTAT_Msk (0xFFFFUL << SCB_AIRCR_VECTKEYSTAT_Pos)
#define SCB_AIRCR_ENDIANESS_Pos 15
#define SCB_AIRCR_ENDIANESS_Msk (1UL << SCB_AIRCR_ENDIANESS_Pos)
#define SCB_AIRCR_PRIGROUP_Pos 8
#define SCB_AIRCR_PRIGROUP_Msk (7UL << SCB_AIRCR_PRIGROUP_Pos)
/* A reset request has to carry the key in the same write: 0x05FA0000 | 0x4, together with the
   current PRIGROUP bits if the grouping is to stay as it is until the reset takes hold. The core
   runs on for a few cycles, so code usually waits in a loop after it. */
#define SCB_AIRCR_SYSRESETREQ_Pos 2
#define SCB_AIRCR_SYSRESETREQ_Msk (1UL << SCB_AIRCR_SYSRESETREQ_Pos)
#define SCB_AIRCR_VECTCLRACTIVE_Pos 1
#define SCB_AIRCR_VECTCLRACTIVE_Msk (1UL << SCB_AIRCR_VECTCLRACTIVE_Pos)
#define SCB_AIRCR_VECTRESET_Pos 0
#define SCB_AIRCR_VECTRESET_Msk (1UL << SCB_AIRCR_VECTRESET_Pos)

/* SysTick: a 24-bit down counter on HCLK (CLKSOURCE) or HCLK/8 */
#define SysTick_CTRL_COUNTFLAG_Pos 16
/* Set when the counter has reached 0 since the last read, and cleared by reading CTRL. A polling
   loop therefore sees one period once. */
#define SysTick_CTRL_COUNTFLAG_Msk (1UL << SysTick_CTRL_COUNTFLAG_Pos)
#define SysTick_CTRL_CLKSOURCE_Pos 2
#define SysTick_CTRL_CLKSOURCE_Msk (1UL << SysTick_CTRL_CLKSOURCE_Pos)
#define SysTick_CTRL_TICKINT_Pos 1
#define SysTick_CTRL_TICKINT_Msk (1UL << SysTick_CTRL_TICKINT_Pos)
#define SysTick_CTRL_ENABLE_Pos 0
#define SysTick_CTRL_ENABLE_Msk (1UL << SysTick_CTRL_ENABLE_Pos)
#define SysTick_LOAD_RELOAD_Pos 0
/* 24 bits limit one period to 16777216 cycles, about 233 ms at 72 MHz. A longer interval has to be
   counted in ticks by software. */
#define SysTick_LOAD_RELOAD_Msk (0xFFFFFFUL << SysTick_LOAD_RELOAD_Pos)
#define SysTick_VAL_CURRENT_Pos 0
/* The field is read as the current count, but a write of whatever value sets the counter to 0 and
   clears COUNTFLAG. It is not a way to preload a start value. */
#define SysTick_VAL_CURRENT_Msk (0xFFFFFFUL << SysTick_VAL_CURRENT_Pos)
#define SysTick_CALIB_NOREF_Pos 31
#define SysTick_CALIB_NOREF_Msk (1UL << SysTick_CALIB_NOREF_Pos)
#define SysTick_CALIB_SKEW_Pos 30
#define SysTick_CALIB_SKEW_Msk (1UL << SysTick_CALIB_SKEW_Pos)
#define SysTick_CALIB_TENMS_Pos 0
#define SysTick_CALIB_TENMS_Msk (0xFFFFFFUL << SysTick_CALIB_TENMS_Pos)
#ifndef VORNESK_CMSIS_CURRENT
/* The classic header's own names of the SysTick bits; the current one has
 * only the core's _Msk names above. */
#define SysTick_CTRL_ENABLE ((uint32_t)0x00000001)
/* The values equal the _Msk macros, for example SysTick_CTRL_TICKINT and SysTick_CTRL_TICKINT_Msk
   are both 2. Text that has to compile under both header settings must use the _Msk names. */
#define SysTick_CTRL_TICKINT ((uint32_t)0x00000002)
#define SysTick_CTRL_CLKSOURCE ((uint32_t)0x00000004)
#define SysTick_CTRL_COUNTFLAG ((uint32_t)0x00010000)
#define SysTick_LOAD_RELOAD ((uint32_t)0x00FFFFFF)
#define SysTick_VAL_CURRENT ((uint32_t)0x00FFFFFF)
#define SysTick_CALIB_TENMS ((uint32_t)0x00FFFFFF)
#define SysTick_CALIB_SKEW ((uint32_t)0x40000000)
#define SysTick_CALIB_NOREF ((uint32_t)0x80000000)
#endif

/* The core's functions, as CMSIS defines them. A negative IRQn is a system
 * exception: its priority is a byte of SCB->SHP, SysTick's SHP[11]. */
static inline void NVIC_SetPriorityGrouping(uint32_t PriorityGroup) {
    /* Read first, so that the bits outside the key and the grouping are carried over into the
       single write at the end. */
    uint32_t reg_value = SCB->AIRCR;
    /* The key field has to be cleared and not just OR-ed over: it reads as 0xFA05, and 0xFA05 |
       0x05FA is 0xFFFF, a wrong key with which the core ignores the whole write. */
    reg_value &= ~(SCB_AIRCR_VECTKEY_Msk | SCB_AIRCR_PRIGROUP_Msk);
    /* The group is cut to 0..7 before the shift so that it cannot spill into other bits. Group 3
       gives 0x05FA0300 plus the bits kept from the read. With 4 priority bits, groups 0 to 3 all
       leave the 4 bits to preemption. */
    reg_value |= (0x5FAUL << SCB_AIRCR_VECTKEY_Pos) | ((PriorityGroup & 7UL) << SCB_AIRCR_PRIGROUP_Pos);
    SCB->AIRCR = reg_value;
}

/* Returns the raw group 0..7, in the form NVIC_EncodePriority and NVIC_DecodePriority take.
   Reading it back avoids encoding a priority for a grouping other than the one in force. */
static inline uint32_t NVIC_GetPriorityGrouping(void) {
    return (SCB->AIRCR & SCB_AIRCR_PRIGROUP_Msk) >> SCB_AIRCR_PRIGROUP_Pos;
}

/* IRQn must be 0 or more: a system exception has no bit here, and a negative number turned into
   uint32_t would index far outside the array. The priority should be set before this call, since a
   request that is already pending is taken as soon as the line is enabled. */
static inline void NVIC_EnableIRQ(IRQn_Type IRQn) {
    /* Writing 1 sets an enable and writing 0 changes nothing, so a plain assignment leaves the
       other 31 lines alone and needs no protection against interrupts. USART1 (37) is word 37 >> 5
       = 1, bit 37 & 31 = 5, that is ISER[1] = 0x20. */
    NVIC->ISER[((uint32_t)IRQn) >> 5] = (uint32_t)1 << ((uint32_t)IRQn & 0x1F);
}

/* The counterpart of NVIC_EnableIRQ through a separate clear register, with the same limit to
   numbers from 0. It does not drop a pending request: one that arrived before stays in ISPR and is
   served when the line is enabled again, unless NVIC_ClearPendingIRQ is called in between. */
static inline void NVIC_DisableIRQ(IRQn_Type IRQn) {
    NVIC->ICER[((uint32_t)IRQn) >> 5] = (uint32_t)1 << ((uint32_t)IRQn & 0x1F);
}

/* The single bit is turned into 1 or 0, so the result can be compared with 1 whatever the line
   number. It reports requests of disabled lines too, which lets code poll an interrupt without a
   handler. */
static inline uint32_t NVIC_GetPendingIRQ(IRQn_Type IRQn) {
    return (NVIC->ISPR[((uint32_t)IRQn) >> 5] & ((uint32_t)1 << ((uint32_t)IRQn & 0x1F))) != 0 ? 1UL : 0UL;
}

/* Makes the handler run as if the peripheral had asked for it, provided the line is enabled and
   its priority allows it; otherwise the request waits. No flag is set in the peripheral, so a
   handler that tests its status register first may find nothing to do. */
static inline void NVIC_SetPendingIRQ(IRQn_Type IRQn) {
    NVIC->ISPR[((uint32_t)IRQn) >> 5] = (uint32_t)1 << ((uint32_t)IRQn & 0x1F);
}

/* Clears the request in the NVIC and not its cause. While the peripheral still holds its flag and
   the matching enable, the line becomes pending again, so the peripheral's flag is to be cleared
   first. */
static inline void NVIC_ClearPendingIRQ(IRQn_Type IRQn) {
    NVIC->ICPR[((uint32_t)IRQn) >> 5] = (uint32_t)1 << ((uint32_t)IRQn & 0x1F);
}

/* A line is active from entry into its handler until the return, also while a handler of higher
   priority has interrupted it. That differs from pending: a line can be both when a new request
   arrives during its handler. */
static inline uint32_t NVIC_GetActive(IRQn_Type IRQn) {
    return (NVIC->IABR[((uint32_t)IRQn) >> 5] & ((uint32_t)1 << ((uint32_t)IRQn & 0x1F))) != 0 ? 1UL : 0UL;
}

/* A lower number is more urgent, and 0 to 15 are the distinct values. The argument is the
   unshifted value, which may be a plain priority or the result of NVIC_EncodePriority. Larger
   values lose their upper bits: 16 << 4 is 0x100, cut to 0x00, which is the most urgent level and
   not the least. */
static inline void NVIC_SetPriority(IRQn_Type IRQn, uint32_t priority) {
    /* The sign picks the register bank. For an exception the low four bits of the negative number
       are its exception number: PendSV, -2, gives 14, and 14 - 4 is SHP[10]; MemoryManagement,
       -12, gives SHP[0]. The formula holds for -12 to -1. NMI has a fixed priority and must not be
       passed. */
    if ((int32_t)IRQn < 0)
        SCB->SHP[(((uint32_t)IRQn) & 0xFUL) - 4UL] =
            (uint8_t)((priority << (8U - __NVIC_PRIO_BITS)) & 0xFFUL);
    else
        NVIC->IP[(uint32_t)IRQn] = (uint8_t)((priority << (8U - __NVIC_PRIO_BITS)) & 0xFFUL);
}

/* The inverse of NVIC_SetPriority with the same choice of bank, so the numbers match: 5 is stored
   as 0x50 and comes back as 5. A value above 15 comes back reduced. The result still holds
   preemption and sub-priority together; NVIC_DecodePriority separates them. */
static inline uint32_t NVIC_GetPriority(IRQn_Type IRQn) {
    if ((int32_t)IRQn < 0)
        return (uint32_t)SCB->SHP[(((uint32_t)IRQn) & 0xFUL) - 4UL] >> (8U - __NVIC_PRIO_BITS);
    /* The implemented bits are the upper four of the byte, hence the shift by 8 - 4. Comparing the
       raw byte with a priority passed to NVIC_SetPriority would fail for everything but 0. */
    return (uint32_t)NVIC->IP[(uint32_t)IRQn] >> (8U - __NVIC_PRIO_BITS);
}

/* The preemption and sub-priority in one priority value for the grouping
 * `PriorityGroup`; each part is cut to the bits the grouping leaves it. */
static inline uint32_t NVIC_EncodePriority(uint32_t PriorityGroup, uint32_t PreemptPriority,
                                           uint32_t SubPriority) {
    /* The grouping is masked as in NVIC_SetPriorityGrouping, so both functions treat a value above
       7 alike and the encoding agrees with the grouping that was written. */
    const uint32_t group = PriorityGroup & 7UL;
    /* The group leaves 7 - g bits to preemption, but the chip has no more than four, so the count
       is capped. Groups 0 to 3 give 4 bits, group 5 gives 2 and group 7 gives none. */
    const uint32_t preemptBits = (7UL - group) > __NVIC_PRIO_BITS ? __NVIC_PRIO_BITS : 7UL - group;
    /* What is left of the four bits goes to the sub-priority. For groups 0 to 2 the sum is below 7
       and the test avoids a negative result; in the other branch group - 7 may wrap, but adding 4
       brings the unsigned value back, as in 5 - 7 + 4 = 2. */
    const uint32_t subBits = (group + __NVIC_PRIO_BITS) < 7UL ? 0UL : group - 7UL + __NVIC_PRIO_BITS;
    /* In group 5, preemption 1 and sub-priority 2 give (1 << 2) | 2 = 6. A preemption value of 5
       would be cut to 5 & 3 = 1 without notice. With no bits for a part its mask is 0, so the part
       is ignored. */
    return ((PreemptPriority & ((1UL << preemptBits) - 1UL)) << subBits) |
           (SubPriority & ((1UL << subBits) - 1UL));
}

/* Undoes NVIC_EncodePriority when given the same grouping; with another one the bits are split at
   the wrong place. Both results are written without a test, so both pointers must be valid. In
   group 5, priority 6 gives preemption 6 >> 2 = 1 and sub-priority 6 & 3 = 2. */
static inline void NVIC_DecodePriority(uint32_t Priority, uint32_t PriorityGroup, uint32_t* pPreemptPriority,
                                       uint32_t* pSubPriority) {
    const uint32_t group = PriorityGroup & 7UL;
    const uint32_t preemptBits = (7UL - group) > __NVIC_PRIO_BITS ? __NVIC_PRIO_BITS : 7UL - group;
    /* The same two bit counts as in the encoder. The two functions have to be changed together, or
       a priority would no longer survive being encoded and decoded. */
    const uint32_t subBits = (group + __NVIC_PRIO_BITS) < 7UL ? 0UL : group - 7UL + __NVIC_PRIO_BITS;
    *pPreemptPriority = (Priority >> subBits) & ((1UL << preemptBits) - 1UL);
    *pSubPriority = Priority & ((1UL << subBits) - 1UL);
}

/* A tick every `ticks` HCLK cycles with its interrupt at the lowest priority;
 * 1 where the 24-bit reload cannot hold it. The two headers' CMSIS versions
 * differ at the top: the current one takes 0x1000000 ticks (LOAD 0xFFFFFF)
 * and refuses 0, the classic one refuses 0x1000000 and takes 0 (LOAD is then
 * 0xFFFFFFFF, which the counter cuts to 0xFFFFFF). */
static inline uint32_t SysTick_Config(uint32_t ticks) {
#ifdef VORNESK_CMSIS_CURRENT
    /* The subtraction is unsigned, so 0 wraps to a huge number and fails the same test as a period
       that is too long. On this exit no register has been touched, and a tick set up earlier keeps
       running; the caller has to look at the result. */
    if ((ticks - 1UL) > SysTick_LOAD_RELOAD_Msk)
        return 1UL;
    /* The counter passes through 0 as well, so a period of N cycles needs N - 1: a 1 ms tick at 72
       MHz is 72000 cycles and LOAD 71999. */
    SysTick->LOAD = (uint32_t)(ticks - 1UL);
#else
    /* Here ticks itself is compared and not ticks - 1, which makes 0xFFFFFF the largest period
       accepted. As in the other branch, a refusal leaves the timer as it was. */
    if (ticks > SysTick_LOAD_RELOAD_Msk)
        return 1UL;
    SysTick->LOAD = (ticks & SysTick_LOAD_RELOAD_Msk) - 1UL;
#endif
    /* (1 << 4) - 1 is 15, stored as 0xF0 in SHP[11]. With this the tick does not preempt other
       handlers, and a handler that waits for a tick count to advance would wait forever. Firmware
       that needs another priority must set it after this call, which overwrites an earlier one. */
    NVIC_SetPriority(SysTick_IRQn, (1UL << __NVIC_PRIO_BITS) - 1UL);
    /* Clears the old count before the start, so that the first period is loaded from LOAD and is
       as long as the later ones. Without it the counter would begin at whatever value it held. */
    SysTick->VAL = 0UL;
    /* The enable comes last, when period, priority and count are in place. The register is
       assigned as a whole, 4 | 2 | 1 = 7, so an earlier choice of HCLK/8 is replaced by HCLK. */
    SysTick->CTRL = SysTick_CTRL_CLKSOURCE_Msk | SysTick_CTRL_TICKINT_Msk | SysTick_CTRL_ENABLE_Msk;
    return 0UL;
}

/* RCC_CR */
#define RCC_CR_HSION ((uint32_t)0x00000001)
/* The oscillators and the PLL each have an ON bit to write and a RDY bit that the hardware sets
   later. Code must wait for RDY before it selects the source as system clock, and the wait needs a
   limit if a crystal may be absent. */
#define RCC_CR_HSIRDY ((uint32_t)0x00000002)
#define RCC_CR_HSITRIM ((uint32_t)0x000000F8)
#define RCC_CR_HSICAL ((uint32_t)0x0000FF00)
#define RCC_CR_HSEON ((uint32_t)0x00010000)
#define RCC_CR_HSERDY ((uint32_t)0x00020000)
/* Bypass feeds an external clock signal in place of a crystal. It can be changed while HSEON is 0,
   so it is to be set before the oscillator is started. */
#define RCC_CR_HSEBYP ((uint32_t)0x00040000)
#define RCC_CR_CSSON ((uint32_t)0x00080000)
/* The multiplier and source fields in CFGR, and PREDIV1 on the value line, are accepted while the
   PLL is off. The order is therefore: configure, set PLLON, wait for PLLRDY, then switch SW. The
   PLL cannot be turned off while it drives the system clock. */
#define RCC_CR_PLLON ((uint32_t)0x01000000)
#define RCC_CR_PLLRDY ((uint32_t)0x02000000)

/* RCC_CFGR */
#define RCC_CFGR_SW ((uint32_t)0x00000003)
/* Names ending in _0 and _1 are the single bits of a field, and the named settings are whole field
   values. Since HSI is 0, OR-ing it in does nothing: the field has to be cleared with RCC_CFGR_SW
   before a new source is set. */
#define RCC_CFGR_SW_0 ((uint32_t)0x00000001)
#define RCC_CFGR_SW_1 ((uint32_t)0x00000002)
#define RCC_CFGR_SW_HSI ((uint32_t)0x00000000)
#define RCC_CFGR_SW_HSE ((uint32_t)0x00000001)
#define RCC_CFGR_SW_PLL ((uint32_t)0x00000002)
/* SW is the request and SWS the source really in use, in the same code two bits higher: SW_PLL is
   0x2 and SWS_PLL 0x8. A switch is complete when SWS shows the new source, so code compares the
   masked SWS and not SW. */
#define RCC_CFGR_SWS ((uint32_t)0x0000000C)
#define RCC_CFGR_SWS_0 ((uint32_t)0x00000004)
#define RCC_CFGR_SWS_1 ((uint32_t)0x00000008)
#define RCC_CFGR_SWS_HSI ((uint32_t)0x00000000)
#define RCC_CFGR_SWS_HSE ((uint32_t)0x00000004)
#define RCC_CFGR_SWS_PLL ((uint32_t)0x00000008)
#define RCC_CFGR_HPRE ((uint32_t)0x000000F0)
#define RCC_CFGR_HPRE_DIV1 ((uint32_t)0x00000000)
/* The top bit of the field turns division on and the lower three pick the divisor, so the codes
   start at 8: DIV2 is 0x8 << 4. There is no division by 32; the code after DIV16 is DIV64, and a
   formula based on powers of two has to allow for that step. */
#define RCC_CFGR_HPRE_DIV2 ((uint32_t)0x00000080)
#define RCC_CFGR_HPRE_DIV4 ((uint32_t)0x00000090)
#define RCC_CFGR_HPRE_DIV8 ((uint32_t)0x000000A0)
#define RCC_CFGR_HPRE_DIV16 ((uint32_t)0x000000B0)
#define RCC_CFGR_HPRE_DIV64 ((uint32_t)0x000000C0)
#define RCC_CFGR_HPRE_DIV128 ((uint32_t)0x000000D0)
#define RCC_CFGR_HPRE_DIV256 ((uint32_t)0x000000E0)
#define RCC_CFGR_HPRE_DIV512 ((uint32_t)0x000000F0)
/* APB1 may run at no more than 36 MHz on the STM32F103, so a 72 MHz HCLK needs DIV2 here before
   the switch to it. With a divisor other than 1 the timers on the bus get twice the bus clock:
   HCLK 72 MHz and DIV2 give PCLK1 36 MHz but a 72 MHz timer clock. */
#define RCC_CFGR_PPRE1 ((uint32_t)0x00000700)
#define RCC_CFGR_PPRE1_DIV1 ((uint32_t)0x00000000)
#define RCC_CFGR_PPRE1_DIV2 ((uint32_t)0x00000400)
#define RCC_CFGR_PPRE1_DIV4 ((uint32_t)0x00000500)
#define RCC_CFGR_PPRE1_DIV8 ((uint32_t)0x00000600)
#define RCC_CFGR_PPRE1_DIV16 ((uint32_t)0x00000700)
/* The same codes as PPRE1, three bits higher: DIV2 is 0x400 there and 0x2000 here. A PPRE1 value
   used for this field would change the wrong bus. */
#define RCC_CFGR_PPRE2 ((uint32_t)0x00003800)
#define RCC_CFGR_PPRE2_DIV1 ((uint32_t)0x00000000)
#define RCC_CFGR_PPRE2_DIV2 ((uint32_t)0x00002000)
#define RCC_CFGR_PPRE2_DIV4 ((uint32_t)0x00002800)
#define RCC_CFGR_PPRE2_DIV8 ((uint32_t)0x00003000)
#define RCC_CFGR_PPRE2_DIV16 ((uint32_t)0x00003800)
/* Divides PCLK2 for the converter, which has a limit of 14 MHz: from 72 MHz, DIV6 gives 12 MHz
   while DIV4 would give 18 MHz. The field value is divisor / 2 - 1. */
#define RCC_CFGR_ADCPRE ((uint32_t)0x0000C000)
#define RCC_CFGR_ADCPRE_DIV2 ((uint32_t)0x00000000)
#define RCC_CFGR_ADCPRE_DIV4 ((uint32_t)0x00004000)
#define RCC_CFGR_ADCPRE_DIV6 ((uint32_t)0x00008000)
#define RCC_CFGR_ADCPRE_DIV8 ((uint32_t)0x0000C000)
/* 0 feeds the PLL with HSI / 2, which is 4 MHz, and 1 with the external oscillator. The multiplier
   has to suit the source: times 9 gives 72 MHz from an 8 MHz crystal but 36 MHz from the HSI. */
#define RCC_CFGR_PLLSRC ((uint32_t)0x00010000)
/* Halves the external clock before the PLL on the STM32F103. On the value line this bit is the
   same as bit 0 of PREDIV1 in CFGR2, so writing one changes the other. */
#define RCC_CFGR_PLLXTPRE ((uint32_t)0x00020000)
/* The field holds the factor minus 2 from bit 18 on: times 9 is 7 << 18 = 0x1C0000. Factor 2 is 0,
   so leaving the field alone after clearing it still multiplies by 2. */
#define RCC_CFGR_PLLMULL ((uint32_t)0x003C0000)
#define RCC_CFGR_PLLMULL2 ((uint32_t)0x00000000)
#define RCC_CFGR_PLLMULL3 ((uint32_t)0x00040000)
#define RCC_CFGR_PLLMULL4 ((uint32_t)0x00080000)
#define RCC_CFGR_PLLMULL5 ((uint32_t)0x000C0000)
#define RCC_CFGR_PLLMULL6 ((uint32_t)0x00100000)
#define RCC_CFGR_PLLMULL7 ((uint32_t)0x00140000)
#define RCC_CFGR_PLLMULL8 ((uint32_t)0x00180000)
#define RCC_CFGR_PLLMULL9 ((uint32_t)0x001C0000)
#define RCC_CFGR_PLLMULL10 ((uint32_t)0x00200000)
#define RCC_CFGR_PLLMULL11 ((uint32_t)0x00240000)
#define RCC_CFGR_PLLMULL12 ((uint32_t)0x00280000)
#define RCC_CFGR_PLLMULL13 ((uint32_t)0x002C0000)
#define RCC_CFGR_PLLMULL14 ((uint32_t)0x00300000)
#define RCC_CFGR_PLLMULL15 ((uint32_t)0x00340000)
#define RCC_CFGR_PLLMULL16 ((uint32_t)0x00380000)
#ifdef STM32F10X_MD
/* A set bit passes the PLL clock to USB undivided and a clear one divides it by 1.5. USB needs 48
   MHz, so the bit stays clear for a 72 MHz PLL and is set for a 48 MHz one, before the USB clock
   is enabled. */
#define RCC_CFGR_USBPRE ((uint32_t)0x00400000)
#endif
#define RCC_CFGR_MCO ((uint32_t)0x07000000)

/* RCC_CIR */
#define RCC_CIR_LSIRDYF ((uint32_t)0x00000001)
/* The register has three groups with the same order of sources: the flag, its enable 8 bits higher
   and its clear bit 16 bits higher. LSERDYF is 0x2, LSERDYIE 0x200 and LSERDYC 0x20000. Flags are
   cleared by writing the clear bit and not the flag. */
#define RCC_CIR_LSERDYF ((uint32_t)0x00000002)
#define RCC_CIR_HSIRDYF ((uint32_t)0x00000004)
#define RCC_CIR_HSERDYF ((uint32_t)0x00000008)
#define RCC_CIR_PLLRDYF ((uint32_t)0x00000010)
/* Set when the clock security system sees the external oscillator fail. It has no enable bit here
   because it raises the NMI, and the NMI handler must write RCC_CIR_CSSC, or the exception is
   entered again without end. */
#define RCC_CIR_CSSF ((uint32_t)0x00000080)
#define RCC_CIR_LSIRDYIE ((uint32_t)0x00000100)
#define RCC_CIR_LSERDYIE ((uint32_t)0x00000200)
#define RCC_CIR_HSIRDYIE ((uint32_t)0x00000400)
#define RCC_CIR_HSERDYIE ((uint32_t)0x00000800)
#define RCC_CIR_PLLRDYIE ((uint32_t)0x00001000)
#define RCC_CIR_LSIRDYC ((uint32_t)0x00010000)
#define RCC_CIR_LSERDYC ((uint32_t)0x00020000)
#define RCC_CIR_HSIRDYC ((uint32_t)0x00040000)
#define RCC_CIR_HSERDYC ((uint32_t)0x00080000)
#define RCC_CIR_PLLRDYC ((uint32_t)0x00100000)
#define RCC_CIR_CSSC ((uint32_t)0x00800000)

/* RCC_AHBENR */
#define RCC_AHBENR_DMA1EN ((uint32_t)0x00000001)
/* SRAMEN and FLITFEN decide whether the memory and flash interface clocks run in sleep mode. Both
   are set after reset, so AHBENR is to be changed with |= and not by assigning a single
   peripheral's bit; DMA during sleep depends on the memory clock. */
#define RCC_AHBENR_SRAMEN ((uint32_t)0x00000004)
#define RCC_AHBENR_FLITFEN ((uint32_t)0x00000010)
#define RCC_AHBENR_CRCEN ((uint32_t)0x00000040)

/* RCC_APB2ENR */
#define RCC_APB2ENR_AFIOEN ((uint32_t)0x00000001)
/* A peripheral's registers do not respond until its clock bit is set, so the enable must come
   before the first access; writes made earlier are lost without a fault. Port k is bit k + 2.
   AFIOEN is separate and is needed for MAPR and EXTICR, even when the port has its clock. */
#define RCC_APB2ENR_IOPAEN ((uint32_t)0x00000004)
#define RCC_APB2ENR_IOPBEN ((uint32_t)0x00000008)
#define RCC_APB2ENR_IOPCEN ((uint32_t)0x00000010)
#define RCC_APB2ENR_IOPDEN ((uint32_t)0x00000020)
#define RCC_APB2ENR_IOPEEN ((uint32_t)0x00000040)
#define RCC_APB2ENR_IOPFEN ((uint32_t)0x00000080)
#define RCC_APB2ENR_IOPGEN ((uint32_t)0x00000100)
#define RCC_APB2ENR_ADC1EN ((uint32_t)0x00000200)
#define RCC_APB2ENR_TIM1EN ((uint32_t)0x00000800)
#define RCC_APB2ENR_SPI1EN ((uint32_t)0x00001000)
#ifndef STM32F10X_MD_VL
/* The TIM8 bit has a name on the STM32F103 side alone, as its instance and vectors do. Text that
   uses it fails to compile for the value line instead of writing a reserved bit. */
#define RCC_APB2ENR_TIM8EN ((uint32_t)0x00002000)
#endif
#define RCC_APB2ENR_USART1EN ((uint32_t)0x00004000)
#ifdef STM32F10X_MD_VL
#define RCC_APB2ENR_TIM15EN ((uint32_t)0x00010000)
#define RCC_APB2ENR_TIM16EN ((uint32_t)0x00020000)
#define RCC_APB2ENR_TIM17EN ((uint32_t)0x00040000)
#else
#define RCC_APB2ENR_TIM9EN ((uint32_t)0x00080000)
#define RCC_APB2ENR_TIM10EN ((uint32_t)0x00100000)
#define RCC_APB2ENR_TIM11EN ((uint32_t)0x00200000)
#endif

/* RCC_APB1ENR */
#define RCC_APB1ENR_TIM2EN ((uint32_t)0x00000001)
/* These bits are in another register than those of TIM1, USART1 and the ports. As the macros are
   plain numbers, the compiler does not notice an APB1 bit written to APB2ENR: USART2EN there is
   the bit of TIM16EN on the value line. */
#define RCC_APB1ENR_TIM3EN ((uint32_t)0x00000002)
#define RCC_APB1ENR_TIM4EN ((uint32_t)0x00000004)
#define RCC_APB1ENR_TIM5EN ((uint32_t)0x00000008)
#define RCC_APB1ENR_TIM6EN ((uint32_t)0x00000010)
#define RCC_APB1ENR_TIM7EN ((uint32_t)0x00000020)
#define RCC_APB1ENR_TIM12EN ((uint32_t)0x00000040)
#define RCC_APB1ENR_TIM13EN ((uint32_t)0x00000080)
#define RCC_APB1ENR_TIM14EN ((uint32_t)0x00000100)
#define RCC_APB1ENR_WWDGEN ((uint32_t)0x00000800)
#define RCC_APB1ENR_SPI2EN ((uint32_t)0x00004000)
#define RCC_APB1ENR_USART2EN ((uint32_t)0x00020000)
#define RCC_APB1ENR_USART3EN ((uint32_t)0x00040000)
#define RCC_APB1ENR_I2C1EN ((uint32_t)0x00200000)
#define RCC_APB1ENR_I2C2EN ((uint32_t)0x00400000)
/* Access to the backup registers and the RTC takes three steps: BKPEN and PWREN here, then
   PWR_CR_DBP. With a clock bit missing, the DBP write or the later accesses have no effect. */
#define RCC_APB1ENR_BKPEN ((uint32_t)0x08000000)
#define RCC_APB1ENR_PWREN ((uint32_t)0x10000000)

/* RCC_BDCR */
#define RCC_BDCR_LSEON ((uint32_t)0x00000001)
/* BDCR is in the backup domain, so LSEON, RTCSEL and RTCEN can be changed after PWR_CR_DBP has
   been set, and they survive a system reset. The LSE may take a second or more to set this flag,
   so start-up code should first check whether it already runs. */
#define RCC_BDCR_LSERDY ((uint32_t)0x00000002)
#define RCC_BDCR_LSEBYP ((uint32_t)0x00000004)
/* The clock source can be chosen once: after that the field is fixed until a backup domain reset.
   Changing it means setting and clearing BDRST, which also loses the counter and the backup
   registers. The HSE setting divides by 128, so an 8 MHz crystal gives 62500 Hz. */
#define RCC_BDCR_RTCSEL ((uint32_t)0x00000300)
#define RCC_BDCR_RTCSEL_0 ((uint32_t)0x00000100)
#define RCC_BDCR_RTCSEL_1 ((uint32_t)0x00000200)
#define RCC_BDCR_RTCSEL_NOCLOCK ((uint32_t)0x00000000)
#define RCC_BDCR_RTCSEL_LSE ((uint32_t)0x00000100)
#define RCC_BDCR_RTCSEL_LSI ((uint32_t)0x00000200)
#define RCC_BDCR_RTCSEL_HSE ((uint32_t)0x00000300)
#define RCC_BDCR_RTCEN ((uint32_t)0x00008000)
/* The reset holds for as long as the bit is 1, so it must be set and then cleared again before the
   domain can be configured. */
#define RCC_BDCR_BDRST ((uint32_t)0x00010000)

/* RCC_CSR */
#define RCC_CSR_LSION ((uint32_t)0x00000001)
#define RCC_CSR_LSIRDY ((uint32_t)0x00000002)

#ifdef STM32F10X_MD_VL
/* RCC_CFGR2 (value line) */
#define RCC_CFGR2_PREDIV1 ((uint32_t)0x0000000F)
/* The field holds the divisor minus 1, so 0 means division by 1 and 0xF by 16. An 8 MHz crystal
   with DIV2 and PLLMULL6 gives the value line's 24 MHz. It is writable while the PLL is off. */
#define RCC_CFGR2_PREDIV1_DIV1 ((uint32_t)0x00000000)
#define RCC_CFGR2_PREDIV1_DIV2 ((uint32_t)0x00000001)
#define RCC_CFGR2_PREDIV1_DIV3 ((uint32_t)0x00000002)
#define RCC_CFGR2_PREDIV1_DIV4 ((uint32_t)0x00000003)
#define RCC_CFGR2_PREDIV1_DIV5 ((uint32_t)0x00000004)
#define RCC_CFGR2_PREDIV1_DIV6 ((uint32_t)0x00000005)
#define RCC_CFGR2_PREDIV1_DIV7 ((uint32_t)0x00000006)
#define RCC_CFGR2_PREDIV1_DIV8 ((uint32_t)0x00000007)
#define RCC_CFGR2_PREDIV1_DIV9 ((uint32_t)0x00000008)
#define RCC_CFGR2_PREDIV1_DIV10 ((uint32_t)0x00000009)
#define RCC_CFGR2_PREDIV1_DIV11 ((uint32_t)0x0000000A)
#define RCC_CFGR2_PREDIV1_DIV12 ((uint32_t)0x0000000B)
#define RCC_CFGR2_PREDIV1_DIV13 ((uint32_t)0x0000000C)
#define RCC_CFGR2_PREDIV1_DIV14 ((uint32_t)0x0000000D)
#define RCC_CFGR2_PREDIV1_DIV15 ((uint32_t)0x0000000E)
#define RCC_CFGR2_PREDIV1_DIV16 ((uint32_t)0x0000000F)
#endif

#ifdef VORNESK_CMSIS_CURRENT
/* FLASH_ACR: LATENCY_0/1/2 are the bits of the field; 1 wait state is LATENCY_0,
 * 2 are LATENCY_1, and LATENCY_2 alone is a reserved setting */
#define FLASH_ACR_LATENCY ((uint32_t)0x00000007)
/* The same name has another value in the two header settings: LATENCY_1 is 2 here and 1 in the
   classic part, and LATENCY_2 is 4 here and 2 there. Text written for one and compiled for the
   other sets the wrong number of wait states without an error. */
#define FLASH_ACR_LATENCY_0 ((uint32_t)0x00000001)
#define FLASH_ACR_LATENCY_1 ((uint32_t)0x00000002)
#define FLASH_ACR_LATENCY_2 ((uint32_t)0x00000004)
#else
/* FLASH_ACR: LATENCY_0/1/2 are the field values for 0, 1 and 2 wait states */
#define FLASH_ACR_LATENCY ((uint8_t)0x07)
/* As 0 wait states is the value 0, it is set by clearing the field, and OR-ing it in alone does
   nothing. Up to 24 MHz needs 0 wait states, up to 48 MHz 1 and up to 72 MHz 2. Raise the count
   before the clock is raised and lower it after the clock is lowered, or fetches from flash fail. */
#define FLASH_ACR_LATENCY_0 ((uint8_t)0x00)
#define FLASH_ACR_LATENCY_1 ((uint8_t)0x01)
#define FLASH_ACR_LATENCY_2 ((uint8_t)0x02)
#endif
#define FLASH_ACR_HLFCYA ((uint8_t)0x08)
/* PRFTBE switches the prefetch buffer and PRFTBS reports its state, so PRFTBS is for reading. The
   buffer is on after reset; assigning just a latency value to ACR would turn it off. */
#define FLASH_ACR_PRFTBE ((uint8_t)0x10)
#define FLASH_ACR_PRFTBS ((uint8_t)0x20)

/* PWR_CR */
#define PWR_CR_DBP ((uint16_t)0x0100)

/* AFIO_MAPR */
#define AFIO_MAPR_SPI1_REMAP ((uint32_t)0x00000001)
/* A remap moves a peripheral's signals to other pins and does not configure those pins: their GPIO
   mode has to be set as well. The AFIO clock must be on before MAPR is written. */
#define AFIO_MAPR_I2C1_REMAP ((uint32_t)0x00000002)
#define AFIO_MAPR_USART1_REMAP ((uint32_t)0x00000004)
#define AFIO_MAPR_USART2_REMAP ((uint32_t)0x00000008)
#define AFIO_MAPR_USART3_REMAP ((uint32_t)0x00000030)
/* The two bits of the field are named here and its settings below. The combination 10 is not a
   valid one, so REMAP_1 is of use together with REMAP_0 and not alone. */
#define AFIO_MAPR_USART3_REMAP_0 ((uint32_t)0x00000010)
#define AFIO_MAPR_USART3_REMAP_1 ((uint32_t)0x00000020)
/* USART3_REMAP[1:0]: 00 none, 01 partial (TX, RX on PC10, PC11), 11 full (port D) */
#define AFIO_MAPR_USART3_REMAP_NOREMAP ((uint32_t)0x00000000)
#define AFIO_MAPR_USART3_REMAP_PARTIALREMAP ((uint32_t)0x00000010)
#define AFIO_MAPR_USART3_REMAP_FULLREMAP ((uint32_t)0x00000030)
#define AFIO_MAPR_PD01_REMAP ((uint32_t)0x00008000)
/* The timers' pins: TIM1_REMAP[1:0] 01 partial, 11 full; TIM2_REMAP[1:0] 01, 10
 * partial, 11 full; TIM3_REMAP[1:0] 10 partial, 11 full; TIM4_REMAP one bit;
 * TIM5CH4_IREMAP takes TIM5's CH4 from the LSI. */
#define AFIO_MAPR_TIM1_REMAP ((uint32_t)0x000000C0)
/* Partial and full differ in one bit, since partial is 01 and full 11. Going from full back to
   partial therefore needs the field cleared first; OR-ing the partial value would leave full in
   place. The same holds for the other fields of two bits. */
#define AFIO_MAPR_TIM1_REMAP_0 ((uint32_t)0x00000040)
#define AFIO_MAPR_TIM1_REMAP_1 ((uint32_t)0x00000080)
#define AFIO_MAPR_TIM1_REMAP_NOREMAP ((uint32_t)0x00000000)
#define AFIO_MAPR_TIM1_REMAP_PARTIALREMAP ((uint32_t)0x00000040)
#define AFIO_MAPR_TIM1_REMAP_FULLREMAP ((uint32_t)0x000000C0)
#define AFIO_MAPR_TIM2_REMAP ((uint32_t)0x00000300)
#define AFIO_MAPR_TIM2_REMAP_0 ((uint32_t)0x00000100)
#define AFIO_MAPR_TIM2_REMAP_1 ((uint32_t)0x00000200)
#define AFIO_MAPR_TIM2_REMAP_NOREMAP ((uint32_t)0x00000000)
#define AFIO_MAPR_TIM2_REMAP_PARTIALREMAP1 ((uint32_t)0x00000100)
#define AFIO_MAPR_TIM2_REMAP_PARTIALREMAP2 ((uint32_t)0x00000200)
#define AFIO_MAPR_TIM2_REMAP_FULLREMAP ((uint32_t)0x00000300)
#define AFIO_MAPR_TIM3_REMAP ((uint32_t)0x00000C00)
#define AFIO_MAPR_TIM3_REMAP_0 ((uint32_t)0x00000400)
#define AFIO_MAPR_TIM3_REMAP_1 ((uint32_t)0x00000800)
#define AFIO_MAPR_TIM3_REMAP_NOREMAP ((uint32_t)0x00000000)
/* Partial remapping of TIM3 is 10, not 01 as for TIM1, so its value is TIM3_REMAP_1 (0x800). The
   settings of one timer cannot be derived from another's by shifting. */
#define AFIO_MAPR_TIM3_REMAP_PARTIALREMAP ((uint32_t)0x00000800)
#define AFIO_MAPR_TIM3_REMAP_FULLREMAP ((uint32_t)0x00000C00)
#define AFIO_MAPR_TIM4_REMAP ((uint32_t)0x00001000)
#define AFIO_MAPR_TIM5CH4_IREMAP ((uint32_t)0x00010000)
/* SWJ_CFG[2:0], write-only: 010 turns JTAG off and keeps SWD, which frees
 * PA15, PB3 and PB4 */
#define AFIO_MAPR_SWJ_CFG ((uint32_t)0x07000000)
/* As the field cannot be read back reliably, MAPR |= some remap bit may write an unintended debug
   setting. A read-modify-write should clear AFIO_MAPR_SWJ_CFG in the value read and OR in the
   wanted setting each time. */
#define AFIO_MAPR_SWJ_CFG_0 ((uint32_t)0x01000000)
#define AFIO_MAPR_SWJ_CFG_1 ((uint32_t)0x02000000)
#define AFIO_MAPR_SWJ_CFG_2 ((uint32_t)0x04000000)
#define AFIO_MAPR_SWJ_CFG_RESET ((uint32_t)0x00000000)
#define AFIO_MAPR_SWJ_CFG_NOJNTRST ((uint32_t)0x01000000)
#define AFIO_MAPR_SWJ_CFG_JTAGDISABLE ((uint32_t)0x02000000)
/* Turns off SWD as well and frees PA13 and PA14. A debugger can then no longer attach to the
   running program and has to connect while the chip is held in reset. */
#define AFIO_MAPR_SWJ_CFG_DISABLE ((uint32_t)0x04000000)

#ifdef STM32F10X_MD_VL
/* AFIO_MAPR2 (RM0041): the value line's timers, one bit each */
#define AFIO_MAPR2_TIM15_REMAP ((uint32_t)0x00000001)
/* These bits belong in AFIO->MAPR2 and not in MAPR, where the same values mean other peripherals:
   0x2 would remap I2C1. */
#define AFIO_MAPR2_TIM16_REMAP ((uint32_t)0x00000002)
#define AFIO_MAPR2_TIM17_REMAP ((uint32_t)0x00000004)
#define AFIO_MAPR2_TIM13_REMAP ((uint32_t)0x00000100)
#define AFIO_MAPR2_TIM14_REMAP ((uint32_t)0x00000200)
#define AFIO_MAPR2_TIM12_REMAP ((uint32_t)0x00000800)

#endif

/* EXTI: one bit per line in each register. Lines 0..15 are the pins (the
 * port of each in AFIO_EXTICRx), 16 the PVD, 17 the RTC alarm, 18 the USB
 * wake-up on the STM32F103xx; the value line has lines 0..17. PR clears by
 * writing 1; a 1 written into SWIER sets PR where IMR lets the line through. */
/* EXTI_IMR */
#define EXTI_IMR_MR0 ((uint32_t)0x00000001)
/* Line n is 1 << n throughout the EXTI registers, so one computed mask serves them all. Unmasking
   here is one of several steps: the port in EXTICR, the edge in RTSR or FTSR and the NVIC enable
   are also needed before a handler runs. */
#define EXTI_IMR_MR1 ((uint32_t)0x00000002)
#define EXTI_IMR_MR2 ((uint32_t)0x00000004)
#define EXTI_IMR_MR3 ((uint32_t)0x00000008)
#define EXTI_IMR_MR4 ((uint32_t)0x00000010)
#define EXTI_IMR_MR5 ((uint32_t)0x00000020)
#define EXTI_IMR_MR6 ((uint32_t)0x00000040)
#define EXTI_IMR_MR7 ((uint32_t)0x00000080)
#define EXTI_IMR_MR8 ((uint32_t)0x00000100)
#define EXTI_IMR_MR9 ((uint32_t)0x00000200)
#define EXTI_IMR_MR10 ((uint32_t)0x00000400)
#define EXTI_IMR_MR11 ((uint32_t)0x00000800)
#define EXTI_IMR_MR12 ((uint32_t)0x00001000)
#define EXTI_IMR_MR13 ((uint32_t)0x00002000)
#define EXTI_IMR_MR14 ((uint32_t)0x00004000)
#define EXTI_IMR_MR15 ((uint32_t)0x00008000)
#define EXTI_IMR_MR16 ((uint32_t)0x00010000)
/* The RTC alarm reaches RTCAlarm_IRQn through this line, so the alarm needs the line unmasked with
   a rising edge in addition to RTC_CRH_ALRIE. Its handler clears PR17 besides the RTC's own flag. */
#define EXTI_IMR_MR17 ((uint32_t)0x00020000)
#ifdef STM32F10X_MD
#define EXTI_IMR_MR18 ((uint32_t)0x00040000)
#endif
/* EXTI_EMR */
#define EXTI_EMR_MR0 ((uint32_t)0x00000001)
/* An event wakes a core that waits in WFE and does not set the pending bit, so no handler runs and
   nothing has to be cleared. The same line can be unmasked in both registers. */
#define EXTI_EMR_MR1 ((uint32_t)0x00000002)
#define EXTI_EMR_MR2 ((uint32_t)0x00000004)
#define EXTI_EMR_MR3 ((uint32_t)0x00000008)
#define EXTI_EMR_MR4 ((uint32_t)0x00000010)
#define EXTI_EMR_MR5 ((uint32_t)0x00000020)
#define EXTI_EMR_MR6 ((uint32_t)0x00000040)
#define EXTI_EMR_MR7 ((uint32_t)0x00000080)
#define EXTI_EMR_MR8 ((uint32_t)0x00000100)
#define EXTI_EMR_MR9 ((uint32_t)0x00000200)
#define EXTI_EMR_MR10 ((uint32_t)0x00000400)
#define EXTI_EMR_MR11 ((uint32_t)0x00000800)
#define EXTI_EMR_MR12 ((uint32_t)0x00001000)
#define EXTI_EMR_MR13 ((uint32_t)0x00002000)
#define EXTI_EMR_MR14 ((uint32_t)0x00004000)
#define EXTI_EMR_MR15 ((uint32_t)0x00008000)
#define EXTI_EMR_MR16 ((uint32_t)0x00010000)
#define EXTI_EMR_MR17 ((uint32_t)0x00020000)
#ifdef STM32F10X_MD
#define EXTI_EMR_MR18 ((uint32_t)0x00040000)
#endif
/* EXTI_RTSR */
#define EXTI_RTSR_TR0 ((uint32_t)0x00000001)
/* The edge is detected on the signal after the port selection, so an edge setting made before the
   EXTICR change can catch a false edge. Clearing PR after the configuration and before unmasking
   the line removes such a request. */
#define EXTI_RTSR_TR1 ((uint32_t)0x00000002)
#define EXTI_RTSR_TR2 ((uint32_t)0x00000004)
#define EXTI_RTSR_TR3 ((uint32_t)0x00000008)
#define EXTI_RTSR_TR4 ((uint32_t)0x00000010)
#define EXTI_RTSR_TR5 ((uint32_t)0x00000020)
#define EXTI_RTSR_TR6 ((uint32_t)0x00000040)
#define EXTI_RTSR_TR7 ((uint32_t)0x00000080)
#define EXTI_RTSR_TR8 ((uint32_t)0x00000100)
#define EXTI_RTSR_TR9 ((uint32_t)0x00000200)
#define EXTI_RTSR_TR10 ((uint32_t)0x00000400)
#define EXTI_RTSR_TR11 ((uint32_t)0x00000800)
#define EXTI_RTSR_TR12 ((uint32_t)0x00001000)
#define EXTI_RTSR_TR13 ((uint32_t)0x00002000)
#define EXTI_RTSR_TR14 ((uint32_t)0x00004000)
#define EXTI_RTSR_TR15 ((uint32_t)0x00008000)
#define EXTI_RTSR_TR16 ((uint32_t)0x00010000)
#define EXTI_RTSR_TR17 ((uint32_t)0x00020000)
#ifdef STM32F10X_MD
#define EXTI_RTSR_TR18 ((uint32_t)0x00040000)
#endif
/* EXTI_FTSR */
#define EXTI_FTSR_TR0 ((uint32_t)0x00000001)
/* The bits match those of RTSR. A line with neither edge set does not react to its pin but can
   still be triggered through SWIER. */
#define EXTI_FTSR_TR1 ((uint32_t)0x00000002)
#define EXTI_FTSR_TR2 ((uint32_t)0x00000004)
#define EXTI_FTSR_TR3 ((uint32_t)0x00000008)
#define EXTI_FTSR_TR4 ((uint32_t)0x00000010)
#define EXTI_FTSR_TR5 ((uint32_t)0x00000020)
#define EXTI_FTSR_TR6 ((uint32_t)0x00000040)
#define EXTI_FTSR_TR7 ((uint32_t)0x00000080)
#define EXTI_FTSR_TR8 ((uint32_t)0x00000100)
#define EXTI_FTSR_TR9 ((uint32_t)0x00000200)
#define EXTI_FTSR_TR10 ((uint32_t)0x00000400)
#define EXTI_FTSR_TR11 ((uint32_t)0x00000800)
#define EXTI_FTSR_TR12 ((uint32_t)0x00001000)
#define EXTI_FTSR_TR13 ((uint32_t)0x00002000)
#define EXTI_FTSR_TR14 ((uint32_t)0x00004000)
#define EXTI_FTSR_TR15 ((uint32_t)0x00008000)
#define EXTI_FTSR_TR16 ((uint32_t)0x00010000)
#define EXTI_FTSR_TR17 ((uint32_t)0x00020000)
#ifdef STM32F10X_MD
#define EXTI_FTSR_TR18 ((uint32_t)0x00040000)
#endif
/* EXTI_SWIER */
#define EXTI_SWIER_SWIER0 ((uint32_t)0x00000001)
/* A software trigger takes the same path as an edge, including the handler. The bit stays set
   until the matching PR bit is cleared, so a second trigger needs that clear first. */
#define EXTI_SWIER_SWIER1 ((uint32_t)0x00000002)
#define EXTI_SWIER_SWIER2 ((uint32_t)0x00000004)
#define EXTI_SWIER_SWIER3 ((uint32_t)0x00000008)
#define EXTI_SWIER_SWIER4 ((uint32_t)0x00000010)
#define EXTI_SWIER_SWIER5 ((uint32_t)0x00000020)
#define EXTI_SWIER_SWIER6 ((uint32_t)0x00000040)
#define EXTI_SWIER_SWIER7 ((uint32_t)0x00000080)
#define EXTI_SWIER_SWIER8 ((uint32_t)0x00000100)
#define EXTI_SWIER_SWIER9 ((uint32_t)0x00000200)
#define EXTI_SWIER_SWIER10 ((uint32_t)0x00000400)
#define EXTI_SWIER_SWIER11 ((uint32_t)0x00000800)
#define EXTI_SWIER_SWIER12 ((uint32_t)0x00001000)
#define EXTI_SWIER_SWIER13 ((uint32_t)0x00002000)
#define EXTI_SWIER_SWIER14 ((uint32_t)0x00004000)
#define EXTI_SWIER_SWIER15 ((uint32_t)0x00008000)
#define EXTI_SWIER_SWIER16 ((uint32_t)0x00010000)
#define EXTI_SWIER_SWIER17 ((uint32_t)0x00020000)
#ifdef STM32F10X_MD
#define EXTI_SWIER_SWIER18 ((uint32_t)0x00040000)
#endif
/* EXTI_PR */
#define EXTI_PR_PR0 ((uint32_t)0x00000001)
/* Clear a line with a plain assignment. PR |= mask would read the other pending lines as ones and
   write them back, which clears them too and loses their interrupts. */
#define EXTI_PR_PR1 ((uint32_t)0x00000002)
#define EXTI_PR_PR2 ((uint32_t)0x00000004)
#define EXTI_PR_PR3 ((uint32_t)0x00000008)
#define EXTI_PR_PR4 ((uint32_t)0x00000010)
#define EXTI_PR_PR5 ((uint32_t)0x00000020)
#define EXTI_PR_PR6 ((uint32_t)0x00000040)
#define EXTI_PR_PR7 ((uint32_t)0x00000080)
#define EXTI_PR_PR8 ((uint32_t)0x00000100)
#define EXTI_PR_PR9 ((uint32_t)0x00000200)
#define EXTI_PR_PR10 ((uint32_t)0x00000400)
#define EXTI_PR_PR11 ((uint32_t)0x00000800)
#define EXTI_PR_PR12 ((uint32_t)0x00001000)
#define EXTI_PR_PR13 ((uint32_t)0x00002000)
#define EXTI_PR_PR14 ((uint32_t)0x00004000)
#define EXTI_PR_PR15 ((uint32_t)0x00008000)
#define EXTI_PR_PR16 ((uint32_t)0x00010000)
#define EXTI_PR_PR17 ((uint32_t)0x00020000)
#ifdef STM32F10X_MD
#define EXTI_PR_PR18 ((uint32_t)0x00040000)
#endif

/* AFIO_EXTICRx: the port of EXTI line n, four bits at (n % 4) * 4 of
 * EXTICR[n / 4] (AFIO_EXTICR1..4 in RM0008): 0 port A .. 6 port G. */
#ifdef VORNESK_CMSIS_CURRENT
#define VORNESK_EXTICR_(value) ((uint32_t)(value))
#else
/* The classic setting makes the values 16 bits wide and the current one 32, to match the types of
   their headers. Shifting or inverting promotes the 16-bit ones to int, so the numeric result in
   the 32-bit register stays the same for the fields defined here. */
#define VORNESK_EXTICR_(value) ((uint16_t)(value))
#endif
/* A name without a port is the mask of the field and those with a port are its values. Clear with
   the mask first and then OR the value in; otherwise an earlier port B (1) and a new port C (2)
   would combine to 3, port D. */
#define AFIO_EXTICR1_EXTI0 VORNESK_EXTICR_(0x000F)
/* Port A is 0 for every line, so OR-ing it in has no effect and the clearing step does the work.
   It is also the setting after reset. */
#define AFIO_EXTICR1_EXTI0_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR1_EXTI0_PB VORNESK_EXTICR_(0x0001)
#define AFIO_EXTICR1_EXTI0_PC VORNESK_EXTICR_(0x0002)
#define AFIO_EXTICR1_EXTI0_PD VORNESK_EXTICR_(0x0003)
#define AFIO_EXTICR1_EXTI0_PE VORNESK_EXTICR_(0x0004)
#define AFIO_EXTICR1_EXTI0_PF VORNESK_EXTICR_(0x0005)
#define AFIO_EXTICR1_EXTI0_PG VORNESK_EXTICR_(0x0006)
#define AFIO_EXTICR1_EXTI1 VORNESK_EXTICR_(0x00F0)
#define AFIO_EXTICR1_EXTI1_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR1_EXTI1_PB VORNESK_EXTICR_(0x0010)
#define AFIO_EXTICR1_EXTI1_PC VORNESK_EXTICR_(0x0020)
#define AFIO_EXTICR1_EXTI1_PD VORNESK_EXTICR_(0x0030)
#define AFIO_EXTICR1_EXTI1_PE VORNESK_EXTICR_(0x0040)
#define AFIO_EXTICR1_EXTI1_PF VORNESK_EXTICR_(0x0050)
#define AFIO_EXTICR1_EXTI1_PG VORNESK_EXTICR_(0x0060)
#define AFIO_EXTICR1_EXTI2 VORNESK_EXTICR_(0x0F00)
#define AFIO_EXTICR1_EXTI2_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR1_EXTI2_PB VORNESK_EXTICR_(0x0100)
#define AFIO_EXTICR1_EXTI2_PC VORNESK_EXTICR_(0x0200)
#define AFIO_EXTICR1_EXTI2_PD VORNESK_EXTICR_(0x0300)
#define AFIO_EXTICR1_EXTI2_PE VORNESK_EXTICR_(0x0400)
#define AFIO_EXTICR1_EXTI2_PF VORNESK_EXTICR_(0x0500)
#define AFIO_EXTICR1_EXTI2_PG VORNESK_EXTICR_(0x0600)
#define AFIO_EXTICR1_EXTI3 VORNESK_EXTICR_(0xF000)
#define AFIO_EXTICR1_EXTI3_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR1_EXTI3_PB VORNESK_EXTICR_(0x1000)
#define AFIO_EXTICR1_EXTI3_PC VORNESK_EXTICR_(0x2000)
#define AFIO_EXTICR1_EXTI3_PD VORNESK_EXTICR_(0x3000)
#define AFIO_EXTICR1_EXTI3_PE VORNESK_EXTICR_(0x4000)
#define AFIO_EXTICR1_EXTI3_PF VORNESK_EXTICR_(0x5000)
#define AFIO_EXTICR1_EXTI3_PG VORNESK_EXTICR_(0x6000)
#define AFIO_EXTICR2_EXTI4 VORNESK_EXTICR_(0x000F)
#define AFIO_EXTICR2_EXTI4_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR2_EXTI4_PB VORNESK_EXTICR_(0x0001)
#define AFIO_EXTICR2_EXTI4_PC VORNESK_EXTICR_(0x0002)
#define AFIO_EXTICR2_EXTI4_PD VORNESK_EXTICR_(0x0003)
#define AFIO_EXTICR2_EXTI4_PE VORNESK_EXTICR_(0x0004)
#define AFIO_EXTICR2_EXTI4_PF VORNESK_EXTICR_(0x0005)
#define AFIO_EXTICR2_EXTI4_PG VORNESK_EXTICR_(0x0006)
#define AFIO_EXTICR2_EXTI5 VORNESK_EXTICR_(0x00F0)
#define AFIO_EXTICR2_EXTI5_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR2_EXTI5_PB VORNESK_EXTICR_(0x0010)
#define AFIO_EXTICR2_EXTI5_PC VORNESK_EXTICR_(0x0020)
#define AFIO_EXTICR2_EXTI5_PD VORNESK_EXTICR_(0x0030)
#define AFIO_EXTICR2_EXTI5_PE VORNESK_EXTICR_(0x0040)
#define AFIO_EXTICR2_EXTI5_PF VORNESK_EXTICR_(0x0050)
#define AFIO_EXTICR2_EXTI5_PG VORNESK_EXTICR_(0x0060)
#define AFIO_EXTICR2_EXTI6 VORNESK_EXTICR_(0x0F00)
#define AFIO_EXTICR2_EXTI6_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR2_EXTI6_PB VORNESK_EXTICR_(0x0100)
#define AFIO_EXTICR2_EXTI6_PC VORNESK_EXTICR_(0x0200)
#define AFIO_EXTICR2_EXTI6_PD VORNESK_EXTICR_(0x0300)
#define AFIO_EXTICR2_EXTI6_PE VORNESK_EXTICR_(0x0400)
#define AFIO_EXTICR2_EXTI6_PF VORNESK_EXTICR_(0x0500)
#define AFIO_EXTICR2_EXTI6_PG VORNESK_EXTICR_(0x0600)
#define AFIO_EXTICR2_EXTI7 VORNESK_EXTICR_(0xF000)
#define AFIO_EXTICR2_EXTI7_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR2_EXTI7_PB VORNESK_EXTICR_(0x1000)
#define AFIO_EXTICR2_EXTI7_PC VORNESK_EXTICR_(0x2000)
#define AFIO_EXTICR2_EXTI7_PD VORNESK_EXTICR_(0x3000)
#define AFIO_EXTICR2_EXTI7_PE VORNESK_EXTICR_(0x4000)
#define AFIO_EXTICR2_EXTI7_PF VORNESK_EXTICR_(0x5000)
#define AFIO_EXTICR2_EXTI7_PG VORNESK_EXTICR_(0x6000)
#define AFIO_EXTICR3_EXTI8 VORNESK_EXTICR_(0x000F)
#define AFIO_EXTICR3_EXTI8_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR3_EXTI8_PB VORNESK_EXTICR_(0x0001)
#define AFIO_EXTICR3_EXTI8_PC VORNESK_EXTICR_(0x0002)
#define AFIO_EXTICR3_EXTI8_PD VORNESK_EXTICR_(0x0003)
#define AFIO_EXTICR3_EXTI8_PE VORNESK_EXTICR_(0x0004)
#define AFIO_EXTICR3_EXTI8_PF VORNESK_EXTICR_(0x0005)
#define AFIO_EXTICR3_EXTI8_PG VORNESK_EXTICR_(0x0006)
#define AFIO_EXTICR3_EXTI9 VORNESK_EXTICR_(0x00F0)
#define AFIO_EXTICR3_EXTI9_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR3_EXTI9_PB VORNESK_EXTICR_(0x0010)
#define AFIO_EXTICR3_EXTI9_PC VORNESK_EXTICR_(0x0020)
#define AFIO_EXTICR3_EXTI9_PD VORNESK_EXTICR_(0x0030)
#define AFIO_EXTICR3_EXTI9_PE VORNESK_EXTICR_(0x0040)
#define AFIO_EXTICR3_EXTI9_PF VORNESK_EXTICR_(0x0050)
#define AFIO_EXTICR3_EXTI9_PG VORNESK_EXTICR_(0x0060)
#define AFIO_EXTICR3_EXTI10 VORNESK_EXTICR_(0x0F00)
#define AFIO_EXTICR3_EXTI10_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR3_EXTI10_PB VORNESK_EXTICR_(0x0100)
#define AFIO_EXTICR3_EXTI10_PC VORNESK_EXTICR_(0x0200)
#define AFIO_EXTICR3_EXTI10_PD VORNESK_EXTICR_(0x0300)
#define AFIO_EXTICR3_EXTI10_PE VORNESK_EXTICR_(0x0400)
#define AFIO_EXTICR3_EXTI10_PF VORNESK_EXTICR_(0x0500)
#define AFIO_EXTICR3_EXTI10_PG VORNESK_EXTICR_(0x0600)
#define AFIO_EXTICR3_EXTI11 VORNESK_EXTICR_(0xF000)
#define AFIO_EXTICR3_EXTI11_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR3_EXTI11_PB VORNESK_EXTICR_(0x1000)
#define AFIO_EXTICR3_EXTI11_PC VORNESK_EXTICR_(0x2000)
#define AFIO_EXTICR3_EXTI11_PD VORNESK_EXTICR_(0x3000)
#define AFIO_EXTICR3_EXTI11_PE VORNESK_EXTICR_(0x4000)
#define AFIO_EXTICR3_EXTI11_PF VORNESK_EXTICR_(0x5000)
#define AFIO_EXTICR3_EXTI11_PG VORNESK_EXTICR_(0x6000)
#define AFIO_EXTICR4_EXTI12 VORNESK_EXTICR_(0x000F)
#define AFIO_EXTICR4_EXTI12_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR4_EXTI12_PB VORNESK_EXTICR_(0x0001)
#define AFIO_EXTICR4_EXTI12_PC VORNESK_EXTICR_(0x0002)
#define AFIO_EXTICR4_EXTI12_PD VORNESK_EXTICR_(0x0003)
#define AFIO_EXTICR4_EXTI12_PE VORNESK_EXTICR_(0x0004)
#define AFIO_EXTICR4_EXTI12_PF VORNESK_EXTICR_(0x0005)
#define AFIO_EXTICR4_EXTI12_PG VORNESK_EXTICR_(0x0006)
#define AFIO_EXTICR4_EXTI13 VORNESK_EXTICR_(0x00F0)
#define AFIO_EXTICR4_EXTI13_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR4_EXTI13_PB VORNESK_EXTICR_(0x0010)
/* A button on PC13 as an example: 13 / 4 = 3 picks EXTICR[3], (13 % 4) * 4 = 4 is the shift, and
   port C is 2, which makes 2 << 4 = 0x20. */
#define AFIO_EXTICR4_EXTI13_PC VORNESK_EXTICR_(0x0020)
#define AFIO_EXTICR4_EXTI13_PD VORNESK_EXTICR_(0x0030)
#define AFIO_EXTICR4_EXTI13_PE VORNESK_EXTICR_(0x0040)
#define AFIO_EXTICR4_EXTI13_PF VORNESK_EXTICR_(0x0050)
#define AFIO_EXTICR4_EXTI13_PG VORNESK_EXTICR_(0x0060)
#define AFIO_EXTICR4_EXTI14 VORNESK_EXTICR_(0x0F00)
#define AFIO_EXTICR4_EXTI14_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR4_EXTI14_PB VORNESK_EXTICR_(0x0100)
#define AFIO_EXTICR4_EXTI14_PC VORNESK_EXTICR_(0x0200)
#define AFIO_EXTICR4_EXTI14_PD VORNESK_EXTICR_(0x0300)
#define AFIO_EXTICR4_EXTI14_PE VORNESK_EXTICR_(0x0400)
#define AFIO_EXTICR4_EXTI14_PF VORNESK_EXTICR_(0x0500)
#define AFIO_EXTICR4_EXTI14_PG VORNESK_EXTICR_(0x0600)
#define AFIO_EXTICR4_EXTI15 VORNESK_EXTICR_(0xF000)
#define AFIO_EXTICR4_EXTI15_PA VORNESK_EXTICR_(0x0000)
#define AFIO_EXTICR4_EXTI15_PB VORNESK_EXTICR_(0x1000)
#define AFIO_EXTICR4_EXTI15_PC VORNESK_EXTICR_(0x2000)
#define AFIO_EXTICR4_EXTI15_PD VORNESK_EXTICR_(0x3000)
#define AFIO_EXTICR4_EXTI15_PE VORNESK_EXTICR_(0x4000)
#define AFIO_EXTICR4_EXTI15_PF VORNESK_EXTICR_(0x5000)
#define AFIO_EXTICR4_EXTI15_PG VORNESK_EXTICR_(0x6000)

/* GPIO: CRL holds pins 0..7, CRH pins 8..15, four bits each: MODE (low pair), CNF (high pair) */
#define GPIO_CRL_MODE0 ((uint32_t)0x00000003)
/* MODE 00 is an input, and the other values are an output with its top speed: 01 is 10 MHz, 10 is
   2 MHz and 11 is 50 MHz. The numbers do not rise with the speed, so they should not be compared. */
#define GPIO_CRL_MODE0_0 ((uint32_t)0x00000001)
#define GPIO_CRL_MODE0_1 ((uint32_t)0x00000002)
/* What CNF means depends on MODE. For an input, 00 is analog, 01 floating and 10 with a pull
   resistor; for an output the low bit means open drain and the high bit hands the pin to a
   peripheral. Both fields are best changed in one write, so that the pin does not pass through a
   mixed state. */
#define GPIO_CRL_CNF0 ((uint32_t)0x0000000C)
/* This bit alone, with MODE at 0, is the floating input each pin has after reset, hence a reset
   value of 0x44444444. It must be cleared as well when a pin becomes a push-pull output; setting
   the MODE bits alone gives open drain. */
#define GPIO_CRL_CNF0_0 ((uint32_t)0x00000004)
#define GPIO_CRL_CNF0_1 ((uint32_t)0x00000008)
#define GPIO_CRL_MODE1 ((uint32_t)0x00000030)
#define GPIO_CRL_MODE1_0 ((uint32_t)0x00000010)
#define GPIO_CRL_MODE1_1 ((uint32_t)0x00000020)
#define GPIO_CRL_CNF1 ((uint32_t)0x000000C0)
#define GPIO_CRL_CNF1_0 ((uint32_t)0x00000040)
#define GPIO_CRL_CNF1_1 ((uint32_t)0x00000080)
#define GPIO_CRL_MODE2 ((uint32_t)0x00000300)
#define GPIO_CRL_MODE2_0 ((uint32_t)0x00000100)
#define GPIO_CRL_MODE2_1 ((uint32_t)0x00000200)
#define GPIO_CRL_CNF2 ((uint32_t)0x00000C00)
#define GPIO_CRL_CNF2_0 ((uint32_t)0x00000400)
#define GPIO_CRL_CNF2_1 ((uint32_t)0x00000800)
#define GPIO_CRL_MODE3 ((uint32_t)0x00003000)
#define GPIO_CRL_MODE3_0 ((uint32_t)0x00001000)
#define GPIO_CRL_MODE3_1 ((uint32_t)0x00002000)
#define GPIO_CRL_CNF3 ((uint32_t)0x0000C000)
#define GPIO_CRL_CNF3_0 ((uint32_t)0x00004000)
#define GPIO_CRL_CNF3_1 ((uint32_t)0x00008000)
#define GPIO_CRL_MODE4 ((uint32_t)0x00030000)
#define GPIO_CRL_MODE4_0 ((uint32_t)0x00010000)
#define GPIO_CRL_MODE4_1 ((uint32_t)0x00020000)
#define GPIO_CRL_CNF4 ((uint32_t)0x000C0000)
#define GPIO_CRL_CNF4_0 ((uint32_t)0x00040000)
#define GPIO_CRL_CNF4_1 ((uint32_t)0x00080000)
#define GPIO_CRL_MODE5 ((uint32_t)0x00300000)
#define GPIO_CRL_MODE5_0 ((uint32_t)0x00100000)
#define GPIO_CRL_MODE5_1 ((uint32_t)0x00200000)
#define GPIO_CRL_CNF5 ((uint32_t)0x00C00000)
#define GPIO_CRL_CNF5_0 ((uint32_t)0x00400000)
#define GPIO_CRL_CNF5_1 ((uint32_t)0x00800000)
#define GPIO_CRL_MODE6 ((uint32_t)0x03000000)
#define GPIO_CRL_MODE6_0 ((uint32_t)0x01000000)
#define GPIO_CRL_MODE6_1 ((uint32_t)0x02000000)
#define GPIO_CRL_CNF6 ((uint32_t)0x0C000000)
#define GPIO_CRL_CNF6_0 ((uint32_t)0x04000000)
#define GPIO_CRL_CNF6_1 ((uint32_t)0x08000000)
#define GPIO_CRL_MODE7 ((uint32_t)0x30000000)
#define GPIO_CRL_MODE7_0 ((uint32_t)0x10000000)
#define GPIO_CRL_MODE7_1 ((uint32_t)0x20000000)
#define GPIO_CRL_CNF7 ((uint32_t)0xC0000000)
#define GPIO_CRL_CNF7_0 ((uint32_t)0x40000000)
#define GPIO_CRL_CNF7_1 ((uint32_t)0x80000000)
/* Pin p uses the four bits at (p - 8) * 4 here, and the values repeat those of pins 0 to 7 in CRL.
   A CRH mask written to CRL compiles and configures the pin eight below. */
#define GPIO_CRH_MODE8 ((uint32_t)0x00000003)
#define GPIO_CRH_MODE8_0 ((uint32_t)0x00000001)
#define GPIO_CRH_MODE8_1 ((uint32_t)0x00000002)
#define GPIO_CRH_CNF8 ((uint32_t)0x0000000C)
#define GPIO_CRH_CNF8_0 ((uint32_t)0x00000004)
#define GPIO_CRH_CNF8_1 ((uint32_t)0x00000008)
/* PA9 as the transmit pin of USART1 shows the encoding: MODE9 (0x30) for 50 MHz and CNF9_1 (0x80)
   for a push-pull alternate function make 0xB0, with CNF9_0 cleared. */
#define GPIO_CRH_MODE9 ((uint32_t)0x00000030)
#define GPIO_CRH_MODE9_0 ((uint32_t)0x00000010)
#define GPIO_CRH_MODE9_1 ((uint32_t)0x00000020)
#define GPIO_CRH_CNF9 ((uint32_t)0x000000C0)
#define GPIO_CRH_CNF9_0 ((uint32_t)0x00000040)
#define GPIO_CRH_CNF9_1 ((uint32_t)0x00000080)
#define GPIO_CRH_MODE10 ((uint32_t)0x00000300)
#define GPIO_CRH_MODE10_0 ((uint32_t)0x00000100)
#define GPIO_CRH_MODE10_1 ((uint32_t)0x00000200)
#define GPIO_CRH_CNF10 ((uint32_t)0x00000C00)
#define GPIO_CRH_CNF10_0 ((uint32_t)0x00000400)
#define GPIO_CRH_CNF10_1 ((uint32_t)0x00000800)
#define GPIO_CRH_MODE11 ((uint32_t)0x00003000)
#define GPIO_CRH_MODE11_0 ((uint32_t)0x00001000)
#define GPIO_CRH_MODE11_1 ((uint32_t)0x00002000)
#define GPIO_CRH_CNF11 ((uint32_t)0x0000C000)
#define GPIO_CRH_CNF11_0 ((uint32_t)0x00004000)
#define GPIO_CRH_CNF11_1 ((uint32_t)0x00008000)
#define GPIO_CRH_MODE12 ((uint32_t)0x00030000)
#define GPIO_CRH_MODE12_0 ((uint32_t)0x00010000)
#define GPIO_CRH_MODE12_1 ((uint32_t)0x00020000)
#define GPIO_CRH_CNF12 ((uint32_t)0x000C0000)
#define GPIO_CRH_CNF12_0 ((uint32_t)0x00040000)
#define GPIO_CRH_CNF12_1 ((uint32_t)0x00080000)
#define GPIO_CRH_MODE13 ((uint32_t)0x00300000)
#define GPIO_CRH_MODE13_0 ((uint32_t)0x00100000)
#define GPIO_CRH_MODE13_1 ((uint32_t)0x00200000)
#define GPIO_CRH_CNF13 ((uint32_t)0x00C00000)
#define GPIO_CRH_CNF13_0 ((uint32_t)0x00400000)
#define GPIO_CRH_CNF13_1 ((uint32_t)0x00800000)
#define GPIO_CRH_MODE14 ((uint32_t)0x03000000)
#define GPIO_CRH_MODE14_0 ((uint32_t)0x01000000)
#define GPIO_CRH_MODE14_1 ((uint32_t)0x02000000)
#define GPIO_CRH_CNF14 ((uint32_t)0x0C000000)
#define GPIO_CRH_CNF14_0 ((uint32_t)0x04000000)
#define GPIO_CRH_CNF14_1 ((uint32_t)0x08000000)
#define GPIO_CRH_MODE15 ((uint32_t)0x30000000)
#define GPIO_CRH_MODE15_0 ((uint32_t)0x10000000)
#define GPIO_CRH_MODE15_1 ((uint32_t)0x20000000)
#define GPIO_CRH_CNF15 ((uint32_t)0xC0000000)
#define GPIO_CRH_CNF15_0 ((uint32_t)0x40000000)
#define GPIO_CRH_CNF15_1 ((uint32_t)0x80000000)
/* The input is sampled from the pin itself and not from the latch, so an open-drain output that is
   released can read 0 when another device pulls the line down. In analog mode the input reads 0. */
#define GPIO_IDR_IDR0 ((uint16_t)0x0001)
#define GPIO_IDR_IDR1 ((uint16_t)0x0002)
#define GPIO_IDR_IDR2 ((uint16_t)0x0004)
#define GPIO_IDR_IDR3 ((uint16_t)0x0008)
#define GPIO_IDR_IDR4 ((uint16_t)0x0010)
#define GPIO_IDR_IDR5 ((uint16_t)0x0020)
#define GPIO_IDR_IDR6 ((uint16_t)0x0040)
#define GPIO_IDR_IDR7 ((uint16_t)0x0080)
#define GPIO_IDR_IDR8 ((uint16_t)0x0100)
#define GPIO_IDR_IDR9 ((uint16_t)0x0200)
#define GPIO_IDR_IDR10 ((uint16_t)0x0400)
#define GPIO_IDR_IDR11 ((uint16_t)0x0800)
#define GPIO_IDR_IDR12 ((uint16_t)0x1000)
#define GPIO_IDR_IDR13 ((uint16_t)0x2000)
#define GPIO_IDR_IDR14 ((uint16_t)0x4000)
#define GPIO_IDR_IDR15 ((uint16_t)0x8000)
/* For an input with a pull resistor the latch bit picks the direction: 1 pulls up and 0 pulls
   down. Changing ODR by read-modify-write can therefore also disturb the pulls of input pins if an
   interrupt changes the port in between; BSRR avoids this. */
#define GPIO_ODR_ODR0 ((uint16_t)0x0001)
#define GPIO_ODR_ODR1 ((uint16_t)0x0002)
#define GPIO_ODR_ODR2 ((uint16_t)0x0004)
#define GPIO_ODR_ODR3 ((uint16_t)0x0008)
#define GPIO_ODR_ODR4 ((uint16_t)0x0010)
#define GPIO_ODR_ODR5 ((uint16_t)0x0020)
#define GPIO_ODR_ODR6 ((uint16_t)0x0040)
#define GPIO_ODR_ODR7 ((uint16_t)0x0080)
#define GPIO_ODR_ODR8 ((uint16_t)0x0100)
#define GPIO_ODR_ODR9 ((uint16_t)0x0200)
#define GPIO_ODR_ODR10 ((uint16_t)0x0400)
#define GPIO_ODR_ODR11 ((uint16_t)0x0800)
#define GPIO_ODR_ODR12 ((uint16_t)0x1000)
#define GPIO_ODR_ODR13 ((uint16_t)0x2000)
#define GPIO_ODR_ODR14 ((uint16_t)0x4000)
#define GPIO_ODR_ODR15 ((uint16_t)0x8000)
/* Bits 0 to 15 set pins and zeros are ignored, so the register is assigned and not OR-ed. Setting
   and resetting different pins in one store makes them change together. */
#define GPIO_BSRR_BS0 ((uint32_t)0x00000001)
#define GPIO_BSRR_BS1 ((uint32_t)0x00000002)
#define GPIO_BSRR_BS2 ((uint32_t)0x00000004)
#define GPIO_BSRR_BS3 ((uint32_t)0x00000008)
#define GPIO_BSRR_BS4 ((uint32_t)0x00000010)
#define GPIO_BSRR_BS5 ((uint32_t)0x00000020)
#define GPIO_BSRR_BS6 ((uint32_t)0x00000040)
#define GPIO_BSRR_BS7 ((uint32_t)0x00000080)
#define GPIO_BSRR_BS8 ((uint32_t)0x00000100)
#define GPIO_BSRR_BS9 ((uint32_t)0x00000200)
#define GPIO_BSRR_BS10 ((uint32_t)0x00000400)
#define GPIO_BSRR_BS11 ((uint32_t)0x00000800)
#define GPIO_BSRR_BS12 ((uint32_t)0x00001000)
#define GPIO_BSRR_BS13 ((uint32_t)0x00002000)
#define GPIO_BSRR_BS14 ((uint32_t)0x00004000)
#define GPIO_BSRR_BS15 ((uint32_t)0x00008000)
/* Resets pin n through bit n + 16. If both bits of one pin are written as 1, the set bit wins, so
   a write of (mask << 16) | value puts the pins in mask to value in a single store. */
#define GPIO_BSRR_BR0 ((uint32_t)0x00010000)
#define GPIO_BSRR_BR1 ((uint32_t)0x00020000)
#define GPIO_BSRR_BR2 ((uint32_t)0x00040000)
#define GPIO_BSRR_BR3 ((uint32_t)0x00080000)
#define GPIO_BSRR_BR4 ((uint32_t)0x00100000)
#define GPIO_BSRR_BR5 ((uint32_t)0x00200000)
#define GPIO_BSRR_BR6 ((uint32_t)0x00400000)
#define GPIO_BSRR_BR7 ((uint32_t)0x00800000)
#define GPIO_BSRR_BR8 ((uint32_t)0x01000000)
#define GPIO_BSRR_BR9 ((uint32_t)0x02000000)
#define GPIO_BSRR_BR10 ((uint32_t)0x04000000)
#define GPIO_BSRR_BR11 ((uint32_t)0x08000000)
#define GPIO_BSRR_BR12 ((uint32_t)0x10000000)
#define GPIO_BSRR_BR13 ((uint32_t)0x20000000)
#define GPIO_BSRR_BR14 ((uint32_t)0x40000000)
#define GPIO_BSRR_BR15 ((uint32_t)0x80000000)
/* The same effect as the upper half of BSRR but with the pin's own bit number, so one mask serves
   to set a pin through BSRR and to clear it through BRR. */
#define GPIO_BRR_BR0 ((uint16_t)0x0001)
#define GPIO_BRR_BR1 ((uint16_t)0x0002)
#define GPIO_BRR_BR2 ((uint16_t)0x0004)
#define GPIO_BRR_BR3 ((uint16_t)0x0008)
#define GPIO_BRR_BR4 ((uint16_t)0x0010)
#define GPIO_BRR_BR5 ((uint16_t)0x0020)
#define GPIO_BRR_BR6 ((uint16_t)0x0040)
#define GPIO_BRR_BR7 ((uint16_t)0x0080)
#define GPIO_BRR_BR8 ((uint16_t)0x0100)
#define GPIO_BRR_BR9 ((uint16_t)0x0200)
#define GPIO_BRR_BR10 ((uint16_t)0x0400)
#define GPIO_BRR_BR11 ((uint16_t)0x0800)
#define GPIO_BRR_BR12 ((uint16_t)0x1000)
#define GPIO_BRR_BR13 ((uint16_t)0x2000)
#define GPIO_BRR_BR14 ((uint16_t)0x4000)
#define GPIO_BRR_BR15 ((uint16_t)0x8000)
#define GPIO_LCKR_LCK0 ((uint32_t)0x00000001)
#define GPIO_LCKR_LCK1 ((uint32_t)0x00000002)
#define GPIO_LCKR_LCK2 ((uint32_t)0x00000004)
#define GPIO_LCKR_LCK3 ((uint32_t)0x00000008)
#define GPIO_LCKR_LCK4 ((uint32_t)0x00000010)
#define GPIO_LCKR_LCK5 ((uint32_t)0x00000020)
#define GPIO_LCKR_LCK6 ((uint32_t)0x00000040)
#define GPIO_LCKR_LCK7 ((uint32_t)0x00000080)
#define GPIO_LCKR_LCK8 ((uint32_t)0x00000100)
#define GPIO_LCKR_LCK9 ((uint32_t)0x00000200)
#define GPIO_LCKR_LCK10 ((uint32_t)0x00000400)
#define GPIO_LCKR_LCK11 ((uint32_t)0x00000800)
#define GPIO_LCKR_LCK12 ((uint32_t)0x00001000)
#define GPIO_LCKR_LCK13 ((uint32_t)0x00002000)
#define GPIO_LCKR_LCK14 ((uint32_t)0x00004000)
#define GPIO_LCKR_LCK15 ((uint32_t)0x00008000)
/* The lock takes a fixed sequence with the LCK bits unchanged: write with LCKK 1, with 0, with 1,
   then read. A break in it leaves the pins unlocked. Once locked, the CRL and CRH bits of those
   pins stay as they are until the next reset. */
#define GPIO_LCKR_LCKK ((uint32_t)0x00010000)

/* USART */
#define USART_SR_PE ((uint16_t)0x0001)
/* The error flags are cleared by reading SR and then DR. The order matters: a handler that has
   read DR before looking at the errors can no longer assign them to the byte it took. */
#define USART_SR_FE ((uint16_t)0x0002)
#define USART_SR_NE ((uint16_t)0x0004)
#define USART_SR_ORE ((uint16_t)0x0008)
#define USART_SR_IDLE ((uint16_t)0x0010)
/* Cleared by reading DR, which both delivers the byte and makes room for the next. If a further
   byte arrives complete while this is still set, ORE is raised and the new byte is lost. */
#define USART_SR_RXNE ((uint16_t)0x0020)
/* TXE says that DR can take another byte, TC that the last one has left the shift register too.
   Wait for TC before turning off the transmitter, the clock or an RS-485 driver, or the final byte
   is cut off. */
#define USART_SR_TC ((uint16_t)0x0040)
#define USART_SR_TXE ((uint16_t)0x0080)
#define USART_SR_LBD ((uint16_t)0x0100)
#define USART_SR_CTS ((uint16_t)0x0200)
/* Mantissa and fraction in sixteenths together are simply the bus clock divided by the baud rate:
   72 MHz / 115200 = 625 = 0x271, that is 39 and 1/16. USART1 uses PCLK2 and the other two PCLK1. */
#define USART_BRR_DIV_Fraction ((uint16_t)0x000F)
#define USART_BRR_DIV_Mantissa ((uint16_t)0xFFF0)
#define USART_CR1_SBK ((uint16_t)0x0001)
#define USART_CR1_RWU ((uint16_t)0x0002)
#define USART_CR1_RE ((uint16_t)0x0004)
#define USART_CR1_TE ((uint16_t)0x0008)
#define USART_CR1_IDLEIE ((uint16_t)0x0010)
/* Also lets an overrun raise the interrupt. A handler that tests RXNE alone would be entered again
   when just ORE is set, so it has to deal with that flag as well. */
#define USART_CR1_RXNEIE ((uint16_t)0x0020)
#define USART_CR1_TCIE ((uint16_t)0x0040)
/* TXE is 1 whenever there is nothing to send, so the interrupt repeats at once for as long as this
   is set. Set it when data is queued and clear it in the handler when the queue runs empty. */
#define USART_CR1_TXEIE ((uint16_t)0x0080)
#define USART_CR1_PEIE ((uint16_t)0x0100)
#define USART_CR1_PS ((uint16_t)0x0200)
/* The parity bit takes the place of the top bit of the word. Eight data bits with parity therefore
   need M set for a 9-bit word; without M seven data bits remain. */
#define USART_CR1_PCE ((uint16_t)0x0400)
#define USART_CR1_WAKE ((uint16_t)0x0800)
#define USART_CR1_M ((uint16_t)0x1000)
#define USART_CR1_UE ((uint16_t)0x2000)
#define USART_CR2_ADD ((uint16_t)0x000F)
#define USART_CR2_CLKEN ((uint16_t)0x0800)
#define USART_CR2_STOP ((uint16_t)0x3000)
/* The field is a code and not a count: 00 is one stop bit and 10, STOP_1 alone, is two. STOP_0
   alone selects half a stop bit. */
#define USART_CR2_STOP_0 ((uint16_t)0x1000)
#define USART_CR2_STOP_1 ((uint16_t)0x2000)
#define USART_CR2_LINEN ((uint16_t)0x4000)
#define USART_CR3_EIE ((uint16_t)0x0001)
#define USART_CR3_IREN ((uint16_t)0x0002)
#define USART_CR3_HDSEL ((uint16_t)0x0008)
/* Lets RXNE request DMA in place of an interrupt, and DMAT does so for TXE. The channel is wired
   to the peripheral: USART1 transmits through DMA1 channel 4 and receives through channel 5. */
#define USART_CR3_DMAR ((uint16_t)0x0040)
#define USART_CR3_DMAT ((uint16_t)0x0080)
#define USART_CR3_RTSE ((uint16_t)0x0100)
#define USART_CR3_CTSE ((uint16_t)0x0200)

/* DMA */
#define DMA_ISR_GIF1 ((uint32_t)0x00000001)
/* Channel n has its four bits at 4 * (n - 1): TCIF4 is 0x2 << 12 = 0x2000. GIF is set along with
   the other three, so it tells that something happened but not what. */
#define DMA_ISR_TCIF1 ((uint32_t)0x00000002)
#define DMA_ISR_HTIF1 ((uint32_t)0x00000004)
#define DMA_ISR_TEIF1 ((uint32_t)0x00000008)
#define DMA_ISR_GIF2 ((uint32_t)0x00000010)
#define DMA_ISR_TCIF2 ((uint32_t)0x00000020)
#define DMA_ISR_HTIF2 ((uint32_t)0x00000040)
#define DMA_ISR_TEIF2 ((uint32_t)0x00000080)
#define DMA_ISR_GIF3 ((uint32_t)0x00000100)
#define DMA_ISR_TCIF3 ((uint32_t)0x00000200)
#define DMA_ISR_HTIF3 ((uint32_t)0x00000400)
#define DMA_ISR_TEIF3 ((uint32_t)0x00000800)
#define DMA_ISR_GIF4 ((uint32_t)0x00001000)
#define DMA_ISR_TCIF4 ((uint32_t)0x00002000)
#define DMA_ISR_HTIF4 ((uint32_t)0x00004000)
#define DMA_ISR_TEIF4 ((uint32_t)0x00008000)
#define DMA_ISR_GIF5 ((uint32_t)0x00010000)
#define DMA_ISR_TCIF5 ((uint32_t)0x00020000)
#define DMA_ISR_HTIF5 ((uint32_t)0x00040000)
#define DMA_ISR_TEIF5 ((uint32_t)0x00080000)
#define DMA_ISR_GIF6 ((uint32_t)0x00100000)
#define DMA_ISR_TCIF6 ((uint32_t)0x00200000)
#define DMA_ISR_HTIF6 ((uint32_t)0x00400000)
#define DMA_ISR_TEIF6 ((uint32_t)0x00800000)
#define DMA_ISR_GIF7 ((uint32_t)0x01000000)
#define DMA_ISR_TCIF7 ((uint32_t)0x02000000)
#define DMA_ISR_HTIF7 ((uint32_t)0x04000000)
#define DMA_ISR_TEIF7 ((uint32_t)0x08000000)
/* Clearing the global flag clears all four flags of the channel. Write the more specific bits when
   a half transfer and a complete one are handled separately, or an event that has just arrived can
   be lost. */
#define DMA_IFCR_CGIF1 ((uint32_t)0x00000001)
#define DMA_IFCR_CTCIF1 ((uint32_t)0x00000002)
#define DMA_IFCR_CHTIF1 ((uint32_t)0x00000004)
#define DMA_IFCR_CTEIF1 ((uint32_t)0x00000008)
#define DMA_IFCR_CGIF2 ((uint32_t)0x00000010)
#define DMA_IFCR_CTCIF2 ((uint32_t)0x00000020)
#define DMA_IFCR_CHTIF2 ((uint32_t)0x00000040)
#define DMA_IFCR_CTEIF2 ((uint32_t)0x00000080)
#define DMA_IFCR_CGIF3 ((uint32_t)0x00000100)
#define DMA_IFCR_CTCIF3 ((uint32_t)0x00000200)
#define DMA_IFCR_CHTIF3 ((uint32_t)0x00000400)
#define DMA_IFCR_CTEIF3 ((uint32_t)0x00000800)
#define DMA_IFCR_CGIF4 ((uint32_t)0x00001000)
#define DMA_IFCR_CTCIF4 ((uint32_t)0x00002000)
#define DMA_IFCR_CHTIF4 ((uint32_t)0x00004000)
#define DMA_IFCR_CTEIF4 ((uint32_t)0x00008000)
#define DMA_IFCR_CGIF5 ((uint32_t)0x00010000)
#define DMA_IFCR_CTCIF5 ((uint32_t)0x00020000)
#define DMA_IFCR_CHTIF5 ((uint32_t)0x00040000)
#define DMA_IFCR_CTEIF5 ((uint32_t)0x00080000)
#define DMA_IFCR_CGIF6 ((uint32_t)0x00100000)
#define DMA_IFCR_CTCIF6 ((uint32_t)0x00200000)
#define DMA_IFCR_CHTIF6 ((uint32_t)0x00400000)
#define DMA_IFCR_CTEIF6 ((uint32_t)0x00800000)
#define DMA_IFCR_CGIF7 ((uint32_t)0x01000000)
#define DMA_IFCR_CTCIF7 ((uint32_t)0x02000000)
#define DMA_IFCR_CHTIF7 ((uint32_t)0x04000000)
#define DMA_IFCR_CTEIF7 ((uint32_t)0x08000000)
#ifdef VORNESK_CMSIS_CURRENT
/* DMA_CCRx: one set of bit names for all seven channels */
#define DMA_CCR_EN ((uint32_t)0x00000001)
/* EN is to be 0 while the addresses, the count and the other bits are set up, and is set last.
   After a normal transfer the count stands at 0, and a new one needs EN cleared, CNDTR written and
   EN set again. */
#define DMA_CCR_TCIE ((uint32_t)0x00000002)
#define DMA_CCR_HTIE ((uint32_t)0x00000004)
#define DMA_CCR_TEIE ((uint32_t)0x00000008)
/* 1 reads from memory and writes to the peripheral, 0 the reverse. CMAR and CPAR keep their roles
   either way, so the addresses are not swapped with the direction. */
#define DMA_CCR_DIR ((uint32_t)0x00000010)
#define DMA_CCR_CIRC ((uint32_t)0x00000020)
#define DMA_CCR_PINC ((uint32_t)0x00000040)
#define DMA_CCR_MINC ((uint32_t)0x00000080)
/* The sizes are codes: 0 for 8 bits, 1 for 16 and 2 for 32. CNDTR counts items and not bytes, so
   10 halfwords are a count of 10. */
#define DMA_CCR_PSIZE ((uint32_t)0x00000300)
#define DMA_CCR_PSIZE_0 ((uint32_t)0x00000100)
#define DMA_CCR_PSIZE_1 ((uint32_t)0x00000200)
#define DMA_CCR_MSIZE ((uint32_t)0x00000C00)
#define DMA_CCR_MSIZE_0 ((uint32_t)0x00000400)
#define DMA_CCR_MSIZE_1 ((uint32_t)0x00000800)
#define DMA_CCR_PL ((uint32_t)0x00003000)
#define DMA_CCR_PL_0 ((uint32_t)0x00001000)
#define DMA_CCR_PL_1 ((uint32_t)0x00002000)
#define DMA_CCR_MEM2MEM ((uint32_t)0x00004000)
#else
/* DMA_CCRx: the bit names of each channel */
#define DMA_CCR1_EN ((uint16_t)0x0001)
/* The values are equal for channels 1 to 7 and just the names differ. A DMA_CCR1_ name used with
   another channel's CCR works, but misleads the reader and has no counterpart in the current
   header. */
#define DMA_CCR1_TCIE ((uint16_t)0x0002)
#define DMA_CCR1_HTIE ((uint16_t)0x0004)
#define DMA_CCR1_TEIE ((uint16_t)0x0008)
#define DMA_CCR1_DIR ((uint16_t)0x0010)
#define DMA_CCR1_CIRC ((uint16_t)0x0020)
#define DMA_CCR1_PINC ((uint16_t)0x0040)
#define DMA_CCR1_MINC ((uint16_t)0x0080)
#define DMA_CCR1_PSIZE ((uint16_t)0x0300)
#define DMA_CCR1_PSIZE_0 ((uint16_t)0x0100)
#define DMA_CCR1_PSIZE_1 ((uint16_t)0x0200)
#define DMA_CCR1_MSIZE ((uint16_t)0x0C00)
#define DMA_CCR1_MSIZE_0 ((uint16_t)0x0400)
#define DMA_CCR1_MSIZE_1 ((uint16_t)0x0800)
#define DMA_CCR1_PL ((uint16_t)0x3000)
#define DMA_CCR1_PL_0 ((uint16_t)0x1000)
#define DMA_CCR1_PL_1 ((uint16_t)0x2000)
#define DMA_CCR1_MEM2MEM ((uint16_t)0x4000)
#define DMA_CCR2_EN ((uint16_t)0x0001)
#define DMA_CCR2_TCIE ((uint16_t)0x0002)
#define DMA_CCR2_HTIE ((uint16_t)0x0004)
#define DMA_CCR2_TEIE ((uint16_t)0x0008)
#define DMA_CCR2_DIR ((uint16_t)0x0010)
#define DMA_CCR2_CIRC ((uint16_t)0x0020)
#define DMA_CCR2_PINC ((uint16_t)0x0040)
#define DMA_CCR2_MINC ((uint16_t)0x0080)
#define DMA_CCR2_PSIZE ((uint16_t)0x0300)
#define DMA_CCR2_PSIZE_0 ((uint16_t)0x0100)
#define DMA_CCR2_PSIZE_1 ((uint16_t)0x0200)
#define DMA_CCR2_MSIZE ((uint16_t)0x0C00)
#define DMA_CCR2_MSIZE_0 ((uint16_t)0x0400)
#define DMA_CCR2_MSIZE_1 ((uint16_t)0x0800)
#define DMA_CCR2_PL ((uint16_t)0x3000)
#define DMA_CCR2_PL_0 ((uint16_t)0x1000)
#define DMA_CCR2_PL_1 ((uint16_t)0x2000)
#define DMA_CCR2_MEM2MEM ((uint16_t)0x4000)
#define DMA_CCR3_EN ((uint16_t)0x0001)
#define DMA_CCR3_TCIE ((uint16_t)0x0002)
#define DMA_CCR3_HTIE ((uint16_t)0x0004)
#define DMA_CCR3_TEIE ((uint16_t)0x0008)
#define DMA_CCR3_DIR ((uint16_t)0x0010)
#define DMA_CCR3_CIRC ((uint16_t)0x0020)
#define DMA_CCR3_PINC ((uint16_t)0x0040)
#define DMA_CCR3_MINC ((uint16_t)0x0080)
#define DMA_CCR3_PSIZE ((uint16_t)0x0300)
#define DMA_CCR3_PSIZE_0 ((uint16_t)0x0100)
#define DMA_CCR3_PSIZE_1 ((uint16_t)0x0200)
#define DMA_CCR3_MSIZE ((uint16_t)0x0C00)
#define DMA_CCR3_MSIZE_0 ((uint16_t)0x0400)
#define DMA_CCR3_MSIZE_1 ((uint16_t)0x0800)
#define DMA_CCR3_PL ((uint16_t)0x3000)
#define DMA_CCR3_PL_0 ((uint16_t)0x1000)
#define DMA_CCR3_PL_1 ((uint16_t)0x2000)
#define DMA_CCR3_MEM2MEM ((uint16_t)0x4000)
/* A transmit buffer for USART1 on this channel as an example: MINC (0x80), DIR (0x10), TCIE (0x02)
   and EN (0x01) make 0x93. PINC stays 0, because every byte goes to the same DR. */
#define DMA_CCR4_EN ((uint16_t)0x0001)
#define DMA_CCR4_TCIE ((uint16_t)0x0002)
#define DMA_CCR4_HTIE ((uint16_t)0x0004)
#define DMA_CCR4_TEIE ((uint16_t)0x0008)
#define DMA_CCR4_DIR ((uint16_t)0x0010)
#define DMA_CCR4_CIRC ((uint16_t)0x0020)
#define DMA_CCR4_PINC ((uint16_t)0x0040)
#define DMA_CCR4_MINC ((uint16_t)0x0080)
#define DMA_CCR4_PSIZE ((uint16_t)0x0300)
#define DMA_CCR4_PSIZE_0 ((uint16_t)0x0100)
#define DMA_CCR4_PSIZE_1 ((uint16_t)0x0200)
#define DMA_CCR4_MSIZE ((uint16_t)0x0C00)
#define DMA_CCR4_MSIZE_0 ((uint16_t)0x0400)
#define DMA_CCR4_MSIZE_1 ((uint16_t)0x0800)
#define DMA_CCR4_PL ((uint16_t)0x3000)
#define DMA_CCR4_PL_0 ((uint16_t)0x1000)
#define DMA_CCR4_PL_1 ((uint16_t)0x2000)
#define DMA_CCR4_MEM2MEM ((uint16_t)0x4000)
/* Reception from USART1 into a ring buffer uses CIRC (0x20), MINC (0x80) and EN (0x01), together
   0xA1. In circular mode CNDTR reloads itself, and the write position is the buffer length minus
   CNDTR. */
#define DMA_CCR5_EN ((uint16_t)0x0001)
#define DMA_CCR5_TCIE ((uint16_t)0x0002)
#define DMA_CCR5_HTIE ((uint16_t)0x0004)
#define DMA_CCR5_TEIE ((uint16_t)0x0008)
#define DMA_CCR5_DIR ((uint16_t)0x0010)
#define DMA_CCR5_CIRC ((uint16_t)0x0020)
#define DMA_CCR5_PINC ((uint16_t)0x0040)
#define DMA_CCR5_MINC ((uint16_t)0x0080)
#define DMA_CCR5_PSIZE ((uint16_t)0x0300)
#define DMA_CCR5_PSIZE_0 ((uint16_t)0x0100)
#define DMA_CCR5_PSIZE_1 ((uint16_t)0x0200)
#define DMA_CCR5_MSIZE ((uint16_t)0x0C00)
#define DMA_CCR5_MSIZE_0 ((uint16_t)0x0400)
#define DMA_CCR5_MSIZE_1 ((uint16_t)0x0800)
#define DMA_CCR5_PL ((uint16_t)0x3000)
#define DMA_CCR5_PL_0 ((uint16_t)0x1000)
#define DMA_CCR5_PL_1 ((uint16_t)0x2000)
#define DMA_CCR5_MEM2MEM ((uint16_t)0x4000)
#define DMA_CCR6_EN ((uint16_t)0x0001)
#define DMA_CCR6_TCIE ((uint16_t)0x0002)
#define DMA_CCR6_HTIE ((uint16_t)0x0004)
#define DMA_CCR6_TEIE ((uint16_t)0x0008)
#define DMA_CCR6_DIR ((uint16_t)0x0010)
#define DMA_CCR6_CIRC ((uint16_t)0x0020)
#define DMA_CCR6_PINC ((uint16_t)0x0040)
#define DMA_CCR6_MINC ((uint16_t)0x0080)
#define DMA_CCR6_PSIZE ((uint16_t)0x0300)
#define DMA_CCR6_PSIZE_0 ((uint16_t)0x0100)
#define DMA_CCR6_PSIZE_1 ((uint16_t)0x0200)
#define DMA_CCR6_MSIZE ((uint16_t)0x0C00)
#define DMA_CCR6_MSIZE_0 ((uint16_t)0x0400)
#define DMA_CCR6_MSIZE_1 ((uint16_t)0x0800)
#define DMA_CCR6_PL ((uint16_t)0x3000)
#define DMA_CCR6_PL_0 ((uint16_t)0x1000)
#define DMA_CCR6_PL_1 ((uint16_t)0x2000)
#define DMA_CCR6_MEM2MEM ((uint16_t)0x4000)
#define DMA_CCR7_EN ((uint16_t)0x0001)
#define DMA_CCR7_TCIE ((uint16_t)0x0002)
#define DMA_CCR7_HTIE ((uint16_t)0x0004)
#define DMA_CCR7_TEIE ((uint16_t)0x0008)
#define DMA_CCR7_DIR ((uint16_t)0x0010)
#define DMA_CCR7_CIRC ((uint16_t)0x0020)
#define DMA_CCR7_PINC ((uint16_t)0x0040)
#define DMA_CCR7_MINC ((uint16_t)0x0080)
#define DMA_CCR7_PSIZE ((uint16_t)0x0300)
#define DMA_CCR7_PSIZE_0 ((uint16_t)0x0100)
#define DMA_CCR7_PSIZE_1 ((uint16_t)0x0200)
#define DMA_CCR7_MSIZE ((uint16_t)0x0C00)
#define DMA_CCR7_MSIZE_0 ((uint16_t)0x0400)
#define DMA_CCR7_MSIZE_1 ((uint16_t)0x0800)
#define DMA_CCR7_PL ((uint16_t)0x3000)
#define DMA_CCR7_PL_0 ((uint16_t)0x1000)
#define DMA_CCR7_PL_1 ((uint16_t)0x2000)
/* Memory to memory starts as soon as EN is set, without a peripheral's request, and must not be
   combined with CIRC. CPAR then holds one of the two memory addresses. */
#define DMA_CCR7_MEM2MEM ((uint16_t)0x4000)
#endif

/* RTC */
#define RTC_CRH_SECIE ((uint8_t)0x01)
/* The enables are in CRH and the flags in CRL, at equal bit positions: ALRIE and ALRF are both
   0x02. CRH also answers only when the last write is complete, see RTOFF. */
#define RTC_CRH_ALRIE ((uint8_t)0x02)
#define RTC_CRH_OWIE ((uint8_t)0x04)
#define RTC_CRL_SECF ((uint8_t)0x01)
#define RTC_CRL_ALRF ((uint8_t)0x02)
#define RTC_CRL_OWF ((uint8_t)0x04)
/* The registers are copies that the RTC clock refreshes. After a reset or a wake-up from stop,
   clear this bit and wait until it is set again before reading the counter, or an old value may be
   read. */
#define RTC_CRL_RSF ((uint8_t)0x08)
/* The prescaler, counter and alarm accept writes while this is set. The order is: wait for RTOFF,
   set CNF, write, clear CNF, wait for RTOFF again. The values are taken over when CNF is cleared. */
#define RTC_CRL_CNF ((uint8_t)0x10)
/* 0 while a write is still on its way to the slow RTC clock, so a new write made then is lost. It
   is set by the hardware and can take several RTC clock cycles. */
#define RTC_CRL_RTOFF ((uint8_t)0x20)

/* TIM: the registers are 16 bits wide (RCR 8); the names are those of both headers */
/* TIM_CR1 */
#define TIM_CR1_CEN ((uint16_t)0x0001)
#define TIM_CR1_UDIS ((uint16_t)0x0002)
/* With this set, an update forced through TIM_EGR_UG loads the registers without setting UIF.
   Without it, the usual UG after configuring PSC leaves a flag that fires the interrupt as soon as
   it is enabled. */
#define TIM_CR1_URS ((uint16_t)0x0004)
/* Clears CEN at the next update, so the timer gives one pulse or delay and stops by itself.
   Starting it again takes another write of CEN. */
#define TIM_CR1_OPM ((uint16_t)0x0008)
#define TIM_CR1_DIR ((uint16_t)0x0010)
/* Edge-aligned counting is 0; the other three values count up and down and differ in when the
   compare flags are set. DIR is then driven by the hardware and cannot be written. The mode is not
   to be changed while the counter runs. */
#define TIM_CR1_CMS ((uint16_t)0x0060)
#define TIM_CR1_CMS_0 ((uint16_t)0x0020)
#define TIM_CR1_CMS_1 ((uint16_t)0x0040)
/* With the preload a new ARR waits for the next update. Without it the value acts at once, and one
   written below the current count is missed: the counter runs on to 0xFFFF before it wraps. */
#define TIM_CR1_ARPE ((uint16_t)0x0080)
#define TIM_CR1_CKD ((uint16_t)0x0300)
#define TIM_CR1_CKD_0 ((uint16_t)0x0100)
#define TIM_CR1_CKD_1 ((uint16_t)0x0200)
/* TIM_CR2 */
#define TIM_CR2_CCPC ((uint16_t)0x0001)
#define TIM_CR2_CCUS ((uint16_t)0x0004)
#define TIM_CR2_CCDS ((uint16_t)0x0008)
/* Chooses what the timer sends to others as its trigger: 010, MMS_1, sends the update event, so
   one timer can count the periods of another or pace a converter. */
#define TIM_CR2_MMS ((uint16_t)0x0070)
#define TIM_CR2_MMS_0 ((uint16_t)0x0010)
#define TIM_CR2_MMS_1 ((uint16_t)0x0020)
#define TIM_CR2_MMS_2 ((uint16_t)0x0040)
#define TIM_CR2_TI1S ((uint16_t)0x0080)
/* The level an output takes while MOE is 0, which is the case before the outputs are enabled and
   after a break. For a power stage it should be the level that turns the switch off. */
#define TIM_CR2_OIS1 ((uint16_t)0x0100)
#define TIM_CR2_OIS1N ((uint16_t)0x0200)
#define TIM_CR2_OIS2 ((uint16_t)0x0400)
#define TIM_CR2_OIS2N ((uint16_t)0x0800)
#define TIM_CR2_OIS3 ((uint16_t)0x1000)
#define TIM_CR2_OIS3N ((uint16_t)0x2000)
#define TIM_CR2_OIS4 ((uint16_t)0x4000)
/* TIM_SMCR */
#define TIM_SMCR_SMS ((uint16_t)0x0007)
/* Encoder counting on both inputs is 011, SMS_0 | SMS_1; 111 clocks the counter from the trigger
   input. 0 leaves the timer on its internal clock. */
#define TIM_SMCR_SMS_0 ((uint16_t)0x0001)
#define TIM_SMCR_SMS_1 ((uint16_t)0x0002)
#define TIM_SMCR_SMS_2 ((uint16_t)0x0004)
/* The trigger source is to be changed while SMS is 0, or the switch itself can look like an edge
   and move the counter. */
#define TIM_SMCR_TS ((uint16_t)0x0070)
#define TIM_SMCR_TS_0 ((uint16_t)0x0010)
#define TIM_SMCR_TS_1 ((uint16_t)0x0020)
#define TIM_SMCR_TS_2 ((uint16_t)0x0040)
#define TIM_SMCR_MSM ((uint16_t)0x0080)
#define TIM_SMCR_ETF ((uint16_t)0x0F00)
#define TIM_SMCR_ETF_0 ((uint16_t)0x0100)
#define TIM_SMCR_ETF_1 ((uint16_t)0x0200)
#define TIM_SMCR_ETF_2 ((uint16_t)0x0400)
#define TIM_SMCR_ETF_3 ((uint16_t)0x0800)
#define TIM_SMCR_ETPS ((uint16_t)0x3000)
#define TIM_SMCR_ETPS_0 ((uint16_t)0x1000)
#define TIM_SMCR_ETPS_1 ((uint16_t)0x2000)
#define TIM_SMCR_ECE ((uint16_t)0x4000)
#define TIM_SMCR_ETP ((uint16_t)0x8000)
/* TIM_DIER */
#define TIM_DIER_UIE ((uint16_t)0x0001)
#define TIM_DIER_CC1IE ((uint16_t)0x0002)
#define TIM_DIER_CC2IE ((uint16_t)0x0004)
#define TIM_DIER_CC3IE ((uint16_t)0x0008)
#define TIM_DIER_CC4IE ((uint16_t)0x0010)
#define TIM_DIER_COMIE ((uint16_t)0x0020)
#define TIM_DIER_TIE ((uint16_t)0x0040)
#define TIM_DIER_BIE ((uint16_t)0x0080)
/* The DMA requests are the interrupt enables shifted by 8: UIE is 0x1 and UDE 0x100, TIE 0x40 and
   TDE 0x4000. The break has an interrupt but no DMA request, so the bit after TDE stays unused. */
#define TIM_DIER_UDE ((uint16_t)0x0100)
#define TIM_DIER_CC1DE ((uint16_t)0x0200)
#define TIM_DIER_CC2DE ((uint16_t)0x0400)
#define TIM_DIER_CC3DE ((uint16_t)0x0800)
#define TIM_DIER_CC4DE ((uint16_t)0x1000)
#define TIM_DIER_COMDE ((uint16_t)0x2000)
#define TIM_DIER_TDE ((uint16_t)0x4000)
/* TIM_SR: every flag clears by writing 0 */
#define TIM_SR_UIF ((uint16_t)0x0001)
/* Clear a flag by assigning the inverted mask, SR = (uint16_t)~TIM_SR_CC1IF. Writing 1 leaves the
   other flags alone, while SR &= ~mask can wipe out one that was set between the read and the
   write. */
#define TIM_SR_CC1IF ((uint16_t)0x0002)
#define TIM_SR_CC2IF ((uint16_t)0x0004)
#define TIM_SR_CC3IF ((uint16_t)0x0008)
#define TIM_SR_CC4IF ((uint16_t)0x0010)
#define TIM_SR_COMIF ((uint16_t)0x0020)
#define TIM_SR_TIF ((uint16_t)0x0040)
#define TIM_SR_BIF ((uint16_t)0x0080)
/* Overcapture: a second capture came while CC1IF was still set, so the earlier value was
   overwritten. It is the capture flag shifted by 8 and has no interrupt of its own. */
#define TIM_SR_CC1OF ((uint16_t)0x0200)
#define TIM_SR_CC2OF ((uint16_t)0x0400)
#define TIM_SR_CC3OF ((uint16_t)0x0800)
#define TIM_SR_CC4OF ((uint16_t)0x1000)
/* TIM_EGR */
#define TIM_EGR_UG ((uint16_t)0x0001)
/* Writing a 1 causes the event by software and the bit clears itself, so EGR is assigned and not
   OR-ed. UG is the one most often needed: it loads PSC and the preloaded registers at once instead
   of at the end of the first period. */
#define TIM_EGR_CC1G ((uint16_t)0x0002)
#define TIM_EGR_CC2G ((uint16_t)0x0004)
#define TIM_EGR_CC3G ((uint16_t)0x0008)
#define TIM_EGR_CC4G ((uint16_t)0x0010)
#define TIM_EGR_COMG ((uint16_t)0x0020)
#define TIM_EGR_TG ((uint16_t)0x0040)
#define TIM_EGR_BG ((uint16_t)0x0080)
/* TIM_CCMR1: output compare (OCx) and input capture (ICx) views of channels 1 and 2 */
#define TIM_CCMR1_CC1S ((uint16_t)0x0003)
/* 00 makes the channel an output, and the others an input: 01 from its own pin and 10 from its
   neighbour's. Two channels can thus watch one pin for opposite edges. The field is writable while
   the channel is off in CCER. */
#define TIM_CCMR1_CC1S_0 ((uint16_t)0x0001)
#define TIM_CCMR1_CC1S_1 ((uint16_t)0x0002)
#define TIM_CCMR1_OC1FE ((uint16_t)0x0004)
#define TIM_CCMR1_OC1PE ((uint16_t)0x0008)
/* PWM mode 1 is 110, OC1M_2 | OC1M_1 = 0x60, and mode 2 is 111. With the preload bit OC1PE (0x08)
   it makes 0x68; the preload keeps a new duty value from acting in the middle of a period. */
#define TIM_CCMR1_OC1M ((uint16_t)0x0070)
#define TIM_CCMR1_OC1M_0 ((uint16_t)0x0010)
#define TIM_CCMR1_OC1M_1 ((uint16_t)0x0020)
#define TIM_CCMR1_OC1M_2 ((uint16_t)0x0040)
#define TIM_CCMR1_OC1CE ((uint16_t)0x0080)
/* Channel 2 repeats the fields of channel 1 eight bits higher, so PWM mode 1 with preload is 0x68
   << 8 = 0x6800. */
#define TIM_CCMR1_CC2S ((uint16_t)0x0300)
#define TIM_CCMR1_CC2S_0 ((uint16_t)0x0100)
#define TIM_CCMR1_CC2S_1 ((uint16_t)0x0200)
#define TIM_CCMR1_OC2FE ((uint16_t)0x0400)
#define TIM_CCMR1_OC2PE ((uint16_t)0x0800)
#define TIM_CCMR1_OC2M ((uint16_t)0x7000)
#define TIM_CCMR1_OC2M_0 ((uint16_t)0x1000)
#define TIM_CCMR1_OC2M_1 ((uint16_t)0x2000)
#define TIM_CCMR1_OC2M_2 ((uint16_t)0x4000)
#define TIM_CCMR1_OC2CE ((uint16_t)0x8000)
/* The capture names lie on the same bits as the compare names: IC1PSC_1 and OC1PE are both 0x0008.
   CC1S decides which meaning holds, so the names of one view must not be mixed with the other's
   mode. */
#define TIM_CCMR1_IC1PSC ((uint16_t)0x000C)
#define TIM_CCMR1_IC1PSC_0 ((uint16_t)0x0004)
#define TIM_CCMR1_IC1PSC_1 ((uint16_t)0x0008)
#define TIM_CCMR1_IC1F ((uint16_t)0x00F0)
#define TIM_CCMR1_IC1F_0 ((uint16_t)0x0010)
#define TIM_CCMR1_IC1F_1 ((uint16_t)0x0020)
#define TIM_CCMR1_IC1F_2 ((uint16_t)0x0040)
#define TIM_CCMR1_IC1F_3 ((uint16_t)0x0080)
#define TIM_CCMR1_IC2PSC ((uint16_t)0x0C00)
#define TIM_CCMR1_IC2PSC_0 ((uint16_t)0x0400)
#define TIM_CCMR1_IC2PSC_1 ((uint16_t)0x0800)
#define TIM_CCMR1_IC2F ((uint16_t)0xF000)
#define TIM_CCMR1_IC2F_0 ((uint16_t)0x1000)
#define TIM_CCMR1_IC2F_1 ((uint16_t)0x2000)
#define TIM_CCMR1_IC2F_2 ((uint16_t)0x4000)
#define TIM_CCMR1_IC2F_3 ((uint16_t)0x8000)
/* TIM_CCMR2: output compare (OCx) and input capture (ICx) views of channels 3 and 4 */
#define TIM_CCMR2_CC3S ((uint16_t)0x0003)
/* The layout equals that of CCMR1, with channel 3 in the low byte and channel 4 in the high one.
   Channel n is thus in CCMR1 for 1 and 2, else in CCMR2, shifted by 8 for an even n. */
#define TIM_CCMR2_CC3S_0 ((uint16_t)0x0001)
#define TIM_CCMR2_CC3S_1 ((uint16_t)0x0002)
#define TIM_CCMR2_OC3FE ((uint16_t)0x0004)
#define TIM_CCMR2_OC3PE ((uint16_t)0x0008)
#define TIM_CCMR2_OC3M ((uint16_t)0x0070)
#define TIM_CCMR2_OC3M_0 ((uint16_t)0x0010)
#define TIM_CCMR2_OC3M_1 ((uint16_t)0x0020)
#define TIM_CCMR2_OC3M_2 ((uint16_t)0x0040)
#define TIM_CCMR2_OC3CE ((uint16_t)0x0080)
#define TIM_CCMR2_CC4S ((uint16_t)0x0300)
#define TIM_CCMR2_CC4S_0 ((uint16_t)0x0100)
#define TIM_CCMR2_CC4S_1 ((uint16_t)0x0200)
#define TIM_CCMR2_OC4FE ((uint16_t)0x0400)
#define TIM_CCMR2_OC4PE ((uint16_t)0x0800)
#define TIM_CCMR2_OC4M ((uint16_t)0x7000)
#define TIM_CCMR2_OC4M_0 ((uint16_t)0x1000)
#define TIM_CCMR2_OC4M_1 ((uint16_t)0x2000)
#define TIM_CCMR2_OC4M_2 ((uint16_t)0x4000)
#define TIM_CCMR2_OC4CE ((uint16_t)0x8000)
#define TIM_CCMR2_IC3PSC ((uint16_t)0x000C)
#define TIM_CCMR2_IC3PSC_0 ((uint16_t)0x0004)
#define TIM_CCMR2_IC3PSC_1 ((uint16_t)0x0008)
#define TIM_CCMR2_IC3F ((uint16_t)0x00F0)
#define TIM_CCMR2_IC3F_0 ((uint16_t)0x0010)
#define TIM_CCMR2_IC3F_1 ((uint16_t)0x0020)
#define TIM_CCMR2_IC3F_2 ((uint16_t)0x0040)
#define TIM_CCMR2_IC3F_3 ((uint16_t)0x0080)
#define TIM_CCMR2_IC4PSC ((uint16_t)0x0C00)
#define TIM_CCMR2_IC4PSC_0 ((uint16_t)0x0400)
#define TIM_CCMR2_IC4PSC_1 ((uint16_t)0x0800)
#define TIM_CCMR2_IC4F ((uint16_t)0xF000)
#define TIM_CCMR2_IC4F_0 ((uint16_t)0x1000)
#define TIM_CCMR2_IC4F_1 ((uint16_t)0x2000)
#define TIM_CCMR2_IC4F_2 ((uint16_t)0x4000)
#define TIM_CCMR2_IC4F_3 ((uint16_t)0x8000)
/* TIM_CCER */
#define TIM_CCER_CC1E ((uint16_t)0x0001)
/* Channel n uses the bits from 4 * (n - 1). For an output P makes the pin active low, and for an
   input it picks the falling edge. Channel 4 has no complementary output, so its group ends after
   two bits. */
#define TIM_CCER_CC1P ((uint16_t)0x0002)
#define TIM_CCER_CC1NE ((uint16_t)0x0004)
#define TIM_CCER_CC1NP ((uint16_t)0x0008)
#define TIM_CCER_CC2E ((uint16_t)0x0010)
#define TIM_CCER_CC2P ((uint16_t)0x0020)
#define TIM_CCER_CC2NE ((uint16_t)0x0040)
#define TIM_CCER_CC2NP ((uint16_t)0x0080)
#define TIM_CCER_CC3E ((uint16_t)0x0100)
#define TIM_CCER_CC3P ((uint16_t)0x0200)
#define TIM_CCER_CC3NE ((uint16_t)0x0400)
#define TIM_CCER_CC3NP ((uint16_t)0x0800)
#define TIM_CCER_CC4E ((uint16_t)0x1000)
#define TIM_CCER_CC4P ((uint16_t)0x2000)
/* TIM_CNT, TIM_PSC, TIM_ARR, TIM_RCR, TIM_CCRx */
#define TIM_CNT_CNT ((uint16_t)0xFFFF)
/* The prescaler divides by PSC + 1 and the counter runs through ARR + 1 steps. From 72 MHz, PSC 71
   gives 1 MHz and ARR 999 then an update every 1 ms. PSC is buffered, so a new value acts from the
   next update. */
#define TIM_PSC_PSC ((uint16_t)0xFFFF)
#define TIM_ARR_ARR ((uint16_t)0xFFFF)
/* An update comes after REP + 1 periods, so 0 gives one in each. The macro is 8 bits wide like the
   field. */
#define TIM_RCR_REP ((uint8_t)0xFF)
/* The value is compared with CNT for an output and filled with CNT at a capture. In PWM mode 1
   counting up, the output is active while CNT < CCR, so 0 gives 0 % and ARR + 1 is needed for 100
   %, which does not fit if ARR is 0xFFFF. */
#define TIM_CCR1_CCR1 ((uint16_t)0xFFFF)
#define TIM_CCR2_CCR2 ((uint16_t)0xFFFF)
#define TIM_CCR3_CCR3 ((uint16_t)0xFFFF)
#define TIM_CCR4_CCR4 ((uint16_t)0xFFFF)
/* TIM_BDTR (TIM1, TIM8, TIM15..TIM17) */
#define TIM_BDTR_DTG ((uint16_t)0x00FF)
/* The dead time is coded: with the top bit clear the value counts periods of the clock chosen by
   CKD, so 72 at 72 MHz is 1 us. With the top bit set the step becomes coarser, and the number is
   no longer a plain count. */
#define TIM_BDTR_DTG_0 ((uint16_t)0x0001)
#define TIM_BDTR_DTG_1 ((uint16_t)0x0002)
#define TIM_BDTR_DTG_2 ((uint16_t)0x0004)
#define TIM_BDTR_DTG_3 ((uint16_t)0x0008)
#define TIM_BDTR_DTG_4 ((uint16_t)0x0010)
#define TIM_BDTR_DTG_5 ((uint16_t)0x0020)
#define TIM_BDTR_DTG_6 ((uint16_t)0x0040)
#define TIM_BDTR_DTG_7 ((uint16_t)0x0080)
/* Can be written once after a reset, and then freezes parts of BDTR and related bits until the
   next one. The other fields have to be right in the same write or before it. */
#define TIM_BDTR_LOCK ((uint16_t)0x0300)
#define TIM_BDTR_LOCK_0 ((uint16_t)0x0100)
#define TIM_BDTR_LOCK_1 ((uint16_t)0x0200)
#define TIM_BDTR_OSSI ((uint16_t)0x0400)
#define TIM_BDTR_OSSR ((uint16_t)0x0800)
#define TIM_BDTR_BKE ((uint16_t)0x1000)
#define TIM_BDTR_BKP ((uint16_t)0x2000)
#define TIM_BDTR_AOE ((uint16_t)0x4000)
/* The main switch of the outputs: on these timers a channel enabled in CCER does not drive its pin
   until MOE is set. A break clears it in hardware, and software must set it again unless AOE does
   so at the next update. */
#define TIM_BDTR_MOE ((uint16_t)0x8000)
/* TIM_DCR, TIM_DMAR */
#define TIM_DCR_DBA ((uint16_t)0x001F)
/* The first register of a burst as a word index from CR1, that is its offset divided by 4: CCR1 at
   0x34 is 13. */
#define TIM_DCR_DBA_0 ((uint16_t)0x0001)
#define TIM_DCR_DBA_1 ((uint16_t)0x0002)
#define TIM_DCR_DBA_2 ((uint16_t)0x0004)
#define TIM_DCR_DBA_3 ((uint16_t)0x0008)
#define TIM_DCR_DBA_4 ((uint16_t)0x0010)
/* Holds the number of transfers minus 1. Updating CCR1 to CCR4 in one burst is (3 << 8) | 13 =
   0x30D. */
#define TIM_DCR_DBL ((uint16_t)0x1F00)
#define TIM_DCR_DBL_0 ((uint16_t)0x0100)
#define TIM_DCR_DBL_1 ((uint16_t)0x0200)
#define TIM_DCR_DBL_2 ((uint16_t)0x0400)
#define TIM_DCR_DBL_3 ((uint16_t)0x0800)
#define TIM_DCR_DBL_4 ((uint16_t)0x1000)
/* The fixed address that DMA uses for a burst: each access here is redirected to the next register
   from DBA on, so the channel's CPAR is &TIMx->DMAR and PINC stays 0. */
#define TIM_DMAR_DMAB ((uint16_t)0xFFFF)
