#include "widgets/DiagramCanvas.h"

#include <QPainter>

DiagramCanvas::DiagramCanvas(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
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

void DiagramCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(m_wireColor, 1));
    painter.drawLines(m_wires);

    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const QRect& frame : m_frames)
        painter.drawRect(frame);

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_dotColor);
    for (const QPoint& dot : m_dots)
        painter.drawEllipse(dot, m_dotRadius, m_dotRadius);
}
