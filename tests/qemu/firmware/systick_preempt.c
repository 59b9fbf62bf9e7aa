/* The core's own timers on QEMU: SysTick's tick against the virtual clock,
 * and one interrupt preempting another that pends it. Under `-icount
 * shift=3` every instruction takes 8 ns of virtual time, so a loop of a known
 * number of instructions is a clock the tick can be measured against; the
 * runner (SysTickOnQemu.cmake) does the sums. The firmware only reports what
 * it counted and ends QEMU through semihosting, so the run has an end. */

#include <stdint.h>

#include "vornesk_registers.h"

void SysTick_Handler(void);
void EXTI0_IRQHandler(void);
void EXTI1_IRQHandler(void);

static volatile uint32_t ticks;

void SysTick_Handler(void) {
    ticks++;
}

/* Each handler writes a letter on entry; the low one also on its way out,
 * after pending the high one. "LHl" is the high one run inside the low one. */
static char order[8];
static volatile uint32_t orderLength;

void EXTI0_IRQHandler(void) {
    order[orderLength++] = 'L';
    NVIC_SetPendingIRQ(EXTI1_IRQn);
    __asm volatile("dsb\n\tisb" ::: "memory");
    order[orderLength++] = 'l';
}

void EXTI1_IRQHandler(void) {
    order[orderLength++] = 'H';
}

/* QEMU's USART ignores BRR and the GPIO is not emulated: UE and TE suffice. */
static void put(char c) {
    while (!(USART1->SR & USART_SR_TXE)) {
    }
    USART1->DR = (uint8_t)c;
}

static void putText(const char* text) {
    while (*text)
        put(*text++);
}

static void putNumber(uint32_t value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        put(digits[--n]);
}

/* Two instructions a round, `rounds` rounds: 2 * rounds instructions exactly. */
#define SPIN_ROUNDS 10000000UL

static void spin(uint32_t rounds) {
    __asm volatile("1:\n\tsubs %0, %0, #1\n\tbne 1b" : "+l"(rounds) : : "cc");
}

/* The ticks that pass while the spin runs, counted from a tick's edge. */
static void measure(const char* source) {
    const uint32_t before = ticks;
    while (ticks == before) {
    }
    const uint32_t start = ticks;
    spin(SPIN_ROUNDS);
    const uint32_t counted = ticks - start;
    SysTick->CTRL = 0;
    putText(source);
    putText(" LOAD ");
    putNumber(SysTick->LOAD);
    putText(" ticks ");
    putNumber(counted);
    putText(" spin ");
    putNumber(SPIN_ROUNDS);
    putText("\r\n");
}

static void pendLowAndReport(const char* name) {
    orderLength = 0;
    NVIC_SetPendingIRQ(EXTI0_IRQn);
    __asm volatile("dsb\n\tisb" ::: "memory");
    order[orderLength] = '\0';
    putText(name);
    putText(" ");
    putText(order);
    putText("\r\n");
}

static void leaveQemu(void) {
    register uint32_t operation __asm("r0") = 0x18; /* SYS_EXIT */
    register uint32_t reason __asm("r1") = 0x20026; /* ADP_Stopped_ApplicationExit */
    __asm volatile("bkpt 0xab" : : "r"(operation), "r"(reason) : "memory");
}

int main(void) {
    USART1->CR1 = USART_CR1_UE | USART_CR1_TE;

    /* 1 ms from HCLK at 8 MHz, then from HCLK/8: 8000 and 1000 counts. */
    SysTick_Config(8000);
    measure("HCLK");
    SysTick->LOAD = 1000 - 1;
    SysTick->VAL = 0;
    SysTick->CTRL = SysTick_CTRL_TICKINT_Msk | SysTick_CTRL_ENABLE_Msk;
    measure("HCLK/8");

    /* Four bits of preemption, no sub-priority; a lower number preempts. */
    NVIC_SetPriorityGrouping(3);
    NVIC_SetPriority(EXTI0_IRQn, 2);
    NVIC_SetPriority(EXTI1_IRQn, 1);
    NVIC_EnableIRQ(EXTI0_IRQn);
    NVIC_EnableIRQ(EXTI1_IRQn);
    pendLowAndReport("preempting");
    /* At an equal preemption priority the pended one waits its turn. */
    NVIC_SetPriority(EXTI1_IRQn, 2);
    pendLowAndReport("equal");

    leaveQemu();
    for (;;) {
    }
}
