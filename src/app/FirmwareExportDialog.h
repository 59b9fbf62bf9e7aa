#pragma once

#include "project/Project.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Файл → Экспорт прошивки…": the device, the pages that go in and the
// folder of a firmware tree. It edits a copy of the project's firmware
// section; the window writes it into the project when the user accepts.
class FirmwareExportDialog : public QDialog {
    Q_OBJECT

public:
    FirmwareExportDialog(const vornesk::project::Project& project, const QString& folder,
                         QWidget* parent = nullptr);

    vornesk::project::FirmwareSettings firmware() const;
    QString folder() const;

private:
    void chooseFolder();
    void updateOk();

    QComboBox* m_device = nullptr;
    std::vector<QCheckBox*> m_pages; // in the order of FirmwarePages()
    QLineEdit* m_folder = nullptr;
    QPushButton* m_ok = nullptr;
};
