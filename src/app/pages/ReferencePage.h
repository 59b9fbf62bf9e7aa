#pragma once

#include "project/Project.h"
#include "reference/PinoutTables.h"

#include <QWidget>

class ProjectModel;
class QComboBox;
class QTableWidget;

// "Справка": the pin tables of the 48-pin package. It shows the table of the
// project's device line; the list above the grid may choose the other line's
// for reading. The grid is read-only and holds nothing but the chosen table.
class ReferencePage : public QWidget {
    Q_OBJECT

public:
    ReferencePage(ProjectModel& model, QWidget* parent = nullptr);

    void fillPinout100();
    void fillPinout103();

private:
    using Project = vornesk::project::Project;

    void showProjectLine();
    void cbb17Click(int index);
    void fillPinout(const vornesk::reference::PinTable& table);
    void setCell(int column, int row, const QString& text);

    ProjectModel& m_model;
    QComboBox* m_lineSelector = nullptr;
    QTableWidget* m_grid = nullptr;
};
