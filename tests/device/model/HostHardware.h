/* The host side of the register model: memory at the peripheral addresses of
 * vornesk_registers.h, and the little hardware behaviour the generated code waits
 * on or relies on (ready bits, the clock switch, the GPIO lock key, flags that
 * clear by writing, peripherals whose clock is off (a write is lost, a read
 * gives 0, and either is reported), the RTC's synchronisation and write
 * completion, a system reset, the NVIC's enable, pending and priority
 * registers, the SCB's priority grouping, EXTI and the SysTick counter).
 *
 * Every access of the code under test to the peripheral window is trapped while
 * the model is attached: the access runs as one single-stepped instruction and
 * the model then applies what the hardware would do. Test code prepares and
 * inspects registers while detached, as plain memory. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Start conditions a case may change before hw_attach(). */
struct hw_options {
    int hse_dead;                /* the HSE crystal never starts */
    unsigned long hse_hz;        /* the HSE crystal frequency */
    int lse_dead;                /* the 32768 Hz crystal never starts */
    int rx_on_sr_write;          /* received bytes arrive only as SR is written: between
                                    the code's read of SR and its write back */
    int rtc_tick_between_halves; /* the counter ticks once between a read of one
                                    half of RTC_CNT and the next read of the other */
};
extern struct hw_options hw;

void hw_attach(void);
void hw_detach(void);

/* A system reset in the middle of a case (NRST, a watchdog, a debugger): the
 * registers start again as at power-up, except the backup domain (RCC_BDCR,
 * the RTC's prescaler, divider, counter and alarm, the backup data registers). */
void hw_system_reset(void);

/* A byte that arrives on the RX line of a USART (1..3). */
void hw_usart_receive(int usart, uint16_t byte);

/* A capture on channel 1..4 of TIMn (1..17): `value` lands in CCRx and CCxIF
 * is set (CCxOF too where CCxIF still was). */
void hw_timer_capture(int timer, int channel, uint16_t value);

/* Time for the SysTick: `hclk_cycles` core clocks pass (an eighth of them
 * counted with CLKSOURCE 0, HCLK/8). Each step of the counter from 1 to 0 sets
 * COUNTFLAG and, with TICKINT, makes the SysTick exception pending (ICSR's
 * PENDSTSET); the count of those steps is returned. Nothing else runs. */
unsigned long hw_systick_advance(unsigned long hclk_cycles);

/* The SysTick handler that hw_systick_advance runs at each exception it
 * makes pending (which taking it clears); none by default. */
typedef void (*hw_handler)(void);
void hw_on_systick(hw_handler handler);

/* A rising (`rising` 1) or falling edge on pin 0..15 of port 'A'..'G': it
 * sets EXTI_PR of line `pin` (and the line's NVIC pending bit) only where
 * AFIO_EXTICR routes the line to that port, RTSR or FTSR selects the edge and
 * IMR lets it through; with EMR it is an event. */
void hw_pin_edge(char port, int pin, int rising);

/* A value for the test to check, printed as "VALUE name 0x...". */
void hw_value(const char* name, unsigned long value);

typedef void (*hw_case)(void);

/* The main of a case program: argv[1] is the index of the case to run. */
int hw_main(int argc, char** argv, const hw_case* cases, int count);

#ifdef __cplusplus
}
#endif
