#pragma once

#include "firmware/Devices.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The external interrupt lines of the STM32F1 (EXTI): lines 0–15 take a pin
// each, of the port AFIO_EXTICRn routes to them (line n hears Px n of one
// port only); lines 16 and up are the chip's own (PVD, the RTC alarm, USB
// wakeup). Each line has its bit in EXTI_IMR, EMR, RTSR, FTSR, SWIER and PR.
namespace vornesk::interrupts {

inline constexpr int kPinLines = 16;

enum class ExtiSource { Pin, Pvd, RtcAlarm, UsbWakeUp };

// Where AFIO routes a port to one of the pin lines: a 4-bit field of
// AFIO_EXTICR1..4, four lines to a register.
struct ExtiRoute {
    int line = 0;
    int exticr = 1;          // AFIO_EXTICR1..4; CMSIS AFIO->EXTICR[exticr − 1]
    int shift = 0;           // the field's lowest bit: 4 × (line % 4)
    std::uint32_t mask = 0;  // 0xF << shift
    std::uint32_t value = 0; // the port's code (A 0 … G 6) << shift
};

// The route of Px`bit` (port 'A'..'G', bit 0..15), or nothing for another
// port or bit. A port the device lacks is the pin map's to refuse.
std::optional<ExtiRoute> RouteOf(char port, int bit);

struct ExtiLine {
    int line = 0;
    ExtiSource source = ExtiSource::Pin;
    std::string what; // "выводы Px5", "контроль питания PVD", "будильник RTC", "пробуждение по USB"
    std::string handler; // "EXTI9_5_IRQHandler", "RTCAlarm_IRQHandler"
    std::string irq;     // "EXTI9_5_IRQn"
    int number = 0;      // its IRQ number in the device's vector table
    bool shared = false; // one vector for lines 5–9 or 10–15
    // What a shared vector's handler calls for this line, weak so that the
    // user's own reaction to one line replaces only that one: "VorneskExti7".
    // Empty where the line has its vector alone.
    std::string dispatch;
    std::uint32_t bit() const { return std::uint32_t{1} << line; }
};

// The lines of the device, 0 up: 0–18 on the STM32F103 (RM0008), 0–17 on
// the STM32F100, which has no USB (RM0041).
std::vector<ExtiLine> ExtiLinesOf(const firmware::Device& device);

// One line of the device, or nothing where it has no such line.
std::optional<ExtiLine> ExtiLineOf(const firmware::Device& device, int line);

// The name of the weak function a shared vector's handler calls for a line
// of 5–15 ("VorneskExti5"); empty for the others.
std::string ExtiDispatchName(int line);

} // namespace vornesk::interrupts
