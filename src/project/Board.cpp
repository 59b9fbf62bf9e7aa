/*
 * Turns a project into one picture of the hardware its firmware uses, then checks that picture and
 * words what is wrong in Russian. BoardOf copies the device and the chosen pages first, and the
 * helpers after it read them from the half-filled Board to list clocks, pins, DMA requests and
 * interrupts. The warnings come last because they read those lists. A timer's pins, clocks and
 * interrupt all come from its plan, so a refused plan adds none of them. The pin claims can also
 * be had alone, without building a Board.
 */
#include "project/Board.h"

#include "project/ProjectTexts.h"

#include "clock/InitClk.h"
#include "dma/DmaRequests.h"
#include "firmware/LinkerScript.h"
#include "firmware/Startup.h"
#include "project/Firmware.h"
#include "project/PinMap.h"
#include "project/ProjectSubjects.h"
#include "reference/PackagePins.h"
#include "timer/TimerFacts.h"
#include "timer/TimerPlan.h"
#include "usart/BaudRate.h"

#include <algorithm>
#include <set>

namespace vornesk::project {

namespace {

// PD0/PD1 of a 36-, 48- or 64-pin package: there they are the OSC_IN and
// OSC_OUT pins; the larger packages have pins of their own for the crystal.
bool PdOnOscillatorPins(const firmware::Device& device) {
    // A pin counts only when it belongs to port D and its name starts with "OSC_". The underscore
    // matters: the low-speed crystal's "OSC32_" names do not match.
    const auto pins = reference::PackagePins(device.package, device.line == firmware::Line::F103);
    return std::any_of(pins.begin(), pins.end(), [](const reference::PinFacts& facts) {
        return facts.port == 'D' && facts.name.starts_with("OSC_");
    });
}

std::string Port(char port) {
    // The literal becomes a std::string before the letter is added; "GPIO" + port on its own would
    // be pointer arithmetic, not text.
    return std::string("GPIO") + port;
}

std::string ChannelName(int channel) {
    return "DMA1, канал " + std::to_string(channel);
}

std::string DeviceText(const firmware::Device& device) {
    return std::string(device.name);
}

// Adds a peripheral unless its name is already listed. The first caller wins: its register and
// page stay, and later ones are dropped. If both the GPIO page and a USART use GPIOA, it is listed
// once, under the GPIO page.
void AddClocked(std::vector<ClockedPeripheral>& clocked, std::string name, std::string reg, PinPage page) {
    const bool known = std::any_of(clocked.begin(), clocked.end(),
                                   [&](const ClockedPeripheral& c) { return c.name == name; });
    if (!known)
        clocked.push_back({std::move(name), std::move(reg), page});
}

std::string TimerName(int number) {
    return "TIM" + std::to_string(number);
}

// The timer's facts on the device's line, nullptr where the line has none.
const timer::TimerFacts* LineFacts(const firmware::Device& device, int number) {
    return timer::FindTimer(device.line, TimerName(number));
}

// The mapping of the timer's AFIO value, nullptr where it has none (a basic
// timer has no pins at all).
const timer::TimerMapping* MappingOf(const timer::TimerFacts& facts, int remap) {
    // The sign is tested before the cast is compared: -1 as unsigned would be a huge value, so a
    // negative remap matches no mapping.
    for (const timer::TimerMapping& mapping : facts.mappings)
        if (remap >= 0 && mapping.value == static_cast<unsigned>(remap))
            return &mapping;
    return nullptr;
}

// The plan the timer's code is generated from, on the clock the board runs;
// nothing where the line has no such timer or the plan is refused (its code
// is then none: it takes no pin and enables no interrupt).
std::optional<timer::TimerPlan> BoardPlan(const Project& project, const timer::TimerSettings& s,
                                          const firmware::Device& device) {
    // The facts are looked up by the device's line, not by the device itself, so a plan may exist
    // for a timer that this very device lacks. Callers that care ask TimerMissing too.
    const timer::TimerFacts* facts = LineFacts(device, s.timer);
    if (!facts)
        return std::nullopt;
    // The reason for a refusal is dropped here; WarnTimer plans the timer again to get the
    // message.
    Result<timer::TimerPlan> plan = timer::PlanTimer(s, *facts, TimerClockOf(project, *facts));
    if (!plan)
        return std::nullopt;
    return std::move(plan).value();
}

// The pins the timer's code configures, each with the remap it needs.
std::vector<PinClaim> TimerClaims(const Project& project, const timer::TimerSettings& s,
                                  const firmware::Device& device) {
    std::vector<PinClaim> claims;
    // Without a plan, or with a plan that has no mapping, the timer claims no pins and the list
    // stays empty.
    const std::optional<timer::TimerPlan> plan = BoardPlan(project, s, device);
    if (!plan || !plan->mapping)
        return claims;
    const timer::TimerMapping& mapping = *plan->mapping;
    for (const timer::SignalPin& pin : plan->pins) {
        std::string function = TimerName(s.timer) + "_" + std::string(timer::SignalName(pin.signal));
        // A mapping with an empty field needs no AFIO setting, so the text is then just the timer
        // and its signal. Otherwise it also tells which register field must hold which value for
        // the pin to carry the signal.
        if (!mapping.field.empty())
            function += " (" + std::string(mapping.label) + ", " + std::string(mapping.reg) + " " +
                        std::string(mapping.field) + " = " + std::to_string(mapping.value) + ")";
        claims.push_back({PinRole::Timer, PinPage::Timer, pin.port, pin.bit, {}, function});
    }
    return claims;
}

// An interrupt a timer's code enables and defines the handler of.
struct TimerIrq {
    int timer;
    std::string irq;     // "TIM1_UP_TIM16_IRQn"
    std::string handler; // "TIM1_UP_TIM16_IRQHandler"
    // Empty when IrqNumberOf finds no such vector on the device. InterruptsOf leaves such an entry
    // out, while SharedTimerVector compares handler names and does not look at the number.
    std::optional<int> number;
};

// The line of each timer's interrupt as its plan names it: on the value line
// TIM15-TIM17 share theirs with TIM1's break, update and trigger lines.
std::vector<TimerIrq> TimerIrqsOf(const Project& project, const firmware::Device& device) {
    std::vector<TimerIrq> irqs;
    for (const timer::TimerSettings& s : project.timers) {
        const std::optional<timer::TimerPlan> plan = BoardPlan(project, s, device);
        // A plan with an empty interrupt name enables none, so the timer adds no entry.
        if (!plan || plan->irq.empty())
            continue;
        const std::string_view irq = plan->irq;
        // Swaps the ending: "TIM1_UP_TIM16_IRQn" has 18 characters, less the 5 of "_IRQn" leaves
        // "TIM1_UP_TIM16", and "_IRQHandler" is added. The name must end in "_IRQn", for the last
        // five characters are cut without a look at them.
        std::string handler =
            std::string(irq.substr(0, irq.size() - std::string_view("_IRQn").size())) + "_IRQHandler";
        // The number is looked up before the next statement moves the handler's name away.
        const std::optional<int> number = firmware::IrqNumberOf(device, handler);
        irqs.push_back({s.timer, std::string(irq), std::move(handler), number});
    }
    return irqs;
}

// Lists each use of a pin on its own and merges nothing: a pin wanted twice appears twice, which
// is how a clash can be seen. It takes the pages and oscillators instead of a Board so that
// PinClaimsOf can call it without building one.
std::vector<PinClaim> ClaimsOf(const Project& project, const firmware::Device& device,
                               const FirmwareSettings& pages, const BoardOscillators& oscillators) {
    std::vector<PinClaim> c;
    // Only saves reallocations; the list may grow past this.
    c.reserve(12);
    // The chip's own: BOOT1 is read at reset only; SWJ stays as reset sets
    // it, JTAG and SWD both, unless a timer on a JTAG pin turns JTAG off
    // (SWD stays).
    c.push_back({PinRole::Boot1, std::nullopt, 'B', 2, {}, "BOOT1"});
    // The chip's own claims carry no page, since no page of the project asks for these pins.
    c.push_back({PinRole::Swd, std::nullopt, 'A', 13, {}, "SWDIO"});
    c.push_back({PinRole::Swd, std::nullopt, 'A', 14, {}, "SWCLK"});
    // The timers' wish to turn JTAG off counts only when the timer page is in the firmware. PA15,
    // PB3 and PB4 are then left to the timers, while the SWD claims above stay.
    if (!pages.timer || !TimersTurnJtagOff(project)) {
        c.push_back({PinRole::Jtag, std::nullopt, 'A', 15, {}, "JTDI"});
        c.push_back({PinRole::Jtag, std::nullopt, 'B', 3, {}, "JTDO"});
        c.push_back({PinRole::Jtag, std::nullopt, 'B', 4, {}, "NJTRST"});
    }
    if (oscillators.hse) {
        // Where the crystal has pins of its own, the claim has port 0, which is no GPIO letter,
        // and only the name OSC_IN or OSC_OUT tells which pin is meant.
        const bool onPd = PdOnOscillatorPins(device);
        c.push_back({PinRole::Hse, PinPage::Clock, onPd ? 'D' : char{0}, 0, "OSC_IN", "OSC_IN (HSE)"});
        c.push_back({PinRole::Hse, PinPage::Clock, onPd ? 'D' : char{0}, 1, "OSC_OUT", "OSC_OUT (HSE)"});
    }
    // USB takes PA11/PA12 where the project uses it, whatever its clock: a
    // wrong USBCLK is a limit of its own.
    if (pages.clock && project.clock.deviceIsF103() && project.clock.usbUsed) {
        c.push_back({PinRole::Usb, PinPage::Clock, 'A', 11, {}, "USBDM (USB)"});
        c.push_back({PinRole::Usb, PinPage::Clock, 'A', 12, {}, "USBDP (USB)"});
    }
    // The USART code configures TX and RX whatever the transmitter and
    // receiver boxes say; CTS and RTS where flow control is on. A remapped
    // pin the package lacks (PD5 of a 64-pin chip) is the pin map's to report.
    if (pages.usart)
        for (const UsartPageSettings& u : project.usarts) {
            // The remap picks the whole group of pins, so TX, RX, CTS and RTS below all come from
            // the same mapping.
            const usart::UsartPinGroup& pins = usart::UsartPins(u.usart, u.remap);
            const std::string usart = usart::UsartName(u.usart);
            c.push_back({PinRole::Usart, PinPage::Usart, pins.tx.port, pins.tx.number, {}, usart + "_TX"});
            c.push_back({PinRole::Usart, PinPage::Usart, pins.rx.port, pins.rx.number, {}, usart + "_RX"});
            if (u.cts)
                c.push_back(
                    {PinRole::Usart, PinPage::Usart, pins.cts.port, pins.cts.number, {}, usart + "_CTS"});
            if (u.rts)
                c.push_back(
                    {PinRole::Usart, PinPage::Usart, pins.rts.port, pins.rts.number, {}, usart + "_RTS"});
        }
    if (pages.rtc)
        for (const RtcPageSettings& r : project.rtcs)
            if (r.source == rtc::RtcSource::Lse) {
                // Only the LSE source takes PC14 and PC15; the other RTC sources leave both pins
                // free.
                c.push_back({PinRole::Lse, PinPage::Rtc, 'C', 14, {}, "OSC32_IN (LSE)"});
                c.push_back({PinRole::Lse, PinPage::Rtc, 'C', 15, {}, "OSC32_OUT (LSE)"});
            }
    if (pages.timer)
        for (const timer::TimerSettings& s : project.timers) {
            const std::vector<PinClaim> pins = TimerClaims(project, s, device);
            c.insert(c.end(), pins.begin(), pins.end());
        }
    return c;
}

// Needs board.pages and board.device to be set already. The order of the blocks decides which page
// a shared peripheral is credited to, because AddClocked keeps the first: GPIO, then USART, DMA,
// RTC and timers.
std::vector<ClockedPeripheral> ClockedOf(const Project& project, const Board& board) {
    std::vector<ClockedPeripheral> clocked;
    if (board.pages.gpio) {
        for (const PinGroup& group : project.gpio.groups)
            AddClocked(clocked, Port(group.port), "APB2ENR", PinPage::Gpio);
        // The remap that turns PD0 and PD1 into ordinary pins is set in AFIO, which has to be
        // clocked for that even when nothing else uses it.
        if (NeedsPd01Remap(project, *board.device))
            AddClocked(clocked, "AFIO", "APB2ENR", PinPage::Gpio);
    }
    if (board.pages.usart)
        for (const UsartPageSettings& u : project.usarts) {
            const usart::UsartPinGroup& pins = usart::UsartPins(u.usart, u.remap);
            AddClocked(clocked, Port(pins.tx.port), "APB2ENR", PinPage::Usart);
            // The port of CTS stands for RTS as well, so both must lie on one port in every group.
            // The port can differ from that of TX: remapped USART1 has TX on PB6 but CTS on PA11,
            // which needs GPIOB and GPIOA.
            if ((u.cts || u.rts) && pins.cts.port != pins.tx.port)
                AddClocked(clocked, Port(pins.cts.port), "APB2ENR", PinPage::Usart);
            // AFIO is listed for each USART of the page, remapped or not.
            AddClocked(clocked, "AFIO", "APB2ENR", PinPage::Usart);
            // "Тактирование USART" off: USARTn_Init switches it off again.
            if (u.clockOn)
                AddClocked(clocked, usart::UsartName(u.usart), usart::OnApb2(u.usart) ? "APB2ENR" : "APB1ENR",
                           PinPage::Usart);
        }
    // Only a USART request's channel has a set-up function, which clocks DMA1.
    if (board.pages.dma &&
        std::any_of(project.dmaChannels.begin(), project.dmaChannels.end(),
                    [](const dma::DmaSettings& d) { return dma::IsUsartRequest(d.request); }))
        AddClocked(clocked, "DMA1", "AHBENR", PinPage::Dma);
    // The RTC lies in the backup domain, and access to that goes through PWR and BKP, so both need
    // their clocks on APB1.
    if (board.pages.rtc && !project.rtcs.empty()) {
        AddClocked(clocked, "PWR", "APB1ENR", PinPage::Rtc);
        AddClocked(clocked, "BKP", "APB1ENR", PinPage::Rtc);
    }
    // A timer's pins' ports, AFIO for a remap, and the timer where the device has it.
    if (board.pages.timer)
        for (const timer::TimerSettings& s : project.timers) {
            // A refused plan has no code: it switches no clock on.
            const std::optional<timer::TimerPlan> plan = BoardPlan(project, s, *board.device);
            if (!plan)
                continue;
            // Not null here: BoardPlan gives no plan when the line has no facts for the timer.
            const timer::TimerFacts* facts = LineFacts(*board.device, s.timer);
            for (const timer::SignalPin& pin : plan->pins)
                AddClocked(clocked, Port(pin.port), "APB2ENR", PinPage::Timer);
            if (plan->mapping && !plan->mapping->field.empty())
                AddClocked(clocked, "AFIO", "APB2ENR", PinPage::Timer);
            // The plan knows only the line, so the device is asked separately before the timer's
            // own clock is listed.
            if (!TimerMissing(*board.device, s.timer))
                AddClocked(clocked, TimerName(s.timer),
                           facts->bus == timer::Bus::APB2 ? "APB2ENR" : "APB1ENR", PinPage::Timer);
        }
    return clocked;
}

// Turns the code of the memory data size into bytes: 0 is one byte, 1 is two and 2 is four. Any
// other value counts as one byte.
long ElementBytes(int memorySize) {
    return memorySize == 1 ? 2 : memorySize == 2 ? 4 : 1;
}

// The update request of the timer on the device, or nothing (TIM12-TIM14 raise none).
std::optional<timer::DmaRequest> UpdateRequestOf(const firmware::Device& device, int number) {
    // Searches the timers of the device itself, not of its whole line, and returns a copy of the
    // first update request found.
    for (const timer::DeviceTimer& t : timer::TimersOf(device))
        if (t.facts->number == number)
            for (const timer::DmaRequest& request : t.dma)
                if (request.event == timer::DmaEvent::Update)
                    return request;
    return std::nullopt;
}

// UDE raises the request whether or not a page sets its channel up.
void AddTimerRequests(const Project& project, const Board& board, std::vector<DmaRequestUse>& uses) {
    if (!board.pages.timer)
        return;
    for (const timer::TimerSettings& s : project.timers)
        if (s.updateDma)
            if (const auto request = UpdateRequestOf(*board.device, s.timer)) {
                DmaRequestUse use;
                use.controller = request->controller;
                use.channel = request->channel;
                use.peripheral = TimerName(s.timer);
                use.request = use.peripheral + "_UP";
                // A timer's update says only when to transfer, not which way, so the direction
                // stays open.
                use.direction = std::nullopt;
                // This mark makes WarnDma pass the entry over; what can go wrong with a timer's
                // request is checked in WarnTimer.
                use.page = PinPage::Timer;
                uses.push_back(std::move(use));
            }
}

std::vector<DmaRequestUse> DmaRequestsOfBoard(const Project& project, const Board& board) {
    std::vector<DmaRequestUse> uses;
    // Without the DMA page its channels are not set up, yet the timers still raise their requests,
    // so those alone are listed.
    if (!board.pages.dma) {
        AddTimerRequests(project, board, uses);
        return uses;
    }
    for (std::size_t i = 0; i < project.dmaChannels.size(); ++i) {
        const dma::DmaSettings& d = project.dmaChannels[i];
        DmaRequestUse use;
        use.channel = d.channel;
        use.request = d.request;
        use.peripheral = RequestPeripheral(d.request);
        use.direction =
            d.readFromMemory ? DmaDirection::MemoryToPeripheral : DmaDirection::PeripheralToMemory;
        // Named as DmaCodeOf names it: a later channel with the same buffer
        // takes its channel's number.
        use.buffer = dma::BufferNameOf(d);
        // Must run before this entry joins the list, or it would find its own name taken. With one
        // buffer name on channels 4 and 5, in that order, channel 4 keeps the name and channel 5
        // gets it with "5" at the end.
        if (!use.buffer.empty()) {
            const bool taken = std::any_of(uses.begin(), uses.end(),
                                           [&](const DmaRequestUse& u) { return u.buffer == use.buffer; });
            if (taken)
                use.buffer += std::to_string(d.channel);
            // The size is counted in elements, not bytes: 100 elements of memory size 1 take 200
            // bytes. A size that does not parse leaves bufferBytes as it was, and the DMA page's
            // total goes on without it.
            if (const Result<int> count = dma::ParseBufferSize(d.bufferSize))
                use.bufferBytes = *count * ElementBytes(d.memorySize);
        }
        uses.push_back(std::move(use));
    }
    AddTimerRequests(project, board, uses);
    return uses;
}

// Collects the interrupts page by page under their CMSIS names and numbers. Reads the pages, the
// oscillators and the device from the Board, so these must be filled in first.
std::vector<BoardInterrupt> InterruptsOf(const Project& project, const Board& board) {
    std::vector<BoardInterrupt> irqs;
    // The clock security system of every InitClk that starts the HSE.
    if (board.pages.clock && board.oscillators.hse)
        irqs.push_back({"NonMaskableInt_IRQn", -14, "NMI_Handler", PinPage::Clock});
    if (board.pages.dma)
        for (const dma::DmaSettings& d : project.dmaChannels)
            if (dma::IsUsartRequest(d.request) && d.anyInterrupt()) {
                const std::string n = std::to_string(d.channel);
                // The DMA1 channel vectors follow one another from 11, so channel 4 gives 10 + 4 =
                // 14. Holds for channels 1 to 7 only.
                irqs.push_back({"DMA1_Channel" + n + "_IRQn", 10 + d.channel,
                                "DMA1_Channel" + n + "_IRQHandler", PinPage::Dma});
            }
    if (board.pages.usart)
        for (const UsartPageSettings& u : project.usarts)
            if (u.tcInterrupt || u.rxneInterrupt) {
                const std::string name = usart::UsartName(u.usart);
                // The three USART vectors are neighbours from 37: USART1 gives 36 + 1 = 37 and
                // USART3 gives 39.
                irqs.push_back({name + "_IRQn", 36 + u.usart, name + "_IRQHandler", PinPage::Usart});
            }
    if (board.pages.rtc)
        for (const RtcPageSettings& r : project.rtcs)
            if (r.secondInterrupt || r.alarmInterrupt || r.overflowInterrupt)
                irqs.push_back({"RTC_IRQn", 3, "RTC_IRQHandler", PinPage::Rtc});
    // A vector the device lacks is the timer's warning, not an interrupt.
    if (board.pages.timer)
        for (const TimerIrq& irq : TimerIrqsOf(project, *board.device))
            if (irq.number)
                irqs.push_back({irq.irq, *irq.number, irq.handler, PinPage::Timer});
    // Sorted by number, so the NMI with its -14 comes first. The sort is stable: entries with the
    // same number keep the order in which the pages added them, and none is removed.
    std::stable_sort(irqs.begin(), irqs.end(),
                     [](const BoardInterrupt& a, const BoardInterrupt& b) { return a.number < b.number; });
    return irqs;
}

// Why the firmware does not clock the USART a DMA request of it serves, or
// nothing when it does.
std::optional<std::string> UsartMissing(const Project& project, const Board& board, int number) {
    // The texts are halves of a sentence: WarnDma puts them after "а", so they have no capital
    // letter and no full stop.
    if (!board.pages.usart)
        return "страницы USART нет в прошивке";
    const bool listed = std::any_of(project.usarts.begin(), project.usarts.end(),
                                    [number](const UsartPageSettings& u) { return u.usart == number; });
    if (!listed)
        return usart::UsartName(number) + " нет в списке страницы USART";
    return std::nullopt; // listed with its clock off: that USART's own warning says it
}

void WarnGpio(const Project& project, const Board& board, std::vector<BoardWarning>& out) {
    if (!board.pages.gpio)
        return;
    const std::string ports = PortsOf(*board.device);
    const std::string where =
        "нет в корпусе " + std::string(board.device->package) + " (" + DeviceText(*board.device) + ")";
    // Ports already reported. A missing port is named once, however many groups, outputs and
    // inputs use it, because insert says true only the first time.
    std::set<char> named;
    const auto port = [&](char p) {
        if (ports.find(p) == std::string::npos && named.insert(p).second)
            out.push_back({WarningKind::Missing, PinPage::Gpio, "порта " + Port(p) + " " + where});
    };
    for (const PinGroup& group : project.gpio.groups)
        port(group.port);
    for (const OutputAction& action : project.gpio.outputs)
        port(action.port);
    for (const InputAction& action : project.gpio.inputs) {
        // The port is checked first, and the pin only when the package has the port; a missing
        // port would otherwise be reported once more for the pin. Reading a whole port concerns no
        // single pin, so it skips the pin check. A negative index means that the package lacks the
        // pin.
        port(action.port);
        // A pin of a port the package has, read where the package lacks it.
        if (action.statement != gpio::InputStatement::ReadPort &&
            ports.find(action.port) != std::string::npos &&
            reference::PackagePinIndex(board.device->package, board.device->line == firmware::Line::F103,
                                       action.port, action.pin) < 0)
            out.push_back({WarningKind::Missing, PinPage::Gpio,
                           action.name + ": вывода P" + std::string(1, action.port) +
                               std::to_string(action.pin) + " " + where});
    }
}

void WarnUsart(const Project& project, const Board& board, std::vector<BoardWarning>& out) {
    if (!board.pages.usart)
        return;
    const firmware::Device& device = *board.device;
    for (const UsartPageSettings& u : project.usarts) {
        const std::string name = usart::UsartName(u.usart);
        // The two checks are independent: USART3 on a low-density device with its clock off gets
        // both warnings.
        if (u.usart == 3 && firmware::IsLowDensity(device))
            out.push_back({WarningKind::Missing, PinPage::Usart,
                           name + ": нет у " + DeviceText(device) + " — у него два USART (USART1 и USART2)"});
        if (!u.clockOn)
            out.push_back({WarningKind::ClockOffEarly, PinPage::Usart,
                           name + ": тактирование выключено до настройки CR1 — UE, TE, RE не запишутся"});
    }
}

void WarnDma(const Project& project, const Board& board, std::vector<BoardWarning>& out) {
    long buffers = 0;
    for (const DmaRequestUse& use : board.dmaRequests) {
        // Entries added by timers have no set-up on the DMA page and no buffer of their own, so
        // they take no part here.
        if (use.page != PinPage::Dma)
            continue;
        const std::string channel = ChannelName(use.channel) + ": запрос " + use.request;
        if (dma::IsUsartRequest(use.request)) {
            // The digit after "USART" is at index 5: in "USART3_TX" it is '3', and '3' - '0' gives
            // 3. This works for one-digit numbers only, in names that IsUsartRequest has accepted.
            const int number = use.request[5] - '0';
            if (const auto missing = UsartMissing(project, board, number))
                out.push_back({WarningKind::Unconfigured, PinPage::Dma,
                               channel + ", а " + *missing + ": " + use.peripheral + " не тактируется, и " +
                                   (dma::IsTransmitRequest(use.request) ? "DMAT" : "DMAR") + " в " +
                                   use.peripheral + "->CR3 не запишется — канал не получит запросов"});
        } else if (use.peripheral == "ADC1") {
            out.push_back({WarningKind::Unconfigured, PinPage::Dma,
                           channel + ", а АЦП ADC1 не настраивает ни одна страница — канал не получит "
                                     "запросов"});
        } else {
            out.push_back({WarningKind::Unconfigured, PinPage::Dma,
                           channel + ", а " + use.peripheral +
                               " не настраивает ни одна страница — канал не получит запросов"});
        }
        // The name of the request tells which way its data must go; ADC1 has no such ending but
        // only delivers data. A request that is neither gets no direction warning.
        const bool transmit = use.request.ends_with("_TX");
        const bool receive = use.request.ends_with("_RX") || use.peripheral == "ADC1";
        if (transmit && use.direction == DmaDirection::PeripheralToMemory)
            out.push_back({WarningKind::DirectionAgainst, PinPage::Dma,
                           channel + " передаёт из памяти в " + use.peripheral +
                               ", а направление — чтение из периферии"});
        if (receive && use.direction == DmaDirection::MemoryToPeripheral)
            out.push_back({WarningKind::DirectionAgainst, PinPage::Dma,
                           channel + " принимает из " + use.peripheral +
                               " в память, а направление — чтение из памяти"});
        buffers += use.bufferBytes;
    }
    // Compares bytes with bytes: 20 KiB is 20480. Only the buffers and the smallest stack are
    // counted, not other variables, so the absence of this warning does not prove that the
    // firmware fits. With no buffers there is nothing to say about DMA.
    const long ram = static_cast<long>(board.device->ramKiB) * 1024;
    if (buffers > 0 && buffers + firmware::kMinimumStackBytes > ram)
        out.push_back({WarningKind::RamOverflow, PinPage::Dma,
                       "DMA1: буферы (" + std::to_string(buffers) + " байт) и стек (" +
                           std::to_string(firmware::kMinimumStackBytes) + " байт) больше ОЗУ " +
                           DeviceText(*board.device) + " (" + std::to_string(ram) +
                           " байт) — прошивка не соберётся"});
}

void WarnRtc(const Project& project, const Board& board, std::vector<BoardWarning>& out) {
    if (!board.pages.rtc || board.oscillators.hse)
        return;
    // Reached only when the HSE does not run. That has two causes, and the message names the right
    // one: the clock page is not in the firmware, or it is and InitClk leaves the HSE off.
    for (const RtcPageSettings& r : project.rtcs)
        if (r.source == rtc::RtcSource::HseDiv128)
            out.push_back(
                {WarningKind::StoppedClock, PinPage::Rtc,
                 std::string("RTC: источник HSE/128, а HSE не запущен — ") +
                     (board.pages.clock
                          ? "InitClk его не запускает: SYSCLK и PLL не от HSE, а «вкл» у HSE не отмечен"
                          : "страницы Тактирование нет в прошивке") +
                     "; RtcInit вернёт 2, часы стоят"});
}

// What the timer's AFIO field may hold, for a value it may not.
std::string RemapMissing(const timer::TimerFacts& facts, int remap) {
    const std::string name(facts.name);
    const std::string value = std::to_string(remap);
    if (facts.mappings.empty())
        return name + ": у таймера нет ни выводов, ни ремапа — значения ремапа " + value +
               " не бывает, только 0";
    // Stays empty when no mapping names a field, which means that the timer has no remap at all;
    // otherwise the last name found is used. The loop also gathers the values that exist, as
    // "value (label)" separated by commas.
    std::string field;
    std::string values;
    for (const timer::TimerMapping& mapping : facts.mappings) {
        if (!mapping.field.empty())
            field = std::string(mapping.field);
        values += (values.empty() ? "" : ", ") + std::to_string(mapping.value) + " (" +
                  std::string(mapping.label) + ")";
    }
    if (field.empty())
        return name + ": ремапа у таймера нет — значения ремапа " + value + " не бывает, только " + values;
    return name + ": " + field + " = " + value + " не бывает — есть " + values;
}

void WarnTimer(const Project& project, const Board& board, std::vector<BoardWarning>& out) {
    if (!board.pages.timer)
        return;
    const firmware::Device& device = *board.device;
    for (const timer::TimerSettings& s : project.timers) {
        const std::string name = TimerName(s.timer);
        // A timer the device lacks gets this one warning and no others, since its remap, plan and
        // DMA request mean nothing there.
        if (const auto missing = TimerMissing(device, s.timer)) {
            out.push_back({WarningKind::Missing, PinPage::Timer, *missing});
            continue;
        }
        // Used without a null test: TimerMissing has just found the timer on the device, and the
        // line's table must hold every timer its devices have.
        const timer::TimerFacts& facts = *LineFacts(device, s.timer);
        // A pin of the mapping the package lacks is the pin map's to report.
        // The plan refuses a remap the timer has not too: one warning of it.
        const clock::Frequency& timerClock =
            facts.bus == timer::Bus::APB2 ? board.tree.clocks.timClk2 : board.tree.clocks.timClk1;
        // A timer without mappings is fine with remap 0. The plan is tried only when the remap is
        // valid, and its own error text then becomes the warning.
        if (!MappingOf(facts, s.remap) && !(facts.mappings.empty() && s.remap == 0))
            out.push_back({WarningKind::Missing, PinPage::Timer, RemapMissing(facts, s.remap)});
        else if (const Result<timer::TimerPlan> plan = timer::PlanTimer(s, facts, timerClock); !plan)
            out.push_back({WarningKind::PlanRefused, PinPage::Timer, plan.error()});
        if (!s.updateDma)
            continue;
        const std::optional<timer::DmaRequest> request = UpdateRequestOf(device, s.timer);
        if (!request) {
            out.push_back({WarningKind::Missing, PinPage::Timer,
                           name + ": запроса DMA по обновлению у таймера нет — UDE ничего не запросит"});
            continue;
        }
        // The DMA page sets up DMA1 only, so a request that goes to another controller cannot meet
        // its channels.
        if (!board.pages.dma || request->controller != 1)
            continue;
        // The requests of one DMA1 channel are joined by a logical OR in the chip, so each of them
        // starts a transfer. TIM3_UP and USART3_RX both come to channel 3: with both on, each
        // timer update would also move a byte for the USART.
        for (const dma::DmaSettings& d : project.dmaChannels)
            if (d.channel == request->channel)
                out.push_back({WarningKind::SharedDmaChannel, PinPage::Timer,
                               name + ": запрос " + name + "_UP приходит в " + ChannelName(d.channel) +
                                   ", а этот канал страница DMA1 настраивает для " + d.request +
                                   " — канал получит оба запроса, и передачи " + d.request +
                                   " пойдут и по обновлениям " + name});
    }
    // Asked once after the loop, because it concerns pairs of timers and not a single one.
    if (const auto shared = SharedTimerVector(project))
        out.push_back({WarningKind::SharedVector, PinPage::Timer, *shared});
}

} // namespace

std::string DeviceTimersText(const firmware::Device& device) {
    std::vector<int> numbers;
    for (const timer::DeviceTimer& t : timer::TimersOf(device))
        numbers.push_back(t.facts->number);
    std::string text;
    // Joins runs of three or more neighbours and writes shorter ones out: 1, 2, 3, 4, 6, 7 gives
    // "TIM1–TIM4, TIM6, TIM7". For 6 and 7 the run's last - i is 1, so only TIM6 is written and
    // the next round takes TIM7. The numbers must come in ascending order for runs to be found.
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
            ++last;
        if (!text.empty())
            text += ", ";
        if (last - i >= 2) {
            text += TimerName(numbers[i]) + "–" + TimerName(numbers[last]);
            i = last + 1;
        } else {
            text += TimerName(numbers[i]);
            ++i;
        }
    }
    return text;
}

