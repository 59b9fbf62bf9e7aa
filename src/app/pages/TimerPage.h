#pragma once

#include <QWidget>

class CodeView;
class ProjectModel;

// The "Таймеры" page: the project's timers and the generated code of the
// one in view.
class TimerPage : public QWidget {
    Q_OBJECT

public:
    TimerPage(ProjectModel& model, QWidget* parent = nullptr);

    void generate();

private:
    ProjectModel& m_model;
    CodeView* m_memo = nullptr;
};
