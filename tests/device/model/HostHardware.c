/* Host model of the STM32F10x peripherals for running generated code.
 *
 * The peripheral window is mapped at its device address and kept inaccessible
 * while the model is attached. An access by the code under test faults; the
 * fault handler opens the window, notes the register and the kind of access
 * (the page-fault error code tells a write from a read) and sets the trap flag,
 * so the instruction runs once and traps; the trap handler then applies the
 * hardware's reaction and closes the window again. The model thus sees every
 * single read and write, in order, without any change to the code under test. */
#define _GNU_SOURCE
#include "HostHardware.h"

#include "vornesk_registers.h"

#include <signal.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/time.h>
#include <ucontext.h>
#include <unistd.h>

#if !defined(__x86_64__) || !defined(__linux__)
#error "the register model traps accesses through x86-64 Linux page faults and the trap flag"
#endif

#define WINDOW_BASE ((uintptr_t)0x40000000u)
#define WINDOW_SIZE ((size_t)0x24000u)
#define SCS_PAGE ((uintptr_t)0xE000E000u) /* SysTick, NVIC, SCB */
#define TRAP_FLAG 0x100
#define HSI_HZ 8000000ul
#define NVIC_WORDS 2 /* interrupt lines 0..63 in ISER0/ISER1 and the other views */
#ifdef STM32F10X_MD
#define EXTI_LINES 19
#else
#define EXTI_LINES 18
#endif

/* The model is built in the names of either header, like the code under test;
 * the channel enable bit is the one name it needs that they spell differently. */
#ifdef VORNESK_CMSIS_CURRENT
#define CHANNEL_EN DMA_CCR_EN
#else
#define CHANNEL_EN DMA_CCR1_EN
#endif

struct hw_options hw = {0, 8000000ul, 0, 0, 0};

/* BKP_DR1..DR10: 16-bit registers at 32-bit spacing after a reserved word. */
static volatile uint32_t* backup_data(int i) {
    return (volatile uint32_t*)(uintptr_t)(BKP_BASE + 4u + 4u * (unsigned)i);
}

/* ---- timers: the line's instances, their clock enable bits ---- */

struct timer_info {
    const char* name;
    TIM_TypeDef* tim;
    int apb2; /* enabled in APB2ENR, else in APB1ENR */
    uint32_t enable;
    const char* bit;
    int basic; /* TIM6, TIM7: no channels, no slave mode */
};

static const struct timer_info timers[] = {
    {"TIM1", TIM1, 1, RCC_APB2ENR_TIM1EN, "TIM1EN", 0},
    {"TIM2", TIM2, 0, RCC_APB1ENR_TIM2EN, "TIM2EN", 0},
    {"TIM3", TIM3, 0, RCC_APB1ENR_TIM3EN, "TIM3EN", 0},
    {"TIM4", TIM4, 0, RCC_APB1ENR_TIM4EN, "TIM4EN", 0},
    {"TIM5", TIM5, 0, RCC_APB1ENR_TIM5EN, "TIM5EN", 0},
    {"TIM6", TIM6, 0, RCC_APB1ENR_TIM6EN, "TIM6EN", 1},
    {"TIM7", TIM7, 0, RCC_APB1ENR_TIM7EN, "TIM7EN", 1},
#ifdef STM32F10X_MD_VL
    {"TIM15", TIM15, 1, RCC_APB2ENR_TIM15EN, "TIM15EN", 0},
    {"TIM16", TIM16, 1, RCC_APB2ENR_TIM16EN, "TIM16EN", 0},
    {"TIM17", TIM17, 1, RCC_APB2ENR_TIM17EN, "TIM17EN", 0},
#else
    {"TIM8", TIM8, 1, RCC_APB2ENR_TIM8EN, "TIM8EN", 0},
    {"TIM9", TIM9, 1, RCC_APB2ENR_TIM9EN, "TIM9EN", 0},
    {"TIM10", TIM10, 1, RCC_APB2ENR_TIM10EN, "TIM10EN", 0},
    {"TIM11", TIM11, 1, RCC_APB2ENR_TIM11EN, "TIM11EN", 0},
#endif
    {"TIM12", TIM12, 0, RCC_APB1ENR_TIM12EN, "TIM12EN", 0},
    {"TIM13", TIM13, 0, RCC_APB1ENR_TIM13EN, "TIM13EN", 0},
    {"TIM14", TIM14, 0, RCC_APB1ENR_TIM14EN, "TIM14EN", 0},
};
#define TIMERS ((int)(sizeof timers / sizeof timers[0]))

/* PSC and ARR as the counter uses them: PSC always, ARR with ARPE, take a
 * written value only at the next update event. */
struct timer_shadow {
    uint16_t psc, arr;
};
static struct timer_shadow timer_shadows[TIMERS];

static int timer_index(uintptr_t addr) {
    uintptr_t base = addr & ~(uintptr_t)0x3FFu;
    int i;
    for (i = 0; i < TIMERS; ++i)
        if ((uintptr_t)timers[i].tim == base)
            return i;
    return -1;
}

/* ---- register table: names for the report and for messages ---- */

struct reg_info {
    char name[24];
    uintptr_t addr;
};
static struct reg_info regs[768];
static int reg_count;

static void add_reg(const char* periph, const char* field, volatile void* addr) {
    struct reg_info* r = &regs[reg_count++];
    snprintf(r->name, sizeof r->name, "%s.%s", periph, field);
    r->addr = (uintptr_t)addr;
}

/* The # operator takes its argument before macro expansion, so the table gets "RCC" and not the
   pointer expression behind that name. &periph->field only forms the address; the register is not
   read. */
#define REG(periph, field) add_reg(#periph, #field, &periph->field)

static void add_timer_regs(const struct timer_info* t) {
    TIM_TypeDef* tim = t->tim;
    add_reg(t->name, "CR1", &tim->CR1);
    add_reg(t->name, "CR2", &tim->CR2);
    add_reg(t->name, "DIER", &tim->DIER);
    add_reg(t->name, "SR", &tim->SR);
    add_reg(t->name, "EGR", &tim->EGR);
    add_reg(t->name, "CNT", &tim->CNT);
    add_reg(t->name, "PSC", &tim->PSC);
    add_reg(t->name, "ARR", &tim->ARR);
    if (t->basic)
        return;
    add_reg(t->name, "SMCR", &tim->SMCR);
    add_reg(t->name, "CCMR1", &tim->CCMR1);
    add_reg(t->name, "CCMR2", &tim->CCMR2);
    add_reg(t->name, "CCER", &tim->CCER);
    add_reg(t->name, "RCR", &tim->RCR);
    add_reg(t->name, "CCR1", &tim->CCR1);
    add_reg(t->name, "CCR2", &tim->CCR2);
    add_reg(t->name, "CCR3", &tim->CCR3);
    add_reg(t->name, "CCR4", &tim->CCR4);
    add_reg(t->name, "BDTR", &tim->BDTR);
    add_reg(t->name, "DCR", &tim->DCR);
    add_reg(t->name, "DMAR", &tim->DMAR);
}

static void build_reg_table(void) {
    static GPIO_TypeDef* const ports[] = {GPIOA, GPIOB, GPIOC, GPIOD, GPIOE, GPIOF, GPIOG};
    static DMA_Channel_TypeDef* const channels[] = {DMA1_Channel1, DMA1_Channel2, DMA1_Channel3,
                                                    DMA1_Channel4, DMA1_Channel5, DMA1_Channel6,
                                                    DMA1_Channel7};
    static USART_TypeDef* const usarts[] = {USART1, USART2, USART3};
    char name[16];
    int i;
    REG(RCC, CR);
    REG(RCC, CFGR);
    REG(RCC, CIR);
    REG(RCC, AHBENR);
    REG(RCC, APB2ENR);
    REG(RCC, APB1ENR);
    REG(RCC, BDCR);
    REG(RCC, CSR);
#ifdef STM32F10X_MD_VL
    REG(RCC, CFGR2);
#endif
    REG(FLASH, ACR);
    REG(PWR, CR);
    REG(AFIO, MAPR);
    for (i = 0; i < 4; ++i) {
        snprintf(name, sizeof name, "EXTICR%d", i + 1);
        add_reg("AFIO", name, &AFIO->EXTICR[i]);
    }
    REG(AFIO, MAPR2);
    REG(EXTI, IMR);
    REG(EXTI, EMR);
    REG(EXTI, RTSR);
    REG(EXTI, FTSR);
    REG(EXTI, SWIER);
    REG(EXTI, PR);
    REG(SysTick, CTRL);
    REG(SysTick, LOAD);
    REG(SysTick, VAL);
    REG(SysTick, CALIB);
    for (i = 0; i < NVIC_WORDS; ++i) {
        static const char* const views[] = {"ISER", "ICER", "ISPR", "ICPR", "IABR"};
        volatile uint32_t* const words[] = {NVIC->ISER, NVIC->ICER, NVIC->ISPR, NVIC->ICPR, NVIC->IABR};
        int v;
        for (v = 0; v < 5; ++v) {
            snprintf(name, sizeof name, "%s%d", views[v], i);
            add_reg("NVIC", name, &words[v][i]);
        }
    }
    for (i = 0; i < 32 * NVIC_WORDS / 4; ++i) {
        snprintf(name, sizeof name, "IPR%d", i);
        add_reg("NVIC", name, &NVIC->IP[4 * i]);
    }
    REG(SCB, CPUID);
    REG(SCB, ICSR);
    REG(SCB, VTOR);
    REG(SCB, AIRCR);
    REG(SCB, SCR);
    REG(SCB, CCR);
    for (i = 0; i < 3; ++i) {
        snprintf(name, sizeof name, "SHPR%d", i + 1);
        add_reg("SCB", name, &SCB->SHP[4 * i]);
    }
    REG(SCB, SHCSR);
    for (i = 0; i < 7; ++i) {
        snprintf(name, sizeof name, "GPIO%c", 'A' + i);
        add_reg(name, "CRL", &ports[i]->CRL);
        add_reg(name, "CRH", &ports[i]->CRH);
        add_reg(name, "IDR", &ports[i]->IDR);
        add_reg(name, "ODR", &ports[i]->ODR);
        add_reg(name, "BSRR", &ports[i]->BSRR);
        add_reg(name, "BRR", &ports[i]->BRR);
        add_reg(name, "LCKR", &ports[i]->LCKR);
    }
    for (i = 0; i < 3; ++i) {
        snprintf(name, sizeof name, "USART%d", i + 1);
        add_reg(name, "SR", &usarts[i]->SR);
        add_reg(name, "DR", &usarts[i]->DR);
        add_reg(name, "BRR", &usarts[i]->BRR);
        add_reg(name, "CR1", &usarts[i]->CR1);
        add_reg(name, "CR2", &usarts[i]->CR2);
        add_reg(name, "CR3", &usarts[i]->CR3);
    }
    REG(DMA1, ISR);
    REG(DMA1, IFCR);
    for (i = 0; i < 7; ++i) {
        snprintf(name, sizeof name, "DMA1_Channel%d", i + 1);
        add_reg(name, "CCR", &channels[i]->CCR);
        add_reg(name, "CNDTR", &channels[i]->CNDTR);
        add_reg(name, "CPAR", &channels[i]->CPAR);
        add_reg(name, "CMAR", &channels[i]->CMAR);
    }
    REG(RTC, CRH);
    REG(RTC, CRL);
    REG(RTC, PRLH);
    REG(RTC, PRLL);
    REG(RTC, DIVH);
    REG(RTC, DIVL);
    REG(RTC, CNTH);
    REG(RTC, CNTL);
    REG(RTC, ALRH);
    REG(RTC, ALRL);
    for (i = 0; i < 10; ++i) {
        snprintf(name, sizeof name, "DR%d", i + 1);
        add_reg("BKP", name, backup_data(i));
    }
    for (i = 0; i < TIMERS; ++i)
        add_timer_regs(&timers[i]);
}

