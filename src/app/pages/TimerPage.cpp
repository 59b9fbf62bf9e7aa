#include "pages/TimerPage.h"

#include "ProjectModel.h"
#include "project/ProjectTexts.h"
#include "widgets/CodeView.h"

#include <QVBoxLayout>

TimerPage::TimerPage(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("tsTIM"));
    m_memo = new CodeView(QStringLiteral("mmoTimer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    m_model.follow(
        this,
        [](const vornesk::project::Project& before, const vornesk::project::Project& now) {
            return before.timers != now.timers || before.clock != now.clock ||
                   before.firmware != now.firmware;
        },
        [this] { generate(); });
    generate();
}

void TimerPage::generate() {
    const vornesk::project::Project& project = m_model.project();
    if (project.timers.empty()) {
        m_memo->setCode(QStringLiteral("Таймеры не используются"));
        return;
    }
    const auto lines = vornesk::project::TimerLines(project, project.timers.front());
    if (!lines) {
        m_memo->setCode(QString::fromStdString(lines.error()));
        return;
    }
    m_memo->setLines(*lines);
}
