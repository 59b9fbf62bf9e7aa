#pragma once

#include "project/PinMap.h"

#include <QLabel>

class ProjectModel;

// The pin conflicts a page's settings take part in, in red beside its
// controls: "PA9: также вывод на странице Порты". A click on a conflict shows
// the page that sets the pin's other user. Hidden while there is none; it
// follows every change of the project.
class ConflictLine : public QLabel {
    Q_OBJECT

public:
    ConflictLine(ProjectModel& model, vornesk::project::PinPage page, QWidget* parent = nullptr);

private:
    void showConflicts();

    ProjectModel& m_model;
    vornesk::project::PinPage m_page;
    QString m_shown;
};
