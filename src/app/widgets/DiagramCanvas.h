#pragma once

#include <QColor>
#include <QHash>
#include <QLine>
#include <QPoint>
#include <QVector>
#include <QWidget>

// A drawing surface for block diagrams: thin wires and round junction dots
// painted under the child widgets (the blocks, read-outs and controls) that
// sit on it.
//
// A diagram is laid out in design units, for a font of the usual UI size.
// fitToText() then grows the drawing, wires and widgets alike, until every
// text has its room in the font the widgets really have; scaleToText() grows
// it instead as much as the text itself is larger than the design's.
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

    // The diagram's own colour behind the drawing. Without one the canvas
    // shows its parent's background.
    void setFill(const QColor& color);
    QColor fill() const { return m_fill; }
    // The colour of text, dots and frames drawn straight on the canvas: a
    // fixed dark one on a fill, the palette's text colour without.
    QColor ink() const;
    // A widget set straight on the fill: its text takes the fill's ink,
    // whatever the palette.
    void placeOnFill(QWidget* widget) const;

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

    // Wires in design units.
    const QVector<QLine>& wires() const { return m_wires; }

    // The canvas takes this size, in design units.
    void setDesignSize(const QSize& size);
    QSize designSize() const { return m_designSize; }
    // Screen pixels per design unit.
    qreal scale() const { return m_scale; }
    // A design point on the screen.
    QPoint toScreen(const QPoint& design) const;

    // The widget will show a text as long as `longest` (a read-out's widest
    // value); fitToText() keeps room for it.
    void reserveText(QWidget* widget, const QString& longest);
    // Grows the drawing until every text of the diagram fits its place.
    void fitToText();
    // Grows the drawing by textScale() of the largest font the diagram's
    // widgets have, in one step; fonts at or below the design's size leave it
    // as drawn.
    void scaleToText();
    // How much larger text in `font` is than the design's text: 9 pt DejaVu
    // Sans at 96 dpi, the face and size the diagrams were drawn for. Taken
    // from the font's line spacing and the width of a sample of the
    // diagrams' texts, with a few per cent to spare; never less than 1.
    static qreal textScale(const QFont& font);
    // Where a text does not fit: one line per widget, empty when all fit.
    QStringList crampedTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // How much larger the drawing must be for the widget's text to fit.
    qreal growthFor(const QWidget* widget) const;
    // The size the widget needs for its text; empty for a widget without one.
    QSize roomFor(const QWidget* widget) const;
    // The widgets the diagram placed, the controls' own insides left out.
    QList<QWidget*> placedWidgets() const;
    void scaleBy(qreal factor);

    QColor m_wireColor = QColor(0, 128, 0);
    QColor m_dotColor; // none: the ink
    QColor m_fill;
    QColor m_ink = Qt::black;
    int m_dotRadius = 3;
    QVector<QLine> m_wires;
    QVector<QPoint> m_dots;
    QVector<QRect> m_frames;
    QSize m_designSize;
    qreal m_scale = 1.0;
    QHash<const QWidget*, QString> m_reserved;
};
