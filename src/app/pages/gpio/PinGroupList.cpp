/*
 * Shows a list of titles with add and remove buttons and reports the user's actions as signals. It
 * changes no groups itself: whoever handles the signals passes the new state back through
 * setGroups(), which refreshes rows, selection and buttons together.
 */
#include "pages/gpio/PinGroupList.h"

#include "widgets/Widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Room for three groups; more scroll.
constexpr int kVisibleRows = 3;

} // namespace

PinGroupList::PinGroupList(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(QStringLiteral("Группы выводов"), this);
    m_list = named(new QListWidget(box), "lstPinGroups");
    m_list->setToolTip(QStringLiteral("Выводы с одним режимом на одном порту. Страница показывает и меняет "
                                      "выбранную группу; в файл конфигурации входят все группы по порядку."));
    // Rows of text, the frame on both edges and 4 spare pixels: a 16-pixel font and a 1-pixel
    // frame give 48 + 2 + 4 = 54.
    m_list->setFixedHeight(m_list->fontMetrics().height() * kVisibleRows + 2 * m_list->frameWidth() + 4);
    m_list->setMinimumWidth(m_list->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 28);
    m_add = named(new QToolButton(box), "btnAddPinGroup");
    m_add->setText(QStringLiteral("Добавить"));
    m_add->setToolTip(QStringLiteral("Новая группа без выводов, на порту со свободными выводами"));
    m_remove = named(new QToolButton(box), "btnRemovePinGroup");
    m_remove->setText(QStringLiteral("Удалить"));
    m_remove->setToolTip(QStringLiteral("Удалить выбранную группу; её выводы больше не настраиваются"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    auto* inner = new QHBoxLayout(box);
    inner->addWidget(m_list, 1);
    inner->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);

    // The row is -1 when the list has no current item, and then there is no group to report.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            emit groupPicked(row);
    });
    connect(m_add, &QToolButton::clicked, this, &PinGroupList::addClicked);
    connect(m_remove, &QToolButton::clicked, this, &PinGroupList::removeClicked);
}

void PinGroupList::setGroups(const QStringList& titles, int chosen, bool canAdd) {
    // Lasts to the end of the method, because both clear() and setCurrentRow() could otherwise
    // come back as groupPicked.
    const QSignalBlocker quiet(m_list);
    if (m_list->count() != titles.size()) {
        m_list->clear();
        m_list->addItems(titles);
    } else {
        // With an unchanged count the items are kept and only differing texts are rewritten.
        for (int i = 0; i < titles.size(); ++i)
            if (m_list->item(i)->text() != titles[i])
                m_list->item(i)->setText(titles[i]);
    }
    for (int i = 0; i < titles.size(); ++i)
        m_list->item(i)->setToolTip(titles[i]);
    // Refilling the list loses the current row, so it is set after the items exist.
    m_list->setCurrentRow(chosen);
    m_add->setEnabled(canAdd);
    m_remove->setEnabled(titles.size() > 1);
}
