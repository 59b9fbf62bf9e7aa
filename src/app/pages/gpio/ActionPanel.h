#pragma once

#include <QStringList>
#include <QWidget>

class InstanceList;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The output or input actions of the port page beside their sub-page's
// controls: the list (the selected one is what the sub-page edits), adding
// and removing, the selected action's function name and its own port, and for
// an output whether VorneskInit calls it. A name is taken only when the page
// accepts it; a refused one stays in the field, in red, with the reason under it.
class ActionPanel : public QWidget {
    Q_OBJECT

public:
    // The objectNames and texts of one kind of action.
    struct Names {
        const char* list;
        const char* add;
        const char* remove;
        const char* name;
        const char* refusal;
        const char* port;
        const char* atStart; // nullptr: the kind has no such choice
        QString title;       // "Функции вывода"
        QString what;        // "вывода" / "чтения", for the tool tips
    };

    ActionPanel(const Names& names, QWidget* parent = nullptr);

    // Shows the actions' titles and the selected one (-1: none) without
    // signalling; with none the name, port and start choice are off.
    void setActions(const QStringList& titles, int selected, bool canAdd);
    // Shows the selected action's settings without signalling.
    void setAction(const QString& name, char port, bool atStart);
    // Marks the typed name refused with the reason, or accepted (an empty reason).
    void showRefusal(const QString& reason);

    QString typedName() const;
    char port() const;
    bool atStart() const;

signals:
    void actionPicked(int index);
    void addClicked();
    void removeClicked();
    // A key was typed in the name field.
    void nameEdited();
    // The name field lost the focus or Enter was pressed.
    void nameFinished();
    void portPicked();
    void atStartClicked();

private:
    InstanceList* m_actions = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_refusal = nullptr;
    QComboBox* m_port = nullptr;
    QCheckBox* m_atStart = nullptr;
};
