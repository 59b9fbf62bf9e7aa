#include "pages/DmaPage.h"

#include "widgets/ConflictLine.h"

#include "ProjectModel.h"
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

namespace {

// The page shows and edits the project's first channel; with none it shows a
// new one's settings, greyed.
const dma::DmaSettings& ShownChannel(const vornesk::project::Project& project) {
    static const dma::DmaSettings kNone;
    return project.dmaChannels.empty() ? kNone : project.dmaChannels.front();
}

// Changes the first channel, when there is one.
void ChangeChannel(vornesk::project::Project& project, const std::function<void(dma::DmaSettings&)>& change) {
    if (!project.dmaChannels.empty())
        change(project.dmaChannels.front());
}

} // namespace

DmaPage::DmaPage(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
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
    layout->addWidget(new ConflictLine(m_model, vornesk::project::PinPage::Dma, this));
    layout->addWidget(splitter);

    connectControls();
    m_model.follow(
        this, [](const Project& before, const Project& now) { return before.dmaChannels != now.dmaChannels; },
        [this] { showProject(); });
    if (m_model.projectSet())
        showProject();
}

void DmaPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The start state, when the page is first shown: the request list of the
    // project's channel and its code.
    if (!m_setUp)
        setUpDmaPage();
}

DmaPage::~DmaPage() {
    // Closing the window takes the focus from the buffer-size box, and an
    // editable combo then reports its text as picked: no set-up may run.
    m_controller->bufferSizeBox()->disconnect(this);
}

void DmaPage::connectControls() {
    // The channel or the buffer size changed: the channel is set up anew for
    // its request (cbb35Change); a channel setting changed: only the code is
    // rewritten (cbb38Change).
    connect(m_controller->channelList(), &QComboBox::activated, this, [this](int index) {
        m_model.change(this, QStringLiteral("канал DMA"), [channel = index + 1](Project& p) {
            ChangeChannel(
                p, [channel](dma::DmaSettings& d) { d = dma::ChannelSetUp(channel, d.bufferSize, d); });
        });
        setUpDmaPage();
    });
    TypedNumberBox* size = m_controller->bufferSizeBox();
    connect(size, &TypedNumberBox::edited, this, [this, size] {
        m_model.type(this, QStringLiteral("размер буфера DMA"),
                     [typed = size->currentText().toStdString()](Project& p) {
                         ChangeChannel(p, [&typed](dma::DmaSettings& d) {
                             d = dma::ChannelSetUp(d.channel, typed, d);
                         });
                     });
        setUpDmaPage();
    });
    connect(size, &TypedNumberBox::finished, &m_model, &ProjectModel::finishTyping);

    const auto onList = [this](QComboBox* list, const char* what, int dma::DmaSettings::*field) {
        connect(list, &QComboBox::activated, this, [this, what, field](int index) {
            editChannel(what, [field, index](dma::DmaSettings& d) { d.*field = index; });
        });
    };
    onList(m_settings->peripheralSize(), "размер данных периферии", &dma::DmaSettings::peripheralSize);
    onList(m_settings->memorySize(), "размер данных памяти", &dma::DmaSettings::memorySize);
    onList(m_settings->priority(), "приоритет канала", &dma::DmaSettings::priority);
    const auto onBox = [this](QAbstractButton* box, const char* what, bool dma::DmaSettings::*field) {
        connect(box, &QAbstractButton::toggled, this, [this, what, field](bool on) {
            editChannel(what, [field, on](dma::DmaSettings& d) { d.*field = on; });
        });
    };
    onBox(m_settings->peripheralIncrement(), "инкремент адреса периферии",
          &dma::DmaSettings::peripheralIncrement);
    onBox(m_settings->memoryIncrement(), "инкремент адреса памяти", &dma::DmaSettings::memoryIncrement);
    // The direction also turns the drawing round: which side is source and
    // which destination.
    connect(m_settings->fromMemory(), &QAbstractButton::toggled, this, [this](bool on) {
        editChannel("направление передачи", [on](dma::DmaSettings& d) { d.readFromMemory = on; });
        showDirection(ShownChannel(m_model.project()));
    });
    onBox(m_settings->circular(), "кольцевой режим", &dma::DmaSettings::circular);
    onBox(m_settings->halfTransfer(), "прерывание половины передачи",
          &dma::DmaSettings::halfTransferInterrupt);
    onBox(m_settings->transferComplete(), "прерывание конца передачи",
          &dma::DmaSettings::transferCompleteInterrupt);
    onBox(m_settings->transferError(), "прерывание ошибки передачи",
          &dma::DmaSettings::transferErrorInterrupt);
}

