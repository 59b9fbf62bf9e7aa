// The time from a control event to the memo's new text, per page, over many
// events on the real window (offscreen). Prints p50 and p99 in microseconds.
//   vornesk_bench_window [events per page]
//
// The clock starts when the event reaches the control (the mouse release of a
// click, the key press on a list) and stops when the memo's text has been
// replaced, so the figure is what the program spends, not the test driver.

#include "app/WindowTest.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Starts `timer` when an event that changes a control arrives at `target`.
class EventArrival : public QObject {
public:
    explicit EventArrival(QElapsedTimer& timer) : m_timer(timer) {}
    void arm(QObject* target) { m_target = target; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_target &&
            (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)) {
            m_target = nullptr;
            m_timer.start();
        }
        return false;
    }

private:
    QElapsedTimer& m_timer;
    QObject* m_target = nullptr;
};

// Event number i on a page: the control it goes to and how it is delivered.
struct Event {
    QWidget* target;
    std::function<void()> deliver;
};

struct PageScenario {
    const char* page;
    const char* memo;
    std::function<Event(MainWindow&, int)> event; // every event must rewrite the memo
    std::function<void(MainWindow&)> prepare = {};
};

Event clickCycle(MainWindow& window, const QStringList& names, int i) {
    auto* button = ui::find<QAbstractButton>(&window, names[i % names.size()]);
    return {button, [button] { ui::click(button); }};
}

// Steps a closed list up and down with the arrow keys, as a person browsing it
// from the keyboard, turning at either end: every press picks another item.
Event stepList(MainWindow& window, const QString& name) {
    auto* combo = ui::find<QComboBox>(&window, name);
    static QHash<QComboBox*, bool> goingDown;
    auto direction = goingDown.find(combo);
    if (direction == goingDown.end())
        direction = goingDown.insert(combo, true);
    bool& down = *direction;
    if (combo->currentIndex() <= 0)
        down = true;
    else if (combo->currentIndex() >= combo->count() - 1)
        down = false;
    QWidget* target = combo->isEditable() ? static_cast<QWidget*>(combo->lineEdit()) : combo;
    return {target, [combo, target, down] {
                combo->setFocus();
                QTest::keyClick(target, down ? Qt::Key_Down : Qt::Key_Up);
            }};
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
             return clickCycle(w, {QStringLiteral("chk16"), QStringLiteral("chk5"), QStringLiteral("chk15")}, i);
         }},
        {"tsCLK", "mmo4", [](MainWindow& w, int) { return stepList(w, QStringLiteral("cbb26")); },
         [](MainWindow& w) { ui::click(ui::find<QAbstractButton>(&w, QStringLiteral("chk23"))); }},
        {"ts6", "mmo7", [](MainWindow& w, int) { return stepList(w, QStringLiteral("cbb34")); }},
        {"ts8", "mmo5",
         [](MainWindow& w, int i) {
             return clickCycle(w, {QStringLiteral("chk35"), QStringLiteral("chk32")}, i);
         }},
        {"ts3", "mmo8",
         [](MainWindow& w, int i) {
             return clickCycle(w, {QStringLiteral("chk37"), QStringLiteral("chk39"), QStringLiteral("chk40")}, i);
         }},
    };

    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    QElapsedTimer timer;
    EventArrival arrival(timer);
    app.installEventFilter(&arrival);

    std::printf("%-10s %8s %10s %10s\n", "page", "events", "p50 us", "p99 us");
    for (const PageScenario& scenario : scenarios) {
        ui::showPage(window, QString::fromLatin1(scenario.page));
        if (scenario.prepare)
            scenario.prepare(window);
        auto* memo = ui::find<QPlainTextEdit>(&window, QString::fromLatin1(scenario.memo));
        qint64 doneAt = -1;
        const auto connection =
            QObject::connect(memo, &QPlainTextEdit::textChanged, [&] { doneAt = timer.nsecsElapsed(); });
        std::vector<double> micros;
        micros.reserve(static_cast<std::size_t>(events));
        for (int i = 0; i < events; ++i) {
            const Event event = scenario.event(window, i);
            doneAt = -1;
            timer.invalidate();
            arrival.arm(event.target);
            event.deliver();
            if (doneAt < 0 || !timer.isValid()) {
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
