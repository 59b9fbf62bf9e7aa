#pragma once

#include "timer/TimerSettings.h"
#include "widgets/DiagramCanvas.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TypedNumberBox;

// The drawn timer: its clock from the APB bus (×1 or ×2) into the
// prescaler, the counter and its auto-reload, the update event with its
// interrupt and DMA request, and under them the use's settings (the PWM
// channels with their pins, the capture input, the encoder), the read-outs of
// what the registers give and the pins of the chosen mapping. It only builds
// and places the controls; the timers page reacts to them.
class TimerDiagram : public DiagramCanvas {
    Q_OBJECT

public:
    explicit TimerDiagram(QWidget* parent = nullptr);

    // The uses in the order of their buttons and of the stacked pages.
    static constexpr std::array<vornesk::timer::TimerUse, 4> kUses{
        vornesk::timer::TimerUse::TimeBase, vornesk::timer::TimerUse::Pwm, vornesk::timer::TimerUse::Capture,
        vornesk::timer::TimerUse::Encoder};

    // One PWM channel's row: CHx and, where the timer has it, CHxN.
    struct ChannelRow {
        QCheckBox* used = nullptr;                  // chkPwmCh1..4
        TypedNumberBox* duty = nullptr;             // cbbPwmDuty1..4
        QComboBox* polarity = nullptr;              // cbbPwmPolarity1..4
        QLabel* ccr = nullptr;                      // lblPwmCcr1..4
        QLabel* pin = nullptr;                      // lblPwmPin1..4
        QCheckBox* complementary = nullptr;         // chkPwmChN1..4
        QComboBox* complementaryPolarity = nullptr; // cbbPwmNPolarity1..4
        QLabel* complementaryPin = nullptr;         // lblPwmPinN1..4
    };

    struct Controls {
        // The clock path and the counter.
        QLabel* bus = nullptr;                // lblTimerBus "APB1 /2"
        QLabel* pclk = nullptr;               // lblTimerPclk "PCLK1 = 36 МГц"
        QLabel* multiplier = nullptr;         // lblTimerMultiplier "×2"
        QLabel* timerClock = nullptr;         // lblTimerClock "TIMxCLK = 72 МГц"
        QLabel* rule = nullptr;               // lblTimerRule: the ×2 rule in words
        QComboBox* timer = nullptr;           // cbbTimer
        QLabel* enableBit = nullptr;          // lblTimerEnable
        QLabel* psc = nullptr;                // lblPsc
        QLabel* counterClock = nullptr;       // lblCounterClock
        QLabel* arr = nullptr;                // lblArr
        QLabel* updateRate = nullptr;         // lblTimerRate
        QCheckBox* updateInterrupt = nullptr; // chkTimerUpdateIrq
        QCheckBox* updateDma = nullptr;       // chkTimerUpdateDma

        // The use and the rate.
        std::array<QRadioButton*, 4> uses{}; // rbTimeBase, rbPwm, rbCapture, rbEncoder
        QGroupBox* rateGroup = nullptr;      // grpTimerRate
        QRadioButton* byFrequency = nullptr; // rbTimerFrequency
        QRadioButton* byPeriod = nullptr;    // rbTimerPeriod
        TypedNumberBox* rate = nullptr;      // cbbTimerRate
        QLabel* rateUnit = nullptr;          // lblTimerRateUnit

        // What the solver found.
        QGroupBox* resultGroup = nullptr;    // grpTimerResult
        QLabel* realRate = nullptr;          // lblTimerRealRate
        QLabel* ppm = nullptr;               // lblTimerPpm
        QLabel* pwmSteps = nullptr;          // lblPwmSteps
        QLabel* whyNotExact = nullptr;       // lblTimerWhy
        QListWidget* nextSettings = nullptr; // lstTimerSettings
        QLabel* refusal = nullptr;           // lblTimerRefusal: a refused setting other than the rate

        // The pins.
        QComboBox* mapping = nullptr; // cbbTimerPins
        QLabel* pinList = nullptr;    // lblTimerPinList

        QStackedWidget* usePages = nullptr; // stkTimerUse, one page per use

        // PWM.
        QRadioButton* edgeAligned = nullptr;   // rbEdgeAligned
        QRadioButton* centreAligned = nullptr; // rbCentreAligned
        QRadioButton* pwmMode1 = nullptr;      // rbPwmMode1
        QRadioButton* pwmMode2 = nullptr;      // rbPwmMode2
        std::array<ChannelRow, vornesk::timer::kMaxChannels> channels{};
        TypedNumberBox* deadTime = nullptr; // cbbDeadTime
        QLabel* deadTimeReal = nullptr;     // lblDeadTime
        QLabel* moe = nullptr;              // lblMoe

        // Input capture.
        QComboBox* captureChannel = nullptr;   // cbbCaptureChannel
        QRadioButton* capturePeriod = nullptr; // rbCapturePeriod
        QRadioButton* capturePulse = nullptr;  // rbCapturePulse
        QComboBox* captureEdge = nullptr;      // cbbCaptureEdge
        QSpinBox* capturePrescaler = nullptr;  // seCapturePrescaler
        QComboBox* captureFilter = nullptr;    // cbbCaptureFilter
        QCheckBox* captureInterrupt = nullptr; // chkCaptureIrq
        QLabel* captureRange = nullptr;        // lblCaptureRange

        // The encoder.
        QComboBox* encoderMode = nullptr;        // cbbEncoderMode
        QSpinBox* countsPerRevolution = nullptr; // seCountsPerRevolution
        QCheckBox* encoderInvert = nullptr;      // chkEncoderInvert
        QComboBox* encoderFilter = nullptr;      // cbbEncoderFilter
    };

    const Controls& controls() const { return m_controls; }

    // The refusal label of the typed rate, under its box.
    QLabel* rateMessage() const { return m_rateMessage; }

private:
    void buildClockPath();
    void buildUseAndRate();
    void buildResult();
    void buildPins();
    void buildUsePages();
    QWidget* buildTimeBasePage();
    QWidget* buildPwmPage();
    QWidget* buildCapturePage();
    QWidget* buildEncoderPage();
    void drawWires();

    Controls m_controls;
    QLabel* m_rateMessage = nullptr;
};
