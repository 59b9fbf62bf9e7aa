#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;
class QToolButton;

// The project's groups of pins (a port, its pins, one mode): the one the
// page edits is the current row. Adding gives a new group of no pins; the
// last group cannot be removed.
class PinGroupList : public QWidget {
    Q_OBJECT

public:
    explicit PinGroupList(QWidget* parent = nullptr);

    // Shows the groups' titles and the chosen one without signalling.
    void setGroups(const QStringList& titles, int chosen, bool canAdd);

signals:
    void groupPicked(int index);
    void addClicked();
    void removeClicked();

private:
    QListWidget* m_list = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_remove = nullptr;
};
