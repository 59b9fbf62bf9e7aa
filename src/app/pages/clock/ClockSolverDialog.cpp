/*
 * Gathers the wanted clocks into a ClockGoal, has SolveClock search for clock tree settings that
 * meet it, and lists what it finds, one solution per table row. Any change of the goal ends in
 * solve(), which replaces m_solutions and refills the table, so a row number is also the index
 * into m_solutions. startFrom() has to run before the dialog is of use, as it fills the HSE list
 * and starts the first search. apply() closes the dialog and passes on a copy of the selected
 * solution. Code that changes several controls blocks their signals and searches once the values
 * agree.
 */
#include "pages/clock/ClockSolverDialog.h"

#include "clock/ClockFields.h"
#include "clock/ClockLimits.h"
#include "text/NumberText.h"
#include "widgets/Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace vornesk::clock;

using vornesk::text::FreqTextToMHz;

namespace {

// The order is shared by position with the header labels in buildTable() and the cells in
// showSolutions(): a new column goes into all three at the same place, before kColumnCount.
enum Column { kExact, kSysclk, kHclk, kPclk1, kPclk2, kAdc, kUsb, kSource, kDividers, kFlash, kColumnCount };

// A frequency in MHz shown without trailing zeros: "72 МГц", "0,75 МГц".
class FrequencyBox : public QDoubleSpinBox {
public:
    // The upper bound of 999 keeps group separators out of the text, and the lower one keeps a
    // wanted frequency above zero.
    FrequencyBox(QWidget* parent, const char* name) : QDoubleSpinBox(parent) {
        setObjectName(QString::fromLatin1(name));
        setDecimals(4);
        setRange(0.001, 999);
        setSuffix(QStringLiteral(" МГц"));
    }

protected:
    // A point is taken for the decimal comma: "23.5" as "23,5".
    QValidator::State validate(QString& text, int& pos) const override {
        // Works on a copy, so the field keeps the point as the user typed it. The suffix holds no
        // point, so replacing over the whole text leaves it intact.
        QString typed = withLocalePoint(text);
        return QDoubleSpinBox::validate(typed, pos);
    }
    double valueFromText(const QString& text) const override {
        return QDoubleSpinBox::valueFromText(withLocalePoint(text));
    }
    void fixup(QString& text) const override {
        text = withLocalePoint(text);
        QDoubleSpinBox::fixup(text);
    }
    // With four decimals and a decimal comma, 72 is first "72,0000", then "72," and last "72",
    // while 0.75 stops at "0,75". Zeros are cut only when there is a decimal point, or a whole
    // number such as 100 would lose its own.
    QString textFromValue(double value) const override {
        QString text = locale().toString(value, 'f', decimals());
        const QString point = locale().decimalPoint();
        if (text.contains(point)) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(point.size());
        }
        return text;
    }

private:
    QString withLocalePoint(QString text) const {
        const QString point = locale().decimalPoint();
        return point == QStringLiteral(".") ? text : text.replace(QLatin1Char('.'), point);
    }
};

// The most the line allows the clock: where the wanted values start.
double MaxOf(bool f103, ClockSignal signal) {
    // The result of FindLimit is dereferenced at once, so the signal must have a limit in both
    // lines; that holds for any clock added to wantedClocks() too.
    return static_cast<double>(FindLimit(f103, signal)->maxMHz);
}

} // namespace

