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
    // Every use of a timer on the value line's own kinds: TIM1's centre-aligned
    // PWM in mode 2 on its full remap (port E) with a complementary output and
    // dead time, TIM6 by a period asking DMA2 at each update, TIM15 measuring a
    // pulse on TI2 with every input setting at its far end, TIM3 counting an
    // encoder the other way round (TIM12, TIM15-TIM17 have no encoder interface).
    timer::TimerSettings pwm;
    pwm.timer = 1;
    pwm.use = timer::TimerUse::Pwm;
    pwm.remap = 3;
    pwm.frequency = "0.5";
    pwm.updateInterrupt = false;
    pwm.alignment = timer::CountAlignment::Centre;
    pwm.pwmMode = timer::PwmMode::Mode2;
    pwm.channels = {{1, "33.333", timer::Polarity::ActiveLow, true, timer::Polarity::ActiveLow},
                    {3, "100", timer::Polarity::ActiveHigh, false, timer::Polarity::ActiveLow}};
    pwm.deadTimeNs = "100000";
    timer::TimerSettings tick;
    tick.timer = 6;
    tick.byPeriod = true;
    tick.period = "2.5";
    tick.updateDma = true;
    tick.channels.clear();
    timer::TimerSettings capture;
    capture.timer = 15;
    capture.use = timer::TimerUse::Capture;
    capture.captureChannel = 2;
    capture.measure = timer::CaptureMeasure::PulseWidth;
    capture.captureEdge = timer::CaptureEdge::Falling;
    capture.capturePrescaler = 0;
    capture.captureFilter = 15;
    capture.captureInterrupt = false;
    timer::TimerSettings encoder;
    encoder.timer = 3;
    encoder.use = timer::TimerUse::Encoder;
    encoder.encoderMode = timer::EncoderMode::Ti2;
    encoder.countsPerRevolution = 65536;
    encoder.encoderInvert = true;
    encoder.encoderFilter = 15;
    f100.timers = {pwm, tick, capture, encoder};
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
    // TIM1 reading an encoder on PA8/PA9, TIM3 capturing a period on its
    // partial remap's CH2 (PB5, beside USART1's remapped PB6/PB7), TIM2 asking
    // DMA1 at every update of a time base without its interrupt.
    timer::TimerSettings period;
    period.timer = 3;
    period.use = timer::TimerUse::Capture;
    period.remap = 2;
    period.captureChannel = 2;
    timer::TimerSettings knob;
    knob.timer = 1;
    knob.use = timer::TimerUse::Encoder;
    knob.encoderMode = timer::EncoderMode::Ti1;
    knob.countsPerRevolution = 4;
    timer::TimerSettings paced;
    paced.frequency = "44100";
    paced.updateInterrupt = false;
    paced.updateDma = true;
    remap.timers = {knob, period, paced};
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
    // TIM4's PWM on CH1 and CH3 (PB6, PB8), TIM3's 1 kHz tick with its interrupt.
    timer::TimerSettings leds;
    leds.timer = 4;
    leds.use = timer::TimerUse::Pwm;
    leds.frequency = "20000";
    leds.updateInterrupt = false;
    leds.channels = {{1, "25"}, {3, "0", timer::Polarity::ActiveLow}};
    timer::TimerSettings tick3;
    tick3.timer = 3;
    two.timers = {leds, tick3};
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
