/*
 * Draws a combo box whose blank first item appears as a greyed dash in the closed box, while its
 * text stays blank in the list.
 */
#include "pages/gpio/OutputMarkBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

OutputMarkBox::OutputMarkBox(QWidget* parent) : WideListComboBox(parent) {
    addItems({QStringLiteral("     "), QStringLiteral("SET"), QStringLiteral("RES")});
    setPlaceholderText(QStringLiteral("—"));
}

void OutputMarkBox::paintEvent(QPaintEvent* event) {
    // Index -1, with nothing chosen, takes this path too.
    if (currentIndex() != Blank) {
        QComboBox::paintEvent(event);
        return;
    }
    // As the box draws its placeholder when nothing is chosen.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = placeholderText();
    option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    // The frame goes first, since the label is drawn over it.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
