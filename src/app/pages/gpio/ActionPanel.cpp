/*
 * Shows the list of actions and the name, port and start choice of the selected one, and reports
 * what the user does through signals. It stores no actions itself: the owner answers a signal by
 * reading typedName(), port() or atStart(), and shows its state again with setActions() and
 * setAction(). The signals it listens to on its own fields come from the user's input, so the
 * setters do not echo back to the owner.
 */
#include "pages/gpio/ActionPanel.h"

#include "widgets/InstanceList.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The letters must run on from 'A' without a gap, since port() and setAction() turn a letter into
// an index by subtraction. A longer list also needs the upper bound in setAction() raised.
constexpr char kPorts[] = "ABCDEFG";

// Shared by the constructor and showRefusal(), which puts it back once a refused name is accepted.
QString nameTip() {
    return QStringLiteral(
        "Имя функции в прошивке: латинские буквы, цифры и _, первой не цифра; у каждой функции "
        "своё");
}

} // namespace

ActionPanel::ActionPanel(const Names& names, QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(names.title, this);
    // The list shares the frame with the selected action's fields under it.
    m_actions = new InstanceList(
        {.title = {}, // the panel's frame bears it
         .list = names.list,
         .add = names.add,
         .remove = names.remove,
         .listTip = QStringLiteral("Функции %1, каждая своя функция прошивки со своим портом. Вкладка "
                                   "показывает и меняет выбранную; в файл входят все по порядку.")
                        .arg(names.what),
         .addTip = QStringLiteral("Новая функция %1 на порту выбранной группы выводов").arg(names.what),
         .removeTip = QStringLiteral("Удалить выбранную функцию %1 из прошивки").arg(names.what),
         .minimumCount = 0,
         .visibleRows = 3,
         .buttonsBeside = true,
         .framed = false},
        box);
    // The column beside the sub-page is narrower than a page's list: a long title ends in "…",
    // its tool tip holds it whole.
    QListWidget* list = m_actions->list();
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 26);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);

    m_name = named(new QLineEdit(box), names.name);
    m_name->setToolTip(nameTip());
    m_refusal = named(new QLabel(box), names.refusal);
    // The refusal quotes what was typed or pasted: shown as it is, never as HTML.
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    QPalette red = m_refusal->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_refusal->setPalette(red);
    m_refusal->hide();

    m_port = named(new QComboBox(box), names.port);
    for (const char* port = kPorts; *port; ++port)
        m_port->addItem(QStringLiteral("Порт %1").arg(QLatin1Char(*port)));
    m_port->setToolTip(QStringLiteral("Порт, с которым работает функция, независимо от групп выводов"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Имя:"), box));
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(m_port);
    // The reason takes two lines at most; their room is kept while there is none, so that nothing
    // below moves as the user types.
    m_refusal->setFixedHeight(m_refusal->fontMetrics().lineSpacing() * 2 + 2);
    QSizePolicy keepRoom = m_refusal->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_refusal->setSizePolicy(keepRoom);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(2);
    fields->addLayout(nameRow);
    fields->addWidget(m_refusal);
    // Without an object name for it the check box is not created and m_atStart stays null, so each
    // later use has to test it.
    if (names.atStart) {
        m_atStart = named(new QCheckBox(QStringLiteral("при запуске"), box), names.atStart);
        m_atStart->setToolTip(QStringLiteral("VorneskInit вызывает функцию сразу после GpioConfig: "
                                             "уровни выводов при старте платы"));
        fields->addWidget(m_atStart);
        // clicked, unlike toggled, is not sent when setAction() sets the tick from code.
        connect(m_atStart, &QCheckBox::clicked, this, &ActionPanel::atStartClicked);
    }
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(m_actions);
    inner->addLayout(fields);
    inner->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);

    connect(m_actions, &InstanceList::picked, this, &ActionPanel::actionPicked);
    connect(m_actions, &InstanceList::addClicked, this, &ActionPanel::addClicked);
    connect(m_actions, &InstanceList::removeClicked, this, &ActionPanel::removeClicked);
    // textEdited reports typing only, not setText(), so showing another action does not look like
    // an edit.
    connect(m_name, &QLineEdit::textEdited, this, &ActionPanel::nameEdited);
    connect(m_name, &QLineEdit::editingFinished, this, &ActionPanel::nameFinished);
    connect(m_port, &QComboBox::activated, this, &ActionPanel::portPicked);
}

// With nothing selected the fields are switched off but keep their last contents; setAction() is
// what fills them.
void ActionPanel::setActions(const QStringList& titles, int selected, bool canAdd) {
    m_actions->setInstances(titles, selected, canAdd);
    const bool any = selected >= 0;
    m_name->setEnabled(any);
    m_port->setEnabled(any);
    if (m_atStart)
        m_atStart->setEnabled(any);
}

void ActionPanel::setAction(const QString& name, char port, bool atStart) {
    // Setting the same text again would move the cursor to the end and drop the undo history while
    // the user is typing.
    if (m_name->text() != name) {
        const QSignalBlocker quiet(m_name);
        m_name->setText(name);
    }
    // Showing an action clears the refusal, so a reason that should be seen has to be given with
    // showRefusal() after this call.
    showRefusal({});
    const QSignalBlocker quietPort(m_port);
    // 'C' gives index 2; a letter outside A to G shows the first port.
    m_port->setCurrentIndex(port >= 'A' && port <= 'G' ? port - 'A' : 0);
    if (m_atStart) {
        const QSignalBlocker quietStart(m_atStart);
        m_atStart->setChecked(atStart);
    }
}

// The refusal shows in three places that change together: the label, the colour of the typed text
// and the field's tool tip. The normal colour comes from a fresh QPalette, because the field's own
// palette may still hold the red of an earlier refusal.
void ActionPanel::showRefusal(const QString& reason) {
    m_refusal->setText(reason);
    m_refusal->setVisible(!reason.isEmpty());
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::Text, reason.isEmpty() ? QPalette().color(QPalette::Text) : QColor(Qt::red));
    m_name->setPalette(palette);
    m_name->setToolTip(reason.isEmpty() ? nameTip() : reason);
}

QString ActionPanel::typedName() const {
    return m_name->text();
}

char ActionPanel::port() const {
    // A list without a current item has index -1, which is raised to 0 and so reads as 'A'; index
    // 3 gives 'D'.
    return static_cast<char>('A' + std::max(0, m_port->currentIndex()));
}

bool ActionPanel::atStart() const {
    // A kind of action without the start choice reads as false.
    return m_atStart && m_atStart->isChecked();
}
