#pragma once

#include "project/PinMap.h"
#include "project/Project.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QUndoStack;

// The project the window shows: the one place that holds every setting.
// A control changes it through change() or type(); every page draws itself
// from it. Each change the user makes is one step of the undo history.
class ProjectModel : public QObject {
    Q_OBJECT

public:
    using Project = vornesk::project::Project;
    using Edit = std::function<void(Project&)>;

    explicit ProjectModel(QObject* parent = nullptr);
    ~ProjectModel() override;

    const Project& project() const { return m_project; }
    // The pin conflicts of the project, worked out once per change.
    const std::vector<vornesk::project::PinConflict>& pinConflicts() const;
    // What the firmware would not do as its pages say (Board.h), likewise.
    const std::vector<vornesk::project::BoardWarning>& boardWarnings() const;

    // A change the user made with a control of `from` (a page): `edit` is
    // applied to the project; when it changes anything, it is one undo step
    // named `what` ("множитель PLL"). `from` has shown the change already;
    // every other page hears of it through changed().
    void change(QObject* from, const QString& what, const Edit& edit);
    // The same for a number being typed: each key applies at once, and the
    // whole edit becomes one undo step when the typing is finished (the box
    // loses the focus or Enter is pressed), or another change begins.
    void type(QObject* from, const QString& what, const Edit& edit);
    void finishTyping();

    // A whole project, from a file or "Новый": the history starts anew.
    void reset(const Project& project);
    // Whether a whole project has been set since the window opened: pages
    // built after that show it and its code at once.
    bool projectSet() const { return m_projectSet; }

    // How a page keeps showing the project: `show` runs when the project is
    // replaced, and when a change made elsewhere than on `page` (another
    // page, undo, redo) touches what `concerns` says the page shows.
    using Concerns = bool (*)(const Project& before, const Project& now);
    void follow(QObject* page, Concerns concerns, const std::function<void()>& show);

    // Ctrl+Z and Ctrl+Shift+Z step through it.
    QUndoStack* history() const { return m_history; }

signals:
    // After every change but reset(): `before` is the project as it was;
    // `from` is the page whose control made the change, nullptr for undo and
    // redo.
    void changed(const vornesk::project::Project& before, QObject* from);
    // After reset(): every page shows the whole project anew, changed or not.
    void replaced();

private:
    friend class ProjectStep;
    // Undo and redo: the project becomes `project` and every page redraws.
    void restore(const Project& project);
    void apply(QObject* from, const Edit& edit);

    Project m_project;
    mutable std::optional<std::vector<vornesk::project::PinConflict>> m_pinConflicts;
    mutable std::optional<std::vector<vornesk::project::BoardWarning>> m_boardWarnings;
    QUndoStack* m_history = nullptr;
    bool m_projectSet = false;
    // A number being typed: the project before its first key, and its name.
    std::optional<Project> m_typedFrom;
    QString m_typedWhat;
};
