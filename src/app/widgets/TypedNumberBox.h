#pragma once

#include <QComboBox>

class QLabel;

// An editable list of numbers whose text is taken letter for letter as the
// user types it (no completion, nothing typed is added to the list), with a
// red label that says why a typed text is refused.
class TypedNumberBox : public QComboBox {
    Q_OBJECT

public:
    TypedNumberBox(const QStringList& items, int current, QWidget* parent = nullptr);

    // The refusal label, a child of `parent` placed by the caller; hidden
    // while there is nothing to say.
    QLabel* createMessageLabel(QWidget* parent, const char* objectName);
    // Shows why the text is refused; an empty message hides the label.
    void showRefusal(const QString& message);
    // Sets the text as code does: no signal.
    void setTypedText(const QString& text);

signals:
    // The user picked an item (also the one shown) or typed a key.
    void edited();
    // The edit is over: an item was picked, Enter pressed or the focus left:
    // what was typed since the last one is one change.
    void finished();

private:
    QLabel* m_message = nullptr;
};
