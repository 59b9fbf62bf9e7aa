#pragma once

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

    // Rewrites the memo from the controls and the labels as they stand; the
    // window calls it each time the page is shown.
    void generate();

    // Any change of the clock path or the interrupt choice: labels, then text.
    void chk38Click();
    // The calibration value can be edited only while calibration is ticked.
    void chk41Click();

private:
    void refreshLabels();
    vornesk::rtc::RtcSource selectedSource() const;

    RtcDiagram* m_diagram = nullptr;
    CodeView* m_memo = nullptr;
};
