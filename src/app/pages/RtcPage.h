#pragma once

#include "project/Project.h"
#include "rtc/RtcClock.h"

#include <QWidget>

class CodeView;
class RtcDiagram;

// The "RTC" page: the drawn RTC clock path with its live frequency labels
// above the generated initialisation, interrupt handler and access functions.
class RtcPage : public QWidget {
    Q_OBJECT

public:
    explicit RtcPage(QWidget* parent = nullptr);

    // Rewrites the memo from the controls as they stand; the window calls it
    // each time the page is shown.
    void generate();

    vornesk::project::RtcPageSettings settings() const;
    // Shows the settings without running a handler, then regenerates once.
    void setSettings(const vornesk::project::RtcPageSettings& settings);

signals:
    // The user changed a control of the page.
    void settingsChanged();

private:
    // Any change of the clock path or the interrupt choice: labels, then text (chk38Click).
    void onClockPathChanged();
    // The calibration value can be edited only while calibration is ticked (chk41Click).
    void onCalibrationTicked();

    void refreshLabels();
    vornesk::rtc::RtcSource selectedSource() const;

    RtcDiagram* m_diagram = nullptr;
    CodeView* m_memo = nullptr;
};