/* Expects the address of the register's first byte, which is why on_fault rounds addresses down to
   a word. NULL means the address is not in the table; after_write turns that into a fault message. */
static const char* reg_name(uintptr_t addr) {
    int i;
    for (i = 0; i < reg_count; ++i)
        if (regs[i].addr == addr)
            return regs[i].name;
    return NULL;
}

/* ---- log of what the hardware noticed ---- */

static char log_text[1 << 16];
static size_t log_len;

static void log_line(const char* kind, const char* format, ...) {
    va_list args;
    int n;
    /* Once fewer than 256 bytes are left, further lines are dropped. The same 256 bytes bound a
       single message: vsnprintf returns the length it wanted, which is added to log_len as it is,
       so kind and text together must stay shorter than that. */
    if (log_len + 256 >= sizeof log_text)
        return;
    n = snprintf(log_text + log_len, sizeof log_text - log_len, "%s ", kind);
    log_len += (size_t)n;
    va_start(args, format);
    n = vsnprintf(log_text + log_len, sizeof log_text - log_len, format, args);
    va_end(args);
    log_len += (size_t)n;
    log_text[log_len++] = '\n';
}

/* ---- the window ---- */

static volatile uint32_t* word(uintptr_t addr) {
    return (volatile uint32_t*)addr;
}
static int attached;

static void open_window(void) {
    mprotect((void*)WINDOW_BASE, WINDOW_SIZE, PROT_READ | PROT_WRITE);
    mprotect((void*)SCS_PAGE, 0x1000, PROT_READ | PROT_WRITE);
}

static int in_window(uintptr_t addr) {
    return (addr >= WINDOW_BASE && addr < WINDOW_BASE + WINDOW_SIZE) ||
           (addr >= SCS_PAGE && addr < SCS_PAGE + 0x1000u);
}

/* Reads matter wherever a peripheral reacts to them (GPIO lock key, USART
 * flags and data, RTC synchronisation) or has its clock switched off (the
 * read then gives 0). RCC and FLASH are always clocked and react to no read:
 * their pages stay readable, so that a time-out loop polling RCC costs
 * nothing, and only their writes trap. */
static int page_reacts_to_reads(uintptr_t page) {
    return page != (RCC_BASE & ~0xFFFu) && page != (FLASH_R_BASE & ~0xFFFu);
}

static void close_window(void) {
    uintptr_t start = WINDOW_BASE, page;
    for (page = WINDOW_BASE + 0x1000u; page <= WINDOW_BASE + WINDOW_SIZE; page += 0x1000u) {
        if (page == WINDOW_BASE + WINDOW_SIZE || page_reacts_to_reads(page) != page_reacts_to_reads(start)) {
            mprotect((void*)start, page - start, page_reacts_to_reads(start) ? PROT_NONE : PROT_READ);
            start = page;
        }
    }
    /* the core's registers react to reads (COUNTFLAG, the pending views) */
    mprotect((void*)SCS_PAGE, 0x1000, PROT_NONE);
}

