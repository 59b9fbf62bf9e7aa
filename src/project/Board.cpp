#include "project/Board.h"

#include "clock/InitClk.h"
#include "dma/DmaRequests.h"
#include "firmware/LinkerScript.h"
#include "project/Firmware.h"
#include "project/PinMap.h"
#include "project/ProjectSubjects.h"
#include "reference/PackagePins.h"
#include "usart/BaudRate.h"

#include <algorithm>
#include <set>

namespace vornesk::project {

namespace {

// PD0/PD1 of a 36-, 48- or 64-pin package: there they are the OSC_IN and
// OSC_OUT pins; the larger packages have pins of their own for the crystal.
bool PdOnOscillatorPins(const firmware::Device& device) {
    const auto pins = reference::PackagePins(device.package, device.line == firmware::Line::F103);
    return std::any_of(pins.begin(), pins.end(), [](const reference::PinFacts& facts) {
        return facts.port == 'D' && facts.name.starts_with("OSC_");
    });
}

std::string Port(char port) {
    return std::string("GPIO") + port;
}

std::string ChannelName(int channel) {
    return "DMA1, канал " + std::to_string(channel);
}

std::string DeviceText(const firmware::Device& device) {
    return std::string(device.name);
}

void AddClocked(std::vector<ClockedPeripheral>& clocked, std::string name, std::string reg, PinPage page) {
    const bool known = std::any_of(clocked.begin(), clocked.end(),
                                   [&](const ClockedPeripheral& c) { return c.name == name; });
    if (!known)
        clocked.push_back({std::move(name), std::move(reg), page});
}

std::vector<PinClaim> ClaimsOf(const Project& project, const firmware::Device& device,
                               const FirmwareSettings& pages, const BoardOscillators& oscillators) {
    std::vector<PinClaim> c;
    c.reserve(12);
    // The chip's own: BOOT1 is read at reset only; SWJ stays as reset sets
    // it, JTAG and SWD both, since no page switches it.
    c.push_back({PinRole::Boot1, std::nullopt, 'B', 2, {}, "BOOT1"});
    c.push_back({PinRole::Swd, std::nullopt, 'A', 13, {}, "SWDIO"});
    c.push_back({PinRole::Swd, std::nullopt, 'A', 14, {}, "SWCLK"});
    c.push_back({PinRole::Jtag, std::nullopt, 'A', 15, {}, "JTDI"});
    c.push_back({PinRole::Jtag, std::nullopt, 'B', 3, {}, "JTDO"});
    c.push_back({PinRole::Jtag, std::nullopt, 'B', 4, {}, "NJTRST"});
    if (oscillators.hse) {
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
                c.push_back({PinRole::Lse, PinPage::Rtc, 'C', 14, {}, "OSC32_IN (LSE)"});
                c.push_back({PinRole::Lse, PinPage::Rtc, 'C', 15, {}, "OSC32_OUT (LSE)"});
            }
    return c;
}

std::vector<ClockedPeripheral> ClockedOf(const Project& project, const Board& board) {
    std::vector<ClockedPeripheral> clocked;
    if (board.pages.gpio) {
        for (const PinGroup& group : project.gpio.groups)
            AddClocked(clocked, Port(group.port), "APB2ENR", PinPage::Gpio);
        if (NeedsPd01Remap(project, *board.device))
            AddClocked(clocked, "AFIO", "APB2ENR", PinPage::Gpio);
    }
    if (board.pages.usart)
        for (const UsartPageSettings& u : project.usarts) {
            const usart::UsartPinGroup& pins = usart::UsartPins(u.usart, u.remap);
            AddClocked(clocked, Port(pins.tx.port), "APB2ENR", PinPage::Usart);
            if ((u.cts || u.rts) && pins.cts.port != pins.tx.port)
                AddClocked(clocked, Port(pins.cts.port), "APB2ENR", PinPage::Usart);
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
    if (board.pages.rtc && !project.rtcs.empty()) {
        AddClocked(clocked, "PWR", "APB1ENR", PinPage::Rtc);
        AddClocked(clocked, "BKP", "APB1ENR", PinPage::Rtc);
    }
    return clocked;
}

long ElementBytes(int memorySize) {
    return memorySize == 1 ? 2 : memorySize == 2 ? 4 : 1;
}

std::vector<DmaRequestUse> DmaRequestsOfBoard(const Project& project, const Board& board) {
    std::vector<DmaRequestUse> uses;
    if (!board.pages.dma)
        return uses;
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
        if (!use.buffer.empty()) {
            const bool taken = std::any_of(uses.begin(), uses.end(),
                                           [&](const DmaRequestUse& u) { return u.buffer == use.buffer; });
            if (taken)
                use.buffer += std::to_string(d.channel);
            if (const Result<int> count = dma::ParseBufferSize(d.bufferSize))
                use.bufferBytes = *count * ElementBytes(d.memorySize);
        }
        uses.push_back(std::move(use));
    }
    return uses;
}

std::vector<BoardInterrupt> InterruptsOf(const Project& project, const Board& board) {
    std::vector<BoardInterrupt> irqs;
    // The clock security system of every InitClk that starts the HSE.
    if (board.pages.clock && board.oscillators.hse)
        irqs.push_back({"NonMaskableInt_IRQn", -14, "NMI_Handler", PinPage::Clock});
    if (board.pages.dma)
        for (const dma::DmaSettings& d : project.dmaChannels)
            if (dma::IsUsartRequest(d.request) && d.anyInterrupt()) {
                const std::string n = std::to_string(d.channel);
                irqs.push_back({"DMA1_Channel" + n + "_IRQn", 10 + d.channel,
                                "DMA1_Channel" + n + "_IRQHandler", PinPage::Dma});
            }
    if (board.pages.usart)
        for (const UsartPageSettings& u : project.usarts)
            if (u.tcInterrupt || u.rxneInterrupt) {
                const std::string name = usart::UsartName(u.usart);
                irqs.push_back({name + "_IRQn", 36 + u.usart, name + "_IRQHandler", PinPage::Usart});
            }
    if (board.pages.rtc)
        for (const RtcPageSettings& r : project.rtcs)
            if (r.secondInterrupt || r.alarmInterrupt || r.overflowInterrupt)
                irqs.push_back({"RTC_IRQn", 3, "RTC_IRQHandler", PinPage::Rtc});
    std::stable_sort(irqs.begin(), irqs.end(),
                     [](const BoardInterrupt& a, const BoardInterrupt& b) { return a.number < b.number; });
    return irqs;
}

// Why the firmware does not clock the USART a DMA request of it serves, or
// nothing when it does.
std::optional<std::string> UsartMissing(const Project& project, const Board& board, int number) {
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
        const std::string channel = ChannelName(use.channel) + ": запрос " + use.request;
        if (dma::IsUsartRequest(use.request)) {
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

} // namespace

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
    return subject ? subject->title : std::string_view();
}

BoardOscillators RunningOscillatorsOf(const Project& project) {
    const FirmwareSettings& pages = project.firmware;
    BoardOscillators o;
    if (pages.clock) {
        const clock::Oscillators run =
            clock::RunningOscillators(clock::ComputeClockTree(TreeSettingsOf(project.clock)).model);
        o.hse = run.hse;
        o.pll = run.pll;
    }
    if (pages.rtc)
        for (const RtcPageSettings& r : project.rtcs) {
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
    reset.deviceIsF103 = project.clock.deviceIsF103();
    reset.hseMHz = project.clock.hseMHz;
    return clock::ComputeClockTree(reset);
}

Board BoardOf(const Project& project) {
    Board board;
    board.device = &ProjectDevice(project);
    board.pages = project.firmware;
    board.oscillators = RunningOscillatorsOf(project);
    board.tree = BoardClockTree(project);
    board.clocked = ClockedOf(project, board);
    board.claims = ClaimsOf(project, *board.device, board.pages, board.oscillators);
    board.dmaRequests = DmaRequestsOfBoard(project, board);
    board.interrupts = InterruptsOf(project, board);
    // In the order of the pages' tabs.
    WarnGpio(project, board, board.warnings);
    WarnUsart(project, board, board.warnings);
    if (board.pages.dma)
        WarnDma(project, board, board.warnings);
    WarnRtc(project, board, board.warnings);
    return board;
}

std::vector<PinClaim> PinClaimsOf(const Project& project) {
    return ClaimsOf(project, ProjectDevice(project), project.firmware, RunningOscillatorsOf(project));
}

std::vector<BoardWarning> BoardWarnings(const Project& project) {
    return BoardOf(project).warnings;
}

std::vector<BoardWarning> WarningsOf(const std::vector<BoardWarning>& warnings, PinPage page) {
    std::vector<BoardWarning> of;
    std::copy_if(warnings.begin(), warnings.end(), std::back_inserter(of),
                 [page](const BoardWarning& w) { return w.page == page; });
    return of;
}

std::string RequestPeripheral(std::string_view request) {
    if (request.starts_with("SPI/I2S")) // the second SPI, which doubles as I2S2
        return "SPI2";
    return std::string(request.substr(0, request.find('_')));
}

} // namespace vornesk::project
