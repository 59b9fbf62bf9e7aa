/*
 * Both model signals rerun showConflicts(), which rebuilds the line from the notes of one page and
 * touches the label only when the result differs from m_shown. A link carries its page number as
 * text, which the constructor's handler turns back into a PinPage.
 */
#include "widgets/ConflictLine.h"

#include "Pages.h"
#include "ProjectModel.h"
#include "widgets/Widgets.h"

using vornesk::project::ConflictNote;
using vornesk::project::PinPage;

ConflictLine::ConflictLine(ProjectModel& model, PinPage page, QWidget* parent)
    : QLabel(parent), m_model(model), m_page(page) {
    setObjectName(QStringLiteral("pinConflicts"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, Qt::red);
    red.setColor(QPalette::Link, Qt::red);
    setPalette(red);
    // With no conflicts, the first showConflicts() finds an empty text equal to the empty m_shown
    // and returns early, so the label has to be hidden here.
    hide();

    connect(this, &QLabel::linkActivated, this,
            [this](const QString& link) { ShowPage(this, static_cast<PinPage>(link.toInt())); });
    connect(&m_model, &ProjectModel::changed, this, &ConflictLine::showConflicts);
    connect(&m_model, &ProjectModel::replaced, this, &ConflictLine::showConflicts);
    showConflicts();
}

void ConflictLine::showConflicts() {
    QStringList parts;
    QStringList tips;
    for (const ConflictNote& note : NotesOf(m_model.pinConflicts(), m_page)) {
        // The label renders rich text, so a "<" or "&" in a note must not be read as markup.
        const QString text = toQString(note.text).toHtmlEscaped();
        tips.append(toQString(note.text));
        // A note without a target, or with this page as its target, stays plain text.
        if (note.goTo && *note.goTo != m_page)
            parts.append(RedLink(QString::number(static_cast<int>(*note.goTo)), text));
        else
            parts.append(text);
    }
    const QString shown = parts.join(QStringLiteral("; "));
    if (shown == m_shown)
        return;
    m_shown = shown;
    setText(shown);
    setToolTip(tips.join(QLatin1Char('\n')));
    setVisible(!shown.isEmpty());
}
