#include "widgets/DiagramCanvas.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>

namespace {

// A design rectangle on the screen: both corners scaled, so that parts
// that meet in the design still meet.
QRect Scaled(const QRect& r, qreal factor) {
    const QPoint topLeft(qRound(r.left() * factor), qRound(r.top() * factor));
    const QPoint pastBottomRight(qRound((r.right() + 1) * factor), qRound((r.bottom() + 1) * factor));
    return QRect(topLeft, pastBottomRight - QPoint(1, 1));
}

// A control draws its own insides; the diagram places only the control.
bool IsControl(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractButton*>(widget);
}

bool HasFrame(const QWidget* widget) {
    const auto* frame = qobject_cast<const QFrame*>(widget);
    return frame && frame->frameWidth() > 0;
}

// The widget reaches across its parent's box from line to line.
bool SpansFrame(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (!HasFrame(parent))
        return false;
    const QRect inside = parent->contentsRect();
    const QRect box = widget->geometry();
    return box.left() - inside.left() < 2 || inside.right() - box.right() < 2;
}

// The room a label needs for its text, margins and frame.
QSize LabelRoom(const QLabel* label) {
    // A text in a box keeps a pixel clear of the box's line on either side.
    const int clearance = HasFrame(label) || SpansFrame(label) ? 2 : 0;
    const QFontMetrics metrics = label->fontMetrics();
    if (label->wordWrap()) {
        // A word longer than the line still stands out of it.
        const int width = label->width() - clearance;
        const QRect text = metrics.boundingRect(QRect(0, 0, width, 0xFFFF), Qt::TextWordWrap, label->text());
        return QSize(std::max(width, text.width()) + clearance, label->heightForWidth(width));
    }
    QSize room = label->sizeHint() + QSize(clearance, 0);
    // A line break at the end of a text shows nothing.
    for (qsizetype end = label->text().size(); end > 0 && label->text()[end - 1] == QLatin1Char('\n'); --end)
        room.rheight() -= metrics.lineSpacing();
    return room;
}

// The room a text box needs for its lines, margins and frame.
QSize TextBoxRoom(const QPlainTextEdit* edit) {
    const QSize text = edit->fontMetrics().boundingRect(QRect(), 0, edit->toPlainText()).size();
    const int margins = 2 * qCeil(edit->document()->documentMargin()) + 2 * edit->frameWidth();
    // One pixel more each way for the cursor and the rounding of the lines.
    return text + QSize(margins + 2, margins + 2);
}

// The design's text: 9 pt DejaVu Sans at 96 dpi has this line spacing and
// gives this sample, a few of the diagrams' own texts, this width.
constexpr int kDesignLineSpacing = 14;
constexpr int kDesignSampleWidth = 530;
const QString kSample =
    QStringLiteral("Генератор с внешним резонатором PLLMUL[3:0] = 0000 HSI/2 (4MHz) Делить на 512");

} // namespace

DiagramCanvas::DiagramCanvas(QWidget* parent) : QWidget(parent) {}

void DiagramCanvas::setFill(const QColor& color) {
    m_fill = color;
    update();
}

QColor DiagramCanvas::ink() const {
    return m_fill.isValid() ? m_ink : palette().color(QPalette::WindowText);
}

void DiagramCanvas::placeOnFill(QWidget* widget) const {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, m_ink);
    widget->setPalette(pal);
}

void DiagramCanvas::addPath(const QVector<QPoint>& points) {
    for (qsizetype i = 1; i < points.size(); ++i)
        m_wires.append(QLine(points[i - 1], points[i]));
    update();
}

void DiagramCanvas::clearDrawing() {
    m_wires.clear();
    m_dots.clear();
    m_frames.clear();
    update();
}

void DiagramCanvas::setDesignSize(const QSize& size) {
    m_designSize = size;
    setFixedSize(Scaled(QRect(QPoint(0, 0), size), m_scale).size());
}

QPoint DiagramCanvas::toScreen(const QPoint& design) const {
    return QPoint(qRound(design.x() * m_scale), qRound(design.y() * m_scale));
}

void DiagramCanvas::reserveText(QWidget* widget, const QString& longest) {
    m_reserved.insert(widget, longest);
}