void DmaPage::editChannel(const char* what, const std::function<void(dma::DmaSettings&)>& change) {
    m_model.change(this, QString::fromUtf8(what), [&change](Project& p) { ChangeChannel(p, change); });
    genDmaCode();
}

void DmaPage::fillDmaRequests() {
    const int channel = ShownChannel(m_model.project()).channel;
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

QString DmaPage::dmaChannel() const {
    return QString::number(ShownChannel(m_model.project()).channel);
}

QString DmaPage::dmaRequest() const {
    return toQString(ShownChannel(m_model.project()).request);
}

void DmaPage::setUpDmaPage() {
    m_setUp = true;
    fillDmaRequests();
    showChannelSettings(ShownChannel(m_model.project()));
    genDmaCode();
}

void DmaPage::showProject() {
    const dma::DmaSettings& settings = ShownChannel(m_model.project());
    m_controller->channelList()->setCurrentIndex(settings.channel - 1);
    m_controller->bufferSizeBox()->setTypedText(toQString(settings.bufferSize));
    setUpDmaPage();
}

void DmaPage::showChannelSettings(const dma::DmaSettings& settings) {
    m_settings->show(settings);
    m_settings->peripheralIncrement()->setEnabled(false);
    m_settings->peripheralIncrement()->setToolTip(
        QStringLiteral("Регистр данных перефирии один: инкремент его адреса не нужен"));
    showDirection(settings);
}

void DmaPage::showDirection(const dma::DmaSettings& settings) {
    // A USART request fixes the direction; for the others it is the
    // project's, and both buttons are free.
    const std::string& request = settings.request;
    const bool usart = dma::IsUsartRequest(request);
    const bool transmit = usart ? dma::IsTransmitRequest(request) : settings.readFromMemory;
    m_controller->memoryLabel()->setText(transmit ? QStringLiteral("Источник") : QStringLiteral("Приемник"));
    m_controller->peripheralLabel()->setText(transmit ? QStringLiteral("Приемник")
                                                      : QStringLiteral("Источник"));
    m_settings->fromMemory()->setEnabled(!usart || transmit);
    m_settings->fromPeripheral()->setEnabled(!usart || !transmit);
    const QString direction = !usart ? QString()
                              : transmit ? QStringLiteral("Запрос передачи USART читает из памяти")
                                         : QStringLiteral("Запрос приема USART читает из перефирии");
    m_settings->fromMemory()->setToolTip(transmit ? QString() : direction);
    m_settings->fromPeripheral()->setToolTip(transmit ? direction : QString());
    m_controller->setFlowToPeripheral(transmit);
}

void DmaPage::genDmaCode() {
    setEnabled(!m_model.project().dmaChannels.empty());
    // A page that is off writes nothing.
    if (m_model.project().dmaChannels.empty()) {
        m_memo->setCode(QString());
        return;
    }
    const auto code = dma::GenDmaCode(ShownChannel(m_model.project()));
    // The buffer's caption keeps the last usable size, greyed while the typed one is refused.
    if (!code) {
        m_controller->bufferPanel()->setEnabled(false);
        const QString message = toQString(code.error());
        m_controller->bufferSizeBox()->showRefusal(message);
        m_memo->setCode(message);
        return;
    }
    m_controller->bufferSizeBox()->showRefusal(QString());
    m_memo->setLines(code->lines);
    // Only a USART request declares the buffer: for the others the caption
    // keeps the last one, greyed, as while a size is refused.
    m_controller->bufferPanel()->setEnabled(code->bufferCaption.has_value());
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
