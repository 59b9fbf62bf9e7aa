#pragma once

#include <QPlainTextEdit>

#include <string>
#include <vector>

class QToolButton;
class QWidget;

// The memo that shows a page's generated C text. Fixed-pitch font with
// Cyrillic, no wrapping, editable; each regeneration replaces the whole text.
// A small bar above the text copies it or saves it as a .c file.
class CodeView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CodeView(const QString& objectName, QWidget* parent = nullptr);

    void setLines(const std::vector<std::string>& lines);
    void setCode(const QString& text);

    void copyAll();
    // Asks for a file name and writes the text there; false when the user
    // cancels or the file cannot be written.
    bool saveAs();
    bool saveTo(const QString& path, QString* error = nullptr) const;

    static QFont codeFont();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_bar = nullptr;
};
