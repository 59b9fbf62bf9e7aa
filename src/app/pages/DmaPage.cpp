#include "pages/DmaPage.h"

#include "widgets/ConflictLine.h"

#include "ProjectModel.h"
#include "dma/DmaRequests.h"
#include "dma/GenDmaCode.h"
#include "pages/dma/DmaChannelSettings.h"
#include "pages/dma/DmaControllerBox.h"
#include "project/Project.h"
#include "project/ProjectTexts.h"
#include "widgets/CodeView.h"
#include "widgets/InstanceList.h"
#include "widgets/TypedNumberBox.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace dma = vornesk::dma;

namespace {

// What the memo says while the project has no channel.
const char* const kNoChannel = "DMA1 не используется: добавьте канал в список";

// "Канал 7: USART2_TX".
QString ChannelTitle(const dma::DmaSettings& d) {
    return QStringLiteral("Канал %1: %2").arg(d.channel).arg(toQString(d.request));
}

// The entry of the list other than the one at `except` that has `channel`, or -1.
int HolderOf(const std::vector<dma::DmaSettings>& channels, int channel, int except) {
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (static_cast<int>(i) != except && channels[i].channel == channel)
            return static_cast<int>(i);
    return -1;
}

// The channel "Добавить" sets up: the first free one whose request serves a
// USART of the project, else the first free one; 0 when all seven are used.
int NewChannel(const vornesk::project::Project& project) {
    int firstFree = 0;
    for (int channel = 1; channel <= dma::kDmaChannelCount; ++channel) {
        if (HolderOf(project.dmaChannels, channel, -1) >= 0)
            continue;
        if (firstFree == 0)
            firstFree = channel;
        const std::string_view request = dma::DmaRequestsOf(channel).front();
        for (const vornesk::project::UsartPageSettings& u : project.usarts)
            if (dma::IsUsartRequest(request) && request.starts_with(vornesk::usart::UsartName(u.usart) + "_"))
                return channel;
    }
    return firstFree;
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
    m_controls = scroll;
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

    m_channels = new InstanceList(
        {.title = QStringLiteral("Каналы DMA1"),
         .list = "lstDmaChannels",
         .add = "lstDmaChannelsAdd",
         .remove = "lstDmaChannelsRemove",
         .listTip = QStringLiteral("Каждый канал настраивается один раз. Страница показывает и меняет "
                                   "выбранный; в dma.c входят все по порядку списка"),
         .addTip = QStringLiteral("Добавить свободный канал, лучше тот, что служит USART проекта"),
         .removeTip = QStringLiteral("Удалить выбранный канал: его код больше не пишется"),
         .minimumCount = 0,
         .visibleRows = static_cast<int>(vornesk::project::kMaxDmaChannels),
         .buttonsBeside = false});
    // The list sits beside the memo it chooses the text of: the drawing and
    // the settings keep their width, and the window its opening size.
    auto* bottom = new QWidget(splitter);
    auto* beside = new QHBoxLayout(bottom);
    beside->setContentsMargins(0, 0, 0, 0);
    m_memo = new CodeView(QStringLiteral("mmo5"), bottom);
    beside->addWidget(m_channels, 0, Qt::AlignTop);
    beside->addWidget(m_memo, 1);
    splitter->addWidget(scroll);
    splitter->addWidget(bottom);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new ConflictLine(m_model, vornesk::project::PinPage::Dma, this));
    layout->addWidget(splitter);

    connectControls();
    connect(m_channels, &InstanceList::picked, this, [this](int index) {
        // A size being typed is one step of the channel it was typed for.
        m_model.finishTyping();
        m_selected = index;
        showProject();
    });
    connect(m_channels, &InstanceList::addClicked, this, &DmaPage::addChannel);
    connect(m_channels, &InstanceList::removeClicked, this, &DmaPage::removeChannel);
    // A whole project opens on its first channel; undo and redo show the
    // channel they change.
    connect(&m_model, &ProjectModel::replaced, this, [this] {
        m_selected = m_model.project().dmaChannels.empty() ? -1 : 0;
        showProject();
    });
    connect(&m_model, &ProjectModel::changed, this, [this](const Project& before, QObject* from) {
        const std::vector<dma::DmaSettings>& now = m_model.project().dmaChannels;
        if (from == this || before.dmaChannels == now)
            return;
        m_selected = FollowedInstance(before.dmaChannels, now, m_selected);
        showProject();
    });
    m_selected = m_model.project().dmaChannels.empty() ? -1 : 0;
    if (m_model.projectSet())
        showProject();
    else
        showList();
}

