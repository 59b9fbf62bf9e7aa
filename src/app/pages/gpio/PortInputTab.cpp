/*
 * Builds a pin list beside four radio buttons, one for each way of reading a port. The widgets
 * themselves hold the state: pin() and statement() read the list and the button group back, and
 * setChoice() writes them. The pin list reports through a signal that only a user's pick raises,
 * while programmed changes are kept silent by blocking this tab's own signals.
 */
#include "pages/gpio/PortInputTab.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "widgets/Widgets.h"

using vornesk::gpio::InputStatement;

namespace {

struct Statement {
    const char* name;
    const char* caption;
    InputStatement statement;
    const char* tip;
};

// One row per radio button, from top to bottom. The statement value doubles as the button's id in
// the group.
constexpr Statement kStatements[] = {
    {"rb20", "Проверить пин порта на 1", InputStatement::TestPinHigh,
     "Условие if, истинное, когда на выбранном выводе 1: бит GPIOx_IDR."},
    {"rb21", "Проверить пин порта на 0", InputStatement::TestPinLow,
     "Условие if, истинное, когда на выбранном выводе 0: бит GPIOx_IDR."},
    {"rb22", "Прочитать пин порта", InputStatement::ReadPin,
     "Уровень выбранного вывода как число 0 или 1 из GPIOx_IDR."},
    {"rb23", "Прочитать порт", InputStatement::ReadPort, "Все 16 выводов порта одним чтением GPIOx_IDR."},
};

} // namespace

PortInputTab::PortInputTab(QWidget* parent) : QWidget(parent) {
    auto* pinGroup = new QGroupBox(QStringLiteral("Выбор пина"), this);
    auto* pinLayout = new QVBoxLayout(pinGroup);
    m_pin = new QComboBox(pinGroup);
    m_pin->setObjectName(QStringLiteral("cbb18"));
    // Added in order from 0, so the list index is the pin number; pin() and setChoice() depend on
    // that.
    for (int pin = 0; pin < 16; ++pin)
        m_pin->addItem(QStringLiteral("Пин %1").arg(pin));
    m_pin->setMaxVisibleItems(16);
    m_pin->setToolTip(
        QStringLiteral("Вывод порта выбранной функции чтения, который она читает или проверяет."));
    pinLayout->addWidget(m_pin);
    pinLayout->addStretch();
    connect(m_pin, &QComboBox::activated, this, &PortInputTab::pinPicked);

    auto* statementFrame = new QGroupBox(this);
    auto* statementLayout = new QVBoxLayout(statementFrame);
    m_statements = new QButtonGroup(this);
    for (const Statement& entry : kStatements) {
        auto* button = new QRadioButton(QString::fromUtf8(entry.caption), statementFrame);
        named(button, entry.name);
        button->setToolTip(QString::fromUtf8(entry.tip));
        // Set before the handler below is connected, so the default choice is not announced.
        button->setChecked(entry.statement == InputStatement::TestPinHigh);
        m_statements->addButton(button, static_cast<int>(entry.statement));
        statementLayout->addWidget(button);
    }
    statementLayout->addStretch();
    onChecked(m_statements, this, [this] { emit statementClicked(); });

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pinGroup, 0, Qt::AlignTop);
    layout->addWidget(statementFrame);
    layout->addStretch();
}

int PortInputTab::pin() const {
    return m_pin->currentIndex();
}

// Exactly one button is checked from construction on, so the id converts back to a statement.
InputStatement PortInputTab::statement() const {
    return static_cast<InputStatement>(m_statements->checkedId());
}

// Blocking the tab, not the buttons, lets the exclusive group still clear the old button. A
// statement without a button leaves the previous one selected.
void PortInputTab::setChoice(int pin, InputStatement statement) {
    const QSignalBlocker blocker(this);
    m_pin->setCurrentIndex(pin);
    if (QAbstractButton* button = m_statements->button(static_cast<int>(statement)))
        button->setChecked(true);
}