// buildGoal() connects its controls to solve(), which uses the label, the table and the button
// created after it. So nothing in the constructor may change a connected control; the first search
// is left to startFrom().
ClockSolverDialog::ClockSolverDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgClockSolver"));
    setWindowTitle(QStringLiteral("Подобрать тактирование"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildGoal());

    m_why = named(new QLabel(this), "lblSolveWhy");
    m_why->setWordWrap(true);
    // A refusal quotes the typed frequency: shown as it is, never as HTML.
    m_why->setTextFormat(Qt::PlainText);
    QPalette pal = m_why->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    m_why->setPalette(pal);
    layout->addWidget(m_why);

    buildTable();
    layout->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_apply =
        named(buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::AcceptRole), "btnSolveApply");
    m_apply->setToolTip(QStringLiteral("Выставить выбранный вариант на диаграмме"));
    QPushButton* close =
        named(buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole), "btnSolveClose");
    // Enter in a frequency box must not apply a setting the user has not looked at.
    for (QPushButton* button : {m_apply, close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The button box's own accepted signal is not connected: apply() itself closes the dialog, and
    // only when a row is chosen.
    connect(m_apply, &QPushButton::clicked, this, &ClockSolverDialog::apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(980, 440);
}

QWidget* ClockSolverDialog::buildGoal() {
    auto* goal = new QWidget(this);
    auto* grid = new QGridLayout(goal);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;

    // The order of the items counts: index 1 means F103 in startFrom(), deviceChanged() and
    // goal().
    m_device = named(new QComboBox(goal), "cbbSolveDevice");
    m_device->addItems({QStringLiteral("STM32F100xx"), QStringLiteral("STM32F103xx")});
    grid->addWidget(new QLabel(QStringLiteral("Линейка:"), goal), row, 0);
    grid->addWidget(m_device, row++, 1, Qt::AlignLeft);

    m_fromHse = named(new QRadioButton(QStringLiteral("HSE"), goal), "rbSolveHse");
    m_hse = named(new QComboBox(goal), "cbbSolveHse");
    m_fromHsi = named(new QRadioButton(QStringLiteral("HSI 8 МГц"), goal), "rbSolveHsi");
    auto* sources = new QButtonGroup(goal);
    sources->addButton(m_fromHse);
    sources->addButton(m_fromHsi);
    // Checked before the connections below are made, so that no search starts while the dialog is
    // half built.
    m_fromHse->setChecked(true);
    auto* source = new QHBoxLayout;
    source->addWidget(m_fromHse);
    source->addWidget(m_hse);
    source->addSpacing(16);
    source->addWidget(m_fromHsi);
    source->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Источник:"), goal), row, 0);
    grid->addLayout(source, row++, 1);

    m_sysclk = new FrequencyBox(goal, "sbSolveSysclk");
    grid->addWidget(new QLabel(QStringLiteral("SYSCLK:"), goal), row, 0);
    grid->addWidget(m_sysclk, row++, 1, Qt::AlignLeft);

    m_usb = named(new QCheckBox(QStringLiteral("USB ровно 48 МГц"), goal), "chkSolveUsb");
    grid->addWidget(m_usb, row++, 1);

    // Each optional goal: a box that asks for it and the frequency.
    const struct {
        // Addresses of the member pointers, through which the loop stores each widget it creates
        // in its field.
        QCheckBox** on;
        QDoubleSpinBox** box;
        const char* caption;
        const char* checkName;
        const char* boxName;
    } optional[] = {{&m_pclk1On, &m_pclk1, "PCLK1:", "chkSolvePclk1", "sbSolvePclk1"},
                    {&m_pclk2On, &m_pclk2, "PCLK2:", "chkSolvePclk2", "sbSolvePclk2"},
                    {&m_adcOn, &m_adcMax, "ADCCLK не выше:", "chkSolveAdc", "sbSolveAdc"}};
    for (const auto& o : optional) {
        *o.on = named(new QCheckBox(QString::fromUtf8(o.caption), goal), o.checkName);
        *o.box = new FrequencyBox(goal, o.boxName);
        (*o.box)->setEnabled(false);
        // A disabled box keeps its number, so ticking the goal again brings the old wish back;
        // goal() reads the box only while it is ticked.
        connect(*o.on, &QCheckBox::toggled, *o.box, &QWidget::setEnabled);
        connect(*o.on, &QCheckBox::toggled, this, &ClockSolverDialog::solve);
        connect(*o.box, &QDoubleSpinBox::valueChanged, this, &ClockSolverDialog::solve);
        grid->addWidget(*o.on, row, 0);
        grid->addWidget(*o.box, row++, 1, Qt::AlignLeft);
    }
    grid->setColumnStretch(1, 1);

    // activated comes from a user's pick only, so startFrom() has to call deviceChanged() itself
    // after setting the index.
    connect(m_device, &QComboBox::activated, this, &ClockSolverDialog::deviceChanged);
    connect(m_hse, &QComboBox::activated, this, &ClockSolverDialog::solve);
    // The two radio buttons exclude each other, so a pick of either one toggles m_fromHse, and
    // listening to it alone is enough.
    connect(m_fromHse, &QRadioButton::toggled, m_hse, &QWidget::setEnabled);
    connect(m_fromHse, &QRadioButton::toggled, this, &ClockSolverDialog::solve);
    connect(m_sysclk, &QDoubleSpinBox::valueChanged, this, &ClockSolverDialog::solve);
    connect(m_usb, &QCheckBox::toggled, this, &ClockSolverDialog::solve);
    return goal;
}

void ClockSolverDialog::buildTable() {
    m_table = named(new QTableWidget(0, kColumnCount, this), "tblSolutions");
    m_table->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("SYSCLK"), QStringLiteral("HCLK"), QStringLiteral("PCLK1"),
         QStringLiteral("PCLK2"), QStringLiteral("ADCCLK"), QStringLiteral("USBCLK"),
         QStringLiteral("SYSCLK от"), QStringLiteral("Делители"), QStringLiteral("FLASH")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The double click has already made its row the current one, which is where apply() looks.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &ClockSolverDialog::apply);
}

// Only the first call sets the wanted clocks; later ones leave them to deviceChanged(). That call
// must come before the crystal is picked, because it refills the HSE list. A crystal the list does
// not have falls back to its first item. The last solve() is needed because deviceChanged()
// searched with the crystal chosen before.
void ClockSolverDialog::startFrom(bool deviceIsF103, int hseMHz) {
    if (!m_started) {
        // The wanted clocks start at the line's maxima.
        m_started = true;
        for (const auto& [box, signal] : wantedClocks()) {
            const QSignalBlocker quiet(box);
            box->setValue(MaxOf(deviceIsF103, signal));
        }
    }
    m_device->setCurrentIndex(deviceIsF103 ? 1 : 0);
    deviceChanged();
    const QSignalBlocker quiet(m_hse);
    m_hse->setCurrentIndex(qMax(m_hse->findData(hseMHz), 0));
    solve();
}

std::vector<std::pair<QDoubleSpinBox*, ClockSignal>> ClockSolverDialog::wantedClocks() const {
    return {{m_sysclk, ClockSignal::SysClk},
            {m_pclk1, ClockSignal::Pclk1},
            {m_pclk2, ClockSignal::Pclk2},
            {m_adcMax, ClockSignal::AdcClk}};
}

void ClockSolverDialog::deviceChanged() {
    const bool f103 = m_device->currentIndex() == 1;
    // A wanted clock that still holds the other line's maximum takes this
    // line's; one the user has set stays.
    for (const auto& [box, signal] : wantedClocks()) {
        // With maxima of 72 and 24, say, a box at 72 drops to 24 on a change to the lower line,
        // while one at 50 stays at 50 even though it is over the new limit. A value the user typed
        // that happens to equal the other line's maximum is replaced as well.
        if (box->value() == MaxOf(!f103, signal)) {
            const QSignalBlocker quiet(box);
            box->setValue(MaxOf(f103, signal));
        }
    }
    // Read before the list is cleared, so that the crystal survives a change of line if the new
    // list has it too; otherwise 8 MHz is chosen.
    const QVariant hse = m_hse->currentData();
    {
        const QSignalBlocker quiet(m_hse);
        m_hse->clear();
        // The data of each item is an int in whole MHz, the type that startFrom() and goal() look
        // up and read; an item whose text gives no frequency carries 0.
        for (const std::string& item : HseItems(f103))
            m_hse->addItem(toQString(ReadoutMHzText(item)),
                           static_cast<int>(FreqTextToMHz(item).value_or(0)));
        const int kept = m_hse->findData(hse);
        m_hse->setCurrentIndex(kept >= 0 ? kept : m_hse->findData(8));
    }
    {
        // The tick is removed as well as disabled, since goal() reads it without asking whether
        // the box is enabled. The blocker leaves the search to the one solve() at the end.
        const QSignalBlocker quiet(m_usb);
        m_usb->setEnabled(f103);
        if (!f103)
            m_usb->setChecked(false);
        m_usb->setToolTip(f103 ? QString() : QStringLiteral("У STM32F100xx нет USB"));
    }
    m_table->setColumnHidden(kUsb, !f103);
    m_table->setColumnHidden(kFlash, !f103);
    solve();
}

// An optional goal that is not ticked keeps the default of ClockGoal. The crystal is filled in
// even when HSI is the source; an empty list gives 0.
ClockGoal ClockSolverDialog::goal() const {
    ClockGoal goal;
    goal.deviceIsF103 = m_device->currentIndex() == 1;
    goal.fromHse = m_fromHse->isChecked();
    goal.hseMHz = m_hse->currentData().toInt();
    goal.sysclkMHz = m_sysclk->value();
    goal.usb48 = m_usb->isChecked();
    if (m_pclk1On->isChecked())
        goal.pclk1MHz = m_pclk1->value();
    if (m_pclk2On->isChecked())
        goal.pclk2MHz = m_pclk2->value();
    if (m_adcOn->isChecked())
        goal.adcMaxMHz = m_adcMax->value();
    return goal;
}

// A failed search empties the list and shows the error. A successful one may still bring a reason
// why no solution is exact; with no text the label is hidden.
void ClockSolverDialog::solve() {
    const auto result = SolveClock(goal());
    m_solutions = result ? result->solutions : std::vector<ClockSolution>{};
    m_why->setText(toQString(result ? result->whyNotExact : result.error()));
    m_why->setVisible(!m_why->text().isEmpty());
    showSolutions();
}

void ClockSolverDialog::showSolutions() {
    m_table->setRowCount(static_cast<int>(m_solutions.size()));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const ClockSolution& s = m_solutions[static_cast<std::size_t>(row)];
        const ClockTree& t = s.tree;
        // The cell drops everything up to the first space: "a b c" becomes "b c". Without a space,
        // find gives npos, npos + 1 wraps round to 0, and the whole text stays.
        const std::string flash = FlashText(s);
        const std::string cells[kColumnCount] = {s.exact ? "точно" : "близко",
                                                 ReadoutMHzText(t.sysClk.text),
                                                 ReadoutMHzText(t.hclk.text),
                                                 ReadoutMHzText(t.pclk1.text),
                                                 ReadoutMHzText(t.pclk2.text),
                                                 ReadoutMHzText(t.adcClk.text),
                                                 s.mhz.usbclk > 0 ? ReadoutMHzText(t.usbClk.text) : "—",
                                                 SourceText(s.settings),
                                                 DividersText(s.settings),
                                                 flash.empty() ? flash : flash.substr(flash.find(' ') + 1)};
        // setItem deletes the item that was in the cell, so rows left from the last search need no
        // clearing. Hidden columns are filled too.
        for (int column = 0; column < kColumnCount; ++column)
            m_table->setItem(row, column, new QTableWidgetItem(toQString(cells[column])));
    }
    m_table->resizeColumnsToContents();
    // Selecting the first row also makes it current, so the apply button works without a click in
    // the table.
    if (m_table->rowCount() > 0)
        m_table->selectRow(0);
    m_apply->setEnabled(m_table->rowCount() > 0);
}

void ClockSolverDialog::apply() {
    const int row = m_table->currentRow();
    if (row < 0 || row >= static_cast<int>(m_solutions.size()))
        return;
    // A copy, because a slot run by accept() or applyRequested may start a new search, which
    // replaces m_solutions.
    const ClockSolution chosen = m_solutions[static_cast<std::size_t>(row)];
    accept();
    emit applyRequested(chosen);
}
