/*
 * Shows a list of titles with an add and a remove button and reports what the user does with them.
 * A click on either button changes no row here: it goes out as a signal, and the list changes only
 * when setInstances() is called with the new titles. That call also decides which buttons are
 * enabled, so it belongs after each change of the titles, the choice or the right to add.
 */
#include "widgets/InstanceList.h"

#include "widgets/Widgets.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QToolButton>

InstanceList::InstanceList(const Setup& setup, QWidget* parent)
    : QWidget(parent), m_minimumCount(setup.minimumCount) {
    // Bare, the list and buttons are children of this widget and `inner` is its own layout;
    // framed, `inner` belongs to the group box and a second layout holds that box.
    QWidget* box = setup.framed ? static_cast<QWidget*>(new QGroupBox(setup.title, this)) : this;
    m_list = named(new QListWidget(box), setup.list);
    m_list->setToolTip(setup.listTip);
    m_list->setFixedHeight(m_list->fontMetrics().height() * setup.visibleRows + 2 * m_list->frameWidth() + 4);
    // Beside its buttons the list takes what its row gives; over them, in a
    // column of its own, it is as wide as a title ("Канал 7: USART2_TX").
    const int letters = m_list->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    if (setup.buttonsBeside)
        m_list->setMinimumWidth(letters * 28);
    else
        m_list->setFixedWidth(letters * 22 + 2 * m_list->frameWidth());
    m_add = named(new QToolButton(box), setup.add);
    m_add->setText(QStringLiteral("Добавить"));
    m_add->setToolTip(setup.addTip);
    m_remove = named(new QToolButton(box), setup.remove);
    m_remove->setText(QStringLiteral("Удалить"));
    m_remove->setToolTip(setup.removeTip);

    auto* buttons = new QBoxLayout(setup.buttonsBeside ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    auto* inner =
        new QBoxLayout(setup.buttonsBeside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, box);
    inner->addWidget(m_list, 1);
    inner->addLayout(buttons);
    if (!setup.buttonsBeside)
        inner->addStretch();
    if (setup.framed) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box);
    } else {
        // Bare, it sits in its owner's frame, whose margins are already there.
        inner->setContentsMargins(0, 0, 0, 0);
    }

    // Qt reports row -1 when no row is current; that is no pick, so it stops here.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            emit picked(row);
    });
    connect(m_add, &QToolButton::clicked, this, &InstanceList::addClicked);
    connect(m_remove, &QToolButton::clicked, this, &InstanceList::removeClicked);
}

void InstanceList::setInstances(const QStringList& titles, int chosen, bool canAdd) {
    // Without the blocker setCurrentRow() would emit picked() as if the user had chosen the row.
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
    m_list->setCurrentRow(chosen);
    m_add->setEnabled(canAdd);
    // With a minimum of 1, a single title gives 1 > 1 and the button is off; two titles enable it
    // if a row is chosen.
    m_remove->setEnabled(titles.size() > m_minimumCount && chosen >= 0);
}
