#pragma once

#include "widgets/DiagramCanvas.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// The drawn RTC clock path: source boxes, clock selector, prescaler, counter
// and alarm registers, interrupt choice, the "/64" branch with the TAMPER
// output and the calibration group, joined by thin black wires. It only
// builds and places the controls; the RTC page reacts to them.
class RtcDiagram : public DiagramCanvas {
    Q_OBJECT

public:
    explicit RtcDiagram(QWidget* parent = nullptr);

    // The controls the page reads or writes, in the order the diagram shows
    // them.
    struct Controls {
        QComboBox* hseList = nullptr;         // cbb36
        QRadioButton* lse = nullptr;          // rb53
        QRadioButton* lsi = nullptr;          // rb54
        QRadioButton* hse = nullptr;          // rb55
        QLabel* clockHz = nullptr;            // lbl128
        QLabel* prescaler = nullptr;          // pnl76
        QCheckBox* overflowIrq = nullptr;     // chk37
        QCheckBox* alarmIrq = nullptr;        // chk39
        QCheckBox* secondIrq = nullptr;       // chk40
        QLabel* calibrationHz = nullptr;      // lbl129
        QLabel* secondPulse = nullptr;        // lbl132
        QRadioButton* tamperClock = nullptr;  // rb56
        QRadioButton* tamperSecond = nullptr; // rb57
        QRadioButton* tamperAlarm = nullptr;  // rb58
        QLabel* tamperOutput = nullptr;       // lbl133
        QCheckBox* tamper = nullptr;          // chk38
        QCheckBox* calibration = nullptr;     // chk41
        QSpinBox* calibrationValue = nullptr; // se1

        // The TAMPER output choices and read-out, shown only while the TAMPER
        // output is on.
        QList<QWidget*> tamperChoice() const;
    };

    const Controls& controls() const { return m_controls; }

private:
    void buildSources();
    void buildClockPath();
    void buildRegisters();
    void buildTamperBranch();
    void buildCalibration();
    void drawWires();

    Controls m_controls;
};
