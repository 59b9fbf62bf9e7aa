#include "app/SoakWalker.h"

// A short walk for every test run; `make soak` runs a long one. The seed and
// the number of actions come from VORNESK_SOAK_SEED and VORNESK_SOAK_ACTIONS.
class SoakTest : public QObject {
    Q_OBJECT

private slots:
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
        qInfo("soak: %d actions with seed %u, no fault", actions, seed);
    }
};

VORNESK_WINDOW_TEST_MAIN(SoakTest)
#include "tst_Soak.moc"
