/*
 * Builds sixteen SET/RES/blank boxes and two radio buttons for the manner of writing, and
 * translates between them and a pair of bit masks. The boxes are the only store of the marks:
 * readMasks() collects them on demand and setMarks() spreads masks back over them. User actions
 * leave the tab as boxPicked() and mannerClicked(), which setMarks() holds back.
 */
#include "pages/gpio/PortOutputTab.h"

#include "pages/gpio/OutputMarkBox.h"
#include "pages/gpio/PinRow.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

PortOutputTab::PortOutputTab(QWidget* parent) : QWidget(parent) {
    auto* boxGroup = new QGroupBox(QStringLiteral("Управление  выходами"), this);
    auto* boxLayout = new QVBoxLayout(boxGroup);
    // Two rows of eight, pins 15..8 over pins 7..0; box K (cbb1..cbb16) is pin 16 - K.
    for (int row = 0; row < 2; ++row) {
        auto* line = new PinRow(boxGroup);
        for (int column = 0; column < 8; ++column) {
            const int number = row * 8 + column + 1;
            // Row 0, column 0 gives box 1 and pin 15; row 1, column 0 gives box 9 and pin 7; the
            // last box, 16, is pin 0.
            const int pin = 16 - number;
            auto* box = new OutputMarkBox(line);
            box->setObjectName(QStringLiteral("cbb%1").arg(number));
            box->setToolTip(
                QStringLiteral("Вывод %1: SET — записать 1, RES — записать 0, пусто — не трогать. "
                               "Действует на выводы-выходы порта выбранной функции вывода.")
                    .arg(pin));
            // Stored by pin, not by box number, so that the mask loops can use the index as the
            // bit position.
            m_boxes[static_cast<std::size_t>(pin)] = box;
            line->addControl(pin, box);
            connect(box, &QComboBox::activated, this, &PortOutputTab::boxPicked);
        }
        boxLayout->addWidget(line);
    }
    boxLayout->addStretch();

    auto* mannerGroup = new QGroupBox(QStringLiteral("Способ управления"), this);
    auto* mannerLayout = new QVBoxLayout(mannerGroup);
    m_bitByBit = new QRadioButton(QStringLiteral("Управлять побитно"), mannerGroup);
    m_bitByBit->setObjectName(QStringLiteral("rb10"));
    // Checked before the handlers are connected, so building the tab emits nothing.
    m_bitByBit->setChecked(true);
    m_bitByBit->setToolTip(QStringLiteral("Одна запись в GPIOx_BSRR: меняются только отмеченные выводы, "
                                          "остальные остаются как были."));
    auto* wholePort = new QRadioButton(QStringLiteral("Управлять всем портом"), mannerGroup);
    wholePort->setObjectName(QStringLiteral("rb11"));
    wholePort->setToolTip(
        QStringLiteral("Одна запись в GPIOx_ODR: отмеченные SET станут 1, все остальные "
                       "выводы порта — 0 (и подтяжка входов к плюсу сменится на подтяжку к земле)."));
    m_wholePort = wholePort;
    for (QRadioButton* button : {m_bitByBit, wholePort}) {
        mannerLayout->addWidget(button);
        onChecked(button, this, [this] { emit mannerClicked(); });
    }
    mannerLayout->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(boxGroup);
    layout->addWidget(mannerGroup);
    layout->addStretch();
}

// SET on pin 3 and RES on pin 0 give set = 0x0008 and reset = 0x0001. A box has one current item,
// so no bit can be in both masks.
PortOutputTab::Masks PortOutputTab::readMasks() const {
    Masks masks;
    for (std::size_t pin = 0; pin < m_boxes.size(); ++pin) {
        const auto bit = static_cast<std::uint16_t>(1U << pin);
        switch (m_boxes[pin]->currentIndex()) {
        case OutputMarkBox::Set:
            masks.set |= bit;
            break;
        case OutputMarkBox::Reset:
            masks.reset |= bit;
            break;
        // A blank box adds to neither mask, which is how "leave this pin alone" is expressed.
        default:
            break;
        }
    }
    return masks;
}

bool PortOutputTab::bitByBit() const {
    return m_bitByBit->isChecked();
}

// A bit present in both masks is shown as SET, because set is tested first. Only the wanted radio
// button is checked; the other clears itself, as both share one parent. The blocker silences this
// tab while its children update normally.
void PortOutputTab::setMarks(const Masks& masks, bool bitByBit) {
    const QSignalBlocker blocker(this);
    for (std::size_t pin = 0; pin < m_boxes.size(); ++pin) {
        const auto bit = static_cast<std::uint16_t>(1U << pin);
        m_boxes[pin]->setCurrentIndex((masks.set & bit)     ? OutputMarkBox::Set
                                      : (masks.reset & bit) ? OutputMarkBox::Reset
                                                            : OutputMarkBox::Blank);
    }
    (bitByBit ? m_bitByBit : m_wholePort)->setChecked(true);
}
