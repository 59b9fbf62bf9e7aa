#include "widgets/CodeView.h"

#include "base/SafeFiles.h"
#include "text/LineDiff.h"
#include "widgets/CHighlighter.h"
#include "widgets/PlainText.h"
#include "widgets/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int kBarHeight = 24;
const QString kCopyTip = QStringLiteral("Скопировать весь текст в буфер обмена");
const QString kSaveTip = QStringLiteral("Сохранить весь текст в файл .c");
} // namespace

CodeView::CodeView(const QString& objectName, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(objectName);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The text may scroll on past its last line, as in most code editors.
    // The scroll bars then follow the number of lines alone instead of laying
    // out the last screenful of lines each time a change adds or removes some.
    setCenterOnScroll(true);
    // Tab moves on to the buttons and the next control; it never types into the code.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // On the button face, as the palette has it now or gets it later.
    setBackgroundRole(QPalette::Button);
    viewport()->setBackgroundRole(QPalette::Button);

    m_bar = new QWidget(this);
    m_bar->setFont(QApplication::font());
    auto* layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    auto* copyButton = m_copy = new QToolButton(m_bar);
    copyButton->setObjectName(objectName + QStringLiteral("Copy"));
    copyButton->setText(QStringLiteral("Копировать"));
    auto* saveButton = m_save = new QToolButton(m_bar);
    saveButton->setObjectName(objectName + QStringLiteral("Save"));
    saveButton->setText(QStringLiteral("Сохранить…"));
    layout->addWidget(copyButton);
    layout->addWidget(saveButton);
    layout->addStretch();
    setViewportMargins(0, kBarHeight, 0, 0);

    connect(copyButton, &QToolButton::clicked, this, &CodeView::copyAll);
    connect(saveButton, &QToolButton::clicked, this, [this] { saveAs(); });

    m_highlighter = new CHighlighter(document());
    m_highlighter->setPalette(palette());
    updateButtons();
}

QFont CodeView::codeFont() {
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(9);
    }
    // Code and Russian comments need no ligatures or kerning; without them
    // a line is laid out several times faster, which is what a regenerated
    // memo mostly costs.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void CodeView::setLines(const std::vector<std::string>& lines) {
    m_lines = lines;
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& line : vornesk::text::WithHeaderNames(lines, m_header))
        text.append(toQString(line));
    showText(text.join(QLatin1Char('\n')), true);
}

void CodeView::setCode(const QString& text) {
    m_lines.clear();
    showText(text, false);
}

void CodeView::useCodeFont() {
    if (m_codeFontSet)
        return;
    m_codeFontSet = true;
    setFont(codeFont());
}

void CodeView::focusInEvent(QFocusEvent* event) {
    useCodeFont();
    QPlainTextEdit::focusInEvent(event);
}

