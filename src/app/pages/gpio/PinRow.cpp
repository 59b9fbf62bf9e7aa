#include "pages/gpio/PinRow.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int kSpacing = 4; // between two neighbouring columns

// The grid column of the n-th control: groups are kept apart by an empty column.
int gridColumn(std::size_t index) {
    const auto n = static_cast<int>(index);
    return n + n / PinRow::kGroupSize;
}

} // namespace

PinRow::PinRow(QWidget* parent) : QWidget(parent) {
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(2);
}

void PinRow::addControl(int pin, QWidget* control) {
    const int column = gridColumn(m_controls.size());
    auto* number = new QLabel(QString::number(pin), this);
    number->setAlignment(Qt::AlignCenter);
    m_grid->addWidget(number, 0, column, Qt::AlignHCenter | Qt::AlignBottom);
    m_grid->addWidget(control, 1, column, Qt::AlignHCenter);
    m_numbers.push_back(number);
    m_controls.push_back(control);
    updatePitch();
}

void PinRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updatePitch();
}

void PinRow::updatePitch() {
    int widest = 0;
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        widest = std::max({widest, m_controls[i]->sizeHint().width(), m_numbers[i]->sizeHint().width()});
    const int pitch = widest + kSpacing;
    // The gap between groups goes with the text size, the same in every row.
    const int gap = fontMetrics().height();
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        m_grid->setColumnMinimumWidth(gridColumn(i), pitch);
        if ((i + 1) % kGroupSize == 0 && i + 1 < m_controls.size())
            m_grid->setColumnMinimumWidth(gridColumn(i) + 1, gap);
    }
}
