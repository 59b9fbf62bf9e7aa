// Builds a window, shows it, waits for its first paint and exits.
//   vornesk_startup_probe main    the program's MainWindow
//   vornesk_startup_probe empty   an empty QMainWindow of the same size (the baseline)
//   vornesk_startup_probe label   the same with one line of Cyrillic text: the
//                                 least any window that shows text pays for fonts
// bench/run times each of the three and takes its peak RSS from /usr/bin/time.

#include "MainWindow.h"

#include <QApplication>
#include <QLabel>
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
    const char* kind = argc > 1 ? argv[1] : "main";
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window;
    if (std::strcmp(kind, "empty") == 0) {
        window = std::make_unique<QMainWindow>();
    } else if (std::strcmp(kind, "label") == 0) {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QLabel(QStringLiteral("Тактирование"), window.get()));
    } else {
        window = std::make_unique<MainWindow>();
    }
    window->setGeometry(142, 19, 861, 620);
    FirstPaintWatcher watcher;
    window->installEventFilter(&watcher);
    window->show();
    return QApplication::exec();
}
