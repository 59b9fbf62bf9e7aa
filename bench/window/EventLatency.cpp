// The time from a control event to the memo's new text, per page, over many
// events on the real window (offscreen). Prints p50 and p99 in microseconds.
//   vornesk_bench_window [events per page]

#include "app/WindowTest.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct PageScenario {
    const char* page;
    const char* memo;
    // Performs event number i; every event must rewrite the memo.
    std::function<void(MainWindow&, int)> event;
    std::function<void(MainWindow&)> prepare = {};
};

void clickCycle(MainWindow& window, const QStringList& names, int i) {
    ui::click(ui::find<QAbstractButton>(&window, names[i % names.size()]));
}

void pickCycle(MainWindow& window, const QString& name, int i) {
    auto* combo = ui::find<QComboBox>(&window, name);
    ui::pick(combo, i % combo->count());
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int events = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;

    const std::vector<PageScenario> scenarios{
        {"TabSheet1", "mmo1",
         [](MainWindow& w, int i) {
             clickCycle(w, {QStringLiteral("chk16"), QStringLiteral("chk5"), QStringLiteral("chk15")}, i);
         }},
        {"tsCLK", "mmo4", [](MainWindow& w, int i) { pickCycle(w, QStringLiteral("cbb26"), i); },
         [](MainWindow& w) { ui::click(ui::find<QAbstractButton>(&w, QStringLiteral("chk23"))); }},
        {"ts6", "mmo7", [](MainWindow& w, int i) { pickCycle(w, QStringLiteral("cbb34"), i); }},
        {"ts8", "mmo5",
         [](MainWindow& w, int i) {
             clickCycle(w, {QStringLiteral("chk35"), QStringLiteral("chk32")}, i);
         }},
        {"ts3", "mmo8",
         [](MainWindow& w, int i) {
             clickCycle(w, {QStringLiteral("chk37"), QStringLiteral("chk39"), QStringLiteral("chk40")}, i);
         }},
    };

    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    std::printf("%-10s %8s %10s %10s\n", "page", "events", "p50 us", "p99 us");
    for (const PageScenario& scenario : scenarios) {
        ui::showPage(window, QString::fromLatin1(scenario.page));
        if (scenario.prepare)
            scenario.prepare(window);
        auto* memo = ui::find<QPlainTextEdit>(&window, QString::fromLatin1(scenario.memo));
        QElapsedTimer timer;
        qint64 doneAt = -1;
        const auto connection = QObject::connect(memo, &QPlainTextEdit::textChanged, [&] { doneAt = timer.nsecsElapsed(); });
        std::vector<double> micros;
        micros.reserve(static_cast<std::size_t>(events));
        for (int i = 0; i < events; ++i) {
            doneAt = -1;
            timer.start();
            scenario.event(window, i);
            if (doneAt < 0) {
                std::fprintf(stderr, "%s: event %d did not rewrite %s\n", scenario.page, i, scenario.memo);
                return 1;
            }
            micros.push_back(static_cast<double>(doneAt) / 1000.0);
            QCoreApplication::processEvents();
        }
        QObject::disconnect(connection);
        std::printf("%-10s %8d %10.1f %10.1f\n", scenario.page, events, percentile(micros, 0.50),
                    percentile(micros, 0.99));
    }
    return 0;
}
