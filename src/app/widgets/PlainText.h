#pragma once

// Text from outside the program (a project file's keys and values, a file or
// folder name, an error that quotes them) shown as the characters it holds.
// Qt takes any text that Qt::mightBeRichText likes for HTML: a key
// "<img src=/dev/zero>" would be loaded as a picture, "<a href=…>" would be
// a live link. Menus take "&" for a mnemonic and "\t" for the start of the
// shortcut column; a window title takes "[*]" for the modified mark.

#include "text/MessageText.h"

#include <QMessageBox>
#include <QString>
#include <QTextDocument> // Qt::mightBeRichText
#include <QWidget>

// A message box whose text is shown as plain text, never as HTML.
inline void PreparePlainBox(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
}

// QMessageBox::warning with the text as plain text.
inline void WarnPlainly(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    PreparePlainBox(box);
    box.exec();
}

// A tool tip that shows `text` as it is: a tool tip is rich text when
// Qt::mightBeRichText says so, and then the text goes in escaped, its lines
// and blanks kept.
inline QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// A name as one line of a message or a menu: control characters as escapes
// ("\t", "\n"), no longer than `maxChars` characters.
inline QString ShownName(const QString& name, std::size_t maxChars) {
    const std::string shown = vornesk::text::Shown(name.toStdString(), maxChars);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

// A path the same way, its end kept when it is cut.
inline QString ShownPath(const QString& path, std::size_t maxChars = 200) {
    const std::string shown = vornesk::text::ShownPath(path.toStdString(), maxChars);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

// A text for a menu entry or a button: every "&" shown, none a mnemonic.
inline QString MenuLiteral(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A text for a window title: every "[*]" shown as it is. Qt replaces the
// last "[*]" of each run of an odd number of them with the modified mark and
// then shows "[*][*]" as "[*]", so doubling each keeps the text whole while a
// "[*]" placed after it still marks the change.
inline QString TitleLiteral(const QString& text) {
    QString escaped = text;
    return escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
