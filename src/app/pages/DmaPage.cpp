#include "pages/DmaPage.h"

#include "dma/DmaRequests.h"
#include "dma/GenDmaCode.h"
#include "pages/dma/DmaChannelSettings.h"
#include "pages/dma/DmaControllerBox.h"
#include "widgets/CodeView.h"
#include "widgets/TypedNumberBox.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace dma = vornesk::dma;

DmaPage::DmaPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ts8"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splDma"));
    splitter->setChildrenCollapsible(false);

    // The drawing and the settings sit in a scroll area so that a wider font
    // than expected brings a scroll bar rather than a wider window. A wide
    // window widens the settings a little, then shows the whole centred.
    auto* scroll = named(new QScrollArea(splitter), "scrollDma");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidgetResizable(true);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    auto* top = new QWidget(scroll);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_controller = new DmaControllerBox(top);
    m_settings = new DmaChannelSettings(top);
    row->addWidget(m_controller, 0, Qt::AlignTop);
    row->addWidget(m_settings, 1);
    scroll->setWidget(top);
    scroll->setMinimumHeight(top->minimumSizeHint().height());
    top->setMaximumWidth(top->sizeHint().width() * 5 / 4);

    m_memo = new CodeView(QStringLiteral("mmo5"), splitter);
    splitter->addWidget(scroll);
    splitter->addWidget(m_memo);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);

    connectControls();
}

DmaPage::~DmaPage() {
    // Closing the window takes the focus from the buffer-size box, and an
    // editable combo then reports its text as picked: no set-up may run.
    m_controller->bufferSizeBox()->disconnect(this);
}

void DmaPage::connectControls() {
    // The channel, a request or the buffer size changed: set everything up
    // anew (cbb35Change); a channel setting changed: only rewrite the code
    // (cbb38Change).
    for (int slot = 0; slot < DmaControllerBox::kRequestButtons; ++slot)
        onChecked(m_controller->requestButton(slot), this, [this] { setUpDmaPage(); });
    connect(m_controller->channelList(), &QComboBox::activated, this, &DmaPage::setUpDmaPage);
    connect(m_controller->bufferSizeBox(), &TypedNumberBox::edited, this, &DmaPage::setUpDmaPage);

    for (QComboBox* list : {m_settings->peripheralSize(), m_settings->memorySize(), m_settings->priority()})
        connect(list, &QComboBox::activated, this, &DmaPage::genDmaCode);
    for (QCheckBox* box :
         {m_settings->peripheralIncrement(), m_settings->memoryIncrement(), m_settings->circular(),
          m_settings->halfTransfer(), m_settings->transferComplete(), m_settings->transferError()})
        connect(box, &QCheckBox::toggled, this, &DmaPage::genDmaCode);

    // After the handlers: the model hears of a change once the page shows it.
    for (QComboBox* list : findChildren<QComboBox*>())
        connect(list, &QComboBox::activated, this, &DmaPage::settingsChanged);
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::toggled, this, &DmaPage::settingsChanged);
    connect(m_controller->bufferSizeBox(), &TypedNumberBox::edited, this, &DmaPage::settingsChanged);
}

void DmaPage::fillDmaRequests() {
    const int channel = m_controller->channelList()->currentIndex() + 1;
    m_dmaChannel = QString::number(channel);

    const dma::ChannelRequests& requests = dma::DmaRequestsOf(channel);
    for (int slot = 0; slot < DmaControllerBox::kRequestButtons; ++slot) {
        const std::string_view request = requests[static_cast<std::size_t>(slot)];
        QRadioButton* button = m_controller->requestButton(slot);
        button->setText(toQString(request.empty() ? dma::kNoRequest : request));
        button->setHidden(request.empty());
    }
    // The first request is the one in use; channel 1 has no USART request, so
    // its first entry is shown for reference only, like all the others.
    m_controller->requestButton(0)->setEnabled(channel != 1);
    m_controller->requestButton(0)->setToolTip(
        channel != 1
            ? QString()
            : QStringLiteral("Канал 1 служит ADC1: инициализацию программа пишет только для запросов USART"));
    for (int slot = 1; slot < DmaControllerBox::kRequestButtons; ++slot)
        m_controller->requestButton(slot)->setToolTip(
            QStringLiteral("Запрос канала для справки: код пишется для первого запроса канала"));
}

