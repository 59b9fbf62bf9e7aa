/*
 * Builds the group boxes for one DMA channel and fills them from a DmaSettings value. The
 * constructor calls one builder per box, and each builder stores its controls in the members that
 * show() later writes. List positions double as setting values, so the order of the items must
 * match the numbers in DmaSettings. The class does not react to its controls; outside code reads
 * them and connects to them through the accessors.
 */
#include "pages/dma/DmaChannelSettings.h"

#include "dma/GenDmaCode.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QGroupBox* groupBox(QWidget* parent, const char* objectName, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    named(box, objectName);
    return box;
}

QCheckBox* checkBox(QWidget* parent, const char* objectName, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    named(box, objectName);
    return box;
}

// The item index is the size setting itself: 0 for 8 bits, 1 for 16, 2 for 32. Reordering the
// items would change what show() displays for a stored setting.
QComboBox* sizeList(QWidget* parent, const char* objectName) {
    auto* list = new QComboBox(parent);
    named(list, objectName);
    list->addItems({QStringLiteral("8 бит"), QStringLiteral("16 бит"), QStringLiteral("32 бита")});
    list->setCurrentIndex(0);
    return list;
}

} // namespace

DmaChannelSettings::DmaChannelSettings(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    grid->addWidget(buildSideBox("grp13", QStringLiteral("Перефирийное устройство"), "lbl122",
                                 m_peripheralSize, "cbb37", m_peripheralIncrement, "chk33"),
                    0, 0);
    grid->addWidget(buildSideBox("grp14", QStringLiteral("Память"), "lbl120", m_memorySize, "cbb38",
                                 m_memoryIncrement, "chk31"),
                    0, 1);
    grid->addWidget(buildDirectionBox(), 1, 0);
    grid->addWidget(buildPriorityBox(), 1, 1);
    grid->addWidget(buildCircularBox(), 2, 0, Qt::AlignTop);
    grid->addWidget(buildInterruptBox(), 2, 1);
    // The empty row 3 takes all spare height, so the boxes keep to the top when the widget grows.
    grid->setRowStretch(3, 1);
}

// Serves both the peripheral and the memory side. The size and increment references are outputs:
// the new controls are written into the caller's members, so the two calls differ only in names,
// title and targets.
QWidget* DmaChannelSettings::buildSideBox(const char* boxName, const QString& title, const char* labelName,
                                          QComboBox*& size, const char* sizeName, QCheckBox*& increment,
                                          const char* incrementName) {
    auto* box = groupBox(this, boxName, title);
    auto* layout = new QVBoxLayout(box);
    auto* label = new QLabel(QStringLiteral("Размерность данных"), box);
    named(label, labelName);
    size = sizeList(box, sizeName);
    increment = checkBox(box, incrementName, QStringLiteral("Инкремент указателя"));
    // The caption stands left of the box.
    increment->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(label);
    layout->addWidget(size);
    layout->addWidget(increment, 0, Qt::AlignLeft);
    return box;
}

QWidget* DmaChannelSettings::buildDirectionBox() {
    auto* box = groupBox(this, "grp16", QStringLiteral("Направление обмена"));
    auto* layout = new QVBoxLayout(box);
    // Both buttons have the group box as parent, which makes them exclude each other without a
    // button group. Reading from memory is the state before the first show().
    m_fromPeripheral = new QRadioButton(QStringLiteral("Чтение из перефирии"), box);
    m_fromPeripheral->setObjectName(QStringLiteral("rb51"));
    m_fromMemory = new QRadioButton(QStringLiteral("Чтение из памяти"), box);
    m_fromMemory->setObjectName(QStringLiteral("rb52"));
    m_fromMemory->setChecked(true);
    layout->addWidget(m_fromPeripheral);
    layout->addWidget(m_fromMemory);
    return box;
}

QWidget* DmaChannelSettings::buildPriorityBox() {
    auto* box = groupBox(this, "grp17", QStringLiteral("Уровень приоритета канала"));
    auto* layout = new QVBoxLayout(box);
    m_priority = new QComboBox(box);
    m_priority->setObjectName(QStringLiteral("cbb40"));
    m_priority->addItems({QStringLiteral("Low (низкий)"), QStringLiteral("Medium (средний)"),
                          QStringLiteral("High (высокий)"), QStringLiteral("Very high(очень высокий)")});
    // Until the first set-up the list shows the lowest level with no item chosen.
    m_priority->setPlaceholderText(QStringLiteral("Low (низкий)"));
    // Filling the empty list selected its first item, so the index is reset to -1 for the
    // placeholder to appear. Code that reads the index before show() therefore gets -1, not 0.
    m_priority->setCurrentIndex(-1);
    layout->addWidget(m_priority);
    layout->addStretch();
    return box;
}

QWidget* DmaChannelSettings::buildCircularBox() {
    auto* box = groupBox(this, "grp18", QString());
    auto* layout = new QVBoxLayout(box);
    m_circular = checkBox(box, "chk32", QStringLiteral("    Режим цикличности"));
    layout->addWidget(m_circular);
    return box;
}

QWidget* DmaChannelSettings::buildInterruptBox() {
    auto* box = groupBox(this, "grp19", QStringLiteral("Прерывания"));
    auto* layout = new QVBoxLayout(box);
    m_halfTransfer = checkBox(box, "chk34", QStringLiteral("Завершение половины обмена"));
    m_transferComplete = checkBox(box, "chk35", QStringLiteral("Завершение обмена"));
    m_transferError = checkBox(box, "chk36", QStringLiteral("Ошибка обмена"));
    layout->addWidget(m_halfTransfer);
    layout->addWidget(m_transferComplete);
    layout->addWidget(m_transferError);
    return box;
}

// Copies the settings into the controls without checking them. The size lists take indexes 0 to 2
// and the priority list 0 to 3; an index outside these leaves the list with no item chosen.
void DmaChannelSettings::show(const vornesk::dma::DmaSettings& settings) {
    const std::pair<QComboBox*, int> lists[] = {{m_peripheralSize, settings.peripheralSize},
                                                {m_memorySize, settings.memorySize},
                                                {m_priority, settings.priority}};
    // setCurrentIndex() does not emit activated, so handlers of user picks do not run;
    // currentIndexChanged is still emitted when the index changes.
    for (const auto& [list, index] : lists)
        list->setCurrentIndex(index);
    // Only the direction button that should be on is passed. Checking it clears the other one,
    // whereas an exclusive button that is on cannot be cleared by unchecking it directly.
    setCheckedQuietly({{m_peripheralIncrement, settings.peripheralIncrement},
                       {m_memoryIncrement, settings.memoryIncrement},
                       {settings.readFromMemory ? m_fromMemory : m_fromPeripheral, true},
                       {m_circular, settings.circular},
                       {m_halfTransfer, settings.halfTransferInterrupt},
                       {m_transferComplete, settings.transferCompleteInterrupt},
                       {m_transferError, settings.transferErrorInterrupt}});
}
