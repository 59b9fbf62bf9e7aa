#pragma once

#include "project/Project.h"
#include "rtc/RtcClock.h"

#include <QWidget>

#include <functional>

class CodeView;
class QCheckBox;
class QScrollArea;
class ProjectModel;
class RtcDiagram;

// The "RTC" page: the drawn RTC clock path with its live frequency labels
// above the generated initialisation, interrupt handler and access functions.
// The chip has one RTC: a box above the drawing says whether the project
// uses it, where the other peripheral pages have a list.
class RtcPage : public QWidget {
    Q_OBJECT

public:
    RtcPage(ProjectModel& model, QWidget* parent = nullptr);

    // Rewrites the memo from the project; each time the page is shown too.
    void generate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Project = vornesk::project::Project;

    void connectControls();
    // A change of the clock path or the interrupt choice made with a control
    // of this page: the project, then the labels and the text (chk38Click).
    void edit(const QString& what, const std::function<void(Project&)>& change);
    // Shows the project's RTC settings and crystal without running a
    // handler, then regenerates once.
    void showProject();
    void showCrystals();
    // The calibration value can be edited only while calibration is ticked (chk41Click).
    void onCalibrationTicked();

    void refreshLabels();

    ProjectModel& m_model;
    QCheckBox* m_used = nullptr;      // chkRtcUsed
    QScrollArea* m_drawing = nullptr; // greyed while the RTC is not used
    RtcDiagram* m_diagram = nullptr;
    CodeView* m_memo = nullptr;
};
