#pragma once

#include <QLabel>

// A label of lines that never wrap: where it is narrower than a line, the
// line is cut with "…", and the tool tip shows the whole text. So it is one
// line high per line of text at any width, and never widens the window.
// text() stays the whole text.
class ElidedLinesLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLinesLabel(QWidget* parent = nullptr);

    // The lines, joined by "\n", as the text and the tool tip.
    void setLines(const QStringList& lines);

protected:
    void paintEvent(QPaintEvent* event) override;
};
