/*
 * Shows seven port buttons and sixteen pin boxes and converts them to a port letter and a 16-bit
 * mask. Two independent conditions can stop a pin from being ticked: the whole pin group is
 * switched off, or another group holds that pin. Both are remembered here, since showPinTips()
 * needs them together to choose each tooltip.
 */
#include "pages/gpio/PortPinSelector.h"

#include "pages/gpio/CaptionedRow.h"
#include "pages/gpio/PinRow.h"
#include "widgets/Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// The letters serve as button ids as well as captions, so their character codes must stay positive
// and distinct.
constexpr char kPortLetters[] = "ABCDEFG";

// The pin boxes from left to right as they stand on screen: chk1..chk14 are
// pins 14 down to 1, the outer two are chk15 (pin 15) and chk16 (pin 0).
struct PinBox {
    const char* name;
    int pin;
};
// The order here is only the order on screen; the pin field decides the slot in m_pinBoxes.
constexpr PinBox kPinBoxes[] = {
    {"chk15", 15}, {"chk1", 14}, {"chk2", 13}, {"chk3", 12}, {"chk4", 11}, {"chk5", 10},
    {"chk6", 9},   {"chk7", 8},  {"chk8", 7},  {"chk9", 6},  {"chk10", 5}, {"chk11", 4},
    {"chk12", 3},  {"chk13", 2}, {"chk14", 1}, {"chk16", 0},
};

QGroupBox* captionedGroup(const QString& title, QWidget* row, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(row);
    return group;
}

} // namespace

PortPinSelector::PortPinSelector(QWidget* parent) : QWidget(parent) {
    auto* portRow = new CaptionedRow(QStringLiteral("A      B      C      D      E      F      G"), this);
    m_ports = new QButtonGroup(this);
    for (int i = 0; i < 7; ++i) {
        auto* button = new QRadioButton(portRow);
        button->setObjectName(QStringLiteral("rb%1").arg(i + 1));
        button->setToolTip(QStringLiteral("Порт %1 для выбранной группы выводов: GPIO%1, тактирование "
                                          "RCC_APB2ENR.IOP%1EN.")
                               .arg(QLatin1Char(kPortLetters[i])));
        // Port A starts selected, so the exclusive group has a checked button from the outset and
        // selectedPort() has a letter to return.
        button->setChecked(i == 0);
        m_ports->addButton(button, kPortLetters[i]);
        portRow->addControl(button);
        onChecked(button, this, [this] { emit portSelected(); });
    }

    auto* pinRow = new PinRow(this);
    for (const PinBox& box : kPinBoxes) {
        auto* check = new QCheckBox(pinRow);
        named(check, box.name);
        m_pinBoxes[static_cast<std::size_t>(box.pin)] = check;
        pinRow->addControl(box.pin, check);
        connect(check, &QCheckBox::toggled, this, &PortPinSelector::pinClicked);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(captionedGroup(QStringLiteral("Порт"), portRow, this));
    m_pinGroup = captionedGroup(QStringLiteral("Пин"), pinRow, this);
    layout->addWidget(m_pinGroup);
    layout->addStretch();
}

char PortPinSelector::selectedPort() const {
    return static_cast<char>(m_ports->checkedId());
}

// Ticks on pins 0 and 2 give 0x0005. Disabled boxes count too, as only the tick is looked at.
std::uint16_t PortPinSelector::tickedPins() const {
    std::uint16_t mask = 0;
    for (std::size_t pin = 0; pin < m_pinBoxes.size(); ++pin)
        if (m_pinBoxes[pin]->isChecked())
            mask |= static_cast<std::uint16_t>(1U << pin);
    return mask;
}

// A letter without a button leaves the port as it was, while the pins are still replaced. Boxes
// that are disabled take their ticks as well.
void PortPinSelector::setSelection(char port, std::uint16_t pins) {
    const QSignalBlocker blocker(this);
    if (QAbstractButton* button = m_ports->button(port))
        button->setChecked(true);
    for (std::size_t pin = 0; pin < m_pinBoxes.size(); ++pin)
        m_pinBoxes[pin]->setChecked((pins >> pin) & 1U);
}

void PortPinSelector::setPinsEnabled(bool enabled, const QString& whyNot) {
    // Disabling the group box leaves each box's own setting alone, so held pins are still disabled
    // when the group is enabled again.
    m_pinGroup->setEnabled(enabled);
    m_whyNotEnabled = enabled ? QString() : whyNot;
    m_pinGroup->setToolTip(m_whyNotEnabled);
    showPinTips();
}

void PortPinSelector::setHeldPins(std::uint16_t held, const std::array<QString, 16>& whereHeld) {
    // Every change of the group's pins or mode comes here: the boxes and
    // their sixteen tool tips change only with the pins other groups hold.
    if (m_tipsShown && held == m_held && whereHeld == m_whereHeld)
        return;
    m_held = held;
    m_whereHeld = whereHeld;
    for (std::size_t pin = 0; pin < m_pinBoxes.size(); ++pin)
        m_pinBoxes[pin]->setEnabled(((held >> pin) & 1U) == 0);
    showPinTips();
}

// The reason for the whole group goes before the holder of a single pin, and that before the
// ordinary hint. Without a reason text the per-pin tips remain even while the group is disabled.
void PortPinSelector::showPinTips() {
    for (std::size_t pin = 0; pin < m_pinBoxes.size(); ++pin) {
        const bool held = ((m_held >> pin) & 1U) != 0;
        QString tip = held ? m_whereHeld[pin]
                           : QStringLiteral("Вывод %1 порта: отметьте, чтобы настроить его").arg(pin);
        if (!m_whyNotEnabled.isEmpty())
            tip = m_whyNotEnabled;
        m_pinBoxes[pin]->setToolTip(tip);
    }
    // Lets setHeldPins() do its first run even with no pins held; its arguments would otherwise
    // equal the initial members and the boxes would get no tips.
    m_tipsShown = true;
}
