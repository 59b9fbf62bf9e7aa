#include "widgets/CodeView.h"
#include "widgets/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int kBarHeight = 24;
}

CodeView::CodeView(const QString& objectName, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(objectName);
    setFont(codeFont());
    setLineWrapMode(QPlainTextEdit::NoWrap);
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
    copyButton->setToolTip(QStringLiteral("Скопировать весь текст в буфер обмена"));
    auto* saveButton = m_save = new QToolButton(m_bar);
    saveButton->setObjectName(objectName + QStringLiteral("Save"));
    saveButton->setText(QStringLiteral("Сохранить…"));
    saveButton->setToolTip(QStringLiteral("Сохранить весь текст в файл .c"));
    layout->addWidget(copyButton);
    layout->addWidget(saveButton);
    layout->addStretch();
    setViewportMargins(0, kBarHeight, 0, 0);

    connect(copyButton, &QToolButton::clicked, this, &CodeView::copyAll);
    connect(saveButton, &QToolButton::clicked, this, [this] { saveAs(); });
}

QFont CodeView::codeFont() {
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(9);
    }
    return font;
}

void CodeView::setLines(const std::vector<std::string>& lines) {
    m_lines = lines;
    showAsMessage(false);
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& line : vornesk::text::WithHeaderNames(lines, m_header))
        text.append(toQString(line));
    replaceText(text.join(QLatin1Char('\n')));
}

void CodeView::setCode(const QString& text) {
    m_lines.clear();
    // A message instead of code wraps, and nobody saves it into a .c file.
    showAsMessage(!text.isEmpty());
    replaceText(text);
}

void CodeView::showAsMessage(bool message) {
    setLineWrapMode(message ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_copy->setEnabled(!message);
    m_save->setEnabled(!message);
    const QString why = message ? QStringLiteral("Здесь сообщение, а не код") : QString();
    m_copy->setToolTip(message ? why : QStringLiteral("Скопировать весь текст в буфер обмена"));
    m_save->setToolTip(message ? why : QStringLiteral("Сохранить весь текст в файл .c"));
}

void CodeView::setHeader(vornesk::text::CmsisHeader header) {
    if (header == m_header)
        return;
    m_header = header;
    if (!m_lines.empty())
        setLines(std::vector<std::string>(m_lines));
}

void CodeView::replaceText(const QString& text) {
    // A change of one control usually changes a few lines of a long text.
    // Replacing only the span that differs keeps the layout of every other
    // line, which is most of the cost of showing a new text, and leaves the
    // reader's place in the text where it was.
    QTextDocument* doc = document();
    QString old = doc->toRawText();
    old.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const qsizetype shorter = std::min(old.size(), text.size());
    qsizetype head = 0;
    while (head < shorter && old[head] == text[head])
        ++head;
    if (head == old.size() && head == text.size())
        return;
    qsizetype tail = 0;
    while (tail < shorter - head && old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    // Never cut a surrogate pair in two.
    if (head > 0 && text[head - 1].isHighSurrogate())
        --head;
    if (tail > 0 && text[text.size() - tail].isLowSurrogate())
        --tail;
    if (head == 0 && tail == 0) {
        setPlainText(text); // a new text altogether: shown from its top
        return;
    }

    // Program text, not the user's typing: it joins no undo history, as
    // with a whole new text.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.setPosition(static_cast<int>(head));
    cursor.setPosition(static_cast<int>(old.size() - tail), QTextCursor::KeepAnchor);
    cursor.insertText(text.mid(head, text.size() - tail - head));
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
        QMessageBox::warning(this, QStringLiteral("Сохранить код"), error);
        return false;
    }
    return true;
}

bool CodeView::saveTo(const QString& path, QString* error) const {
    QSaveFile file(path);
    QString text = toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void CodeView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_bar->setGeometry(area.left(), area.top(), area.width(), kBarHeight);
}
