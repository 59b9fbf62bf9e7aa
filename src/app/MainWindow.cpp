#include "MainWindow.h"

#include "pages/ClockPage.h"
#include "pages/DmaPage.h"
#include "pages/GpioPage.h"
#include "pages/ReferencePage.h"
#include "pages/RtcPage.h"
#include "pages/UsartPage.h"

#include <QTabWidget>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("STM32 Ворнеск"));
    setGeometry(142, 19, 861, 620);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(m_pages);

    m_gpioPage = new GpioPage(m_pages);
    m_clockPage = new ClockPage(m_pages);
    m_usartPage = new UsartPage(*m_clockPage, m_pages);
    m_dmaPage = new DmaPage(m_pages);
    m_rtcPage = new RtcPage(m_pages);
    m_referencePage = new ReferencePage(m_pages);

    m_pages->addTab(m_gpioPage, QStringLiteral("Порты"));
    m_pages->addTab(m_clockPage, QStringLiteral("Тактирование"));
    m_pages->addTab(m_usartPage, QStringLiteral("USART"));
    m_pages->addTab(m_dmaPage, QStringLiteral("DMA1"));
    m_pages->addTab(m_rtcPage, QStringLiteral("RTC"));
    m_pages->addTab(m_referencePage, QStringLiteral("Справка"));

    // Start state: the pinout grid holds the STM32F100 table and the DMA1 page
    // its first code; the other memos stay empty until their pages are used.
    m_referencePage->fillPinout100();
    m_dmaPage->setUpDmaPage();

    m_pages->setCurrentWidget(m_clockPage);
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
}

MainWindow::~MainWindow() = default;

void MainWindow::onPageChanged(int index) {
    m_usartPage->refreshUsartName();
    const QString caption = m_pages->tabText(index);
    if (caption == QStringLiteral("USART"))
        m_usartPage->generate();
    if (caption == QStringLiteral("RTC"))
        m_rtcPage->generate();
}
