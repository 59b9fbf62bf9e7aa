#include "pages/gpio/ActionPanel.h"

#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Room for three actions; more scroll.
constexpr int kVisibleRows = 3;
constexpr char kPorts[] = "ABCDEFG";

QString nameTip() {
    return QStringLiteral(
        "Имя функции в прошивке: латинские буквы, цифры и _, первой не цифра; у каждой функции "
        "своё");
}

} // namespace

ActionPanel::ActionPanel(const Names& names, QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(names.title, this);
    m_list = named(new QListWidget(box), names.list);
    m_list->setToolTip(QStringLiteral("Функции %1, каждая своя функция прошивки со своим портом. Вкладка "
                                      "показывает и меняет выбранную; в файл входят все по порядку.")
                           .arg(names.what));
    m_list->setFixedHeight(m_list->fontMetrics().height() * kVisibleRows + 2 * m_list->frameWidth() + 4);
    m_list->setMinimumWidth(m_list->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 26);
    // A long title ends in "…"; its tool tip holds it whole.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_add = named(new QToolButton(box), names.add);
    m_add->setText(QStringLiteral("Добавить"));
    m_add->setToolTip(QStringLiteral("Новая функция %1 на порту выбранной группы выводов").arg(names.what));
    m_remove = named(new QToolButton(box), names.remove);
    m_remove->setText(QStringLiteral("Удалить"));
    m_remove->setToolTip(QStringLiteral("Удалить выбранную функцию %1 из прошивки").arg(names.what));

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

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(buttons);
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
    if (names.atStart) {
        m_atStart = named(new QCheckBox(QStringLiteral("при запуске"), box), names.atStart);
        m_atStart->setToolTip(QStringLiteral("VorneskInit вызывает функцию сразу после GpioConfig: "
                                             "уровни выводов при старте платы"));
        fields->addWidget(m_atStart);
        connect(m_atStart, &QCheckBox::clicked, this, &ActionPanel::atStartClicked);
    }
    auto* inner = new QVBoxLayout(box);
    inner->addLayout(top);
    inner->addLayout(fields);
    inner->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            emit actionPicked(row);
    });
    connect(m_add, &QToolButton::clicked, this, &ActionPanel::addClicked);
    connect(m_remove, &QToolButton::clicked, this, &ActionPanel::removeClicked);
    connect(m_name, &QLineEdit::textEdited, this, &ActionPanel::nameEdited);
    connect(m_name, &QLineEdit::editingFinished, this, &ActionPanel::nameFinished);
    connect(m_port, &QComboBox::activated, this, &ActionPanel::portPicked);
}

void ActionPanel::setActions(const QStringList& titles, int selected, bool canAdd) {
    const QSignalBlocker quiet(m_list);
    if (m_list->count() != titles.size()) {
        m_list->clear();
        m_list->addItems(titles);
    } else {
        for (int i = 0; i < titles.size(); ++i)
            if (m_list->item(i)->text() != titles[i])
                m_list->item(i)->setText(titles[i]);
    }
    for (int i = 0; i < titles.size(); ++i)
        m_list->item(i)->setToolTip(titles[i]);
    m_list->setCurrentRow(selected);
    m_add->setEnabled(canAdd);
    const bool any = selected >= 0;
    m_remove->setEnabled(any);
    m_name->setEnabled(any);
    m_port->setEnabled(any);
    if (m_atStart)
        m_atStart->setEnabled(any);
}

void ActionPanel::setAction(const QString& name, char port, bool atStart) {
    if (m_name->text() != name) {
        const QSignalBlocker quiet(m_name);
        m_name->setText(name);
    }
    showRefusal({});
    const QSignalBlocker quietPort(m_port);
    m_port->setCurrentIndex(port >= 'A' && port <= 'G' ? port - 'A' : 0);
    if (m_atStart) {
        const QSignalBlocker quietStart(m_atStart);
        m_atStart->setChecked(atStart);
    }
}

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
    return static_cast<char>('A' + std::max(0, m_port->currentIndex()));
}

bool ActionPanel::atStart() const {
    return m_atStart && m_atStart->isChecked();
}