QList<QWidget*> DiagramCanvas::placedWidgets() const {
    QList<QWidget*> placed;
    QList<const QWidget*> holders{this};
    while (!holders.isEmpty()) {
        const QWidget* holder = holders.takeFirst();
        for (QWidget* child : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isWindow())
                continue;
            placed.append(child);
            // A holder with a layout places its own children.
            if (!IsControl(child) && !child->layout())
                holders.append(child);
        }
    }
    return placed;
}

qreal DiagramCanvas::growthFor(const QWidget* widget) const {
    const QSize need = roomFor(widget);
    if (need.isEmpty())
        return 1.0;
    return std::max(qreal(need.width()) / std::max(1, widget->width()),
                    qreal(need.height()) / std::max(1, widget->height()));
}

QSize DiagramCanvas::roomFor(const QWidget* widget) const {
    // What the widget shows beside what it will show at its widest.
    const QString longest = m_reserved.value(widget);
    const auto widerBy = [&](const QString& shown) {
        const QFontMetrics metrics = widget->fontMetrics();
        return std::max(0, metrics.horizontalAdvance(longest) - metrics.horizontalAdvance(shown));
    };
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text().isEmpty() ? QSize() : LabelRoom(label) + QSize(widerBy(label->text()), 0);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->sizeHint() + QSize(widerBy(button->text()), 0);
    if (qobject_cast<const QComboBox*>(widget))
        return widget->sizeHint();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return TextBoxRoom(edit);
    if (const QLayout* layout = widget->layout()) {
        const QSize least = layout->totalMinimumSize();
        if (!layout->hasHeightForWidth())
            return least;
        return QSize(least.width(), layout->totalHeightForWidth(widget->width()));
    }
    return QSize();
}

void DiagramCanvas::scaleBy(qreal factor) {
    for (QWidget* widget : placedWidgets())
        widget->setGeometry(Scaled(widget->geometry(), factor));
    m_scale *= factor;
    if (m_designSize.isValid())
        setDesignSize(m_designSize);
    update();
}

void DiagramCanvas::fitToText() {
    // Scaled by the largest need, every text fits; rounding may take a
    // pixel back, which a second pass returns.
    for (int pass = 0; pass < 3; ++pass) {
        qreal growth = 1.0;
        for (const QWidget* widget : placedWidgets())
            growth = std::max(growth, growthFor(widget));
        if (growth <= 1.0)
            return;
        scaleBy(growth * 1.002);
    }
}

qreal DiagramCanvas::textScale(const QFont& font) {
    const QFontMetrics metrics(font);
    const qreal taller = qreal(metrics.lineSpacing()) / kDesignLineSpacing;
    const qreal wider = qreal(metrics.horizontalAdvance(kSample)) / kDesignSampleWidth;
    const qreal larger = std::max(taller, wider);
    // Words and lines round to whole pixels, and the design's tightest texts
    // have no pixel to spare: a larger text gets a little more room.
    return larger > 1.0 ? larger * 1.04 : 1.0;
}

void DiagramCanvas::scaleToText() {
    const qreal factor = textScale(font());
    if (factor > 1.0)
        scaleBy(factor);
}

QStringList DiagramCanvas::crampedTexts() const {
    QStringList cramped;
    for (const QWidget* widget : placedWidgets()) {
        if (growthFor(widget) <= 1.0)
            continue;
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        const QString text = label ? label->text() : button ? button->text() : QString();
        cramped.append(QStringLiteral("%1 \"%2\" at %3,%4 (%5x%6)")
                           .arg(widget->objectName(), text)
                           .arg(widget->x())
                           .arg(widget->y())
                           .arg(widget->width())
                           .arg(widget->height()));
    }
    return cramped;
}

void DiagramCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_fill.isValid())
        painter.fillRect(rect(), m_fill);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(m_wireColor, 1));
    for (const QLine& wire : m_wires)
        painter.drawLine(toScreen(wire.p1()), toScreen(wire.p2()));

    painter.setPen(QPen(ink(), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const QRect& frame : m_frames)
        painter.drawRect(Scaled(frame, m_scale));

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_dotColor.isValid() ? m_dotColor : ink());
    const int radius = std::max(1, qRound(m_dotRadius * m_scale));
    for (const QPoint& dot : m_dots)
        painter.drawEllipse(toScreen(dot), radius, radius);
}
