#include "pages/ReferencePage.h"

#include "ProjectModel.h"
#include "widgets/CodeView.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

namespace ref = vornesk::reference;

constexpr int kPanelHeight = 33;
constexpr int kSelectorWidth = 417;
constexpr int kGridWidth = 817;
constexpr int kRowHeight = 18;
constexpr std::array<int, ref::kColumnCount> kColumnWidths = {31, 67, 41, 99, 343, 207};

// The memo font at 11 px: the column widths are measured for that size, so
// the longest alternate-function texts still fit their cells.
QFont gridFont() {
    QFont font = CodeView::codeFont();
    font.setPixelSize(11);
    return font;
}

} // namespace

ReferencePage::ReferencePage(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("ts7"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnl3"));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setFixedHeight(kPanelHeight);

    // Pick-only: a typed device name would match neither table.
    m_lineSelector = new QComboBox(panel);
    m_lineSelector->setObjectName(QStringLiteral("cbb17"));
    m_lineSelector->addItem(toQString(ref::kSelectorF100));
    m_lineSelector->addItem(toQString(ref::kSelectorF103));
    // 417 px holds the entries in the small Windows UI font; wider fonts get
    // the width the entries need, so that the package name is never cut off.
    m_lineSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QSize selectorSize = m_lineSelector->sizeHint();
    m_lineSelector->setGeometry(0, 4, std::max(kSelectorWidth, selectorSize.width()), selectorSize.height());

    m_grid = new QTableWidget(ref::kRowCount, ref::kColumnCount, this);
    m_grid->setObjectName(QStringLiteral("sg"));
    // A window narrower than the grid narrows it: the grid then scrolls
    // sideways itself, and its scroll bars stay inside the window.
    m_grid->setMaximumWidth(kGridWidth);
    m_grid->setMinimumWidth(0);
    m_grid->setFont(gridFont());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setShowGrid(true);
    m_grid->setWordWrap(false);

    QHeaderView* rows = m_grid->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    // Row 0 is the fixed header row. The horizontal header shows its texts so
    // that they stay in view while the pin rows scroll; the row itself keeps
    // them as cell (column, 0) but is not shown a second time.
    QHeaderView* columns = m_grid->horizontalHeader();
    columns->setFont(m_grid->font());
    columns->setFixedHeight(kRowHeight);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    for (int column = 0; column < ref::kColumnCount; ++column) {
        m_grid->setColumnWidth(column, kColumnWidths[column]);
        m_grid->setHorizontalHeaderItem(column, new QTableWidgetItem);
    }
    m_grid->setRowHidden(0, true);

    for (int row = 0; row < ref::kRowCount; ++row)
        for (int column = 0; column < ref::kColumnCount; ++column) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_grid->setItem(row, column, item);
        }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);

    connect(m_lineSelector, &QComboBox::activated, this, &ReferencePage::cbb17Click);
    // The table of the project's device line; the list may show the other
    // one for reading until the project's line changes.
    m_model.follow(
        this,
        [](const Project& before, const Project& now) { return before.clock.device != now.clock.device; },
        [this] { showProjectLine(); });
    showProjectLine();
}

void ReferencePage::showProjectLine() {
    const bool f103 = m_model.project().clock.deviceIsF103();
    m_lineSelector->setCurrentIndex(f103 ? 1 : 0);
    cbb17Click(f103 ? 1 : 0);
}

void ReferencePage::fillPinout100() {
    fillPinout(ref::PinoutF100());
}

void ReferencePage::fillPinout103() {
    fillPinout(ref::PinoutF103());
}

void ReferencePage::cbb17Click(int index) {
    if (index == 0)
        fillPinout100();
    else if (index == 1)
        fillPinout103();
}

void ReferencePage::fillPinout(const ref::PinTable& table) {
    const ref::PinGrid grid = ref::PinoutGrid(table);
    for (int row = 0; row < ref::kRowCount; ++row)
        for (int column = 0; column < ref::kColumnCount; ++column)
            setCell(column, row, toQString(grid[row][column]));
}

void ReferencePage::setCell(int column, int row, const QString& text) {
    m_grid->item(row, column)->setText(text);
    if (row == 0)
        m_grid->horizontalHeaderItem(column)->setText(text);
}