// Returns nothing when the device has the timer; otherwise a ready message that also lists the
// timers it does have.
std::optional<std::string> TimerMissing(const firmware::Device& device, int number) {
    for (const timer::DeviceTimer& t : timer::TimersOf(device))
        if (t.facts->number == number)
            return std::nullopt;
    return TimerName(number) + ": нет у " + DeviceText(device) + " — у него " + DeviceTimersText(device);
}

std::optional<std::string> SharedTimerVector(const Project& project) {
    // Only timers whose plan holds and enables an interrupt are compared, each with those before
    // it in the project's list. The first clash ends the search, so with three timers on one
    // vector only one pair is named.
    const std::vector<TimerIrq> irqs = TimerIrqsOf(project, ProjectDevice(project));
    for (std::size_t i = 0; i < irqs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (irqs[i].handler == irqs[j].handler) {
                const std::string both = TimerName(irqs[j].timer) + " и " + TimerName(irqs[i].timer);
                return both + ": у их прерываний один вектор, " + irqs[i].handler +
                       ", и timer.c определил бы его дважды — оставьте прерывание одному из них и проверяйте "
                       "в его обработчике флаги обоих";
            }
    return std::nullopt;
}

// PinPageTitle looks pages up by these keys, so they must match the ones FindFirmwarePage knows.
// The switch has no default, which lets a compiler warn when a new page is left out.
std::string_view PinPageKey(PinPage page) {
    switch (page) {
    case PinPage::Gpio:
        return "gpio";
    case PinPage::Clock:
        return "clock";
    case PinPage::Usart:
        return "usart";
    case PinPage::Rtc:
        return "rtc";
    case PinPage::Dma:
        return "dma";
    case PinPage::Timer:
        return "timer";
    }
    return {};
}

std::string_view PinPageTitle(PinPage page) {
    const FirmwarePage* subject = FindFirmwarePage(PinPageKey(page));
    // A page that is not found gives an empty title, not an error.
    return subject ? subject->title : std::string_view();
}

BoardOscillators RunningOscillatorsOf(const Project& project) {
    const FirmwareSettings& pages = project.firmware;
    BoardOscillators o;
    if (pages.clock) {
        // Taken from the computed tree and not from the page's boxes alone, so an oscillator that
        // SYSCLK or the PLL depends on is included. Without the clock page, hse and pll keep their
        // initial values.
        const clock::Oscillators run =
            clock::RunningOscillators(clock::ComputeClockTree(TreeSettingsOf(project.clock)).model);
        o.hse = run.hse;
        o.pll = run.pll;
    }
    if (pages.rtc)
        for (const RtcPageSettings& r : project.rtcs) {
            // The "or" keeps what an earlier RTC entry has set; a plain assignment would let the
            // last entry decide.
            o.lse = o.lse || r.source == rtc::RtcSource::Lse;
            o.lsi = o.lsi || r.source == rtc::RtcSource::Lsi;
        }
    return o;
}

clock::ClockTree BoardClockTree(const Project& project) {
    if (project.firmware.clock)
        return clock::ComputeClockTree(TreeSettingsOf(project.clock));
    // What reset leaves: SYSCLK from HSI, every bus /1, the ADC /2.
    clock::ClockTreeSettings reset;
    // Only the device and the crystal's frequency come from the project. All else relies on the
    // defaults of ClockTreeSettings being the state after reset, so a change to those defaults
    // changes this result too.
    reset.deviceIsF103 = project.clock.deviceIsF103();
    reset.hseMHz = project.clock.hseMHz;
    return clock::ComputeClockTree(reset);
}

Board BoardOf(const Project& project) {
    Board board;
    // The Board only points at the device and does not own it; the device must outlive every copy
    // of the Board.
    board.device = &ProjectDevice(project);
    board.pages = project.firmware;
    // Has to precede the claims and interrupts: both read whether the HSE runs, for the crystal's
    // pins and for the NMI.
    board.oscillators = RunningOscillatorsOf(project);
    board.tree = BoardClockTree(project);
    board.clocked = ClockedOf(project, board);
    board.claims = ClaimsOf(project, *board.device, board.pages, board.oscillators);
    board.dmaRequests = DmaRequestsOfBoard(project, board);
    board.interrupts = InterruptsOf(project, board);
    // In the order of the pages' tabs.
    WarnGpio(project, board, board.warnings);
    WarnUsart(project, board, board.warnings);
    // The other Warn functions test for their page themselves; this one leaves that to its caller.
    if (board.pages.dma)
        WarnDma(project, board, board.warnings);
    WarnRtc(project, board, board.warnings);
    WarnTimer(project, board, board.warnings);
    return board;
}

std::vector<PinClaim> PinClaimsOf(const Project& project) {
    return ClaimsOf(project, ProjectDevice(project), project.firmware, RunningOscillatorsOf(project));
}

std::vector<BoardWarning> BoardWarnings(const Project& project) {
    // Builds the whole Board for each call. A caller that needs more than the warnings does better
    // to keep one Board and filter its list with WarningsOf.
    return BoardOf(project).warnings;
}

// Copies the warnings of one page and keeps their order.
std::vector<BoardWarning> WarningsOf(const std::vector<BoardWarning>& warnings, PinPage page) {
    std::vector<BoardWarning> of;
    std::copy_if(warnings.begin(), warnings.end(), std::back_inserter(of),
                 [page](const BoardWarning& w) { return w.page == page; });
    return of;
}

std::string RequestPeripheral(std::string_view request) {
    // Has to come before the general rule, which would cut at the underscore and leave the
    // "SPI/I2S" prefix in the name.
    if (request.starts_with("SPI/I2S")) // the second SPI, which doubles as I2S2
        return "SPI2";
    // Takes what stands before the first underscore: "USART1_TX" gives "USART1". Without an
    // underscore find returns npos and the whole name is kept, so "ADC1" stays "ADC1", which
    // WarnDma compares with.
    return std::string(request.substr(0, request.find('_')));
}

} // namespace vornesk::project
