/*
 * Fixes the texts, object names and limits with which the shared instance list shows the pin
 * groups, and passes its picks on under the name groupPicked.
 */
#include "pages/gpio/PinGroupList.h"

PinGroupList::PinGroupList(QWidget* parent)
    : InstanceList(
          {.title = QStringLiteral("Группы выводов"),
           .list = "lstPinGroups",
           .add = "btnAddPinGroup",
           .remove = "btnRemovePinGroup",
           .listTip = QStringLiteral("Выводы с одним режимом на одном порту. Страница показывает и меняет "
                                     "выбранную группу; в файл конфигурации входят все группы по порядку."),
           .addTip = QStringLiteral("Новая группа без выводов, на порту со свободными выводами"),
           .removeTip = QStringLiteral("Удалить выбранную группу; её выводы больше не настраиваются"),
           .minimumCount = 1,
           .visibleRows = 3,
           .buttonsBeside = true},
          parent) {
    // Signal to signal: the argument of picked comes out unchanged as the index of groupPicked.
    connect(this, &InstanceList::picked, this, &PinGroupList::groupPicked);
}
