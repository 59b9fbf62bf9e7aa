#include "pages/gpio/CaptionedRow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <climits>

namespace {

constexpr int kGap = 2;        // between the caption and the controls
constexpr int kMinSpacing = 4; // between two neighbouring controls

// Centres of the blank-separated words of `text`, in pixels from its left edge.
std::vector<int> wordCentres(const QString& text, const QFontMetrics& metrics) {
    std::vector<int> centres;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && !text[i].isSpace())
            ++i;
        const int left = metrics.horizontalAdvance(text.left(start));
        centres.push_back(left + metrics.horizontalAdvance(text.mid(start, i - start)) / 2);
    }
    return centres;
}

// The point of a control that goes under its word: the indicator of a
// caption-less check or radio box, the middle of anything else.
int anchorX(const QWidget* control, const QSize& size) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = QRect(QPoint(0, 0), size);
        const auto element = qobject_cast<const QCheckBox*>(button) ? QStyle::SE_CheckBoxIndicator
                                                                    : QStyle::SE_RadioButtonIndicator;
        return button->style()->subElementRect(element, &option, button).center().x();
    }
    return size.width() / 2;
}

} // namespace

CaptionedRow::CaptionedRow(const QString& caption, QWidget* parent) : QWidget(parent) {
    m_caption = new QLabel(caption, this);
}

void CaptionedRow::addControl(QWidget* control) {
    control->setParent(this);
    m_controls.push_back(control);
    invalidatePlacement();
    Q_ASSERT(placement().controls.size() == m_controls.size());
    // A row that is not on screen yet is placed by its first resize event.
    if (isVisible())
        placeControls();
}

void CaptionedRow::invalidatePlacement() {
    m_placement.reset();
    updateGeometry();
}

const CaptionedRow::Placement& CaptionedRow::placement() const {
    if (m_placement)
        return *m_placement;
    if (!m_wordCentres)
        m_wordCentres = wordCentres(m_caption->text(), m_caption->fontMetrics());
    const std::vector<int>& centres = *m_wordCentres;
    Placement& result = m_placement.emplace();
    const std::size_t count = std::min(centres.size(), m_controls.size());

    // A control never grows wider than the room between its word and the
    // neighbouring ones, so that neighbours cannot overlap.
    std::vector<QSize> sizes;
    for (std::size_t i = 0; i < count; ++i) {
        int room = INT_MAX;
        if (i > 0)
            room = std::min(room, centres[i] - centres[i - 1]);
        if (i + 1 < centres.size())
            room = std::min(room, centres[i + 1] - centres[i]);
        QSize size = m_controls[i]->sizeHint();
        if (!qobject_cast<QAbstractButton*>(m_controls[i]) && room != INT_MAX)
            size.setWidth(std::min(size.width(), room - kMinSpacing));
        sizes.push_back(size);
    }

    // Shift the whole row right when the first control would stick out on the left.
    for (std::size_t i = 0; i < count; ++i)
        result.captionX = std::max(result.captionX, anchorX(m_controls[i], sizes[i]) - centres[i]);

    const QSize captionSize = m_caption->sizeHint();
    const int top = captionSize.height() + kGap;
    int width = result.captionX + captionSize.width();
    int height = captionSize.height();
    for (std::size_t i = 0; i < count; ++i) {
        const int x = result.captionX + centres[i] - anchorX(m_controls[i], sizes[i]);
        result.controls.emplace_back(QPoint(x, top), sizes[i]);
        width = std::max(width, x + sizes[i].width());
        height = std::max(height, top + sizes[i].height());
    }
    result.size = QSize(width, height);
    return result;
}

void CaptionedRow::placeControls() {
    const Placement& where = placement();
    m_caption->setGeometry(QRect(QPoint(where.captionX, 0), m_caption->sizeHint()));
    for (std::size_t i = 0; i < where.controls.size(); ++i)
        m_controls[i]->setGeometry(where.controls[i]);
}

QSize CaptionedRow::sizeHint() const {
    return placement().size;
}

QSize CaptionedRow::minimumSizeHint() const {
    return sizeHint();
}

void CaptionedRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void CaptionedRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_wordCentres.reset();
        invalidatePlacement();
        placeControls();
    }
}
