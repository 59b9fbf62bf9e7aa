#pragma once

#include <QSplitter>

class QPlainTextEdit;
class QScrollArea;

// The diagram whole where the page has room for it and a few lines of code
// under it. On a shorter page (a laptop's 768 lines at 10 pt) the code keeps
// its lines and the diagram scrolls. Once the user drags the handle, the
// split is the user's.
class CodeRoomSplitter : public QSplitter {
public:
    // `code` stands in `bottom`, as tall as it, and keeps `leastCodeLines`.
    CodeRoomSplitter(QScrollArea* diagram, QWidget* bottom, QPlainTextEdit* code, QWidget* parent,
                     int leastCodeLines = 12);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void share();

    QScrollArea* m_diagram;
    QPlainTextEdit* m_code;
    int m_leastCodeLines;
    bool m_chosenByUser = false;
    bool m_sharePending = false;
};
