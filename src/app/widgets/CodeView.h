#pragma once

#include "text/HeaderNames.h"

#include <QPlainTextEdit>

#include <string>
#include <vector>

class CHighlighter;
class QToolButton;
class QWidget;

// The memo that shows a page's generated C text. Fixed-pitch font with
// Cyrillic, no wrapping, editable; each regeneration replaces the whole text.
// A small bar above the text copies it or saves it as a .c file; both are
// offered only while the memo holds code. Code is coloured on screen; what
// leaves the memo (copy, drag, save) is plain text.
class CodeView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CodeView(const QString& objectName, QWidget* parent = nullptr);

    // Generated lines, shown with the register names of the chosen header.
    void setLines(const std::vector<std::string>& lines);
    // A text shown as it stands (a message).
    void setCode(const QString& text);
    // Code, not a message (nor nothing): what copy and save are for.
    bool holdsCode() const { return !m_lines.empty(); }
    // Shows the generated lines anew with the names of `header`.
    void setHeader(vornesk::text::CmsisHeader header);

    void copyAll();
    // Asks for a file name and writes the text there; false when the user
    // cancels or the file cannot be written.
    bool saveAs();
    bool saveTo(const QString& path, QString* error = nullptr) const;

    static QFont codeFont();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The fixed-pitch font is taken when the memo first has text or the
    // focus: an empty memo shows nothing in it, and a window that starts with
    // empty memos starts without loading it.
    void useCodeFont();
    // Shows `text`, coloured as C when it is code.
    void showText(const QString& text, bool code);
    // The memo's text becomes `text`, replacing only the span that differs.
    void replaceText(const QString& text);
    // Copy and save follow what the memo holds: code, a message or nothing.
    void updateButtons();

    QWidget* m_bar = nullptr;
    QToolButton* m_copy = nullptr;
    QToolButton* m_save = nullptr;
    CHighlighter* m_highlighter = nullptr;
    bool m_codeFontSet = false;
    std::vector<std::string> m_lines; // the generated lines shown, empty for a message
    vornesk::text::CmsisHeader m_header = vornesk::text::CmsisHeader::Classic;
};