static int map_at(uintptr_t base, size_t size) {
    void* p = mmap((void*)base, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    /* MAP_FIXED_NOREPLACE fails where something is already mapped. A kernel that does not know the
       flag treats the address as a hint and may map elsewhere; such a mapping is given back and
       counts as a failure. */
    if (p == (void*)base)
        return 1;
    if (p != MAP_FAILED)
        munmap(p, size);
    return 0;
}

/* The peripherals live at their real addresses. Now and then address space
 * randomisation puts a library or the sanitizer's runtime there; the program
 * then starts itself once more with randomisation off. */
static void map_peripherals(char** argv) {
    if (map_at(WINDOW_BASE, WINDOW_SIZE) && map_at(SCS_PAGE, 0x1000))
        return;
    const int current = personality(0xffffffff);
    if (current != -1 && !(current & ADDR_NO_RANDOMIZE) && personality(current | ADDR_NO_RANDOMIZE) != -1)
        execv("/proc/self/exe", argv);
    fprintf(stderr, "register model: cannot map host memory at 0x%lx\n", (unsigned long)WINDOW_BASE);
    exit(2);
}

/* ---- clocks ---- */

static unsigned long pll_input_hz(void) {
    uint32_t cfgr = RCC->CFGR;
    /* The HSI reaches the PLL halved, 4 MHz. The HSE goes through a divider: on the value line
       PREDIV1 holds the divisor minus one, so 1 turns 8 MHz into 4 MHz; elsewhere PLLXTPRE chooses
       between 1 and 2. */
    if (!(cfgr & RCC_CFGR_PLLSRC))
        return HSI_HZ / 2;
#ifdef STM32F10X_MD_VL
    return hw.hse_hz / ((RCC->CFGR2 & RCC_CFGR2_PREDIV1) + 1);
#else
    return hw.hse_hz / ((cfgr & RCC_CFGR_PLLXTPRE) ? 2 : 1);
#endif
}

static unsigned long pll_hz(void) {
    /* The field holds the factor minus two: 7 means 9, so 8 MHz becomes 72 MHz. The highest code,
       15, would give 17 and is held at 16. */
    unsigned mul = ((RCC->CFGR & RCC_CFGR_PLLMULL) >> 18) + 2;
    return pll_input_hz() * (mul > 16 ? 16 : mul);
}

static int pll_source_ready(uint32_t cr) {
    /* The caller passes cr because write_rcc_cr asks about a value it has not yet stored in
       RCC->CR. */
    return (RCC->CFGR & RCC_CFGR_PLLSRC) ? (cr & RCC_CR_HSERDY) != 0 : (cr & RCC_CR_HSIRDY) != 0;
}

static unsigned long sysclk_hz(void) {
    /* SWS names the source in use and SW the one asked for. Going by SWS keeps the old frequency
       until settle_clock_switch has carried out the switch. */
    switch ((RCC->CFGR & RCC_CFGR_SWS) >> 2) {
    case 0:
        return HSI_HZ;
    case 1:
        return hw.hse_hz;
    case 2:
        return pll_hz();
    default:
        return 0;
    }
}

static unsigned ahb_div(void) {
    unsigned f = (RCC->CFGR & RCC_CFGR_HPRE) >> 4;
    /* Codes below 8 leave the clock undivided. The table has no 32: code 11 divides by 16 and code
       12 by 64. */
    static const unsigned divs[] = {2, 4, 8, 16, 64, 128, 256, 512};
    return f < 8 ? 1 : divs[f - 8];
}

static unsigned apb_div(unsigned field) {
    /* Codes 4 to 7 divide by 2, 4, 8 and 16; code 5, for instance, gives 1 << 2 = 4. */
    return field < 4 ? 1 : 1u << (field - 3);
}

/* The flash needs its wait states before SYSCLK gets fast (RM0008: 0 up to
 * 24 MHz, 1 up to 48 MHz, 2 above); the value line's flash keeps up at its
 * 24 MHz limit without any. */
static void check_flash(void) {
#ifdef STM32F10X_MD
    /* Remembers the last frequency complained about, so that repeated checks at one speed add one
       line to the log. At 72 MHz, for example, two wait states are needed, and a latency of 1 is
       reported once. */
    static unsigned long reported;
    unsigned long sysclk = sysclk_hz();
    unsigned need = sysclk > 48000000ul ? 2 : sysclk > 24000000ul ? 1 : 0;
    unsigned latency = FLASH->ACR & FLASH_ACR_LATENCY;
    if (latency < need && reported != sysclk) {
        log_line("FAULT", "SYSCLK %lu Hz runs with %u flash wait states", sysclk, latency);
        reported = sysclk;
    }
#endif
}

/* The clocks the registers give now: SYSCLK, HCLK, PCLK1, PCLK2, ADCCLK. */
enum { CLK_SYSCLK, CLK_HCLK, CLK_PCLK1, CLK_PCLK2, CLK_ADCCLK, BUS_CLOCKS };
static const char* const bus_clock_names[BUS_CLOCKS] = {"SYSCLK", "HCLK", "PCLK1", "PCLK2", "ADCCLK"};

static void bus_clocks(unsigned long hz[BUS_CLOCKS]) {
    static const unsigned adc_divs[] = {2, 4, 6, 8};
    uint32_t cfgr = RCC->CFGR;
    hz[CLK_SYSCLK] = sysclk_hz();
    hz[CLK_HCLK] = hz[CLK_SYSCLK] / ahb_div();
    hz[CLK_PCLK1] = hz[CLK_HCLK] / apb_div((cfgr & RCC_CFGR_PPRE1) >> 8);
    hz[CLK_PCLK2] = hz[CLK_HCLK] / apb_div((cfgr & RCC_CFGR_PPRE2) >> 11);
    hz[CLK_ADCCLK] = hz[CLK_PCLK2] / adc_divs[(cfgr & RCC_CFGR_ADCPRE) >> 14];
}

/* No bus may run faster than its line allows, not even for the few writes
 * between a switch and a divider (datasheets: STM32F103xx SYSCLK, HCLK and
 * PCLK2 72 MHz, PCLK1 36, ADCCLK 14; STM32F100xx 24 for every bus, ADCCLK 12).
 * Checked after every write of RCC; a clock that stays too fast is reported
 * once, and again only at another frequency. */
static void check_bus_limits(void) {
#ifdef STM32F10X_MD
    static const unsigned long limits[BUS_CLOCKS] = {72000000ul, 72000000ul, 36000000ul, 72000000ul,
                                                     14000000ul};
#else
    static const unsigned long limits[BUS_CLOCKS] = {24000000ul, 24000000ul, 24000000ul, 24000000ul,
                                                     12000000ul};
#endif
    static unsigned long reported[BUS_CLOCKS];
    unsigned long hz[BUS_CLOCKS];
    int i;
    bus_clocks(hz);
    for (i = 0; i < BUS_CLOCKS; ++i) {
        if (hz[i] <= limits[i])
            reported[i] = 0;
        else if (reported[i] != hz[i]) {
            log_line("FAULT", "%s %lu Hz above its %lu Hz limit", bus_clock_names[i], hz[i], limits[i]);
            reported[i] = hz[i];
        }
    }
}

/* A requested system clock switch takes place once its source is ready. */
static void settle_clock_switch(void) {
    uint32_t cfgr = RCC->CFGR, cr = RCC->CR;
    unsigned sw = cfgr & RCC_CFGR_SW;
    /* Runs after writes to CR and to CFGR, since either may come last: with SW = 2 written before
       the PLL is ready, SWS stays put until the CR write that makes PLLRDY appear. SW = 3 names no
       source and is never ready, so SWS does not change. */
    int ready = sw == 0   ? (cr & RCC_CR_HSIRDY) != 0
                : sw == 1 ? (cr & RCC_CR_HSERDY) != 0
                : sw == 2 ? (cr & RCC_CR_PLLRDY) != 0
                          : 0;
    if (ready && ((cfgr & RCC_CFGR_SWS) >> 2) != sw)
        RCC->CFGR = (cfgr & ~RCC_CFGR_SWS) | (sw << 2);
    check_flash();
}

static void write_rcc_cr(uint32_t old, uint32_t value) {
    unsigned sws = (RCC->CFGR & RCC_CFGR_SWS) >> 2;
    /* The ready bits belong to the hardware. Whatever was written to them is dropped and they are
       worked out again from the enable bits, so an oscillator is ready by the next read unless
       hw.hse_dead holds the HSE back. */
    value &= ~(RCC_CR_HSIRDY | RCC_CR_HSERDY | RCC_CR_PLLRDY);
    /* The oscillator that drives SYSCLK cannot be switched off. For the HSI the bit just stays
       set; for the PLL, below, the attempt is logged as well. */
    if (sws == 0 && !(value & RCC_CR_HSION))
        value |= RCC_CR_HSION;
    if (sws == 2 && !(value & RCC_CR_PLLON)) {
        value |= RCC_CR_PLLON;
        log_line("FAULT", "PLLON cleared while the PLL drives SYSCLK");
    }
    if (value & RCC_CR_HSION)
        value |= RCC_CR_HSIRDY;
    if ((value & RCC_CR_HSEON) && !hw.hse_dead)
        value |= RCC_CR_HSERDY;
    /* Must come after the HSI and HSE ready bits have been set in value, because the PLL locks
       only on a source that is ready. */
    if ((value & RCC_CR_PLLON) && pll_source_ready(value))
        value |= RCC_CR_PLLRDY;
    (void)old;
    RCC->CR = value;
    settle_clock_switch();
}

static void write_rcc_cfgr(uint32_t old, uint32_t value) {
    const uint32_t pll_bits = RCC_CFGR_PLLSRC | RCC_CFGR_PLLXTPRE | RCC_CFGR_PLLMULL;
    /* With PLLON set, source, predivider and multiplier keep their old values, while the other
       fields of the same write, such as the bus prescalers, still take effect. */
    if ((RCC->CR & RCC_CR_PLLON) && ((value ^ old) & pll_bits)) {
        value = (value & ~pll_bits) | (old & pll_bits);
        log_line("FAULT", "PLL configuration written while the PLL runs");
    }
    /* SWS is read-only to software: the old bits go back in before settle_clock_switch decides
       whether to change them. */
    value = (value & ~RCC_CFGR_SWS) | (old & RCC_CFGR_SWS);
    RCC->CFGR = value;
    /* a multiplier or source written before PLLON takes effect when it locks */
    if ((RCC->CR & RCC_CR_PLLON) && !(RCC->CR & RCC_CR_PLLRDY) && pll_source_ready(RCC->CR))
        RCC->CR |= RCC_CR_PLLRDY;
    settle_clock_switch();
}

static void write_rcc_cir(uint32_t old, uint32_t value) {
    uint32_t flags = old & 0xFFu;
    int i;
    /* Bits 16 to 20 clear flags 0 to 4: writing 1 << 18 clears flag bit 2. The clear bits are not
       stored and read back as 0; of the written value only the enable bits 8 to 12 remain. */
    for (i = 0; i < 5; ++i)
        if (value & (1u << (16 + i)))
            flags &= ~(1u << i);
    if (value & RCC_CIR_CSSC)
        flags &= ~RCC_CIR_CSSF;
    RCC->CIR = flags | (value & 0x1F00u);
}

static int rtc_clock_running(void) {
    uint32_t bdcr = RCC->BDCR;
    if (!(bdcr & RCC_BDCR_RTCEN))
        return 0;
    /* RTCEN and a chosen source are not enough; the source's own ready bit must be set too.
       read_rtc_before relies on this to decide whether RSF can appear. */
    switch (bdcr & RCC_BDCR_RTCSEL) {
    case RCC_BDCR_RTCSEL_LSE:
        return (bdcr & RCC_BDCR_LSERDY) != 0;
    case RCC_BDCR_RTCSEL_LSI:
        return (RCC->CSR & RCC_CSR_LSIRDY) != 0;
    case RCC_BDCR_RTCSEL_HSE:
        return (RCC->CR & RCC_CR_HSERDY) != 0;
    default:
        return 0;
    }
}

/* What the RTC keeps beside its registers. RTC_ALR is write-only: the core's
 * alarm is here, and a read of ALRH/ALRL gives the bus interface's copy, which
 * a system reset sets to 0xFFFF. After a reset CNT and DIV may be read only
 * once RSF has come (`synced`). A write to the configuration runs in the RTC
 * clock domain once CNF is cleared; RTOFF is 0 for `write_steps` more RTC
 * accesses while the RTC clock runs. */
static struct {
    uint32_t alarm;
    int synced;
    int write_steps;
} rtc_core;

static void reset_rtc(void) {
    int i;
    rtc_core.alarm = 0xFFFFFFFFu;
    rtc_core.synced = 0;
    rtc_core.write_steps = 0;
    for (i = 0; i < 10; ++i)
        *backup_data(i) = 0;
    RTC->CRH = 0;
    RTC->CRL = RTC_CRL_RTOFF;
    RTC->PRLH = 0;
    RTC->PRLL = 0x8000;
    RTC->DIVH = 0;
    RTC->DIVL = 0x8000;
    RTC->CNTH = RTC->CNTL = 0;
    RTC->ALRH = RTC->ALRL = 0xFFFF;
}

static int backup_writable(void) {
    return (PWR->CR & PWR_CR_DBP) != 0;
}

static void write_rcc_bdcr(uint32_t old, uint32_t value) {
    if (!backup_writable()) {
        RCC->BDCR = old;
        log_line("FAULT", "RCC.BDCR written without backup-domain write access");
        return;
    }
    if (value & RCC_BDCR_BDRST) {
        RCC->BDCR = RCC_BDCR_BDRST;
        reset_rtc();
        return;
    }
    if ((old & RCC_BDCR_RTCSEL) && ((old ^ value) & RCC_BDCR_RTCSEL)) {
        value = (value & ~RCC_BDCR_RTCSEL) | (old & RCC_BDCR_RTCSEL);
        log_line("FAULT", "RTCSEL changed without a backup-domain reset");
    }
    value &= ~RCC_BDCR_LSERDY;
    if ((value & RCC_BDCR_LSEON) && !hw.lse_dead)
        value |= RCC_BDCR_LSERDY;
    RCC->BDCR = value;
}

static void write_rcc_csr(uint32_t value) {
    value &= ~RCC_CSR_LSIRDY;
    if (value & RCC_CSR_LSION)
        value |= RCC_CSR_LSIRDY;
    RCC->CSR = value;
}

/* ---- GPIO lock key ---- */

struct lock_state {
    int step; /* 1, 2, 3 after write 1, write 0, write 1 with the same LCK bits; 4 = locked */
    uint32_t lck;
};
static struct lock_state locks[7];

static void write_lckr(int port, uint32_t old, uint32_t value) {
    struct lock_state* lk = &locks[port];
    uint32_t lck = value & 0xFFFFu;
    int key = (value & GPIO_LCKR_LCKK) != 0;
    if (lk->step == 4) {
        *word(GPIOA_BASE + 0x400u * (unsigned)port + offsetof(GPIO_TypeDef, LCKR)) = old;
        log_line("FAULT", "GPIO%c.LCKR written after the port was locked", 'A' + port);
        return;
    }
    /* Locking pins 0 and 1 takes the writes 0x10003, 0x00003, 0x10003, which lead to steps 1, 2
       and 3. A write with the key bit that does not fit starts over at step 1 with its own pin
       bits; one without the key bit goes back to 0. */
    if (key && lk->step == 2 && lck == lk->lck)
        lk->step = 3;
    else if (!key && lk->step == 1 && lck == lk->lck)
        lk->step = 2;
    else if (key) {
        lk->step = 1;
        lk->lck = lck;
    } else
        lk->step = 0;
    *word(GPIOA_BASE + 0x400u * (unsigned)port + offsetof(GPIO_TypeDef, LCKR)) = lck;
}

/* The first read after the key sequence activates the lock (it still reads
 * LCKK = 0); from then on LCKK reads 1 and the configuration is frozen. */
static void read_lckr(int port) {
    struct lock_state* lk = &locks[port];
    if (lk->step == 3) {
        /* Runs after the reading instruction has finished, so that read still got the value
           without LCKK; the next one sees it set. */
        lk->step = 4;
        *word(GPIOA_BASE + 0x400u * (unsigned)port + offsetof(GPIO_TypeDef, LCKR)) = lk->lck | GPIO_LCKR_LCKK;
    }
}

static uint32_t keep_locked_pins(int port, int high, uint32_t old, uint32_t value) {
    uint32_t result = value;
    int pin;
    if (locks[port].step != 4)
        return value;
    for (pin = 0; pin < 8; ++pin) {
        uint32_t nibble = 0xFu << (4 * pin);
        /* Register CRH (high = 1) holds pins 8 to 15, so locked pin 9 guards bits 4 to 7 there.
           Only the nibbles of locked pins are put back, and a write that repeats their old setting
           is not reported. */
        if ((locks[port].lck >> (pin + 8 * high)) & 1u && ((old ^ value) & nibble)) {
            result = (result & ~nibble) | (old & nibble);
            log_line("FAULT", "GPIO%c pin %d configuration written while locked", 'A' + port, pin + 8 * high);
        }
    }
    return result;
}

static void write_gpio(int port, uintptr_t offset, uint32_t old, uint32_t value) {
    GPIO_TypeDef* gpio = (GPIO_TypeDef*)(uintptr_t)(GPIOA_BASE + 0x400u * (unsigned)port);
    switch (offset) {
    case offsetof(GPIO_TypeDef, CRL):
        gpio->CRL = keep_locked_pins(port, 0, old, value);
        break;
    case offsetof(GPIO_TypeDef, CRH):
        gpio->CRH = keep_locked_pins(port, 1, old, value);
        break;
    case offsetof(GPIO_TypeDef, IDR):
        gpio->IDR = old;
        break;
    case offsetof(GPIO_TypeDef, ODR):
        gpio->ODR = value & 0xFFFFu;
        break;
    case offsetof(GPIO_TypeDef, BSRR):
        /* Setting wins over resetting when a write names a pin in both halves: 0x00010001 leaves
           pin 0 high. BSRR itself reads as 0 afterwards, and the logged event keeps the order of
           the writes for the tests. */
        gpio->ODR = ((gpio->ODR & ~(value >> 16)) | value) & 0xFFFFu;
        gpio->BSRR = 0;
        log_line("EVENT", "GPIO%c.BSRR 0x%08X", 'A' + port, (unsigned)value);
        break;
    case offsetof(GPIO_TypeDef, BRR):
        gpio->ODR &= ~(value & 0xFFFFu);
        gpio->BRR = 0;
        break;
    case offsetof(GPIO_TypeDef, LCKR):
        write_lckr(port, old, value);
        break;
    default:
        break;
    }
}

/* ---- USART ---- */

struct usart_state {
    uint16_t rx[16];
    int rx_head, rx_count;
    /* DR is one address for two registers. The received word is kept here because a write to DR
       overwrites the memory behind that address; read_usart_before puts it back ahead of each
       read. */
    uint16_t rdr;
    int tx_busy;
};
static struct usart_state usart_states[3];

static USART_TypeDef* usart_at(int i) {
    return i == 0 ? USART1 : i == 1 ? USART2 : USART3;
}

static uintptr_t usart_base(int i) {
    return (uintptr_t)usart_at(i);
}

void hw_usart_receive(int usart, uint16_t byte) {
    struct usart_state* u = &usart_states[usart - 1];
    /* The queue holds 16 bytes and drops what comes on top. Queuing alone sets no flag:
       deliver_byte moves a byte on when the receiver is enabled and RXNE is clear. usart counts
       from 1 to 3. */
    if (u->rx_count < 16)
        u->rx[(u->rx_head + u->rx_count++) % 16] = byte;
}

/* A byte as the data register shows it. With parity on, the frame's top bit
 * (bit 8 with M, bit 7 without) is the parity bit as received: the sender
 * made the count of ones even (PS = 0) or odd (PS = 1), and the USART hands
 * that bit on in DR unmasked (RM0008, USART_DR). */
static uint16_t received_word(const USART_TypeDef* usart, uint16_t data) {
    if (!(usart->CR1 & USART_CR1_PCE))
        return data;
    const unsigned top = (usart->CR1 & USART_CR1_M) ? 8u : 7u;
    unsigned ones = 0;
    for (unsigned bit = 0; bit < top; ++bit)
        ones += (data >> bit) & 1u;
    /* With M set, 0xA4 holds three ones, so even parity adds a 1 and DR shows 0x1A4. 0xA5 holds
       four; odd parity turns the 0 into a 1 and gives 0x1A5. Without M the parity bit replaces bit
       7 of the data. */
    const unsigned parity = (ones & 1u) ^ ((usart->CR1 & USART_CR1_PS) ? 1u : 0u);
    return (uint16_t)((data & ((1u << top) - 1u)) | (parity << top));
}

/* The next received byte into the data register, when the receiver can take
 * it; whether one arrived. */
static int deliver_byte(int i) {
    USART_TypeDef* usart = usart_at(i);
    struct usart_state* u = &usart_states[i];
    /* While RXNE is set the last byte has not been read, and the next one waits in the queue. The
       parity bit is added on delivery, so it follows CR1 as it stands at that moment. */
    if ((usart->SR & USART_SR_RXNE) || !u->rx_count || !(usart->CR1 & USART_CR1_UE) ||
        !(usart->CR1 & USART_CR1_RE))
        return 0;
    u->rdr = received_word(usart, u->rx[u->rx_head]);
    u->rx_head = (u->rx_head + 1) % 16;
    --u->rx_count;
    usart->SR |= USART_SR_RXNE;
    return 1;
}

static void write_usart(int i, uintptr_t offset, uint32_t old, uint32_t value) {
    USART_TypeDef* usart = usart_at(i);
    const uint16_t w0 = USART_SR_RXNE | USART_SR_TC | USART_SR_LBD | USART_SR_CTS;
    /* A 32-bit store (the current header's layout) reaches the reserved upper
     * half, which the chip keeps at 0. */
    value &= 0xFFFFu;
    *word(usart_base(i) + offset) = value;
    switch (offset) {
    case offsetof(USART_TypeDef, SR):
        usart->SR = (uint16_t)old; /* the flags as they were when the write arrived */
        if (hw.rx_on_sr_write && deliver_byte(i))
            old |= USART_SR_RXNE;
        /* A flag in w0 survives only if it was set and was written as 1; the other bits ignore the
           write. With TXE, TC and a just arrived RXNE set (0xE0), writing 0xFFBF leaves 0xA0, so
           RXNE is kept. Writing back 0x80, read before the byte came, leaves 0x80 and RXNE is
           gone. */
        usart->SR = (uint16_t)((old & ~w0) | (old & w0 & value));
        break;
    case offsetof(USART_TypeDef, DR):
        if ((usart->CR1 & USART_CR1_UE) && (usart->CR1 & USART_CR1_TE)) {
            log_line("EVENT", "USART%d sent 0x%02X", i + 1, (unsigned)value);
            usart->SR &= (uint16_t) ~(USART_SR_TXE | USART_SR_TC);
            usart_states[i].tx_busy = 1;
        } else
            log_line("FAULT", "USART%d.DR written while the transmitter is off", i + 1);
        break;
    default:
        break;
    }
}

static void read_usart_before(int i, uintptr_t offset) {
    USART_TypeDef* usart = usart_at(i);
    struct usart_state* u = &usart_states[i];
    if (offset == offsetof(USART_TypeDef, SR)) {
        /* Sending takes no time of its own: the byte is out at the first read of SR after the
           write to DR, so a loop waiting for TC or TXE ends on that read. */
        if (u->tx_busy) {
            usart->SR |= USART_SR_TXE | USART_SR_TC;
            u->tx_busy = 0;
        }
        /* With rx_on_sr_write the byte is held back here, so that it arrives in write_usart,
           between the driver's read of SR and its write. */
        if (!hw.rx_on_sr_write)
            deliver_byte(i);
    } else if (offset == offsetof(USART_TypeDef, DR)) {
        usart->DR = u->rdr;
    }
}

static void read_usart_after(int i, uintptr_t offset) {
    if (offset == offsetof(USART_TypeDef, DR))
        usart_at(i)->SR &= (uint16_t)~USART_SR_RXNE;
}

/* ---- DMA ---- */

static void write_dma(uintptr_t addr, uint32_t old, uint32_t value) {
    uintptr_t offset = addr - DMA1_BASE;
    int ch;
    if (offset == offsetof(DMA_TypeDef, ISR)) {
        DMA1->ISR = old;
        return;
    }
    if (offset == offsetof(DMA_TypeDef, IFCR)) {
        for (ch = 0; ch < 7; ++ch) {
            uint32_t nibble = (value >> (4 * ch)) & 0xFu;
            if (nibble & 1u)
                nibble = 0xFu;
            DMA1->ISR &= ~(nibble << (4 * ch));
        }
        DMA1->IFCR = 0;
        return;
    }
    ch = (int)((offset - 8) / 0x14);
    {
        DMA_Channel_TypeDef* channel =
            (DMA_Channel_TypeDef*)(uintptr_t)(DMA1_Channel1_BASE + 0x14u * (unsigned)ch);
        uintptr_t field = (offset - 8) % 0x14;
        if (field == offsetof(DMA_Channel_TypeDef, CCR)) {
            channel->CCR = value & 0x7FFFu;
        } else if (channel->CCR & CHANNEL_EN) {
            *word(addr) = old;
            log_line("FAULT", "%s written while the channel is enabled", reg_name(addr));
        } else if (field == offsetof(DMA_Channel_TypeDef, CNDTR)) {
            channel->CNDTR = value & 0xFFFFu;
        }
    }
}

/* ---- RTC ---- */

/* RM0008 18.3.4 gives a configuration write at least three RTCCLK cycles; the
 * model counts three RTC accesses, and none while the RTC clock stands. */
#define RTC_WRITE_STEPS 3

static void rtc_step(void) {
    if (rtc_core.write_steps > 0 && rtc_clock_running() && --rtc_core.write_steps == 0)
        RTC->CRL |= RTC_CRL_RTOFF;
}

static void write_rtc(uintptr_t addr, uint32_t old, uint32_t value) {
    uintptr_t offset = addr - RTC_BASE;
    const uint32_t w0 = RTC_CRL_SECF | RTC_CRL_ALRF | RTC_CRL_OWF | RTC_CRL_RSF;
    /* as for the USART: the upper half stays 0 */
    value &= 0xFFFFu;
    *word(addr) = value;
    if (!backup_writable()) {
        *word(addr) = old;
        log_line("FAULT", "%s written without backup-domain write access", reg_name(addr));
        return;
    }
    /* RTOFF = 0: the last write is still on its way into the RTC clock domain,
     * and the RTC takes no other write but the clearing of CRL's flags */
    if (!(RTC->CRL & RTC_CRL_RTOFF) && offset != offsetof(RTC_TypeDef, CRL)) {
        *word(addr) = old;
        log_line("FAULT", "%s written while RTOFF is 0", reg_name(addr));
        return;
    }
    switch (offset) {
    case offsetof(RTC_TypeDef, CRH):
        RTC->CRH = (uint16_t)(value & 7u);
        break;
    case offsetof(RTC_TypeDef, CRL): {
        uint32_t cnf = value & RTC_CRL_CNF;
        if (cnf && !(old & RTC_CRL_CNF) && !(old & RTC_CRL_RTOFF)) {
            log_line("FAULT", "RTC.CRL CNF set while RTOFF is 0");
            cnf = 0;
        }
        RTC->CRL = (uint16_t)((old & w0 & value) | cnf | (old & RTC_CRL_RTOFF));
        if (!cnf && (old & RTC_CRL_CNF)) { /* leaving configuration starts the write */
            RTC->CRL &= (uint16_t)~RTC_CRL_RTOFF;
            rtc_core.write_steps = RTC_WRITE_STEPS;
        }
        break;
    }
    case offsetof(RTC_TypeDef, DIVH):
    case offsetof(RTC_TypeDef, DIVL):
        *word(addr) = old;
        break;
    default:
        if (!(RTC->CRL & RTC_CRL_CNF)) {
            *word(addr) = old;
            log_line("FAULT", "%s written outside configuration mode", reg_name(addr));
        } else if (offset == offsetof(RTC_TypeDef, PRLH)) {
            RTC->PRLH = (uint16_t)(value & 0xFu);
        } else if (offset == offsetof(RTC_TypeDef, ALRH)) {
            rtc_core.alarm = (rtc_core.alarm & 0xFFFFu) | (value << 16);
        } else if (offset == offsetof(RTC_TypeDef, ALRL)) {
            rtc_core.alarm = (rtc_core.alarm & 0xFFFF0000u) | value;
        }
        break;
    }
}

/* The counter runs on while the code reads its two halves: with
 * hw.rtc_tick_between_halves, one tick lands after the first half is read
 * and before the other is, once (CNTL carries into CNTH). */
static void tick_between_counter_halves(uintptr_t addr) {
    static uintptr_t first_half;
    uint32_t count;
    if (!hw.rtc_tick_between_halves)
        return;
    if (!first_half) {
        first_half = addr;
        return;
    }
    if (addr == first_half)
        return;
    count = ((uint32_t)(RTC->CNTH & 0xFFFFu) << 16 | (RTC->CNTL & 0xFFFFu)) + 1u;
    RTC->CNTH = count >> 16;
    RTC->CNTL = count & 0xFFFFu;
    hw.rtc_tick_between_halves = 0;
}

/* RSF is set again at the next synchronisation, which needs a running RTC
 * clock. CNT and DIV read before it, after a reset, give the bus interface's
 * stale copy; read while RTOFF is 0, the value before the last write. */
static void read_rtc_before(uintptr_t addr) {
    const uintptr_t offset = addr - RTC_BASE;
    if (addr == (uintptr_t)&RTC->CRL && !(RTC->CRL & RTC_CRL_RSF) && rtc_clock_running()) {
        RTC->CRL |= RTC_CRL_RSF;
        rtc_core.synced = 1;
    }
    if (addr == (uintptr_t)&RTC->CNTH || addr == (uintptr_t)&RTC->CNTL)
        tick_between_counter_halves(addr);
    if (offset >= offsetof(RTC_TypeDef, DIVH) && offset <= offsetof(RTC_TypeDef, CNTL)) {
        if (!rtc_core.synced)
            log_line("FAULT", "%s read before RSF since the reset", reg_name(addr));
        else if (!(RTC->CRL & RTC_CRL_RTOFF))
            log_line("FAULT", "%s read while RTOFF is 0", reg_name(addr));
    }
}

/* ---- backup data registers ---- */

static void write_bkp(uintptr_t addr, uint32_t old, uint32_t value) {
    if (!backup_writable()) {
        *word(addr) = old;
        log_line("FAULT", "%s written without backup-domain write access", reg_name(addr));
        return;
    }
    *word(addr) = value & 0xFFFFu; /* 16 bits, like the RTC's */
}

/* ---- timers ---- */

/* An update event: the counter starts again (from ARR when it counts down),
 * PSC and ARR's shadows take their preload values and UIF is set. UDIS
 * suppresses the event (the counter is still re-initialised by UG); URS keeps
 * UIF for a counter overflow only, so UG does not set it. No counting is
 * modelled: CNT changes only here. */
static void timer_update(int i) {
    TIM_TypeDef* tim = timers[i].tim;
    const int down = (tim->CR1 & TIM_CR1_DIR) && !(tim->CR1 & TIM_CR1_CMS);
    tim->CNT = down ? tim->ARR : 0u;
    if (tim->CR1 & TIM_CR1_UDIS)
        return;
    timer_shadows[i].psc = (uint16_t)tim->PSC;
    timer_shadows[i].arr = (uint16_t)tim->ARR;
    if (!(tim->CR1 & TIM_CR1_URS))
        tim->SR |= TIM_SR_UIF;
}

static void write_timer(int i, uintptr_t offset, uint32_t old, uint32_t value) {
    TIM_TypeDef* tim = timers[i].tim;
    uintptr_t addr = (uintptr_t)tim + offset;
    /* as for the USART: 16-bit registers, the upper half stays 0 */
    value &= 0xFFFFu;
    *word(addr) = value;
    switch (offset) {
    case offsetof(TIM_TypeDef, SR):
        tim->SR = (uint16_t)(old & value); /* rc_w0: a 1 leaves a flag as it is */
        break;
    case offsetof(TIM_TypeDef, EGR):
        tim->EGR = 0; /* write-only, reads as 0 */
        if (value & TIM_EGR_UG)
            timer_update(i);
        break;
    case offsetof(TIM_TypeDef, ARR):
        if (!(tim->CR1 & TIM_CR1_ARPE))
            timer_shadows[i].arr = (uint16_t)value;
        break;
    case offsetof(TIM_TypeDef, RCR):
        tim->RCR = (uint16_t)(value & 0xFFu);
        break;
    default:
        break;
    }
}

/* A read of CCRx clears CCxIF (RM0008: the capture flag "is cleared by
 * software or by reading the TIMx_CCRx register"). */
static void read_timer_after(int i, uintptr_t offset) {
    static const uintptr_t ccr[4] = {offsetof(TIM_TypeDef, CCR1), offsetof(TIM_TypeDef, CCR2),
                                     offsetof(TIM_TypeDef, CCR3), offsetof(TIM_TypeDef, CCR4)};
    int ch;
    for (ch = 0; ch < 4; ++ch)
        if (offset == ccr[ch])
            timers[i].tim->SR &= (uint16_t) ~(TIM_SR_CC1IF << ch);
}

/* A capture on channel 1..4 of TIMn: the counter's value lands in CCRx and
 * CCxIF is set; a capture while CCxIF is still set also sets CCxOF. */
void hw_timer_capture(int timer, int channel, uint16_t value) {
    char name[8];
    int i, was_attached = attached;
    volatile void* ccr;
    snprintf(name, sizeof name, "TIM%d", timer);
    for (i = 0; i < TIMERS; ++i)
        if (strcmp(timers[i].name, name) == 0)
            break;
    if (i == TIMERS || channel < 1 || channel > 4)
        return;
    if (was_attached)
        hw_detach();
    ccr = channel == 1   ? (volatile void*)&timers[i].tim->CCR1
          : channel == 2 ? (volatile void*)&timers[i].tim->CCR2
          : channel == 3 ? (volatile void*)&timers[i].tim->CCR3
                         : (volatile void*)&timers[i].tim->CCR4;
    *word((uintptr_t)ccr) = value;
    if (timers[i].tim->SR & (TIM_SR_CC1IF << (channel - 1)))
        timers[i].tim->SR |= (uint16_t)(TIM_SR_CC1OF << (channel - 1));
    timers[i].tim->SR |= (uint16_t)(TIM_SR_CC1IF << (channel - 1));
    if (was_attached)
        hw_attach();
}

static void reset_registers(void);

/* A system reset (NRST, a watchdog, a debugger): everything starts again as
 * at power-up except the backup domain, which keeps RCC_BDCR (the LSE runs
 * on), the RTC's PRL, DIV, CNT and alarm, and the backup data registers. */
void hw_system_reset(void) {
    const int was_attached = attached;
    uint32_t kept_bdcr, kept_bkp[10], kept_alarm;
    uint16_t kept_rtc[6];
    int i;
    if (was_attached)
        hw_detach();
    kept_bdcr = RCC->BDCR;
    kept_alarm = rtc_core.alarm;
    kept_rtc[0] = (uint16_t)RTC->PRLH;
    kept_rtc[1] = (uint16_t)RTC->PRLL;
    kept_rtc[2] = (uint16_t)RTC->DIVH;
    kept_rtc[3] = (uint16_t)RTC->DIVL;
    kept_rtc[4] = (uint16_t)RTC->CNTH;
    kept_rtc[5] = (uint16_t)RTC->CNTL;
    for (i = 0; i < 10; ++i)
        kept_bkp[i] = *backup_data(i);
    reset_registers();
    memset(locks, 0, sizeof locks);
    memset(usart_states, 0, sizeof usart_states);
    RCC->BDCR = kept_bdcr;
    rtc_core.alarm = kept_alarm;
    RTC->PRLH = kept_rtc[0];
    RTC->PRLL = kept_rtc[1];
    RTC->DIVH = kept_rtc[2];
    RTC->DIVL = kept_rtc[3];
    RTC->CNTH = kept_rtc[4];
    RTC->CNTL = kept_rtc[5];
    for (i = 0; i < 10; ++i)
        *backup_data(i) = kept_bkp[i];
    log_line("EVENT", "system reset");
    if (was_attached)
        hw_attach();
}

/* ---- the core: NVIC, SCB, SysTick ---- */

/* What the core keeps beside its registers: the SysTick's COUNTFLAG (cleared
 * by a read of CTRL), the pending states of SysTick and PendSV (ICSR shows
 * them), and the part of a SysTick tick that HCLK/8 has not yet counted. */
static struct {
    int countflag;
    int systick_pending, pendsv_pending;
    unsigned long hclk_remainder;
} core;

/* The NVIC line of each EXTI line (RM0008 and RM0041 vector tables). */
static int exti_irq(int line) {
    if (line <= 4)
        return EXTI0_IRQn + line;
    if (line <= 9)
        return EXTI9_5_IRQn;
    if (line <= 15)
        return EXTI15_10_IRQn;
    return line == 16 ? PVD_IRQn : line == 17 ? 41 : 42;
}

/* A peripheral's interrupt request is a level: while an EXTI line has its
 * PR bit set and IMR lets it through, its NVIC line is pending again at
 * once, whatever ICPR clears (a handler that leaves PR set runs for ever). */
static void assert_exti_requests(void) {
    uint32_t requests = EXTI->PR & EXTI->IMR;
    int line;
    for (line = 0; line < EXTI_LINES; ++line)
        if (requests & (1u << line)) {
            const int irq = exti_irq(line);
            NVIC->ISPR[irq >> 5] |= 1u << (irq & 31);
            NVIC->ICPR[irq >> 5] = NVIC->ISPR[irq >> 5];
        }
}

static void show_icsr(void) {
    SCB->ICSR = (core.systick_pending ? SCB_ICSR_PENDSTSET_Msk : 0u) |
                (core.pendsv_pending ? SCB_ICSR_PENDSVSET_Msk : 0u);
}

static void show_systick_ctrl(void) {
    SysTick->CTRL = (SysTick->CTRL & 7u) | (core.countflag ? SysTick_CTRL_COUNTFLAG_Msk : 0u);
}

static void reset_core(void) {
    memset(&core, 0, sizeof core);
    SCB->CPUID = 0x411FC231u;     /* Cortex-M3 r1p1 */
    SCB->AIRCR = 0xFA050000u;     /* VECTKEYSTAT, PRIGROUP 0 */
    SysTick->CALIB = 0x00002328u; /* 9000: 1 ms at HCLK/8 of 72 MHz (PM0056) */
}

static void read_only(uintptr_t addr, uint32_t old) {
    *word(addr) = old;
    log_line("FAULT", "%s written, which is read-only", reg_name(addr));
}

/* ISER/ICER are two views of one enable state, ISPR/ICPR of one pending
 * state: a 1 sets or clears, a 0 does nothing, and both read the state. Each
 * priority byte keeps the 4 bits the STM32F1 implements, its upper ones. */
static void write_nvic(uintptr_t addr, uint32_t old, uint32_t value) {
    const uintptr_t offset = addr - NVIC_BASE;
    const int i = (int)((offset & 0x7Fu) / 4u);
    if (offset < 0x080u) {
        NVIC->ISER[i] = NVIC->ICER[i] = old | value;
    } else if (offset < 0x100u) {
        NVIC->ISER[i] = NVIC->ICER[i] = old & ~value;
    } else if (offset < 0x180u) {
        NVIC->ISPR[i] = NVIC->ICPR[i] = old | value;
    } else if (offset < 0x200u) {
        NVIC->ISPR[i] = NVIC->ICPR[i] = old & ~value;
        assert_exti_requests();
    } else if (offset < 0x280u) {
        read_only(addr, old);
    } else {
        *word(addr) = value & 0xF0F0F0F0u;
    }
}

/* AIRCR takes a write only with its key: without 0x05FA in VECTKEY the chip
 * ignores it, and so does the model, which reports it, since a priority
 * grouping that never arrived changes what preempts what. */
static void write_scb(uintptr_t addr, uint32_t old, uint32_t value) {
    /* SHPR1: MemManage, BusFault, UsageFault; SHPR2: SVCall; SHPR3:
     * DebugMonitor, PendSV, SysTick. The other bytes are reserved. */
    static const uint32_t shpr_bits[3] = {0x00F0F0F0u, 0xF0000000u, 0xF0F000F0u};
    if (addr == (uintptr_t)&SCB->AIRCR) {
        if ((value & SCB_AIRCR_VECTKEY_Msk) != (0x5FAul << SCB_AIRCR_VECTKEY_Pos)) {
            SCB->AIRCR = old;
            log_line("FAULT", "SCB.AIRCR written without VECTKEY 0x05FA: the write is ignored");
            return;
        }
        SCB->AIRCR = 0xFA050000u | (value & SCB_AIRCR_PRIGROUP_Msk);
        if (value & SCB_AIRCR_SYSRESETREQ_Msk)
            log_line("EVENT", "SYSRESETREQ");
    } else if (addr == (uintptr_t)&SCB->ICSR) {
        if (value & SCB_ICSR_PENDSTSET_Msk)
            core.systick_pending = 1;
        else if (value & SCB_ICSR_PENDSTCLR_Msk)
            core.systick_pending = 0;
        if (value & SCB_ICSR_PENDSVSET_Msk)
            core.pendsv_pending = 1;
        else if (value & SCB_ICSR_PENDSVCLR_Msk)
            core.pendsv_pending = 0;
        show_icsr();
    } else if (addr >= (uintptr_t)&SCB->SHP[0] && addr < (uintptr_t)&SCB->SHP[12]) {
        *word(addr) = value & shpr_bits[(addr - (uintptr_t)&SCB->SHP[0]) / 4u];
    } else if (addr == (uintptr_t)&SCB->CPUID) {
        read_only(addr, old);
    }
}

/* CTRL keeps ENABLE, TICKINT and CLKSOURCE; COUNTFLAG is the counter's, and
 * a write of VAL (any value) clears both VAL and COUNTFLAG. */
static void write_systick(uintptr_t addr, uint32_t old, uint32_t value) {
    if (addr == (uintptr_t)&SysTick->CTRL) {
        SysTick->CTRL = value & 7u;
        show_systick_ctrl();
    } else if (addr == (uintptr_t)&SysTick->LOAD) {
        SysTick->LOAD = value & SysTick_LOAD_RELOAD_Msk;
    } else if (addr == (uintptr_t)&SysTick->VAL) {
        SysTick->VAL = 0;
        core.countflag = 0;
        show_systick_ctrl();
    } else {
        read_only(addr, old);
    }
}

static void read_systick_ctrl_after(void) {
    core.countflag = 0;
    show_systick_ctrl();
}

static void write_core(uintptr_t addr, uint32_t old, uint32_t value) {
    if (addr >= NVIC_BASE && addr < SCB_BASE)
        write_nvic(addr, old, value);
    else if (addr >= SCB_BASE)
        write_scb(addr, old, value);
    else
        write_systick(addr, old, value);
}

/* The counter from VAL down to 0, reloaded from LOAD on the clock after: a
 * period of LOAD + 1 clocks, COUNTFLAG and (with TICKINT) the exception at
 * each step from 1 to 0. LOAD 0 never wraps. Counts `*ticks` clocks, up to
 * the next such step at most; whether it made one. */
static int systick_count(unsigned long* ticks) {
    uint32_t val = SysTick->VAL & SysTick_VAL_CURRENT_Msk;
    const uint32_t load = SysTick->LOAD & SysTick_LOAD_RELOAD_Msk;
    if (*ticks == 0)
        return 0;
    if (val == 0) {
        if (load == 0) {
            *ticks = 0;
            return 0;
        }
        val = load;
        --*ticks;
    }
    if (*ticks >= val) {
        *ticks -= val;
        SysTick->VAL = 0;
        return 1;
    }
    SysTick->VAL = val - (uint32_t)*ticks;
    *ticks = 0;
    return 0;
}

static hw_handler systick_handler;

void hw_on_systick(hw_handler handler) {
    systick_handler = handler;
}

/* With a handler given, each pending SysTick exception is taken at once (no
 * PRIMASK or BASEPRI is modelled): pending is cleared, SHCSR's SYSTICKACT is
 * set while the handler runs, with the model attached as for the case. */
unsigned long hw_systick_advance(unsigned long hclk_cycles) {
    const int was_attached = attached;
    unsigned long ticks, wraps = 0;
    if (was_attached)
        hw_detach();
    if (SysTick->CTRL & SysTick_CTRL_ENABLE_Msk) {
        if (SysTick->CTRL & SysTick_CTRL_CLKSOURCE_Msk)
            ticks = hclk_cycles;
        else {
            ticks = (core.hclk_remainder + hclk_cycles) / 8u;
            core.hclk_remainder = (core.hclk_remainder + hclk_cycles) % 8u;
        }
        while (systick_count(&ticks)) {
            ++wraps;
            core.countflag = 1;
            show_systick_ctrl();
            if (!(SysTick->CTRL & SysTick_CTRL_TICKINT_Msk))
                continue;
            core.systick_pending = 1;
            show_icsr();
            if (systick_handler) {
                core.systick_pending = 0;
                show_icsr();
                SCB->SHCSR |= 1u << 11;
                hw_attach();
                systick_handler();
                hw_detach();
                SCB->SHCSR &= ~(1u << 11);
            }
        }
        show_systick_ctrl();
        show_icsr();
    }
    if (was_attached)
        hw_attach();
    return wraps;
}

/* ---- EXTI ---- */

static uint32_t exti_line_bits(void) {
    return (1u << EXTI_LINES) - 1u;
}

/* A 1 written into SWIER where it was 0 is an edge on the line: PR where IMR
 * lets it through, an event where EMR does. PR clears by writing 1, and
 * clears the line's SWIER bit with it. */
static void exti_edge(int line) {
    const uint32_t bit = 1u << line;
    if (EXTI->IMR & bit)
        EXTI->PR |= bit;
    if (EXTI->EMR & bit)
        log_line("EVENT", "EXTI line %d event", line);
}

static void write_exti(uintptr_t addr, uint32_t old, uint32_t value) {
    const uint32_t lines = exti_line_bits();
    int line;
    if (addr == (uintptr_t)&EXTI->PR) {
        EXTI->PR = old & ~value & lines;
        EXTI->SWIER &= ~(value & lines);
    } else if (addr == (uintptr_t)&EXTI->SWIER) {
        EXTI->SWIER = (old | value) & lines;
        for (line = 0; line < EXTI_LINES; ++line)
            if ((value & ~old) & (1u << line))
                exti_edge(line);
    } else
        *word(addr) = value & lines;
    assert_exti_requests();
}

/* An edge on pin `pin` of port 'A'..'G': it reaches EXTI line `pin` only
 * where AFIO_EXTICR routes that line to this port, and counts only where
 * RTSR (rising) or FTSR (falling) selects its direction. */
void hw_pin_edge(char port, int pin, int rising) {
    const int was_attached = attached;
    uint32_t bit;
    if (pin < 0 || pin > 15 || port < 'A' || port > 'G')
        return;
    bit = 1u << pin;
    if (was_attached)
        hw_detach();
    if (((AFIO->EXTICR[pin / 4] >> (4 * (pin % 4))) & 0xFu) == (uint32_t)(port - 'A') &&
        ((rising ? EXTI->RTSR : EXTI->FTSR) & bit)) {
        exti_edge(pin);
        assert_exti_requests();
    }
    if (was_attached)
        hw_attach();
}

/* ---- dispatch ---- */

static int gpio_port(uintptr_t addr) {
    /* The ports follow one another in blocks of 0x400 bytes: 0x40010C04 lies 0x404 above GPIOA and
       belongs to port 1, GPIOB. Other addresses give -1. */
    return addr >= GPIOA_BASE && addr < GPIOG_BASE + 0x400u ? (int)((addr - GPIOA_BASE) / 0x400u) : -1;
}

static int usart_index(uintptr_t addr) {
    uintptr_t base = addr & ~(uintptr_t)0x3FFu;
    return base == USART1_BASE ? 0 : base == USART2_BASE ? 1 : base == USART3_BASE ? 2 : -1;
}

/* The enable bit that clocks the peripheral at addr; a write to a peripheral
 * without its clock is lost and a read gives 0. The RTC sits behind the
 * backup interface (BKPEN, RM0008 "Backup domain access"), and a write into
 * it needs its own clock as well (RTCEN): without it the write never reaches
 * the RTC clock domain. */
static int clock_enabled(uintptr_t addr, int write, const char** bit) {
    int port = gpio_port(addr), usart = usart_index(addr), timer = timer_index(addr);
    static const char* const port_bits[] = {"IOPAEN", "IOPBEN", "IOPCEN", "IOPDEN",
                                            "IOPEEN", "IOPFEN", "IOPGEN"};
    if (port >= 0) {
        *bit = port_bits[port];
        return (RCC->APB2ENR & (RCC_APB2ENR_IOPAEN << port)) != 0;
    }
    if (usart == 0) {
        *bit = "USART1EN";
        return (RCC->APB2ENR & RCC_APB2ENR_USART1EN) != 0;
    }
    if (usart > 0) {
        *bit = usart == 1 ? "USART2EN" : "USART3EN";
        return (RCC->APB1ENR & (usart == 1 ? RCC_APB1ENR_USART2EN : RCC_APB1ENR_USART3EN)) != 0;
    }
    if ((addr & ~(uintptr_t)0x3FFu) == AFIO_BASE) {
        *bit = "AFIOEN";
        return (RCC->APB2ENR & RCC_APB2ENR_AFIOEN) != 0;
    }
    if ((addr & ~(uintptr_t)0x3FFu) == DMA1_BASE) {
        *bit = "DMA1EN";
        return (RCC->AHBENR & RCC_AHBENR_DMA1EN) != 0;
    }
    if ((addr & ~(uintptr_t)0x3FFu) == BKP_BASE || (addr & ~(uintptr_t)0x3FFu) == RTC_BASE) {
        *bit = "BKPEN";
        if (!(RCC->APB1ENR & RCC_APB1ENR_BKPEN))
            return 0;
        *bit = "RTCEN";
        return !write || (addr & ~(uintptr_t)0x3FFu) != RTC_BASE || (RCC->BDCR & RCC_BDCR_RTCEN) != 0;
    }
    if ((addr & ~(uintptr_t)0x3FFu) == PWR_BASE) {
        *bit = "PWREN";
        return (RCC->APB1ENR & RCC_APB1ENR_PWREN) != 0;
    }
    if (timer >= 0) {
        *bit = timers[timer].bit;
        return ((timers[timer].apb2 ? RCC->APB2ENR : RCC->APB1ENR) & timers[timer].enable) != 0;
    }
    return 1;
}

static void after_write(uintptr_t addr, uint32_t old, uint32_t value) {
    const char *name = reg_name(addr), *bit = "";
    int port = gpio_port(addr), usart = usart_index(addr);
    if (!name) {
        log_line("FAULT", "write to 0x%08lX, which is no modelled register", (unsigned long)addr);
        return;
    }
    if (!clock_enabled(addr, 1, &bit)) {
        *word(addr) = old;
        log_line("FAULT", "%s written while %s is off", name, bit);
        return;
    }
    if (addr == (uintptr_t)&RCC->CR)
        write_rcc_cr(old, value);
    else if (addr == (uintptr_t)&RCC->CFGR)
        write_rcc_cfgr(old, value);
    else if (addr == (uintptr_t)&RCC->CIR)
        write_rcc_cir(old, value);
    else if (addr == (uintptr_t)&RCC->BDCR)
        write_rcc_bdcr(old, value);
    else if (addr == (uintptr_t)&RCC->CSR)
        write_rcc_csr(value);
#ifdef STM32F10X_MD_VL
    else if (addr == (uintptr_t)&RCC->CFGR2) {
        if ((RCC->CR & RCC_CR_PLLON) && ((old ^ value) & RCC_CFGR2_PREDIV1)) {
            RCC->CFGR2 = old;
            log_line("FAULT", "PREDIV1 written while the PLL runs");
        }
    }
#endif
    else if (addr == (uintptr_t)&FLASH->ACR) {
        FLASH->ACR =
            (value & ~(uint32_t)FLASH_ACR_PRFTBS) | ((value & FLASH_ACR_PRFTBE) ? FLASH_ACR_PRFTBS : 0);
        /* RM0008 defines 0, 1 and 2 wait states; the rest is reserved (a
         * classic FLASH_ACR_LATENCY_2 read in the current header's names is 4) */
        if ((value & FLASH_ACR_LATENCY) > 2)
            log_line("FAULT", "FLASH.ACR LATENCY %u is a reserved setting",
                     (unsigned)(value & FLASH_ACR_LATENCY));
        check_flash();
    } else if (port >= 0)
        write_gpio(port, addr & 0x3FFu, old, value);
    else if (usart >= 0)
        write_usart(usart, addr & 0x3FFu, old, value);
    else if ((addr & ~(uintptr_t)0x3FFu) == DMA1_BASE)
        write_dma(addr, old, value);
    else if ((addr & ~(uintptr_t)0x3FFu) == RTC_BASE)
        write_rtc(addr, old, value);
    else if ((addr & ~(uintptr_t)0x3FFu) == BKP_BASE)
        write_bkp(addr, old, value);
    else if (timer_index(addr) >= 0)
        write_timer(timer_index(addr), addr & 0x3FFu, old, value);
    else if ((addr & ~(uintptr_t)0x3FFu) == EXTI_BASE)
        write_exti(addr, old, value);
    else if (addr >= AFIO_BASE + offsetof(AFIO_TypeDef, EXTICR) &&
             addr < AFIO_BASE + offsetof(AFIO_TypeDef, EXTICR) + 16u)
        *word(addr) = value & 0xFFFFu;
    else if (addr >= SCS_PAGE && addr < SCS_PAGE + 0x1000u)
        write_core(addr, old, value);
    if ((addr & ~(uintptr_t)0x3FFu) == RCC_BASE)
        check_bus_limits();
}

static void before_read(uintptr_t addr) {
    int usart = usart_index(addr);
    if (usart >= 0)
        read_usart_before(usart, addr & 0x3FFu);
    else if ((addr & ~(uintptr_t)0x3FFu) == RTC_BASE)
        read_rtc_before(addr);
}

static void after_read(uintptr_t addr) {
    int port = gpio_port(addr), usart = usart_index(addr), timer = timer_index(addr);
    if (port >= 0 && (addr & 0x3FFu) == offsetof(GPIO_TypeDef, LCKR))
        read_lckr(port);
    else if (usart >= 0)
        read_usart_after(usart, addr & 0x3FFu);
    else if (timer >= 0)
        read_timer_after(timer, addr & 0x3FFu);
    else if (addr == (uintptr_t)&SysTick->CTRL)
        read_systick_ctrl_after();
}

/* ---- trapping ---- */

static uintptr_t pending_addr, last_addr;
static int pending_write;
static int pending_unclocked; /* a read of a peripheral without its clock: it gives 0 */
static uint32_t pending_old;

static void on_fault(int sig, siginfo_t* info, void* context) {
    ucontext_t* uc = (ucontext_t*)context;
    uintptr_t addr = (uintptr_t)info->si_addr;
    (void)sig;
    if (!attached || !in_window(addr)) {
        signal(SIGSEGV, SIG_DFL); /* a real crash: let it happen */
        return;
    }
    pending_addr = last_addr = addr & ~(uintptr_t)3u;
    pending_write = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;
    /* The model reads other peripherals than the one accessed (PWR_CR's DBP
     * for the RTC): the whole window stays open until the step is done. */
    open_window();
    if ((pending_addr & ~(uintptr_t)0x3FFu) == RTC_BASE)
        rtc_step(); /* time passes for a write under way in the RTC clock domain */
    pending_old = *word(pending_addr);
    pending_unclocked = 0;
    if (!pending_write) {
        const char *bit = "", *name = reg_name(pending_addr);
        if (!clock_enabled(pending_addr, 0, &bit)) {
            if (name)
                log_line("FAULT", "%s read while %s is off", name, bit);
            pending_unclocked = 1;
            *word(pending_addr) = 0;
        } else
            before_read(pending_addr);
    }
    uc->uc_mcontext.gregs[REG_EFL] |= TRAP_FLAG;
}

static void on_step(int sig, siginfo_t* info, void* context) {
    ucontext_t* uc = (ucontext_t*)context;
    (void)sig;
    (void)info;
    uc->uc_mcontext.gregs[REG_EFL] &= ~TRAP_FLAG;
    if (pending_write)
        after_write(pending_addr, pending_old, *word(pending_addr));
    else if (pending_unclocked)
        *word(pending_addr) = pending_old;
    else
        after_read(pending_addr);
    close_window();
}

/* hw_main does not call this; the case does. What a case writes before it goes straight to memory,
   without reactions or checks. That is how a set-up can start from a state such as an LSI that is
   already running. */
void hw_attach(void) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_flags = SA_SIGINFO;
    action.sa_sigaction = on_fault;
    sigaction(SIGSEGV, &action, NULL);
    action.sa_sigaction = on_step;
    sigaction(SIGTRAP, &action, NULL);
    attached = 1;
    close_window();
}

