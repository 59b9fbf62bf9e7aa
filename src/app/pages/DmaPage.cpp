#include "pages/DmaPage.h"

#include "dma/DmaRequests.h"
#include "dma/GenDmaCode.h"
#include "pages/dma/DmaChannelSettings.h"
#include "pages/dma/DmaControllerBox.h"
#include "widgets/CodeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace dma = vornesk::dma;

namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

DmaPage::DmaPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ts8"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splDma"));
    splitter->setChildrenCollapsible(false);

    // The drawing and the settings sit in a scroll area so that a wider font
    // than expected brings a scroll bar rather than a wider window.
    auto* scroll = new QScrollArea(splitter);
    scroll->setFrameShape(QFrame::NoFrame);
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

void DmaPage::connectControls() {
    for (int slot = 0; slot < DmaControllerBox::kRequestButtons; ++slot) {
        connect(m_controller->requestButton(slot), &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                cbb35Change();
        });
    }
    connect(m_controller->channelList(), &QComboBox::activated, this, &DmaPage::cbb35Change);
    QComboBox* bufferSize = m_controller->bufferSizeBox();
    connect(bufferSize, &QComboBox::activated, this, &DmaPage::cbb35Change);
    connect(bufferSize->lineEdit(), &QLineEdit::textEdited, this, &DmaPage::cbb35Change);

    for (QComboBox* list : {m_settings->peripheralSize(), m_settings->memorySize(), m_settings->priority()})
        connect(list, &QComboBox::activated, this, &DmaPage::cbb38Change);
    for (QCheckBox* box :
         {m_settings->peripheralIncrement(), m_settings->memoryIncrement(), m_settings->circular(),
          m_settings->halfTransfer(), m_settings->transferComplete(), m_settings->transferError()})
        connect(box, &QCheckBox::toggled, this, &DmaPage::cbb38Change);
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
}

void DmaPage::readDmaRequest() {
    for (int slot = 0; slot < DmaControllerBox::kRequestButtons; ++slot) {
        QRadioButton* button = m_controller->requestButton(slot);
        if (button->isChecked())
            m_dmaRequest = button->text();
    }
}

void DmaPage::setUpDmaPage() {
    fillDmaRequests();
    readDmaRequest();
    {
        // The resets are one step: the code is written once, at the end.
        const QSignalBlocker blockPeripheralInc(m_settings->peripheralIncrement());
        const QSignalBlocker blockMemoryInc(m_settings->memoryIncrement());
        m_settings->peripheralIncrement()->setChecked(false);
        m_settings->peripheralIncrement()->setEnabled(false);
        m_settings->memoryIncrement()->setChecked(true);
        m_settings->priority()->setCurrentIndex(0);
        // Only a USART request knows its direction; any other request keeps
        // the sizes, direction and circular mode the user left.
        if (dma::IsUsartRequest(m_dmaRequest.toStdString()))
            resetForUsartRequest();
    }
    genDmaCode();
}

void DmaPage::resetForUsartRequest() {
    const QSignalBlocker blockCircular(m_settings->circular());
    m_settings->peripheralSize()->setCurrentIndex(0);
    m_settings->memorySize()->setCurrentIndex(0);
    m_settings->circular()->setChecked(false);

    const bool transmit = dma::IsTransmitRequest(m_dmaRequest.toStdString());
    m_controller->memoryLabel()->setText(transmit ? QStringLiteral("Источник") : QStringLiteral("Приемник"));
    m_controller->peripheralLabel()->setText(transmit ? QStringLiteral("Приемник")
                                                      : QStringLiteral("Источник"));
    QRadioButton* chosen = transmit ? m_settings->fromMemory() : m_settings->fromPeripheral();
    QRadioButton* other = transmit ? m_settings->fromPeripheral() : m_settings->fromMemory();
    chosen->setEnabled(true);
    chosen->setChecked(true);
    other->setEnabled(false);
    m_controller->setFlowToPeripheral(transmit);
}

void DmaPage::genDmaCode() {
    dma::DmaSettings settings;
    settings.channel = m_dmaChannel.toInt();
    settings.request = m_dmaRequest.toStdString();
    settings.bufferSize = m_controller->bufferSizeBox()->currentText().toStdString();
    m_settings->readInto(settings);

    const dma::DmaCode code = dma::GenDmaCode(settings);
    if (!code.ok()) {
        const QString message = QString::fromStdString(code.error);
        m_controller->showBufferSizeError(message);
        m_memo->setCode(message);
        return;
    }
    m_controller->showBufferSizeError(QString());
    m_memo->setLines(code.lines);
    if (code.bufferCaption)
        m_controller->bufferPanel()->setText(QString::fromStdString(*code.bufferCaption));
    if (code.priorityEnabled)
        m_settings->priority()->setEnabled(*code.priorityEnabled);
}
