/*
 * Lays out a form for a device, a set of pages and a target folder, fills it from the project, and
 * hands the choices back without touching the project or the disk. The constructor fills the
 * widgets, and firmware() and folder() read them back when the caller asks. The page boxes in
 * m_pages line up by index with FirmwarePages(), so the two must keep the same order. The write
 * button follows the folder field through updateOk().
 */
#include "FirmwareExportDialog.h"

#include "firmware/Devices.h"
#include "project/Firmware.h"
#include "project/ProjectSubjects.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using vornesk::project::FirmwareSettings;
using vornesk::project::Project;

namespace {

QString DeviceText(const vornesk::firmware::Device& device) {
    return QStringLiteral("%1 — %2 КиБ Flash, %3 КиБ ОЗУ, %4")
        .arg(toQString(device.name))
        .arg(device.flashKiB)
        .arg(device.ramKiB)
        .arg(toQString(device.package));
}

} // namespace

FirmwareExportDialog::FirmwareExportDialog(const Project& project, const QString& folder, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("firmwareExport"));
    setWindowTitle(QStringLiteral("Экспорт прошивки"));

    // The devices of the project's line; the project's own, or the line's default, chosen.
    m_device = new QComboBox(this);
    m_device->setObjectName(QStringLiteral("cbbFirmwareDevice"));
    const auto line =
        project.clock.deviceIsF103() ? vornesk::firmware::Line::F103 : vornesk::firmware::Line::F100;
    const auto chosen = vornesk::project::FirmwareDevice(project);
    // The project may have no usable device, in which case the default of its line is preselected
    // instead.
    const std::string_view chosenName =
        chosen ? (*chosen)->name : vornesk::firmware::DefaultDevice(line).name;
    for (const vornesk::firmware::Device& device : vornesk::firmware::Devices()) {
        if (device.line != line)
            continue;
        // The long text is for the reader; the item's data holds the bare device name, which
        // firmware() reads back.
        m_device->addItem(DeviceText(device), toQString(device.name));
        if (device.name == chosenName)
            m_device->setCurrentIndex(m_device->count() - 1);
    }

    // One box per page, "chkFirmwareGpio" for "gpio".
    auto* pages = new QVBoxLayout;
    for (const vornesk::project::FirmwarePage& page : vornesk::project::FirmwarePages()) {
        // The first letter is raised to fit the object name, so the key must not be empty.
        QString key = QString::fromLatin1(page.key);
        key[0] = key[0].toUpper();
        auto* box = new QCheckBox(toQString(page.title), this);
        box->setObjectName(QStringLiteral("chkFirmware") + key);
        // page.chosen is a pointer to a flag in FirmwareSettings. firmware() writes through the
        // same pointer, so a new page needs no code of its own here.
        box->setChecked(project.firmware.*page.chosen);
        pages->addWidget(box);
        m_pages.push_back(box);
    }

    m_folder = new QLineEdit(folder, this);
    m_folder->setObjectName(QStringLiteral("edtFirmwareFolder"));
    auto* browse = new QPushButton(QStringLiteral("Обзор…"), this);
    browse->setObjectName(QStringLiteral("btnFirmwareFolder"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);

    auto* note =
        new QLabel(QStringLiteral("generated/ в этой папке Ворнеск переписывает при каждом экспорте. "
                                  "CMakeLists.txt, cmake/arm-none-eabi.cmake и src/main.c — ваши: "
                                  "они пишутся, только если их нет.\nСборка: cmake -B build --toolchain "
                                  "cmake/arm-none-eabi.cmake && cmake --build build"),
                   this);
    note->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Устройство:"), m_device);
    form->addRow(QStringLiteral("Страницы:"), pages);
    form->addRow(QStringLiteral("Папка:"), folderRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("Записать"));
    m_ok->setObjectName(QStringLiteral("btnFirmwareWrite"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &FirmwareExportDialog::chooseFolder);
    connect(m_folder, &QLineEdit::textChanged, this, &FirmwareExportDialog::updateOk);
    // The field got its text before textChanged was connected, so the button's first state has to
    // be set by hand.
    updateOk();
}

FirmwareSettings FirmwareExportDialog::firmware() const {
    // Starts from fresh settings with just the device set, then copies the state of box i to the
    // flag of page i.
    FirmwareSettings chosen{.device = m_device->currentData().toString().toStdString()};
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        chosen.*vornesk::project::FirmwarePages()[i].chosen = m_pages[i]->isChecked();
    return chosen;
}

QString FirmwareExportDialog::folder() const {
    // Trimmed here, so a folder typed as spaces counts as empty in updateOk() too.
    return m_folder->text().trimmed();
}

void FirmwareExportDialog::chooseFolder() {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Папка прошивки"), folder());
    // A cancelled folder dialog returns an empty string, and the typed folder stays.
    if (!chosen.isEmpty())
        m_folder->setText(chosen);
}

void FirmwareExportDialog::updateOk() {
    m_ok->setEnabled(!folder().isEmpty());
}
