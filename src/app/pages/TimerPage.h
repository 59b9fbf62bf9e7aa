#pragma once

#include "project/Project.h"

#include <QWidget>

#include <functional>
#include <vector>

class CodeView;
class InstanceList;
class ProjectModel;
class QScrollArea;
class TimerDiagram;

// The "Таймеры" page: the project's timers in a list beside the memo with
// the code of the selected one, under the drawn timer with its clock from
// the bus (the ×2 rule said), its prescaler and auto-reload as the solver
// finds them, and the settings of its use. Every change of a control
// rewrites the code; a change of the clock re-plans the timer. Which timer is
// selected is the window's, not the project's: picking one changes nothing to
// undo or save.
class TimerPage : public QWidget {
    Q_OBJECT

public:
    TimerPage(ProjectModel& model, QWidget* parent = nullptr);
    ~TimerPage() override;

    // The read-outs, the list's titles and the memo from the project.
    void generate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Project = vornesk::project::Project;
    using Settings = vornesk::timer::TimerSettings;

    void connectControls();
    void connectChannelRows();
    void connectUseSettings();
    // The selected timer; with none a new one's settings, shown greyed.
    const Settings& shown() const;
    // A change of the selected timer made with a control of this page: one
    // undo step, then the read-outs and the code.
    void edit(const QString& what, const std::function<void(Settings&)>& change);
    // The same for a number being typed: one step once the typing ends.
    void type(const QString& what, const std::function<void(Settings&)>& change);
    // Shows the project's timer in every control without running a handler,
    // then regenerates once.
    void showProject();
    void showList();
    // The device's timers in the timer list, a taken one greyed with the reason.
    void showTimerChoices();
    void showMappings();
    void showAvailability();
    void addTimer();
    void removeTimer();
    void onTimerChosen(int index);

    ProjectModel& m_model;
    InstanceList* m_timers = nullptr; // lstTimers
    QScrollArea* m_scroll = nullptr;  // scrollTimer: greyed while the list is empty
    TimerDiagram* m_diagram = nullptr;
    CodeView* m_memo = nullptr; // mmoTimer
    int m_selected = -1;        // in the project's list; -1 while it is empty
    // The timer numbers cbbTimer lists, in its order: the device's timers.
    std::vector<int> m_choices;
};
