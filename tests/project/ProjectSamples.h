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
    p.gpio.setPins = 1 << 13;
    p.usart.baudRate = "115200";
    p.usart.rxneInterrupt = true;
    p.rtc.secondInterrupt = true;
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
                 0x0000,
                 0x0F00,
                 false,
                 15,
                 gpio::InputStatement::ReadPort};
    f100.usart = {3,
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
    f100.dma.channel = 6;
    f100.dma.request = "USART2_RX";
    f100.dma.bufferSize = "65535";
    f100.dma.peripheralSize = 2;
    f100.dma.memorySize = 1;
    f100.dma.readFromMemory = false;
    f100.dma.priority = 3;
    f100.dma.circular = true;
    f100.dma.halfTransferInterrupt = true;
    f100.dma.transferErrorInterrupt = true;
    f100.rtc = {rtc::RtcSource::HseDiv128, true, true, true};
    samples.push_back({"f100_corners", f100});

    project::Project remap = F103At72MHz();
    remap.clock.hseMHz = 16;
    remap.clock.hseHalfToPll = true;
    remap.clock.usbDivideBy1_5 = true;
    remap.clock.sysClk = clock::SysClkSource::Hse;
    remap.usart.remap = usart::UsartRemap::Full;
    remap.usart.stopBits = usart::StopBits::Half;
    remap.usart.parity = usart::Parity::Odd;
    remap.usart.tcInterrupt = true;
    remap.dma.channel = 1;
    remap.dma.request = "ADC1";
    remap.rtc.source = rtc::RtcSource::Lsi;
    // PC13-PC15 allow 2 MHz at most: the fast open drain is on PB13.
    remap.gpio.chosen().port = 'B';
    remap.gpio.chosen().mode = project::PinMode::Output50MHz;
    remap.gpio.chosen().outputConfig = project::OutputConfig::OpenDrain;
    samples.push_back({"f103_remap_hse", remap});
    return samples;
}

} // namespace vornesk::testing
