/*
 * A combo box that takes free text beside its items and turns both ways of input into the same two
 * signals, edited() and finished(). Typing emits edited() at each change and finished() when the
 * line edit is done; picking an item emits both. The text isn't checked here: a refusal comes in
 * through showRefusal(), which does nothing until createMessageLabel() has made the label.
 */
#include "widgets/TypedNumberBox.h"
#include "widgets/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

TypedNumberBox::TypedNumberBox(const QStringList& items, int current, QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    setCurrentIndex(current);
    connect(this, &QComboBox::activated, this, &TypedNumberBox::edited);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TypedNumberBox::edited);
    // Connected after edited(), so a pick emits edited() first: Qt runs connections in the order
    // they were made.
    connect(this, &QComboBox::activated, this, &TypedNumberBox::finished);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &TypedNumberBox::finished);
}

QLabel* TypedNumberBox::createMessageLabel(QWidget* parent, const char* objectName) {
    m_message = new QLabel(parent);
    named(m_message, objectName);
    // The refusal quotes what was typed or pasted: shown as it is, never as HTML.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    m_message->setPalette(palette);
    m_message->hide();
    return m_message;
}

void TypedNumberBox::showRefusal(const QString& message) {
    if (!m_message)
        return;
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

void TypedNumberBox::setTypedText(const QString& text) {
    const QSignalBlocker blocker(this);
    // Text that matches no item leaves the current index as it was, so the index alone doesn't
    // tell what the box shows.
    const int index = findText(text);
    if (index >= 0)
        setCurrentIndex(index);
    else
        setEditText(text);
}
