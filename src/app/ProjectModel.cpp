#include "ProjectModel.h"

#include <utility>

#include <QUndoCommand>
#include <QUndoStack>

using vornesk::project::Project;

// One step of the history: the project before and after one change.
class ProjectStep : public QUndoCommand {
public:
    ProjectStep(ProjectModel& model, Project before, Project after, const QString& what)
        : m_model(model), m_before(std::move(before)), m_after(std::move(after)) {
        setText(what);
    }

    void undo() override { m_model.restore(m_before); }

    void redo() override {
        // The first redo is the push: the change is in the project already.
        if (m_pushed)
            m_model.restore(m_after);
        m_pushed = true;
    }

private:
    ProjectModel& m_model;
    Project m_before;
    Project m_after;
    bool m_pushed = false;
};

ProjectModel::ProjectModel(QObject* parent) : QObject(parent), m_history(new QUndoStack(this)) {}

ProjectModel::~ProjectModel() = default;

void ProjectModel::follow(QObject* page, Concerns concerns, const std::function<void()>& show) {
    // With `page` as the context object, both connections end when it is destroyed, so `show`
    // never outlives it.
    connect(this, &ProjectModel::replaced, page, show);
    connect(this, &ProjectModel::changed, page,
            [this, page, concerns, show](const Project& before, QObject* from) {
                if (from != page && concerns(before, m_project))
                    show();
            });
}

void ProjectModel::change(QObject* from, const QString& what, const Edit& edit) {
    // Closes any typed edit first, so its step lies below this one in the history.
    finishTyping();
    Project before = m_project;
    apply(from, edit);
    if (m_project != before)
        m_history->push(new ProjectStep(*this, std::move(before), m_project, what));
}

void ProjectModel::type(QObject* from, const QString& what, const Edit& edit) {
    if (m_typedFrom && m_typedWhat != what)
        finishTyping();
    // Typing 7 then 2 applies 7 and 72, but the snapshot stays the one from before the 7.
    if (!m_typedFrom) {
        m_typedFrom = m_project;
        m_typedWhat = what;
    }
    apply(from, edit);
}

void ProjectModel::finishTyping() {
    if (!m_typedFrom)
        return;
    Project before = std::move(*m_typedFrom);
    m_typedFrom.reset();
    // "09600" becomes the 9600 a file holds, in the step too. The pages hear
    // of it once control is back in the event loop: a box ends its typing
    // when it loses the focus, also while its window is being destroyed,
    // when no page may be called any more.
    if (Project settled = vornesk::project::Settled(m_project); settled != m_project) {
        Project typed = std::exchange(m_project, std::move(settled));
        m_pinConflicts.reset();
        m_boardWarnings.reset();
        QMetaObject::invokeMethod(
            this, [this, typed = std::move(typed)] { emit changed(typed, nullptr); }, Qt::QueuedConnection);
    }
    if (m_project != before)
        m_history->push(new ProjectStep(*this, std::move(before), m_project, m_typedWhat));
}

const std::vector<vornesk::project::PinConflict>& ProjectModel::pinConflicts() const {
    // Filled on the first call after a change; the returned reference holds only until the next
    // one.
    if (!m_pinConflicts)
        m_pinConflicts = vornesk::project::PinConflicts(m_project);
    return *m_pinConflicts;
}

const std::vector<vornesk::project::BoardWarning>& ProjectModel::boardWarnings() const {
    if (!m_boardWarnings)
        m_boardWarnings = vornesk::project::BoardWarnings(m_project);
    return *m_boardWarnings;
}

void ProjectModel::reset(const Project& project) {
    m_typedFrom.reset();
    m_history->clear();
    m_projectSet = true;
    m_project = project;
    m_pinConflicts.reset();
    m_boardWarnings.reset();
    emit replaced();
}

void ProjectModel::restore(const Project& project) {
    const Project before = m_project;
    m_project = project;
    m_pinConflicts.reset();
    m_boardWarnings.reset();
    emit changed(before, nullptr);
}

void ProjectModel::apply(QObject* from, const Edit& edit) {
    const Project before = m_project;
    edit(m_project);
    if (m_project != before) {
        m_pinConflicts.reset();
        m_boardWarnings.reset();
        emit changed(before, from);
    }
}
