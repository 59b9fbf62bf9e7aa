/*
 * Fills a table with the pins of the project's device and what they are used for. The model's
 * signals lead to showProject, which refreshes the device list at once but draws the table only
 * while the page is visible. Otherwise m_mapStale stays set and showEvent draws it later. A device
 * picked in the list takes the same path: it is written to the project, and the resulting signal
 * redraws the page.
 */
#include "pages/ReferencePage.h"

#include "Pages.h"
#include "ProjectModel.h"
#include "firmware/Devices.h"
#include "project/Firmware.h"
#include "widgets/CodeView.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <map>

using namespace vornesk::project;
namespace firmware = vornesk::firmware;

namespace {

// What the project uses a pin for comes right after its main function, where
// it is read without scrolling sideways.
enum Column { Number, Name, Tolerance, MainFunction, Use, Alternate, Remap, ColumnCount };

// The titles stand in the order of Column. A column added to the enum without a title here would
// still compile, with a null pointer in the last place and an empty header.
constexpr std::array<const char*, ColumnCount> kHeaders = {"№",
                                                           "Вывод",
                                                           "5 В",
                                                           "Функция после сброса",
                                                           "Используется",
                                                           "Альтернативные функции",
                                                           "После переназначения"};

// The first arg call fills both texts at once, so a percent sign in the name is not taken for a
// placeholder. 64 and 20 KiB give "флеш 64 КБ, ОЗУ 20 КБ".
QString DeviceEntry(const firmware::Device& device) {
    return QStringLiteral("%1 — корпус %2, флеш %3 КБ, ОЗУ %4 КБ")
        .arg(toQString(device.name), toQString(device.package))
        .arg(device.flashKiB)
        .arg(device.ramKiB);
}

// A use that belongs to a page is followed by the page's title in brackets; one without a page
// stands alone. Several uses are joined by "; ", and a pin with none gives an empty cell.
QString UsesText(const PackagePin& pin) {
    QStringList uses;
    for (const PinUse& use : pin.uses)
        uses.append(use.page ? QStringLiteral("%1 (%2)").arg(toQString(use.function),
                                                             toQString(PinPageTitle(*use.page)))
                             : toQString(use.function));
    return uses.join(QStringLiteral("; "));
}

} // namespace

ReferencePage::ReferencePage(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("ts7"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnl3"));
    panel->setFrameShape(QFrame::NoFrame);
    m_devices = named(new QComboBox(panel), "cbb17");
    m_devices->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_devices->setToolTip(QStringLiteral("Микроконтроллер платы: его корпус задаёт выводы карты. "
                                         "Он же устройство при экспорте прошивки."));
    m_package = named(new QLabel(panel), "lblPinMapNote");
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 4, 0, 4);
    panelLayout->addWidget(m_devices);
    panelLayout->addWidget(m_package, 1);

    m_grid = named(new QTableWidget(0, ColumnCount, this), "sg");
    m_grid->setFont(CodeView::codeFont());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Measured from the font set above, so setFont has to come first. One fixed height is enough
    // because the cells do not wrap.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    QStringList headers;
    for (const char* header : kHeaders)
        headers.append(QString::fromUtf8(header));
    m_grid->setHorizontalHeaderLabels(headers);
    QHeaderView* columns = m_grid->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    // Each column as wide as its texts; the last takes the rest of the width.
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the general call, which sets the mode of every section and would undo this
    // one.
    columns->setSectionResizeMode(Remap, QHeaderView::Stretch);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);

    // QComboBox emits activated for a user's choice only, so selecting the project's device in
    // showDevices does not come back here as an edit.
    connect(m_devices, &QComboBox::activated, this, &ReferencePage::deviceChosen);
    // Every change may move a pin, this page's own device choice too.
    connect(&m_model, &ProjectModel::changed, this, &ReferencePage::showProject);
    connect(&m_model, &ProjectModel::replaced, this, &ReferencePage::showProject);
    // The page is not visible yet, so this fills the device list and leaves the table to the first
    // showEvent.
    showProject();
}

void ReferencePage::showProject() {
    showDevices();
    showMapWhenVisible();
}

void ReferencePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page shown again without a change in between keeps its table and skips the work.
    if (m_mapStale)
        showMap();
}

void ReferencePage::showDevices() {
    const Project& project = m_model.project();
    const firmware::Device& chosen = ProjectDevice(project);
    // Clearing and refilling the list moves its current index; the blocker keeps the signals of
    // those steps from going out.
    const QSignalBlocker quiet(m_devices);
    // The entries depend only on the device line, so they are rebuilt on the first call or when
    // the line differs from the listed one. A new device of the same line only moves the
    // selection.
    if (m_devices->count() == 0 || m_listedLine != static_cast<int>(chosen.line)) {
        m_listedLine = static_cast<int>(chosen.line);
        m_devices->clear();
        for (const firmware::Device& device : firmware::Devices())
            if (device.line == chosen.line)
                m_devices->addItem(DeviceEntry(device), toQString(device.name));
    }
    // Looks the device up by the bare name stored as item data, not by the composed text. If the
    // name is not listed, findData gives -1 and nothing is selected.
    m_devices->setCurrentIndex(m_devices->findData(toQString(chosen.name)));
}

void ReferencePage::deviceChosen(int index) {
    const std::string name = m_devices->itemData(index).toString().toStdString();
    // Nothing is drawn here, because the model's changed signal calls showProject.
    m_model.change(this, QStringLiteral("устройство"), [&name](Project& p) { p.firmware.device = name; });
}

void ReferencePage::showMapWhenVisible() {
    // Set before the visibility test, so any number of changes made while the page is hidden cost
    // one drawing.
    m_mapStale = true;
    if (isVisible())
        showMap();
}

void ReferencePage::showMap() {
    m_mapStale = false;
    const PinMap map = MapPins(m_model.project());
    // The map may come without a device; the package name is then left empty and the pointer is
    // not followed.
    const QString package = map.device ? toQString(map.device->package) : QString();
    m_package->setText(map.conflicts.empty()
                           ? QStringLiteral("Корпус %1: конфликтов нет").arg(package)
                           : QStringLiteral("Корпус %1: конфликтов %2, они выделены красным")
                                 .arg(package)
                                 .arg(map.conflicts.size()));

    // Groups the conflict texts by pin, so a pin with two conflicts shows both in one tool tip,
    // one per line.
    std::map<std::string, QStringList> reasons;
    for (const PinConflict& conflict : map.conflicts)
        reasons[conflict.pin].append(toQString(conflict.text));

    // Cells of rows that remain are kept and reused. Going from 100 rows to 48 drops the last 52;
    // growing adds rows whose items do not exist yet and are created below.
    m_grid->setRowCount(static_cast<int>(map.pins.size()));
    for (int row = 0; row < static_cast<int>(map.pins.size()); ++row) {
        const PackagePin& pin = map.pins[static_cast<std::size_t>(row)];
        // The values stand in the order of Column, as the index is used for both. A pin number of
        // 0 or less gives an empty cell.
        const std::array<QString, ColumnCount> cells = {
            pin.number > 0 ? QString::number(pin.number) : QString(),
            toQString(pin.name),
            pin.fiveVoltTolerant ? QStringLiteral("FT") : QString(),
            toQString(pin.mainFunction),
            UsesText(pin),
            toQString(pin.alternate),
            toQString(pin.remap)};
        // Conflicts are looked up by port pin where there is one, and by the package pin's name
        // otherwise.
        const auto found = reasons.find(pin.portPin.empty() ? pin.name : pin.portPin);
        const QString tip = found == reasons.end() ? QString() : found->second.join(QLatin1Char('\n'));
        for (int column = 0; column < ColumnCount; ++column) {
            QTableWidgetItem* item = m_grid->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                m_grid->setItem(row, column, item);
            }
            item->setText(cells[static_cast<std::size_t>(column)]);
            item->setToolTip(pin.conflict ? tip : QString());
            // Items are reused, so the colour has to be reset as well as set. The empty QVariant
            // removes the stored red and lets the table's normal text colour return.
            if (pin.conflict)
                item->setForeground(Qt::red);
            else
                item->setData(Qt::ForegroundRole, QVariant());
        }
    }
}