void DmaPage::readDmaRequest() {
    for (int slot = 0; slot < DmaControllerBox::kRequestButtons; ++slot) {
        QRadioButton* button = m_controller->requestButton(slot);
        if (button->isChecked())
            m_dmaRequest = button->text();
    }
}

dma::DmaSettings DmaPage::settings() const {
    dma::DmaSettings settings;
    settings.channel = m_dmaChannel.toInt();
    settings.request = m_dmaRequest.toStdString();
    settings.bufferSize = m_controller->bufferSizeBox()->currentText().toStdString();
    m_settings->readInto(settings);
    return settings;
}

void DmaPage::setUpDmaPage() {
    fillDmaRequests();
    readDmaRequest();
    // The resets are one step: the code is written once, at the end.
    showChannelSettings(dma::SetUpForRequest(settings()));
    genDmaCode();
}

void DmaPage::setSettings(const dma::DmaSettings& settings) {
    m_controller->channelList()->setCurrentIndex(settings.channel - 1);
    fillDmaRequests();
    readDmaRequest();
    m_controller->bufferSizeBox()->setTypedText(toQString(settings.bufferSize));
    showChannelSettings(settings);
    genDmaCode();
}

void DmaPage::showChannelSettings(const dma::DmaSettings& settings) {
    m_settings->show(settings);
    m_settings->peripheralIncrement()->setEnabled(false);
    m_settings->peripheralIncrement()->setToolTip(
        QStringLiteral("Регистр данных перефирии один: инкремент его адреса не нужен"));
    // Only a USART request knows its direction.
    const std::string request = m_dmaRequest.toStdString();
    if (!dma::IsUsartRequest(request))
        return;
    const bool transmit = dma::IsTransmitRequest(request);
    m_controller->memoryLabel()->setText(transmit ? QStringLiteral("Источник") : QStringLiteral("Приемник"));
    m_controller->peripheralLabel()->setText(transmit ? QStringLiteral("Приемник")
                                                      : QStringLiteral("Источник"));
    m_settings->fromMemory()->setEnabled(transmit);
    m_settings->fromPeripheral()->setEnabled(!transmit);
    const QString direction = transmit ? QStringLiteral("Запрос передачи USART читает из памяти")
                                       : QStringLiteral("Запрос приема USART читает из перефирии");
    m_settings->fromMemory()->setToolTip(transmit ? QString() : direction);
    m_settings->fromPeripheral()->setToolTip(transmit ? direction : QString());
    m_controller->setFlowToPeripheral(transmit);
}

void DmaPage::genDmaCode() {
    const auto code = dma::GenDmaCode(settings());
    // The buffer's caption keeps the last usable size, greyed while the typed one is refused.
    m_controller->bufferPanel()->setEnabled(code.ok());
    if (!code) {
        const QString message = toQString(code.error());
        m_controller->bufferSizeBox()->showRefusal(message);
        m_memo->setCode(message);
        return;
    }
    m_controller->bufferSizeBox()->showRefusal(QString());
    m_memo->setLines(code->lines);
    if (code->bufferCaption)
        m_controller->bufferPanel()->setText(toQString(*code->bufferCaption));
    if (code->priorityEnabled) {
        m_settings->priority()->setEnabled(*code->priorityEnabled);
        m_settings->priority()->setToolTip(
            *code->priorityEnabled
                ? QString()
                : QStringLiteral("Приоритет задается вместе с прерываниями канала: включите хотя бы одно"));
    }
}
