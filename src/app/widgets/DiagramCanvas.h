#pragma once

#include <QColor>
#include <QLine>
#include <QPoint>
#include <QVector>
#include <QWidget>

// A drawing surface for block diagrams: thin wires and round junction dots
// painted under the child widgets (the blocks, read-outs and controls) that
// sit on it.
class DiagramCanvas : public QWidget {
    Q_OBJECT

public:
    explicit DiagramCanvas(QWidget* parent = nullptr);

    void setWireColor(const QColor& color) {
        m_wireColor = color;
        update();
    }
    void setDotColor(const QColor& color) {
        m_dotColor = color;
        update();
    }
    void setDotRadius(int radius) {
        m_dotRadius = radius;
        update();
    }

    void addWire(const QLine& line) {
        m_wires.append(line);
        update();
    }
    // A polyline through the given points.
    void addPath(const QVector<QPoint>& points);
    void addDot(const QPoint& at) {
        m_dots.append(at);
        update();
    }
    void addDottedFrame(const QRect& rect) {
        m_frames.append(rect);
        update();
    }
    void clearDrawing();

    const QVector<QLine>& wires() const { return m_wires; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_wireColor = QColor(0, 128, 0);
    QColor m_dotColor = Qt::black;
    int m_dotRadius = 3;
    QVector<QLine> m_wires;
    QVector<QPoint> m_dots;
    QVector<QRect> m_frames;
};
