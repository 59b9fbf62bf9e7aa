#pragma once

#include <QColor>
#include <QStringView>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>
#include <vector>

class QPalette;

// What a stretch of a line of C is, for colouring. Types count as keywords.
enum class CToken { Comment, Keyword, Number, CmsisName };

struct CTokenSpan {
    int start = 0;
    int length = 0;
    CToken kind = CToken::Comment;

    bool operator==(const CTokenSpan&) const = default;
};

struct CLineTokens {
    std::vector<CTokenSpan> spans; // left to right, not overlapping
    bool endsInComment = false;    // a /* comment runs on into the next line
};

// The coloured stretches of one line of C; `inComment` says that a /* comment
// is still open where the line begins.
// - Comments: from // to the end of the line, and /* ... */ across lines.
// - Keywords and types: the C keywords, bool, the <stdint.h> types, NULL.
// - Numbers: a digit and the letters, digits and dots that follow it
//   (128, 0x0139, 1U, 0xFFUL, 1.5).
// - CMSIS names: identifiers whose first part (up to the first underscore,
//   or the whole name) is two or more capital letters and digits, led by a
//   letter: RCC, GPIOA, RCC_CR_HSEON, USART_SR_TC, DMA1_Channel6,
//   USART2_IRQn, NVIC_EnableIRQ. Excepted is the name the line declares
//   right after a type (`void USART2_Init(void)`): that one is the program's
//   own. The generated code defines no macros, so no other name of its own
//   looks like this.
// String and character literals are skipped whole, so that a // inside one
// starts no comment; they are not coloured.
CLineTokens tokenizeC(QStringView line, bool inComment = false);

// Colours the C text of a memo. The colours derive from the memo's palette:
// each is a hue drawn towards the palette's text colour until it reads
// clearly on the base colour, in a light palette as in a dark one.
// Only the display changes: the document's text and its own formats do not.
class CHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit CHighlighter(QTextDocument* document);

    // Takes the colours for this palette and colours the text anew.
    void setPalette(const QPalette& palette);
    // Off while the memo shows a message instead of code. The text already
    // there keeps its colours until it is replaced or rehighlight() runs.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    QColor colour(CToken kind) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    std::array<QTextCharFormat, 4> m_formats; // by CToken
    bool m_active = true;
};