/* Leaves the registers as they are and opens them to plain access. report() needs this, since
   reading SR or DR through the model would change the flags it is meant to show. */
void hw_detach(void) {
    attached = 0;
    open_window();
}

/* ---- report ---- */

void hw_value(const char* name, unsigned long value) {
    printf("VALUE %s 0x%08lX\n", name, value);
}

static void report(void) {
    int i;
    unsigned long hz[BUS_CLOCKS];
    for (i = 0; i < reg_count; ++i)
        printf("REG %s 0x%08X\n", regs[i].name, (unsigned)*word(regs[i].addr));
    printf("REG RTC.ALR 0x%08X\n", (unsigned)rtc_core.alarm); /* the core's alarm, write-only */
    for (i = 0; i < TIMERS; ++i) /* what the counter runs on, which no read shows */
        printf("REG %s.PSC_SHADOW 0x%08X\nREG %s.ARR_SHADOW 0x%08X\n", timers[i].name,
               (unsigned)timer_shadows[i].psc, timers[i].name, (unsigned)timer_shadows[i].arr);
    bus_clocks(hz);
    for (i = 0; i < BUS_CLOCKS; ++i)
        printf("CLOCK %s %lu\n", bus_clock_names[i], hz[i]);
#ifdef STM32F10X_MD
    printf("CLOCK USBCLK %lu\n", (RCC->CFGR & RCC_CFGR_USBPRE) ? pll_hz() : pll_hz() * 2 / 3);
#endif
    fwrite(log_text, 1, log_len, stdout);
    fflush(stdout);
}