const dma::DmaSettings& DmaPage::shown() const {
    static const dma::DmaSettings kNone;
    const std::vector<dma::DmaSettings>& channels = m_model.project().dmaChannels;
    return m_selected >= 0 && static_cast<std::size_t>(m_selected) < channels.size()
               ? channels[static_cast<std::size_t>(m_selected)]
               : kNone;
}

void DmaPage::changeShown(Project& project, const std::function<void(dma::DmaSettings&)>& change) const {
    if (m_selected >= 0 && static_cast<std::size_t>(m_selected) < project.dmaChannels.size())
        change(project.dmaChannels[static_cast<std::size_t>(m_selected)]);
}

// The channel list offers the channels no other entry of the project's list
// has: a taken one is greyed with the reason in its tool tip.
void DmaPage::showList() {
    const std::vector<dma::DmaSettings>& channels = m_model.project().dmaChannels;
    QStringList titles;
    for (const dma::DmaSettings& d : channels)
        titles.append(ChannelTitle(d));
    m_channels->setInstances(titles, m_selected, NewChannel(m_model.project()) != 0);
    auto* items = qobject_cast<QStandardItemModel*>(m_controller->channelList()->model());
    for (int i = 0; i < m_controller->channelList()->count(); ++i) {
        const int holder = HolderOf(channels, i + 1, m_selected);
        QStandardItem* item = items->item(i);
        item->setEnabled(holder < 0);
        item->setToolTip(holder < 0
                             ? QString()
                             : QStringLiteral("Канал %1 уже в списке (%2)")
                                   .arg(i + 1)
                                   .arg(toQString(channels[static_cast<std::size_t>(holder)].request)));
    }
}

void DmaPage::addChannel() {
    const int channel = NewChannel(m_model.project());
    if (channel == 0)
        return;
    m_model.change(this, QStringLiteral("добавить канал DMA"), [channel](Project& p) {
        p.dmaChannels.push_back(dma::ChannelSetUp(channel, dma::DmaSettings{}.bufferSize, {}));
    });
    m_selected = static_cast<int>(m_model.project().dmaChannels.size()) - 1;
    showProject();
}

void DmaPage::removeChannel() {
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= m_model.project().dmaChannels.size())
        return;
    m_model.change(this, QStringLiteral("удалить канал DMA"), [selected = m_selected](Project& p) {
        p.dmaChannels.erase(p.dmaChannels.begin() + selected);
    });
    m_selected = std::min(m_selected, static_cast<int>(m_model.project().dmaChannels.size()) - 1);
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
        // A channel the list holds already is refused: its item says so.
        if (HolderOf(m_model.project().dmaChannels, index + 1, m_selected) >= 0) {
            const QSignalBlocker quiet(m_controller->channelList());
            m_controller->channelList()->setCurrentIndex(shown().channel - 1);
            return;
        }
        m_model.change(this, QStringLiteral("канал DMA"), [this, channel = index + 1](Project& p) {
            changeShown(p,
                        [channel](dma::DmaSettings& d) { d = dma::ChannelSetUp(channel, d.bufferSize, d); });
        });
        showList();
        setUpDmaPage();
    });
    TypedNumberBox* size = m_controller->bufferSizeBox();
    connect(size, &TypedNumberBox::edited, this, [this, size] {
        m_model.type(
            this, QStringLiteral("размер буфера DMA"),
            [this, typed = size->currentText().toStdString()](Project& p) {
                changeShown(p, [&typed](dma::DmaSettings& d) { d = dma::ChannelSetUp(d.channel, typed, d); });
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
        showDirection(shown());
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
    m_model.change(this, QString::fromUtf8(what), [this, &change](Project& p) { changeShown(p, change); });
    showList();
    genDmaCode();
}

void DmaPage::fillDmaRequests() {
    const int channel = shown().channel;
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
    return QString::number(shown().channel);
}

QString DmaPage::dmaRequest() const {
    return toQString(shown().request);
}

void DmaPage::setUpDmaPage() {
    m_setUp = true;
    fillDmaRequests();
    showChannelSettings(shown());
    genDmaCode();
}

void DmaPage::showProject() {
    showList();
    const dma::DmaSettings& settings = shown();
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
    const Project& project = m_model.project();
    m_controls->setEnabled(!project.dmaChannels.empty());
    // A page that is off writes nothing, and says so.
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= project.dmaChannels.size()) {
        m_memo->setCode(QString::fromUtf8(kNoChannel));
        return;
    }
    // The channel's text in the file: a second buffer of one direction is
    // named after its channel.
    const auto code = vornesk::project::DmaCodeOf(project, static_cast<std::size_t>(m_selected));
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
