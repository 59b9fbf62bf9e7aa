/*
 * Widens the list view at each opening, before the base class shows it, so changed items count.
 */
#include "widgets/WideListComboBox.h"

#include <QAbstractItemView>

WideListComboBox::WideListComboBox(QWidget* parent, int extraWidth) : QComboBox(parent), m_extraWidth(extraWidth) {}

void WideListComboBox::showPopup() {
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + m_extraWidth);
    QComboBox::showPopup();
}
