#pragma once

#include <QMainWindow>

class QTabWidget;
class GpioPage;
class ClockPage;
class UsartPage;
class DmaPage;
class RtcPage;
class ReferencePage;

// The one window: a tab per subject. It owns the pages, connects the one page
// that reads another (USART reads the clock page) and decides what runs when
// the user switches pages.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

private:
    void onPageChanged(int index);

    QTabWidget* m_pages = nullptr;
    GpioPage* m_gpioPage = nullptr;
    ClockPage* m_clockPage = nullptr;
    UsartPage* m_usartPage = nullptr;
    DmaPage* m_dmaPage = nullptr;
    RtcPage* m_rtcPage = nullptr;
    ReferencePage* m_referencePage = nullptr;
};
