#pragma once

#include "reference/PinoutTables.h"

#include <QWidget>

class QComboBox;
class QTableWidget;

// "Справка": the pin tables of the 48-pin package. The list above the grid
// chooses the device line; the grid is read-only and holds nothing but the
// chosen table.
class ReferencePage : public QWidget {
    Q_OBJECT

public:
    explicit ReferencePage(QWidget* parent = nullptr);

    void fillPinout100();
    void fillPinout103();

private:
    void cbb17Click(int index);
    void fillPinout(const vornesk::reference::PinTable& table);
    void setCell(int column, int row, const QString& text);

    QComboBox* m_lineSelector = nullptr;
    QTableWidget* m_grid = nullptr;
};
