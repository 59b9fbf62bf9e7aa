#include "widgets/ElidedLinesLabel.h"

#include <QPainter>

ElidedLinesLabel::ElidedLinesLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The height of its lines; any width, the whole text's width not asked for.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLinesLabel::setLines(const QStringList& lines) {
    const QString text = lines.join(QLatin1Char('\n'));
    if (text == this->text())
        return; // most changes of the clock change no limit: no new size, no new layout
    setText(text);
    setToolTip(text);
}

void ElidedLinesLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect area = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    int top = area.top();
    for (const QString& line : text().split(QLatin1Char('\n'))) {
        painter.drawText(QRect(area.left(), top, area.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(line, Qt::ElideRight, area.width()));
        top += metrics.lineSpacing();
    }
}
