/*
 * Shares a column's height between a scrolled diagram and the code below it, anew after resizes,
 * until the user moves the handle.
 */
#include "widgets/CodeRoomSplitter.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

CodeRoomSplitter::CodeRoomSplitter(QScrollArea* diagram, QWidget* bottom, QPlainTextEdit* code,
                                   QWidget* parent, int leastCodeLines)
    : QSplitter(Qt::Vertical, parent), m_diagram(diagram), m_code(code), m_leastCodeLines(leastCodeLines) {
    addWidget(diagram);
    addWidget(bottom);
    // setSizes() does not emit splitterMoved, so the splits made by share() never count as the
    // user's choice.
    connect(this, &QSplitter::splitterMoved, this, [this] { m_chosenByUser = true; });
}

void CodeRoomSplitter::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    // The memo's frame and bar are known once it is laid out at its size.
    if (!m_chosenByUser && !m_sharePending) {
        // Several resizes before the event loop runs again lead to one share().
        m_sharePending = true;
        QTimer::singleShot(0, this, &CodeRoomSplitter::share);
    }
}

void CodeRoomSplitter::share() {
    m_sharePending = false;
    // The user may have moved the handle while the call was pending.
    if (m_chosenByUser)
        return;
    const int room = height() - handleWidth();
    const int wholeDiagram = m_diagram->widget()->height() + 2;
    const int codeChrome = m_code->height() - m_code->viewport()->height();
    const int leastCode = m_code->fontMetrics().lineSpacing() * m_leastCodeLines + codeChrome +
                          2 * static_cast<int>(m_code->document()->documentMargin());
    // With leastCode 200 and a diagram of 500, a room of 800 gives the code 300; a room of 600
    // gives it 200 and leaves the diagram 400 to scroll in.
    const int code = std::max(leastCode, room - wholeDiagram);
    setSizes({room - code, code});
}
