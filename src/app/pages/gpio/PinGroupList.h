#pragma once

#include "widgets/InstanceList.h"

// The project's groups of pins (a port, its pins, one mode): the one the
// page edits is the current row. Adding gives a new group of no pins; the
// last group cannot be removed.
class PinGroupList : public InstanceList {
    Q_OBJECT

public:
    explicit PinGroupList(QWidget* parent = nullptr);

    // Shows the groups' titles and the chosen one without signalling.
    void setGroups(const QStringList& titles, int chosen, bool canAdd) {
        setInstances(titles, chosen, canAdd);
    }

signals:
    void groupPicked(int index);
};
