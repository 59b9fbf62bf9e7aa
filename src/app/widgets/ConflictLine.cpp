/*
 * Shows one page's pin conflicts and board warnings as a single red line of rich text, hidden
 * while there are none. Each signal from the model gathers the notes again, but the label is
 * touched only when they differ from those last shown. The size queries of the layout go through a
 * cache keyed by the label's text, so a text that comes back is not measured again.
 */
#include "widgets/ConflictLine.h"

#include "Pages.h"
#include "ProjectModel.h"
#include "widgets/Widgets.h"

#include <QEvent>

using vornesk::project::ConflictNote;
using vornesk::project::PinPage;

namespace {

// The texts whose measures a line keeps: a page's conflicts rarely take more
// forms than this while a person tries pins out; past it the line starts anew.
constexpr qsizetype kKeptTexts = 16;
// The widths kept for each text: one change asks about two or three.
constexpr std::size_t kKeptWidths = 8;

} // namespace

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
    // With no notes at the start, showConflicts() returns before it reaches setVisible(), so the
    // line has to be hidden here.
    hide();

    // The link is the page's number as showConflicts() wrote it, cast back to a PinPage.
    connect(this, &QLabel::linkActivated, this,
            [this](const QString& link) { ShowPage(this, static_cast<PinPage>(link.toInt())); });
    connect(&m_model, &ProjectModel::changed, this, &ConflictLine::showConflicts);
    connect(&m_model, &ProjectModel::replaced, this, &ConflictLine::showConflicts);
    showConflicts();
}

void ConflictLine::showConflicts() {
    // Most changes leave this page's conflicts as they were.
    std::vector<ConflictNote> notes = NotesOf(m_model.pinConflicts(), m_page);
    // Warnings follow the conflicts as notes without a page to go to, so they take part in the
    // comparison below and come out as plain text, not links.
    for (const vornesk::project::BoardWarning& warning : WarningsOf(m_model.boardWarnings(), m_page))
        notes.push_back({m_page, warning.text, std::nullopt});
    if (notes == m_notes)
        return;
    m_notes = std::move(notes);
    QStringList parts;
    QStringList tips;
    for (const ConflictNote& note : m_notes) {
        // The label reads its text as HTML, so a < or & in a note must be escaped.
        const QString text = toQString(note.text).toHtmlEscaped();
        tips.append(toQString(note.text));
        if (note.goTo && *note.goTo != m_page)
            parts.append(RedLink(QString::number(static_cast<int>(*note.goTo)), text));
        else
            parts.append(text);
    }
    const QString shown = parts.join(QStringLiteral("; "));
    setText(shown);
    setToolTip(tips.join(QLatin1Char('\n')));
    setVisible(!shown.isEmpty());
}

// The callers fill the entry through the returned reference, so nothing may clear m_measures while
// they hold it.
ConflictLine::Measures& ConflictLine::measures() const {
    const QString shown = text();
    const auto kept = m_measures.find(shown);
    if (kept != m_measures.end())
        return *kept;
    // A seventeenth text drops the sixteen kept ones and is then stored alone.
    if (m_measures.size() >= kKeptTexts)
        m_measures.clear();
    return *m_measures.insert(shown, {});
}

QSize ConflictLine::sizeHint() const {
    Measures& kept = measures();
    // An invalid size means not measured yet for this text.
    if (!kept.hint.isValid())
        kept.hint = QLabel::sizeHint();
    return kept.hint;
}

QSize ConflictLine::minimumSizeHint() const {
    Measures& kept = measures();
    if (!kept.minimum.isValid())
        kept.minimum = QLabel::minimumSizeHint();
    return kept.minimum;
}

int ConflictLine::heightForWidth(int width) const {
    Measures& kept = measures();
    for (const auto& [keptWidth, height] : kept.heights)
        if (keptWidth == width)
            return height;
    const int height = QLabel::heightForWidth(width);
    // A ninth width empties the list first, which bounds both the memory and the search above.
    if (kept.heights.size() >= kKeptWidths)
        kept.heights.clear();
    kept.heights.emplace_back(width, height);
    return height;
}

void ConflictLine::changeEvent(QEvent* event) {
    // A new font, style or margin measures every text anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange)
        m_measures.clear();
    // The cache is emptied before the base class handles the event, so a size asked for during
    // that call is already measured anew.
    QLabel::changeEvent(event);
}
