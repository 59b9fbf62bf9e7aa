#pragma once

#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <vector>

class QListWidget;
class QToolButton;

// The instances of one subject of the project (groups of pins, USARTs, DMA
// channels): their titles, the one the page shows and edits, and the buttons
// that add one and remove the one shown. A list never goes below its minimum
// count: the port page keeps one group, a peripheral page may have none (the
// page is then off).
class InstanceList : public QWidget {
    Q_OBJECT

public:
    struct Setup {
        QString title;    // the frame's caption
        const char* list; // the objectNames tests and the walk use
        const char* add;
        const char* remove;
        QString listTip;
        QString addTip;
        QString removeTip;
        int minimumCount = 0;
        int visibleRows = 3;       // rows shown without scrolling
        bool buttonsBeside = true; // beside the list, or under it for a narrow column
        bool framed = true;        // in a frame of its own under `title`, or bare in its owner's frame
    };

    InstanceList(const Setup& setup, QWidget* parent = nullptr);

    // Shows the titles and the chosen one (-1: none) without signalling.
    void setInstances(const QStringList& titles, int chosen, bool canAdd);

    QListWidget* list() const { return m_list; }

signals:
    void picked(int index);
    void addClicked();
    void removeClicked();

private:
    QListWidget* m_list = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_remove = nullptr;
    int m_minimumCount = 0;
};

// The instance a page shows once its list has changed from `before` to `now`
// by undo, redo or another page: the one that changed (added, removed or
// edited), so that the user sees what the step did; the one shown before while
// nothing of the list changed; -1 for an empty list.
template <class Instance>
int FollowedInstance(const std::vector<Instance>& before, const std::vector<Instance>& now, int shown) {
    if (now.empty())
        return -1;
    const auto last = static_cast<int>(now.size()) - 1;
    const std::size_t common = std::min(before.size(), now.size());
    std::size_t first = 0;
    while (first < common && before[first] == now[first])
        ++first;
    if (first == common && before.size() == now.size())
        return std::clamp(shown, 0, last);
    return std::min(static_cast<int>(first), last);
}
