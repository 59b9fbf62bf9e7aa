#pragma once

#include "project/PinMap.h"
#include "project/Project.h"

#include <QWidget>

class ProjectModel;
class QComboBox;
class QLabel;
class QTableWidget;

// "Справка": the pin map of the project's device. The list above the grid
// chooses the device among those of the project's line (the firmware's
// device, one undo step); the grid shows every pin of its package with the
// datasheet's functions and what the project uses it for, conflicts in red
// with their reasons as tool tips. The grid is read-only.
class ReferencePage : public QWidget {
    Q_OBJECT

public:
    ReferencePage(ProjectModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Project = vornesk::project::Project;

    void showProject();
    // The devices of the project's line, and the chosen one.
    void showDevices();
    void deviceChosen(int index);
    // Draws the map when the page is in view, or marks it to be drawn when it comes into view.
    void showMapWhenVisible();
    void showMap();

    ProjectModel& m_model;
    QComboBox* m_devices = nullptr;
    QLabel* m_package = nullptr;
    QTableWidget* m_grid = nullptr;
    bool m_mapStale = true;
    int m_listedLine = -1; // the line whose devices the list holds
};
