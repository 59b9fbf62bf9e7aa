#pragma once

// Projects the project tests share: each sets a different corner of every page.

#include "project/Project.h"

#include <string>
#include <vector>

namespace vornesk::testing {

struct NamedProject {
    std::string name;
    project::Project project;
};

// STM32F103xx at 72 MHz from an 8 MHz crystal, USART1 at 115200 with RXNE.
inline project::Project F103At72MHz() {
    project::Project p;
    p.clock.device = project::DeviceLine::F103;
    p.clock.pllFromHse = true;
    p.clock.pllMul = 9;
    p.clock.sysClk = clock::SysClkSource::Pll;
    p.clock.apb1Divider = 2;
    p.clock.adcDivider = 6;
    p.clock.hseOn = true;
    p.clock.pllOn = true;
    p.gpio.groups = {{.port = 'C', .pins = 1 << 13, .mode = project::PinMode::Output2MHz}};
    p.gpio.outputs.front().port = 'C';
    p.gpio.outputs.front().setPins = 1 << 13;
    p.gpio.inputs.front().port = 'C';
    p.usarts.front().baudRate = "115200";
    p.usarts.front().rxneInterrupt = true;
    p.rtcs.front().secondInterrupt = true;
    return p;
}

inline std::vector<NamedProject> SampleProjects() {
    std::vector<NamedProject> samples{{"defaults", {}}, {"f103_72mhz", F103At72MHz()}};

    project::Project f100 = {};
    f100.clock.hseMHz = 24;
    f100.clock.prediv1 = 3;
    f100.clock.pllFromHse = true;
    f100.clock.pllMul = 3;
    f100.clock.sysClk = clock::SysClkSource::Pll;
    f100.clock.ahbDivider = 512;
    f100.clock.apb2Divider = 16;
    f100.clock.adcDivider = 8;
    f100.clock.autoGenerate = true;
    // Port G is on the LQFP144 only. The whole port written keeps the
    // pull-downs' ODR bits clear, and every pin marked is a pull-down.
    f100.firmware.device = "STM32F100ZE";
    f100.gpio = {{{'G', 0x8F01, project::PinMode::Input, project::InputConfig::PullDown,
                   project::OutputConfig::AlternateOpenDrain, true}},
                 0,
                 {{"GpioOutput", 'G', 0x0000, 0x0F00, false, true}},
                 0,
                 {{"GpioInput", 'G', 15, gpio::InputStatement::ReadPort}},
                 0};
    f100.usarts.front() = {3,
                           usart::UsartRemap::None,
                           false,
                           false,
                           "2400",
                           usart::WordLength::Bits9,
                           usart::StopBits::OneAndHalf,
                           usart::Parity::None,
                           false,
                           true,
                           false,
                           true,
                           true,
                           false};
    f100.dmaChannels.front().channel = 6;
    f100.dmaChannels.front().request = "USART2_RX";
    f100.dmaChannels.front().bufferSize = "65535";
    f100.dmaChannels.front().peripheralSize = 2;
    f100.dmaChannels.front().memorySize = 1;
    f100.dmaChannels.front().readFromMemory = false;
    f100.dmaChannels.front().priority = 3;
    f100.dmaChannels.front().circular = true;
    f100.dmaChannels.front().halfTransferInterrupt = true;
    f100.dmaChannels.front().transferErrorInterrupt = true;
    f100.rtcs.front() = {rtc::RtcSource::HseDiv128, true, true, true};
    samples.push_back({"f100_corners", f100});

    project::Project remap = F103At72MHz();
    remap.clock.hseMHz = 16;
    remap.clock.hseHalfToPll = true;
    remap.clock.usbDivideBy1_5 = true;
    remap.clock.sysClk = clock::SysClkSource::Hse;
    remap.usarts.front().remap = usart::UsartRemap::Full;
    remap.usarts.front().stopBits = usart::StopBits::Half;
    remap.usarts.front().parity = usart::Parity::Odd;
    remap.usarts.front().tcInterrupt = true;
    remap.dmaChannels.front().channel = 1;
    remap.dmaChannels.front().request = "ADC1";
    remap.rtcs.front().source = rtc::RtcSource::Lsi;
    // PC13-PC15 allow 2 MHz at most: the fast open drain is on PB13.
    remap.gpio.chosen().port = 'B';
    remap.gpio.chosen().mode = project::PinMode::Output50MHz;
    remap.gpio.chosen().outputConfig = project::OutputConfig::OpenDrain;
    remap.gpio.outputs.front().port = 'B';
    remap.gpio.inputs.front().port = 'B';
    samples.push_back({"f103_remap_hse", remap});

    // Two of each: USART1 and USART2, their transmit channels (the second
    // buffer is BuffTxd7), the LED switched on at start and off by call, the
    // pin read as a test and as a level.
    project::Project two = F103At72MHz();
    two.usarts.push_back(two.usarts.front());
    two.usarts.back().usart = 2;
    two.usarts.back().baudRate = "9600";
    two.usarts.back().tcInterrupt = true;
    two.dmaChannels.push_back(dma::ChannelSetUp(7, "16", {}));
    two.dmaChannels.back().transferCompleteInterrupt = true;
    two.gpio.outputs.front().name = "LedOn";
    two.gpio.outputs.push_back({"LedOff", 'C', 0, 1 << 13, true, false});
    two.gpio.output = 1;
    two.gpio.inputs.front().name = "ButtonPressed";
    two.gpio.inputs.push_back({"ButtonLevel", 'A', 0, gpio::InputStatement::ReadPin});
    two.gpio.input = 1;
    samples.push_back({"two_of_each", two});

    // Every page that can be off is: no USART, channel, RTC or action.
    project::Project off = F103At72MHz();
    off.usarts.clear();
    off.dmaChannels.clear();
    off.rtcs.clear();
    off.gpio.outputs.clear();
    off.gpio.output = -1;
    off.gpio.inputs.clear();
    off.gpio.input = -1;
    samples.push_back({"pages_off", off});
    return samples;
}

} // namespace vornesk::testing