void CodeView::showText(const QString& text, bool code) {
    if (!text.isEmpty())
        useCodeFont();
    // A message instead of code wraps, and nobody saves it into a .c file.
    const bool message = !code && !text.isEmpty();
    setLineWrapMode(message ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Only the changed lines are coloured as the text is replaced; the rest
    // is coloured anew when the memo turns from a message to code or back.
    const bool wasCode = m_highlighter->isActive();
    m_highlighter->setActive(code);
    replaceText(text);
    if (code != wasCode)
        m_highlighter->rehighlight();
    updateButtons();
}

void CodeView::updateButtons() {
    const bool message = !holdsCode() && !toPlainText().isEmpty();
    const QString why =
        message ? QStringLiteral("Здесь сообщение, а не код") : QStringLiteral("Здесь нет кода");
    m_copy->setEnabled(holdsCode());
    m_save->setEnabled(holdsCode());
    m_copy->setToolTip(holdsCode() ? kCopyTip : why);
    m_save->setToolTip(holdsCode() ? kSaveTip : why);
}

void CodeView::setHeader(vornesk::text::CmsisHeader header) {
    if (header == m_header)
        return;
    m_header = header;
    if (!m_lines.empty())
        setLines(std::vector<std::string>(m_lines));
}

void CodeView::replaceText(const QString& text) {
    // A change of one control changes a few lines in a few places of a long
    // text. Replacing only those lines keeps the layout of every other line,
    // which is most of the cost of showing a new text, and leaves the
    // reader's place in the text where it was.
    QString old = document()->toRawText();
    old.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (old == text)
        return;
    const QList<QStringView> oldLines = QStringView(old).split(QLatin1Char('\n'));
    const QList<QStringView> newLines = QStringView(text).split(QLatin1Char('\n'));
    const auto hunks =
        vornesk::text::DiffLines(std::span<const QStringView>(oldLines.begin(), oldLines.end()),
                                 std::span<const QStringView>(newLines.begin(), newLines.end()));
    if (hunks.size() == 1 &&
        hunks.front() == vornesk::text::LineHunk{0, static_cast<std::size_t>(oldLines.size()), 0,
                                                 static_cast<std::size_t>(newLines.size())}) {
        setPlainText(text); // a new text altogether: shown from its top
        return;
    }

    // Where each line starts, and one past the end as if the text ended in a
    // line break, so that a stretch is always whole lines with their breaks.
    const auto lineStarts = [](const QList<QStringView>& lines) {
        std::vector<qsizetype> starts{0};
        for (const QStringView line : lines)
            starts.push_back(starts.back() + line.size() + 1);
        return starts;
    };
    const std::vector<qsizetype> oldStarts = lineStarts(oldLines);
    const std::vector<qsizetype> newStarts = lineStarts(newLines);

    // Program text, not the user's typing: it joins no undo history. Each
    // stretch is its own edit, laid out alone, the last first so that the
    // positions above it stay true.
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    for (auto hunk = hunks.rbegin(); hunk != hunks.rend(); ++hunk) {
        qsizetype from = oldStarts[hunk->oldBegin];
        qsizetype to = oldStarts[hunk->oldEnd];
        qsizetype newFrom = newStarts[hunk->newBegin];
        qsizetype newTo = newStarts[hunk->newEnd];
        if (to > old.size()) { // the stretch runs to the end, where no break follows the last line
            to = old.size();
            newTo = text.size();
            if (hunk->newBegin == hunk->newEnd) { // the last lines go, with the break before them
                from = std::max<qsizetype>(0, from - 1);
            } else if (from > old.size()) { // lines added after the last one, with a break before them
                from = old.size();
                --newFrom;
            }
        }
        QTextCursor cursor(doc);
        // Inside an edit block the cursor does not lay out its line for a
        // column it would never use.
        cursor.beginEditBlock();
        cursor.setPosition(static_cast<int>(from));
        cursor.setPosition(static_cast<int>(to), QTextCursor::KeepAnchor);
        cursor.insertText(text.mid(newFrom, newTo - newFrom));
        cursor.endEditBlock();
    }
    doc->setUndoRedoEnabled(undo);
}

void CodeView::copyAll() {
    QApplication::clipboard()->setText(toPlainText());
}

bool CodeView::saveAs() {
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить код"), QString(),
                                                QStringLiteral("Исходный текст C (*.c);;Все файлы (*)"));
    if (path.isEmpty())
        return false;
    if (!path.contains(QLatin1Char('.')))
        path += QStringLiteral(".c");
    QString error;
    if (!saveTo(path, &error)) {
        WarnPlainly(this, QStringLiteral("Сохранить код"), error);
        return false;
    }
    return true;
}

bool CodeView::saveTo(const QString& path, QString* error) const {
    QString text = toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // Never a wait for another writer's lock: the window would stand still.
    const auto written =
        vornesk::files::WriteFile(QFile::encodeName(path).toStdString(), text.toUtf8().toStdString(),
                                  vornesk::files::WriteOptions{.lockWait = std::chrono::milliseconds(0)});
    if (!written) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл: ") + QString::fromStdString(written.error());
        return false;
    }
    return true;
}

QMimeData* CodeView::createMimeDataFromSelection() const {
    // The colours belong to the screen: a selection copied or dragged out of
    // the memo is the plain text alone, never HTML with fonts and colours.
    auto* data = new QMimeData;
    data->setText(textCursor().selection().toPlainText());
    return data;
}

void CodeView::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_highlighter) // none yet while constructing
        m_highlighter->setPalette(palette());
}

void CodeView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_bar->setGeometry(area.left(), area.top(), area.width(), kBarHeight);
}
