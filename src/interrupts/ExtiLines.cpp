#include "interrupts/ExtiLines.h"

#include "firmware/Startup.h"

namespace vornesk::interrupts {

namespace {

constexpr int kFieldBits = 4;
constexpr int kLinesPerRegister = 4;

// The vector of a line, by the startup file's names.
std::string HandlerBase(int line) {
    if (line < 5)
        return "EXTI" + std::to_string(line);
    if (line < 10)
        return "EXTI9_5";
    if (line < kPinLines)
        return "EXTI15_10";
    if (line == 16)
        return "PVD";
    if (line == 17)
        return "RTCAlarm";
    return "USBWakeUp";
}

} // namespace

std::optional<ExtiRoute> RouteOf(char port, int bit) {
    if (port < 'A' || port > 'G' || bit < 0 || bit >= kPinLines)
        return std::nullopt;
    ExtiRoute route;
    route.line = bit;
    route.exticr = bit / kLinesPerRegister + 1;
    route.shift = kFieldBits * (bit % kLinesPerRegister);
    route.mask = 0xFU << route.shift;
    route.value = static_cast<std::uint32_t>(port - 'A') << route.shift;
    return route;
}

std::string ExtiDispatchName(int line) {
    return line >= 5 && line < kPinLines ? "VorneskExti" + std::to_string(line) : std::string();
}

std::vector<ExtiLine> ExtiLinesOf(const firmware::Device& device) {
    // The value line's EXTI stops at 17: its word 42, USB wakeup's on the
    // STM32F103, is HDMI-CEC's.
    const int last = device.line == firmware::Line::F103 ? 18 : 17;
    std::vector<ExtiLine> lines;
    for (int n = 0; n <= last; ++n) {
        ExtiLine line;
        line.line = n;
        line.source = n < kPinLines ? ExtiSource::Pin
                      : n == 16     ? ExtiSource::Pvd
                      : n == 17     ? ExtiSource::RtcAlarm
                                    : ExtiSource::UsbWakeUp;
        line.what = n < kPinLines ? "выводы Px" + std::to_string(n)
                    : n == 16     ? "контроль питания PVD"
                    : n == 17     ? "будильник RTC"
                                  : "пробуждение по USB";
        const std::string base = HandlerBase(n);
        line.handler = base + "_IRQHandler";
        line.irq = base + "_IRQn";
        // Each of these vectors is in every table of its line; -1 would be
        // a table that lost one, which the tests hold against.
        line.number = firmware::IrqNumberOf(device, line.handler).value_or(-1);
        line.shared = n >= 5 && n < kPinLines;
        line.dispatch = ExtiDispatchName(n);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<ExtiLine> ExtiLineOf(const firmware::Device& device, int line) {
    const std::vector<ExtiLine> lines = ExtiLinesOf(device);
    if (line < 0 || line >= static_cast<int>(lines.size()))
        return std::nullopt;
    return lines[static_cast<std::size_t>(line)];
}

} // namespace vornesk::interrupts
