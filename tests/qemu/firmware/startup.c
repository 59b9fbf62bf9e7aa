/* Just enough of a start for the test firmwares: the stack pointer and reset
 * vector, the fault vectors parked in a loop (a fault then shows up as a
 * silent run, which the runners report), the SysTick and EXTI0/EXTI1 vectors
 * a firmware may define (parked in the same loop where it does not), .data
 * copied and .bss zeroed. */

#include <stdint.h>

extern uint32_t _estack;
extern uint32_t _sidata, _sdata, _edata, _sbss, _ebss;

int main(void);
void Reset_Handler(void);
void Fault_Handler(void);
void SysTick_Handler(void) __attribute__((weak, alias("Fault_Handler")));
void EXTI0_IRQHandler(void) __attribute__((weak, alias("Fault_Handler")));
void EXTI1_IRQHandler(void) __attribute__((weak, alias("Fault_Handler")));

/* The STM32F100's numbers of the vectors, counted from the stack pointer. */
enum { kSysTickVector = 15, kExti0Vector = 16 + 6, kExti1Vector = 16 + 7 };

__attribute__((section(".isr_vector"), used)) static void (*const vectors[])(void) = {
    (void (*)(void))(uintptr_t)&_estack,
    Reset_Handler,
    Fault_Handler, /* NMI */
    Fault_Handler, /* HardFault */
    Fault_Handler, /* MemManage */
    Fault_Handler, /* BusFault */
    Fault_Handler, /* UsageFault */
    [kSysTickVector] = SysTick_Handler,
    [kExti0Vector] = EXTI0_IRQHandler,
    [kExti1Vector] = EXTI1_IRQHandler,
};

void Reset_Handler(void) {
    const uint32_t* from = &_sidata;
    for (uint32_t* to = &_sdata; to < &_edata;)
        *to++ = *from++;
    for (uint32_t* to = &_sbss; to < &_ebss;)
        *to++ = 0;
    main();
    for (;;) {
    }
}

void Fault_Handler(void) {
    for (;;) {
    }
}
