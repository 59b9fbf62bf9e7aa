#include "app/ProjectRoundTrip.h"
#include "app/SoakWalker.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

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
// the number of actions come from VORNESK_SOAK_SEED (any 64-bit number) and
// VORNESK_SOAK_ACTIONS; one that cannot be read fails the test.
class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { g_testLog = qInstallMessageHandler(dropOffscreenNotices); }
    void cleanupTestCase() { qInstallMessageHandler(g_testLog); }

    void randomWalkKeepsEveryPageWhole() {
        const auto seed = soak::NumberSetting("VORNESK_SOAK_SEED", std::getenv("VORNESK_SOAK_SEED"), 20261215,
                                              std::numeric_limits<std::uint64_t>::max());
        QVERIFY2(seed.ok(), seed.ok() ? "" : seed.error().c_str());
        const auto actions = soak::NumberSetting("VORNESK_SOAK_ACTIONS", std::getenv("VORNESK_SOAK_ACTIONS"),
                                                 3000, std::numeric_limits<int>::max());
        QVERIFY2(actions.ok(), actions.ok() ? "" : actions.error().c_str());
        ui::OpenWindow open;
        soak::Walker walker(open.window, *seed);
        const auto failure = walker.run(static_cast<int>(*actions));
        QVERIFY2(!failure,
                 failure ? qPrintable(QStringLiteral("seed %1: %2").arg(*seed).arg(failure->what)) : "");

        // Whatever the walk left, the project file keeps it, and the command
        // line refuses exactly what a memo refuses.
        const QString roundTrip = ui::checkRoundTrip(open.window);
        QVERIFY2(roundTrip.isEmpty(), qPrintable(roundTrip));
        qInfo("soak: %llu steps with seed %llu, no fault; actions made: %s",
              static_cast<unsigned long long>(*actions), static_cast<unsigned long long>(*seed),
              qPrintable(walker.tally()));
    }

    // The seed a failing walk reports is the walk that failed: any 64-bit
    // seed is read as given, or refused, never replaced by another.
    void seedsAreReadAsGivenOrRefused() {
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
        const struct {
            const char* text; // nullptr: the variable is not set
            std::optional<std::uint64_t> seed;
        } cases[] = {
            {nullptr, 20261215},
            {"0", 0},
            {"7", 7},
            {"007", 7},
            {"2147483647", 2147483647u},
            {"2147483648", 2147483648u},
            {"4294967296", 4294967296u},
            {"18446744073709551615", kMax},
            {"", std::nullopt},
            {"seven", std::nullopt},
            {"-1", std::nullopt},
            {"+7", std::nullopt},
            {" 7", std::nullopt},
            {"7 ", std::nullopt},
            {"7x", std::nullopt},
            {"7.0", std::nullopt},
            {"0x10", std::nullopt},
            {"1e9", std::nullopt},
            {"18446744073709551616", std::nullopt},
            {"99999999999999999999999", std::nullopt},
        };
        for (const auto& c : cases) {
            const auto seed = soak::NumberSetting("VORNESK_SOAK_SEED", c.text, 20261215, kMax);
            const QString row = QString::fromUtf8(c.text ? c.text : "(not set)");
            if (c.seed) {
                QVERIFY2(seed.ok(), qPrintable(row));
                QCOMPARE(*seed, *c.seed);
            } else {
                QVERIFY2(!seed.ok(), qPrintable(row));
                const QString message = QString::fromStdString(seed.error());
                QVERIFY2(message.startsWith(QStringLiteral("VORNESK_SOAK_SEED=\"%1\"").arg(row)),
                         qPrintable(message));
                QVERIFY2(message.contains(QStringLiteral("18446744073709551615")), qPrintable(message));
            }
        }
        // The number of steps has a smaller limit of its own.
        QVERIFY(!soak::NumberSetting("VORNESK_SOAK_ACTIONS", "2147483648", 3000, 2147483647).ok());
    }

    // A seed above 2^31 (once replaced by the default without a word) and
    // above 2^32 replays the very same walk, and is a walk of its own.
    void aLargeSeedReplaysItsOwnWalk() {
        const auto walk = [](std::uint64_t seed) {
            ui::OpenWindow open;
            soak::Walker walker(open.window, seed);
            const auto failure = walker.run(200);
            return failure ? std::uint64_t(0) : walker.trace();
        };
        const std::uint64_t large = 2147483648u;
        const std::uint64_t huge = 0xFEDCBA9876543210u;
        const std::uint64_t first = walk(large);
        QVERIFY(first != 0);
        QCOMPARE(walk(large), first);
        QVERIFY(walk(20261215) != first);
        const std::uint64_t hugeWalk = walk(huge);
        QCOMPARE(walk(huge), hugeWalk);
        // Not its lower half's walk: all 64 bits count.
        QVERIFY(walk(huge & 0xFFFFFFFFu) != hugeWalk);
    }
};

VORNESK_WINDOW_TEST_MAIN(SoakTest)
#include "tst_Soak.moc"
