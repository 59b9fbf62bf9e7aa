#include "app/ProjectRoundTrip.h"
#include "app/SoakWalker.h"

namespace {

QtMessageHandler g_testLog = nullptr;

// The offscreen platform says so each time a list opens that it cannot raise
// windows or grab the keyboard; over a long walk those lines would bury the
// walk's own report.
void dropOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    g_testLog(type, context, message);
}

} // namespace

// A short walk for every test run; `make soak` runs a long one. The seed and
// the number of actions come from VORNESK_SOAK_SEED and VORNESK_SOAK_ACTIONS.
class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { g_testLog = qInstallMessageHandler(dropOffscreenNotices); }
    void cleanupTestCase() { qInstallMessageHandler(g_testLog); }

    void randomWalkKeepsEveryPageWhole() {
        bool given = false;
        const int seedValue = qEnvironmentVariableIntValue("VORNESK_SOAK_SEED", &given);
        const auto seed = static_cast<std::uint32_t>(given ? seedValue : 20261215);
        const int actionsValue = qEnvironmentVariableIntValue("VORNESK_SOAK_ACTIONS", &given);
        const int actions = given ? actionsValue : 3000;
        ui::OpenWindow open;
        soak::Walker walker(open.window, seed);
        const auto failure = walker.run(actions);
        QVERIFY2(!failure, failure ? qPrintable(failure->what) : "");

        // Whatever the walk left, the project file keeps it, and the command
        // line refuses exactly what a memo refuses.
        const QString roundTrip = ui::checkRoundTrip(open.window);
        QVERIFY2(roundTrip.isEmpty(), qPrintable(roundTrip));
        qInfo("soak: %d steps with seed %u, no fault; actions made: %s", actions, seed,
              qPrintable(walker.tally()));
    }
};

VORNESK_WINDOW_TEST_MAIN(SoakTest)
#include "tst_Soak.moc"