static void on_hang(int sig) {
    const char* name = reg_name(last_addr);
    (void)sig;
    /* Detaching comes first, because report() reads registers on pages that are closed while the
       model is attached. Exit status 3 marks a hang; 2 stands for a wrong case number or a failed
       mapping. */
    hw_detach();
    printf("HUNG %s\n", name ? name : "(a register read in a loop)");
    report();
    _exit(3);
}

static void reset_registers(void) {
    int i;
    memset((void*)WINDOW_BASE, 0, WINDOW_SIZE);
    memset((void*)SCS_PAGE, 0, 0x1000);
    reset_core();
    RCC->CR = RCC_CR_HSION | RCC_CR_HSIRDY | 0x80u;
    FLASH->ACR = FLASH_ACR_PRFTBE | FLASH_ACR_PRFTBS;
    for (i = 0; i < 7; ++i) {
        GPIO_TypeDef* gpio = (GPIO_TypeDef*)(uintptr_t)(GPIOA_BASE + 0x400u * (unsigned)i);
        gpio->CRL = gpio->CRH = 0x44444444u;
    }
    USART1->SR = USART2->SR = USART3->SR = USART_SR_TXE | USART_SR_TC;
    for (i = 0; i < TIMERS; ++i) {
        /* RM0008's register maps: PSC resets to 0, ARR to 0xFFFF */
        timers[i].tim->ARR = 0xFFFFu;
        timer_shadows[i].psc = 0;
        timer_shadows[i].arr = 0xFFFFu;
    }
    reset_rtc();
}

int hw_main(int argc, char** argv, const hw_case* cases, int count) {
    /* The interval part is zero, so the timer fires once, after one second. It is stopped before
       report() so that printing does not count. */
    const struct itimerval spin_limit = {{0, 0}, {1, 0}}, no_limit = {{0, 0}, {0, 0}};
    int index = argc > 1 ? atoi(argv[1]) : -1;
    if (index < 0 || index >= count) {
        fprintf(stderr, "usage: %s <case 0..%d>\n", argv[0], count - 1);
        return 2;
    }
    /* Gets argv because it may start the program anew; the same arguments then select the same
       case. */
    map_peripherals(argv);
    build_reg_table();
    reset_registers();
    /* A wait that never ends spins; measured in CPU time, a busy machine does
     * not make a slow but finite run look like one. */
    signal(SIGPROF, on_hang);
    setitimer(ITIMER_PROF, &spin_limit, NULL);
    cases[index]();
    setitimer(ITIMER_PROF, &no_limit, NULL);
    if (attached)
        hw_detach();
    report();
    return 0;
}
