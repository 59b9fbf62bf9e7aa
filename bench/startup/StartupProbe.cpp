// Builds a window, shows it, waits for its first paint and exits.
//   vornesk_startup_probe main    the program's MainWindow
//   vornesk_startup_probe empty   an empty QMainWindow of the same size (the baseline)
// Run under /usr/bin/time -v to compare wall time and peak RSS of the two.

#include "MainWindow.h"

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

class FirstPaintWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char* argv[]) {
    const bool empty = argc > 1 && std::strcmp(argv[1], "empty") == 0;
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window = empty ? std::make_unique<QMainWindow>() : std::make_unique<MainWindow>();
    window->setGeometry(142, 19, 861, 620);
    FirstPaintWatcher watcher;
    window->installEventFilter(&watcher);
    window->show();
    return QApplication::exec();
}
