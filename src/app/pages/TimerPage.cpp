/*
 * Edits the project's timers one at a time: control signals become named changes of the project
 * model, and the project is then read back to fill the controls, the pin and clock read-outs and
 * the code memo. The user's input goes through edit() or type() to the model and on to generate().
 * Changes made elsewhere, such as undo, arrive by the model's signals in showProject(), which
 * refills the controls and ends in generate() too. All these paths share m_selected, the index
 * into the project's timer list, and it must be right before showProject() runs. Combo and spin
 * boxes are filled with their signals blocked, so that filling them is not taken for an edit.
 */
#include "pages/TimerPage.h"

#include "ProjectModel.h"
#include "pages/timer/TimerDiagram.h"
#include "project/Board.h"
#include "project/Firmware.h"
#include "project/ProjectTexts.h"
#include "text/NumberText.h"
#include "timer/TimerPlan.h"
#include "widgets/CodeRoomSplitter.h"
#include "widgets/CodeView.h"
#include "widgets/ConflictLine.h"
#include "widgets/InstanceList.h"
#include "widgets/TypedNumberBox.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace timer = vornesk::timer;
using timer::TimerUse;

namespace {

using Project = vornesk::project::Project;
using Settings = timer::TimerSettings;

// What the memo says while the project has no timer.
const char* const kNoTimer = "Таймеры не используются: добавьте таймер в список";

// The rates the typed box offers, by frequency and by period.
const QStringList kFrequencies{QStringLiteral("1"),     QStringLiteral("10"),   QStringLiteral("50"),
                               QStringLiteral("100"),   QStringLiteral("1000"), QStringLiteral("10000"),
                               QStringLiteral("20000"), QStringLiteral("50000")};
// In seconds, as the frequencies are in hertz: 0.0001 s is the 10000 Hz entry. The two lists must
// differ, as showProject() compares the box's items with the wanted list to see whether to refill
// it.
const QStringList kPeriods{QStringLiteral("0.0001"), QStringLiteral("0.001"), QStringLiteral("0.01"),
                           QStringLiteral("0.1"),    QStringLiteral("1"),     QStringLiteral("10")};

QString TimerName(int number) {
    return QStringLiteral("TIM%1").arg(number);
}

// The place of the use in kUses, which also orders the use buttons, the pages of the diagram and
// the words of TimerTitle(). Each use must be in kUses: an absent one would give its size, an
// index past the end of those arrays.
std::size_t UseIndex(TimerUse use) {
    return static_cast<std::size_t>(std::find(TimerDiagram::kUses.begin(), TimerDiagram::kUses.end(), use) -
                                    TimerDiagram::kUses.begin());
}

// The two uses that take a rate from the user. For capture and encoder the title leaves the rate
// out, and the rate boxes and the update event's options are greyed.
bool Counts(const Settings& s) {
    return s.use == TimerUse::TimeBase || s.use == TimerUse::Pwm;
}

// "TIM2: отсчёт, 1000 Гц": the rate as typed, so a refused one shows as such.
QString TimerTitle(const Settings& s) {
    // Must keep the order of kUses, since UseIndex() picks the word.
    static const char* const kUseWords[] = {"отсчёт", "ШИМ", "захват", "энкодер"};
    QString title = TimerName(s.timer) + QStringLiteral(": ") + QString::fromUtf8(kUseWords[UseIndex(s.use)]);
    if (Counts(s))
        title += s.byPeriod ? QStringLiteral(", %1 с").arg(toQString(s.period))
                            : QStringLiteral(", %1 Гц").arg(toQString(s.frequency));
    return title;
}

// Worked out from the project's device at each call and given by value, so a change of the device
// needs no cache to be cleared.
std::vector<timer::DeviceTimer> DeviceTimers(const Project& project) {
    return timer::TimersOf(vornesk::project::ProjectDevice(project));
}

// The result points into `timers`, so the caller must keep that vector for as long as it uses the
// pointer. Null when the device has no timer of this number.
const timer::DeviceTimer* FindDeviceTimer(const std::vector<timer::DeviceTimer>& timers, int number) {
    for (const timer::DeviceTimer& t : timers)
        if (t.facts->number == number)
            return &t;
    return nullptr;
}

// Why the project's device cannot take TIMn beside the timers of the list
// other than the one at `except`; empty when it can.
QString WhyNotTimer(const Project& project, const std::vector<timer::DeviceTimer>& timers, int number,
                    int except) {
    // `except` is the list index of the timer being given the number, so that its own entry does
    // not count as taken; -1 excepts none, as when a timer is added. A number both taken and
    // absent from the device is reported as taken.
    for (std::size_t i = 0; i < project.timers.size(); ++i)
        if (static_cast<int>(i) != except && project.timers[i].timer == number)
            return QStringLiteral("%1 уже есть в списке").arg(TimerName(number));
    if (!FindDeviceTimer(timers, number))
        return QStringLiteral("У %1 нет %2")
            .arg(toQString(vornesk::project::ProjectDevice(project).name), TimerName(number));
    return {};
}

// The timer "Добавить" sets up: TIM2 where it is free, the one most
// firmware starts with; then the other general-purpose timers, then the
// rest, each by number. 0 when the device has none left.
int NewTimer(const Project& project, const std::vector<timer::DeviceTimer>& timers) {
    // Pointers to the facts are sorted in place of the timers themselves, which the caller's
    // vector keeps in the device's order.
    std::vector<const timer::TimerFacts*> order;
    for (const timer::DeviceTimer& t : timers)
        order.push_back(t.facts);
    // Stable, so timers of equal rank keep the order the device lists them in; the order by number
    // rests on that. TIM1, TIM2, TIM3, TIM4 become TIM2, TIM3, TIM4, TIM1, as TIM1 is not a
    // general-purpose timer.
    std::stable_sort(order.begin(), order.end(), [](const timer::TimerFacts* a, const timer::TimerFacts* b) {
        const auto rank = [](const timer::TimerFacts* f) {
            return f->number == 2 ? 0 : f->kind == timer::TimerKind::GeneralPurpose ? 1 : 2;
        };
        return rank(a) < rank(b);
    });
    // -1, as the new timer has no entry in the list yet. Each candidate comes from the device, so
    // the one reason to pass it over is that the list holds it already.
    for (const timer::TimerFacts* facts : order)
        if (WhyNotTimer(project, timers, facts->number, -1).isEmpty())
            return facts->number;
    return 0;
}

// Both tests are needed: the encoder takes two inputs, CH1 and CH2, and the timer must have the
// interface as well. TIM6 fails on its channels, while TIM9 has two channels and is still refused
// by its number.
bool HasEncoder(const timer::TimerFacts& facts) {
    // The slave-mode controller's encoder modes: TIM1-TIM5 and TIM8.
    return facts.channels >= 2 && (facts.number <= 5 || facts.number == 8);
}

// A control available or not: greyed, its tip says why; available again, it
// has its own tip back.
void SetAvailable(QWidget* widget, bool available, const QString& why) {
    // The control's first tip is saved in a dynamic property before a reason can overwrite it.
    // isValid() tells a property never set from one that holds an empty tip, so a control without
    // a tip is saved just once too and does not later take a reason for its own tip.
    const char* const kOwnTip = "vorneskOwnTip";
    if (!widget->property(kOwnTip).isValid())
        widget->setProperty(kOwnTip, widget->toolTip());
    widget->setEnabled(available);
    // An empty `why` greys the control but leaves it its own tip, for cases where the reason is
    // plain from the page.
    widget->setToolTip(available || why.isEmpty() ? widget->property(kOwnTip).toString() : why);
}

// `digits` counts significant digits, not decimals, and 'g' drops trailing zeros: with 6,
// 33.333333 gives "33,3333" and 50 gives "50". QString::number() writes a point whatever the
// locale, so the replacement works under each of them.
QString Decimal(double value, int digits) {
    QString text = QString::number(value, 'g', digits);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// A frequency the plan has not worked out stays zero: shown as a dash.
QString Frequency(const vornesk::clock::Frequency& f) {
    return f.isZero() ? QStringLiteral("—") : toQString(timer::FrequencyText(f));
}

// "10285 шагов (13,3 бит)": the PWM part of the solver's own text.
QString StepsText(const timer::TimerSetting& setting) {
    // Cuts the text after the marker "ШИМ ". Both find() and size() count bytes, 7 for the marker
    // in UTF-8, so the cut falls between letters. This depends on the wording of SettingText():
    // without the marker the result is empty.
    const std::string text = timer::SettingText(setting, true);
    const std::size_t at = text.find("ШИМ ");
    return at == std::string::npos ? QString() : toQString(text.substr(at + std::string("ШИМ ").size()));
}

// The pin of a signal on the mapping, as the pin lists show it.
QString PinText(const timer::DeviceMapping* mapping, timer::TimerSignal signal) {
    // Three cases are kept apart: no mapping gives an empty text, a mapping without the signal
    // says that there is no pin, and a pin the package lacks keeps its name with a note. Port 'A'
    // and bit 8 give "PA8".
    if (!mapping)
        return {};
    for (const timer::DevicePin& pin : mapping->pins)
        if (pin.signal == signal) {
            const QString name = QStringLiteral("P%1%2").arg(QLatin1Char(pin.port)).arg(pin.bit);
            return pin.inPackage ? name : name + QStringLiteral(" (нет в корпусе)");
        }
    return QStringLiteral("нет вывода");
}

// The signals the use puts on pins.
std::vector<timer::TimerSignal> UsedSignals(const Settings& s) {
    using timer::TimerSignal;
    // Indexed by the channel number less one, as is the complementary table, which ends at channel
    // 3.
    constexpr TimerSignal kChannels[] = {TimerSignal::CH1, TimerSignal::CH2, TimerSignal::CH3,
                                         TimerSignal::CH4};
    constexpr TimerSignal kComplementary[] = {TimerSignal::CH1N, TimerSignal::CH2N, TimerSignal::CH3N};
    std::vector<TimerSignal> used;
    switch (s.use) {
    case TimerUse::TimeBase:
        break;
    case TimerUse::Pwm:
        for (const timer::PwmChannel& c : s.channels) {
            // The number becomes an index below, so one outside 1 to kMaxChannels is passed over
            // first. kMaxChannels must not exceed the four entries of kChannels.
            if (c.channel < 1 || c.channel > timer::kMaxChannels)
                continue;
            used.push_back(kChannels[c.channel - 1]);
            // Channel 4 has no complementary output: a flag set on it adds nothing. Channels 1
            // with its complementary output and 3 without give CH1, CH1N, CH3.
            if (c.complementary && c.channel <= 3)
                used.push_back(kComplementary[c.channel - 1]);
        }
        break;
    case TimerUse::Capture:
        // A number other than 2 is read as channel 1.
        used.push_back(s.captureChannel == 2 ? TimerSignal::CH2 : TimerSignal::CH1);
        break;
    case TimerUse::Encoder:
        // Both inputs are needed in each encoder mode: where the edges of one are counted, the
        // level of the other gives the direction.
        used = {TimerSignal::CH1, TimerSignal::CH2};
        break;
    }
    return used;
}

// Finds the mapping by the register value the settings store, not by its place in the list. An
// unknown value gives null, as a missing device does, and PinText() then leaves the pin empty. The
// result points into the device's own vector.
const timer::DeviceMapping* ChosenMapping(const timer::DeviceTimer* device, int remap) {
    if (!device)
        return nullptr;
    for (const timer::DeviceMapping& m : device->mappings)
        if (static_cast<int>(m.mapping->value) == remap)
            return &m;
    return nullptr;
}

// A PWM channel is on just when it has an entry in s.channels, so null means that it is off. The
// pointer goes into that vector and must not be kept across adding or erasing a channel.
timer::PwmChannel* ChannelOf(Settings& s, int channel) {
    for (timer::PwmChannel& c : s.channels)
        if (c.channel == channel)
            return &c;
    return nullptr;
}

// The cast only lets the search above serve both cases: it writes nothing, and the result is const
// again.
const timer::PwmChannel* ChannelOf(const Settings& s, int channel) {
    return ChannelOf(const_cast<Settings&>(s), channel);
}

// The timer changed: what the new one cannot serve goes, so that the
// settings stay ones its registers hold (a basic timer counts only).
void FitToTimer(Settings& s, const timer::TimerFacts& facts) {
    // Remap values belong to one timer: kept, the old value could pick an unrelated mapping of the
    // new timer, or none.
    s.remap = 0;
    // PWM and capture survive on a timer with at least one channel, while the encoder needs its
    // interface too. An encoder moved from TIM3 to TIM4 stays one; moved to TIM6 it becomes a time
    // base.
    if (facts.channels == 0 || (s.use == TimerUse::Encoder && !HasEncoder(facts)))
        s.use = TimerUse::TimeBase;
    // Channels that still fit keep their duty and polarity: with channels 1, 3 and 4, going to a
    // two-channel timer leaves channel 1 as it was.
    std::erase_if(s.channels, [&facts](const timer::PwmChannel& c) { return c.channel > facts.channels; });
    for (timer::PwmChannel& c : s.channels)
        if (c.channel > facts.complementary)
            c.complementary = false;
    // Gives 1 for a timer without channels as well; its use has become the time base by now.
    if (s.captureChannel > facts.channels)
        s.captureChannel = 1;
}

} // namespace

// Builds the widgets, connects them and only then fills them. showProject() has to come last,
// since it needs the diagram, the list, the memo and m_selected.
TimerPage::TimerPage(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("tsTIM"));

    // Created without a parent: the scroll area takes ownership in setWidget().
    m_diagram = new TimerDiagram;
    m_scroll = named(new QScrollArea, "scrollTimer");
    m_scroll->setWidget(m_diagram);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_memo = new CodeView(QStringLiteral("mmoTimer"));
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The last timer may be removed as well, hence the minimum of 0. m_selected is then -1, which
    // the code reading it has to allow for.
    m_timers = new InstanceList(
        {.title = QStringLiteral("Таймеры проекта"),
         .list = "lstTimers",
         .add = "lstTimersAdd",
         .remove = "lstTimersRemove",
         .listTip = QStringLiteral("Каждый таймер настраивается один раз. Страница показывает и меняет "
                                   "выбранный; в timer.c входят все по порядку списка"),
         .addTip = QStringLiteral("Добавить первый свободный таймер устройства: TIM2, затем другие таймеры "
                                  "общего назначения, затем остальные"),
         .removeTip = QStringLiteral("Удалить выбранный таймер: его код и выводы больше не настраиваются"),
         .minimumCount = 0,
         .visibleRows = 6,
         .buttonsBeside = false});
    // The list sits beside the memo it chooses the text of.
    auto* bottom = new QWidget;
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_timers, 0, Qt::AlignTop);
    row->addWidget(m_memo, 1);

    auto* splitter = new CodeRoomSplitter(m_scroll, bottom, m_memo, this, 8);
    splitter->setObjectName(QStringLiteral("splTimer"));
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({m_diagram->height() + 2, 200});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new ConflictLine(m_model, vornesk::project::PinPage::Timer, this));
    layout->addWidget(splitter);

    connectControls();
    connect(m_timers, &InstanceList::picked, this, [this](int index) {
        // A rate being typed is one step of the timer it was typed for.
        m_model.finishTyping();
        m_selected = index;
        showProject();
    });
    connect(m_timers, &InstanceList::addClicked, this, &TimerPage::addTimer);
    connect(m_timers, &InstanceList::removeClicked, this, &TimerPage::removeTimer);
    // A whole project opens on its first timer; undo and redo show the timer
    // they change.
    connect(&m_model, &ProjectModel::replaced, this, [this] {
        // The old index means nothing in another project. -1 stands for a list without timers, for
        // which shown() gives default settings.
        m_selected = m_model.project().timers.empty() ? -1 : 0;
        showProject();
    });
    connect(&m_model, &ProjectModel::changed, this, [this](const Project& before, QObject* from) {
        const Project& now = m_model.project();
        // The page's own changes come back here as well. They are passed over because each path
        // that makes one redraws by itself, and showProject() would rewrite the text of a box
        // while the user is typing in it.
        if (from == this)
            return;
        // Taken before the clock and the firmware, because the index may have to move with its
        // timer, and that needs both the old list and the new one. showProject() redraws for a
        // clock or firmware change of the same step too, so the return loses nothing.
        if (before.timers != now.timers) {
            m_selected = FollowedInstance(before.timers, now.timers, m_selected);
            showProject();
            return;
        }
        // The clock tree gives TIMxCLK, and the device the timers there are.
        if (before.clock != now.clock || before.firmware != now.firmware)
            showProject();
    });
    // A project the model holds already sends this page no signal, so the first selection is made
    // here too.
    m_selected = m_model.project().timers.empty() ? -1 : 0;
    showProject();
}

TimerPage::~TimerPage() {
    // Closing the window takes the focus from a typed box, and an editable
    // combo then reports its text as picked. By that time the page is half
    // gone: no regeneration may run.
    const TimerDiagram::Controls& c = m_diagram->controls();
    // This body runs while the child widgets still exist; they are deleted later, by the base
    // class, when the members of this class are gone. The lambdas were connected with the page as
    // their context, so disconnect(this) finds them, while connections to the model stay. A new
    // control that reports a value on losing the focus belongs in this list.
    c.rate->disconnect(this);
    c.deadTime->disconnect(this);
    for (const TimerDiagram::ChannelRow& row : c.channels)
        row.duty->disconnect(this);
    c.capturePrescaler->disconnect(this);
    c.countsPerRevolution->disconnect(this);
}

// Without a valid selection one shared default Settings is returned, so the code that draws the
// page needs no test for an empty list. Otherwise the reference goes into the project's list and
// must not be used after a timer is added or removed.
const TimerPage::Settings& TimerPage::shown() const {
    static const Settings kNone;
    const std::vector<Settings>& timers = m_model.project().timers;
    return m_selected >= 0 && static_cast<std::size_t>(m_selected) < timers.size()
               ? timers[static_cast<std::size_t>(m_selected)]
               : kNone;
}

// Changes the selected timer through the model, then redraws what generate() derives. It does not
// refill the controls: a caller whose change alters what other controls show has to call
// showProject() afterwards. With no selection the project is left as it is.
void TimerPage::edit(const QString& what, const std::function<void(Settings&)>& change) {
    // Passing the page as the sender lets the changed handler know its own changes. `change` is
    // held by reference, so this relies on the model running the function before change() returns.
    // The index is tested against the list the function is given.
    m_model.change(this, what, [&change, selected = m_selected](Project& p) {
        if (selected >= 0 && static_cast<std::size_t>(selected) < p.timers.size())
            change(p.timers[static_cast<std::size_t>(selected)]);
    });
    generate();
}

// The counterpart of edit() for controls that report each keystroke or step. The model takes these
// as one step until finishTyping(), so a control wired to type() must also have its end-of-editing
// signal connected to that. The read-outs are still redrawn at each call, so they follow the text.
void TimerPage::type(const QString& what, const std::function<void(Settings&)>& change) {
    m_model.type(this, what, [&change, selected = m_selected](Project& p) {
        if (selected >= 0 && static_cast<std::size_t>(selected) < p.timers.size())
            change(p.timers[static_cast<std::size_t>(selected)]);
    });
    generate();
}

// Combo boxes are connected by activated, which Qt sends for the user's choice only. toggled and
// valueChanged come from code as well, which is why showProject() sets those controls quietly.
void TimerPage::connectControls() {
    const TimerDiagram::Controls& c = m_diagram->controls();
    connect(c.timer, &QComboBox::activated, this, &TimerPage::onTimerChosen);
    for (std::size_t i = 0; i < c.uses.size(); ++i)
        onChecked(c.uses[i], this, [this, use = TimerDiagram::kUses[i]] {
            edit(QStringLiteral("назначение таймера"), [use](Settings& s) { s.use = use; });
        });
    for (QRadioButton* button : {c.byFrequency, c.byPeriod})
        onChecked(button, this, [this, byPeriod = button == c.byPeriod] {
            edit(QStringLiteral("частота или период таймера"),
                 [byPeriod](Settings& s) { s.byPeriod = byPeriod; });
            // The rate box now has to show the other field, with its own unit and presets, and
            // generate() does not touch these.
            showProject();
        });
    connect(c.rate, &TypedNumberBox::edited, this, [this] {
        const std::string typed = m_diagram->controls().rate->currentText().toStdString();
        // One box serves both fields, so the flag decides which of them gets the text. The other
        // keeps what was typed in it, and switching back shows that again.
        const bool byPeriod = shown().byPeriod;
        type(byPeriod ? QStringLiteral("период таймера") : QStringLiteral("частота таймера"),
             [&typed, byPeriod](Settings& s) { (byPeriod ? s.period : s.frequency) = typed; });
    });
    connect(c.rate, &TypedNumberBox::finished, &m_model, &ProjectModel::finishTyping);
    connect(c.updateInterrupt, &QCheckBox::toggled, this, [this](bool on) {
        edit(QStringLiteral("прерывание обновления"), [on](Settings& s) { s.updateInterrupt = on; });
    });
    connect(c.updateDma, &QCheckBox::toggled, this, [this](bool on) {
        edit(QStringLiteral("запрос DMA обновления"), [on](Settings& s) { s.updateDma = on; });
    });
    connect(c.mapping, &QComboBox::activated, this, [this](int index) {
        // The items stand in the order of the device's mappings, as showMappings() adds them, so
        // the index finds the mapping. What is stored is its register value, which may differ from
        // the index: with values 0, 1 and 3, item 2 stores 3.
        const std::vector<timer::DeviceTimer> timers = DeviceTimers(m_model.project());
        const timer::DeviceTimer* device = FindDeviceTimer(timers, shown().timer);
        if (!device || index < 0 || static_cast<std::size_t>(index) >= device->mappings.size())
            return;
        edit(QStringLiteral("выводы таймера"),
             [remap = static_cast<int>(device->mappings[static_cast<std::size_t>(index)].mapping->value)](
                 Settings& s) { s.remap = remap; });
    });
    connectChannelRows();
    connectUseSettings();
}

// Row i serves channel i + 1, wherever that channel stands in s.channels. The handlers carry the
// number and look the entry up when they run, so for a channel that is off they find none and
// change nothing.
void TimerPage::connectChannelRows() {
    const TimerDiagram::Controls& c = m_diagram->controls();
    onChecked(c.edgeAligned, this, [this] {
        edit(QStringLiteral("выравнивание ШИМ"),
             [](Settings& s) { s.alignment = timer::CountAlignment::Edge; });
    });
    onChecked(c.centreAligned, this, [this] {
        edit(QStringLiteral("выравнивание ШИМ"),
             [](Settings& s) { s.alignment = timer::CountAlignment::Centre; });
    });
    onChecked(c.pwmMode1, this, [this] {
        edit(QStringLiteral("режим ШИМ"), [](Settings& s) { s.pwmMode = timer::PwmMode::Mode1; });
    });
    onChecked(c.pwmMode2, this, [this] {
        edit(QStringLiteral("режим ШИМ"), [](Settings& s) { s.pwmMode = timer::PwmMode::Mode2; });
    });
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
        const TimerDiagram::ChannelRow& row = c.channels[i];
        const int n = static_cast<int>(i) + 1;
        // The channels stay in the order of their numbers, each once.
        connect(row.used, &QCheckBox::toggled, this, [this, n](bool on) {
            edit(QStringLiteral("канал ШИМ %1").arg(n), [n, on](Settings& s) {
                // Erased first in either case, so a channel switched on twice is not held twice.
                // The entry goes with its settings: switched off and on again, the channel starts
                // from the default duty and polarity.
                std::erase_if(s.channels, [n](const timer::PwmChannel& ch) { return ch.channel == n; });
                if (on) {
                    timer::PwmChannel added;
                    added.channel = n;
                    // The new channel goes ahead of the first higher number: 3 added to 1, 2, 4
                    // lands before 4. With no higher one find_if() gives end(), and the channel is
                    // appended.
                    s.channels.insert(
                        std::find_if(s.channels.begin(), s.channels.end(),
                                     [n](const timer::PwmChannel& ch) { return ch.channel > n; }),
                        added);
                }
            });
            // The row's duty and polarity now belong to a fresh entry, or to none, and generate()
            // alone would leave the earlier values in the boxes.
            showProject();
        });
        // The lambda copies the box's pointer, as `row` is a reference local to this pass of the
        // loop.
        connect(row.duty, &TypedNumberBox::edited, this, [this, n, box = row.duty] {
            type(QStringLiteral("заполнение канала %1").arg(n),
                 [n, typed = box->currentText().toStdString()](Settings& s) {
                     if (timer::PwmChannel* ch = ChannelOf(s, n))
                         ch->duty = typed;
                 });
        });
        connect(row.duty, &TypedNumberBox::finished, &m_model, &ProjectModel::finishTyping);
        // Item 0 is active high and another index is read as active low. showProject() sets the
        // items by the same order, here and in the list of the complementary output.
        connect(row.polarity, &QComboBox::activated, this, [this, n](int index) {
            edit(QStringLiteral("полярность канала %1").arg(n), [n, index](Settings& s) {
                if (timer::PwmChannel* ch = ChannelOf(s, n))
                    ch->polarity = index == 0 ? timer::Polarity::ActiveHigh : timer::Polarity::ActiveLow;
            });
        });
        connect(row.complementary, &QCheckBox::toggled, this, [this, n](bool on) {
            edit(QStringLiteral("выход CH%1N").arg(n), [n, on](Settings& s) {
                if (timer::PwmChannel* ch = ChannelOf(s, n))
                    ch->complementary = on;
            });
            showProject();
        });
        connect(row.complementaryPolarity, &QComboBox::activated, this, [this, n](int index) {
            edit(QStringLiteral("полярность выхода CH%1N").arg(n), [n, index](Settings& s) {
                if (timer::PwmChannel* ch = ChannelOf(s, n))
                    ch->complementaryPolarity =
                        index == 0 ? timer::Polarity::ActiveHigh : timer::Polarity::ActiveLow;
            });
        });
    }
    connect(c.deadTime, &TypedNumberBox::edited, this, [this] {
        type(QStringLiteral("мёртвое время"),
             [typed = m_diagram->controls().deadTime->currentText().toStdString()](Settings& s) {
                 s.deadTimeNs = typed;
             });
    });
    connect(c.deadTime, &TypedNumberBox::finished, &m_model, &ProjectModel::finishTyping);
}

// These lists store a value derived from the item's place: the capture channel is the index plus
// one, and a filter is the index itself. Reordering their items would therefore change what gets
// stored.
void TimerPage::connectUseSettings() {
    const TimerDiagram::Controls& c = m_diagram->controls();
    connect(c.captureChannel, &QComboBox::activated, this, [this](int index) {
        edit(QStringLiteral("вход захвата"), [index](Settings& s) { s.captureChannel = index + 1; });
    });
    onChecked(c.capturePeriod, this, [this] {
        edit(QStringLiteral("что измеряет захват"),
             [](Settings& s) { s.measure = timer::CaptureMeasure::Period; });
    });
    onChecked(c.capturePulse, this, [this] {
        edit(QStringLiteral("что измеряет захват"),
             [](Settings& s) { s.measure = timer::CaptureMeasure::PulseWidth; });
    });
    connect(c.captureEdge, &QComboBox::activated, this, [this](int index) {
        edit(QStringLiteral("перепад захвата"), [index](Settings& s) {
            s.captureEdge = index == 0 ? timer::CaptureEdge::Rising : timer::CaptureEdge::Falling;
        });
    });
    // A spin box reports each digit and each arrow step, so it goes through type() like the typed
    // boxes, and editingFinished closes the step.
    connect(c.capturePrescaler, &QSpinBox::valueChanged, this, [this](int value) {
        type(QStringLiteral("предделитель захвата"), [value](Settings& s) { s.capturePrescaler = value; });
    });
    connect(c.capturePrescaler, &QSpinBox::editingFinished, &m_model, &ProjectModel::finishTyping);
    connect(c.captureFilter, &QComboBox::activated, this, [this](int index) {
        edit(QStringLiteral("фильтр захвата"), [index](Settings& s) { s.captureFilter = index; });
    });
    connect(c.captureInterrupt, &QCheckBox::toggled, this, [this](bool on) {
        edit(QStringLiteral("прерывание захвата"), [on](Settings& s) { s.captureInterrupt = on; });
    });
    connect(c.encoderMode, &QComboBox::activated, this, [this](int index) {
        // In the order of the list's items, which showProject() follows too. The clamp keeps an
        // index outside 0 to 2 within the array: -1 gives Ti1.
        static constexpr timer::EncoderMode kModes[] = {timer::EncoderMode::Ti1, timer::EncoderMode::Ti2,
                                                        timer::EncoderMode::Ti1AndTi2};
        edit(QStringLiteral("режим энкодера"),
             [mode = kModes[std::clamp(index, 0, 2)]](Settings& s) { s.encoderMode = mode; });
    });
    connect(c.countsPerRevolution, &QSpinBox::valueChanged, this, [this](int value) {
        type(QStringLiteral("отсчётов на оборот"), [value](Settings& s) { s.countsPerRevolution = value; });
    });
    connect(c.countsPerRevolution, &QSpinBox::editingFinished, &m_model, &ProjectModel::finishTyping);
    connect(c.encoderInvert, &QCheckBox::toggled, this, [this](bool on) {
        edit(QStringLiteral("направление энкодера"), [on](Settings& s) { s.encoderInvert = on; });
    });
    connect(c.encoderFilter, &QComboBox::activated, this, [this](int index) {
        edit(QStringLiteral("фильтр энкодера"), [index](Settings& s) { s.encoderFilter = index; });
    });
}

// Called from generate(), so the titles follow a rate while it is being typed. The last argument
// is true while the device has a timer that the project does not use yet.
void TimerPage::showList() {
    const Project& project = m_model.project();
    QStringList titles;
    for (const Settings& s : project.timers)
        titles.append(TimerTitle(s));
    m_timers->setInstances(titles, m_selected, NewTimer(project, DeviceTimers(project)) != 0);
}

void TimerPage::showTimerChoices() {
    const Project& project = m_model.project();
    const std::vector<timer::DeviceTimer> timers = DeviceTimers(project);
    std::vector<int> numbers;
    for (const timer::DeviceTimer& t : timers)
        numbers.push_back(t.facts->number);
    // A timer the device lacks (the file's, or another device's) is shown
    // as it is, greyed with the reason.
    const int number = shown().timer;
    // This also makes sure that the search for the current item at the end finds one. In an empty
    // project the number is that of the default settings.
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end())
        numbers.push_back(number);
    QComboBox* list = m_diagram->controls().timer;
    const QSignalBlocker quiet(list);
    // m_choices mirrors the items one for one, and onTimerChosen() turns an index into a timer
    // number through it, so the two must change together.
    if (numbers != m_choices) {
        m_choices = numbers;
        list->clear();
        for (const int n : m_choices)
            list->addItem(TimerName(n));
    }
    // A QComboBox has a QStandardItemModel unless it is given another, and the code relies on
    // that. The flags are renewed even when the items stay, since the timers already taken change
    // with the project's list.
    auto* items = qobject_cast<QStandardItemModel*>(list->model());
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        // The selected entry is excepted, or the current timer's own item would be greyed as one
        // the list holds already.
        const QString why = WhyNotTimer(project, timers, m_choices[i], m_selected);
        QStandardItem* item = items->item(static_cast<int>(i));
        item->setEnabled(why.isEmpty());
        item->setToolTip(why);
    }
    list->setCurrentIndex(
        static_cast<int>(std::find(m_choices.begin(), m_choices.end(), number) - m_choices.begin()));
}

// Part of generate(), because the tips name the pins of the signals in use and so change with the
// use and its channels, even when the mappings stay the same.
void TimerPage::showMappings() {
    const Settings& s = shown();
    const std::vector<timer::DeviceTimer> timers = DeviceTimers(m_model.project());
    const timer::DeviceTimer* device = FindDeviceTimer(timers, s.timer);
    QComboBox* list = m_diagram->controls().mapping;
    const QSignalBlocker quiet(list);
    QStringList items;
    // Stays -1 when the device lacks the timer or no mapping has the stored value: the list then
    // shows no choice instead of a wrong one.
    int current = -1;
    if (device)
        for (const timer::DeviceMapping& m : device->mappings) {
            QString item = toQString(m.mapping->label);
            if (!m.mapping->field.empty())
                item += QStringLiteral(" (%1 = %2)").arg(toQString(m.mapping->field)).arg(m.mapping->value);
            if (static_cast<int>(m.mapping->value) == s.remap)
                current = static_cast<int>(items.size());
            items.append(item);
        }
    QStringList shownItems;
    for (int i = 0; i < list->count(); ++i)
        shownItems.append(list->itemText(i));
    // This runs at each keystroke in a typed box, so items whose texts are unchanged stay in place
    // and only their tips are renewed below.
    if (shownItems != items) {
        list->clear();
        list->addItems(items);
    }
    // Each mapping's item names the pins it puts the use's signals on.
    const std::vector<timer::TimerSignal> used = UsedSignals(s);
    // The items have just been matched to the device's mappings, so i is a valid index for both.
    // Without a device the list is empty.
    for (int i = 0; device && i < list->count(); ++i) {
        QStringList pins;
        for (const timer::TimerSignal signal : used)
            pins.append(toQString(timer::SignalName(signal)) + QStringLiteral(": ") +
                        PinText(&device->mappings[static_cast<std::size_t>(i)], signal));
        list->setItemData(
            i, pins.isEmpty() ? QStringLiteral("Выводы не используются") : pins.join(QStringLiteral(", ")),
            Qt::ToolTipRole);
    }
    list->setCurrentIndex(current);
}

void TimerPage::addTimer() {
    const Project& project = m_model.project();
    const std::vector<timer::DeviceTimer> timers = DeviceTimers(project);
    const int number = NewTimer(project, timers);
    if (number == 0)
        return;
    // Not null here: the number came from this same vector, and 0, which stands for none left, has
    // returned above.
    const timer::DeviceTimer* device = FindDeviceTimer(timers, number);
    m_model.change(this, QStringLiteral("добавить таймер"), [number, device](Project& p) {
        // Even the default settings go through FitToTimer(), so that the new entry holds nothing
        // its timer lacks.
        Settings added;
        added.timer = number;
        FitToTimer(added, *device->facts);
        p.timers.push_back(added);
    });
    // The timer was appended, so it is the last one. The changed handler passes over the page's
    // own changes, so the selection and the redraw have to be done here.
    m_selected = static_cast<int>(m_model.project().timers.size()) - 1;
    showProject();
}

void TimerPage::removeTimer() {
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= m_model.project().timers.size())
        return;
    m_model.change(this, QStringLiteral("удалить таймер"),
                   [selected = m_selected](Project& p) { p.timers.erase(p.timers.begin() + selected); });
    // The timer after the removed one moves into its place and becomes selected; behind the last
    // one, it is the one before. Removing index 2 of three selects 1, and removing the only timer
    // gives min(0, -1) = -1, no selection.
    m_selected = std::min(m_selected, static_cast<int>(m_model.project().timers.size()) - 1);
    showProject();
}

// Another timer starts on its default pins, with what it cannot serve
// dropped. One the list holds already (or the device lacks) is refused, its
// item's tool tip says why.
void TimerPage::onTimerChosen(int index) {
    const Project& project = m_model.project();
    const std::vector<timer::DeviceTimer> timers = DeviceTimers(project);
    // 0 is no timer's number, so an index outside the list is refused below like a timer the
    // device lacks.
    const int number = index >= 0 && static_cast<std::size_t>(index) < m_choices.size()
                           ? m_choices[static_cast<std::size_t>(index)]
                           : 0;
    const timer::DeviceTimer* device = FindDeviceTimer(timers, number);
    if (!device || !WhyNotTimer(project, timers, number, m_selected).isEmpty()) {
        // The combo has already moved to the refused item; this puts it back on the timer the
        // settings hold.
        showTimerChoices();
        return;
    }
    // Picking the current timer again must not change it: FitToTimer() would reset its remap.
    if (number != shown().timer)
        edit(QStringLiteral("таймер"), [number, facts = device->facts](Settings& s) {
            s.timer = number;
            FitToTimer(s, *facts);
        });
    showProject();
}

// Fills the controls from the selected timer and leaves availability, read-outs and code to
// generate(), so one call brings the whole page up to date. It must not write to the project: a
// toggled or valueChanged signal let through here would be recorded as the user's edit.
void TimerPage::showProject() {
    const Settings& s = shown();
    const TimerDiagram::Controls& c = m_diagram->controls();
    showTimerChoices();
    setCheckedQuietly({{c.uses[UseIndex(s.use)], true},
                       {s.byPeriod ? c.byPeriod : c.byFrequency, true},
                       {c.updateInterrupt, s.updateInterrupt},
                       {c.updateDma, s.updateDma},
                       {s.alignment == timer::CountAlignment::Edge ? c.edgeAligned : c.centreAligned, true},
                       {s.pwmMode == timer::PwmMode::Mode1 ? c.pwmMode1 : c.pwmMode2, true},
                       {s.measure == timer::CaptureMeasure::Period ? c.capturePeriod : c.capturePulse, true},
                       {c.captureInterrupt, s.captureInterrupt},
                       {c.encoderInvert, s.encoderInvert}});
    {
        // Refilling a combo changes its current item and text, so the signals are blocked and the
        // typed text is set only afterwards. The presets are replaced just when the box goes from
        // frequencies to periods or back.
        const QSignalBlocker quiet(c.rate);
        const QStringList& presets = s.byPeriod ? kPeriods : kFrequencies;
        QStringList items;
        for (int i = 0; i < c.rate->count(); ++i)
            items.append(c.rate->itemText(i));
        if (items != presets) {
            c.rate->clear();
            c.rate->addItems(presets);
        }
    }
    c.rate->setTypedText(toQString(s.byPeriod ? s.period : s.frequency));
    c.rateUnit->setText(s.byPeriod ? QStringLiteral("с") : QStringLiteral("Гц"));
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
        const TimerDiagram::ChannelRow& row = c.channels[i];
        const timer::PwmChannel* ch = ChannelOf(s, static_cast<int>(i) + 1);
        // A channel that is off shows the values of a default PwmChannel, the same ones it gets
        // when it is switched on.
        const timer::PwmChannel shownChannel = ch ? *ch : timer::PwmChannel{};
        setCheckedQuietly({{row.used, ch != nullptr}, {row.complementary, shownChannel.complementary}});
        row.duty->setTypedText(toQString(shownChannel.duty));
        const QSignalBlocker quietPolarity(row.polarity);
        row.polarity->setCurrentIndex(shownChannel.polarity == timer::Polarity::ActiveHigh ? 0 : 1);
        const QSignalBlocker quietComplementary(row.complementaryPolarity);
        row.complementaryPolarity->setCurrentIndex(
            shownChannel.complementaryPolarity == timer::Polarity::ActiveHigh ? 0 : 1);
    }
    c.deadTime->setTypedText(toQString(s.deadTimeNs));
    const auto setIndex = [](QComboBox* list, int index) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(index);
    };
    // Channels count from 1 and items from 0.
    setIndex(c.captureChannel, s.captureChannel - 1);
    setIndex(c.captureEdge, s.captureEdge == timer::CaptureEdge::Rising ? 0 : 1);
    setIndex(c.captureFilter, s.captureFilter);
    // The same order as kModes in connectUseSettings(); a mode other than Ti1 and Ti2 shows as
    // both.
    setIndex(c.encoderMode, s.encoderMode == timer::EncoderMode::Ti1   ? 0
                            : s.encoderMode == timer::EncoderMode::Ti2 ? 1
                                                                       : 2);
    setIndex(c.encoderFilter, s.encoderFilter);
    // setValue() brings a value into the spin box's range. As the signal is blocked, the project
    // keeps the number it had, so merely showing a timer does not alter it.
    for (const auto& [spin, value] : {std::pair{c.capturePrescaler, s.capturePrescaler},
                                      std::pair{c.countsPerRevolution, s.countsPerRevolution}}) {
        const QSignalBlocker quiet(spin);
        spin->setValue(value);
    }
    generate();
}

void TimerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The clock page may have changed the bus clock meanwhile, and the
    // export dialog or Справка the device, and with it the timers it has.
    showProject();
}

// Greys the controls the timer or its use cannot serve and puts the reason in their tips. It
// changes no setting, so a use or channel the timer lacks stays stored and its refusal is left to
// the plan.
void TimerPage::showAvailability() {
    const Project& project = m_model.project();
    const Settings& s = shown();
    const TimerDiagram::Controls& c = m_diagram->controls();
    const std::vector<timer::DeviceTimer> timers = DeviceTimers(project);
    const timer::DeviceTimer* device = FindDeviceTimer(timers, s.timer);
    const auto facts = vornesk::project::TimerFactsOf(project, s.timer);
    // Without facts both counts are 0, so the uses and rows that need a channel are greyed like
    // those of a basic timer.
    const int channels = facts ? (*facts)->channels : 0;
    const int complementary = facts ? (*facts)->complementary : 0;
    const bool advanced = facts && (*facts)->kind == timer::TimerKind::Advanced;
    const QString name = TimerName(s.timer);

    const QString basic =
        QStringLiteral("%1 — базовый таймер: у него нет каналов, только отсчёт времени").arg(name);
    // The indexes follow kUses: 1 is PWM, 2 capture and 3 the encoder. The time base, 0, stays
    // available, as each timer can count.
    SetAvailable(c.uses[1], channels > 0, basic);
    SetAvailable(c.uses[2], channels > 0, basic);
    SetAvailable(c.uses[3], facts && HasEncoder(**facts),
                 channels == 0
                     ? basic
                     : QStringLiteral("У %1 нет интерфейса энкодера: он есть у TIM1–TIM5 и TIM8").arg(name));
    c.usePages->setCurrentIndex(static_cast<int>(UseIndex(s.use)));
    c.rateGroup->setEnabled(Counts(s));
    c.resultGroup->setEnabled(Counts(s));
    const QString counting = QStringLiteral("Событие обновления используется при отсчёте времени и ШИМ");
    SetAvailable(c.updateInterrupt, Counts(s), counting);
    // An empty tip doubles as the sign that the timer has no DMA request for the update event.
    QString dmaTip;
    if (device)
        for (const timer::DmaRequest& request : device->dma)
            if (request.event == timer::DmaEvent::Update)
                dmaTip = QStringLiteral("Запрос DMA по каждому событию обновления (TIMx_DIER_UDE): "
                                        "DMA%1, канал %2. Сам канал настраивается на странице DMA")
                             .arg(request.controller)
                             .arg(request.channel);
    // This tip names the timer's own controller and channel. SetAvailable() saves a tip only the
    // first time, so the saved one is replaced here; otherwise an earlier timer's channel would
    // come back. The property name must match the one SetAvailable() uses.
    c.updateDma->setToolTip(dmaTip);
    c.updateDma->setProperty("vorneskOwnTip", dmaTip);
    // The missing request is named ahead of the unsuitable use, since no change of use would bring
    // it.
    SetAvailable(c.updateDma, Counts(s) && !dmaTip.isEmpty(),
                 dmaTip.isEmpty() ? QStringLiteral("У %1 нет запроса DMA по обновлению").arg(name)
                                  : counting);

    for (std::size_t i = 0; i < c.channels.size(); ++i) {
        const TimerDiagram::ChannelRow& row = c.channels[i];
        const int n = static_cast<int>(i) + 1;
        const timer::PwmChannel* ch = ChannelOf(s, n);
        SetAvailable(row.used, n <= channels, QStringLiteral("У %1 нет канала %2").arg(name).arg(n));
        row.duty->setEnabled(ch != nullptr);
        row.polarity->setEnabled(ch != nullptr);
        // A reason is given only where the timer lacks the output. TIM1 has three of them for four
        // channels, so row 4 says so, while a row whose channel is merely off is greyed with its
        // own tip.
        SetAvailable(row.complementary, n <= complementary && ch != nullptr,
                     n <= complementary ? QString()
                                        : QStringLiteral("У %1 нет выхода CH%2N").arg(name).arg(n));
        row.complementaryPolarity->setEnabled(ch != nullptr && ch->complementary && n <= complementary);
    }
    SetAvailable(
        c.deadTime, advanced,
        QStringLiteral("Мёртвое время есть только у таймеров с дополнительными выходами: TIM1, TIM8, "
                       "TIM15–TIM17"));
    c.moe->setVisible(advanced);
    // Only item 1, channel 2, depends on the timer. Channel 1 needs no test: on a timer without
    // channels the whole capture use is greyed.
    auto* captureItems = qobject_cast<QStandardItemModel*>(c.captureChannel->model());
    captureItems->item(1)->setEnabled(channels >= 2);
    captureItems->item(1)->setToolTip(channels >= 2 ? QString()
                                                    : QStringLiteral("У %1 нет канала 2").arg(name));
}

// Redraws what follows from the project and leaves the text of the typed boxes alone, so it may
// run at each keystroke. A refused plan ends it early, after the pins, the clock, the refusal and
// the memo have been brought up to date.
void TimerPage::generate() {
    const Project& project = m_model.project();
    const Settings& s = shown();
    const TimerDiagram::Controls& c = m_diagram->controls();
    showList();
    m_scroll->setEnabled(!project.timers.empty());
    showAvailability();
    showMappings();

    // The pins of the chosen mapping.
    const std::vector<timer::DeviceTimer> timers = DeviceTimers(project);
    // `timers` is kept in a variable because `mapping` points into it and is used in the rows
    // below.
    const timer::DeviceMapping* mapping = ChosenMapping(FindDeviceTimer(timers, s.timer), s.remap);
    QStringList pins;
    for (const timer::TimerSignal signal : UsedSignals(s))
        pins.append(toQString(timer::SignalName(signal)) + QStringLiteral(": ") + PinText(mapping, signal));
    c.pinList->setText(pins.isEmpty() ? QStringLiteral("Выводы не используются")
                                      : pins.join(QLatin1Char('\n')));
    constexpr timer::TimerSignal kChannels[] = {timer::TimerSignal::CH1, timer::TimerSignal::CH2,
                                                timer::TimerSignal::CH3, timer::TimerSignal::CH4};
    // No timer has a CH4N: the fourth row's is never shown.
    constexpr timer::TimerSignal kComplementary[] = {timer::TimerSignal::CH1N, timer::TimerSignal::CH2N,
                                                     timer::TimerSignal::CH3N, timer::TimerSignal::CH3N};
    const auto facts = vornesk::project::TimerFactsOf(project, s.timer);
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
        // The rows show the pins of all the channels the timer has, used or not, while the pin
        // list above names only the signals in use.
        const bool has = facts && static_cast<int>(i) < (*facts)->channels;
        const bool hasN = facts && static_cast<int>(i) < (*facts)->complementary;
        c.channels[i].pin->setText(has ? PinText(mapping, kChannels[i]) : QString());
        c.channels[i].complementaryPin->setText(hasN ? PinText(mapping, kComplementary[i]) : QString());
    }

    // The clock: the bus, the ×2 rule and TIMxCLK.
    if (facts) {
        const bool apb2 = (*facts)->bus == timer::Bus::APB2;
        const vornesk::clock::ClockTree tree = vornesk::project::BoardClockTree(project);
        const vornesk::clock::Frequency pclk = apb2 ? tree.clocks.pclk2 : tree.clocks.pclk1;
        const vornesk::clock::Frequency timClk = vornesk::project::TimerClockOf(project, **facts);
        // The divider is worked back from the two clocks: HCLK at 72 MHz over PCLK1 at 36 MHz
        // gives 2. Rounding takes up what the conversion to double may lose, and a PCLK not worked
        // out gives 1 instead of a division by zero.
        const long long divider =
            pclk.isZero() ? 1 : std::llround(static_cast<double>(tree.clocks.hclk.hz() / pclk.hz()));
        const QString bus = apb2 ? QStringLiteral("APB2") : QStringLiteral("APB1");
        const QString pclkName = apb2 ? QStringLiteral("PCLK2") : QStringLiteral("PCLK1");
        // The timer clock differs from its bus clock just when it is doubled: a divider of 2 makes
        // PCLK1 36 MHz and the timer runs at 72 MHz, shown as ×2. With a divider of 1 the two are
        // equal.
        const bool twice = !(timClk == pclk);
        c.bus->setText(QStringLiteral("%1 /%2").arg(bus).arg(divider));
        c.pclk->setText(QStringLiteral("%1 = %2").arg(pclkName, Frequency(pclk)));
        c.multiplier->setText(twice ? QStringLiteral("×2") : QStringLiteral("×1"));
        c.timerClock->setText(Frequency(timClk));
        c.rule->setText(
            twice
                ? QStringLiteral("Делитель %1 — %2, не 1: TIMxCLK = 2 × %3 = %4")
                      .arg(bus)
                      .arg(divider)
                      .arg(pclkName, Frequency(timClk))
                : QStringLiteral("Делитель %1 — 1: TIMxCLK = %2 = %3").arg(bus, pclkName, Frequency(timClk)));
        // Without the clock page the firmware runs the clocks as the reset leaves them.
        if (!project.firmware.clock)
            c.rule->setText(c.rule->text() + QStringLiteral(" (после сброса: без страницы «Тактирование»)"));
        c.enableBit->setText(toQString((*facts)->enableBit));
    }

    const bool none = project.timers.empty();
    // Missing facts become a failed plan with the same error, so the steps below have one result
    // to test and one reason to show.
    const auto plan = facts ? timer::PlanTimer(s, **facts, vornesk::project::TimerClockOf(project, **facts))
                            : vornesk::Result<timer::TimerPlan>::failure(facts.error());
    // Checked apart from the plan: the code may be refused although the plan is good, and that
    // reason is then the one shown.
    const auto lines = none ? vornesk::Result<vornesk::project::Lines>::failure(kNoTimer)
                            : vornesk::project::TimerLines(project, s);
    // While a setting is refused the read-outs keep the last usable case,
    // shown greyed so that they are not read as the refused setting's.
    const bool usable = plan.ok() && !none;
    QList<QWidget*> readouts{c.psc,      c.counterClock, c.arr,          c.updateRate,   c.realRate,    c.ppm,
                             c.pwmSteps, c.whyNotExact,  c.nextSettings, c.deadTimeReal, c.captureRange};
    for (const TimerDiagram::ChannelRow& row : c.channels)
        readouts.append(row.ccr);
    for (QWidget* readout : readouts)
        readout->setEnabled(usable);

    // Tested ahead of the plan, which is made from default settings here: a refusal of those would
    // concern no timer of the project.
    if (none) {
        // Nothing of the last timer's settings stays: no refusal. The
        // read-outs are a new timer's, greyed.
        c.rate->showRefusal(QString());
        c.refusal->hide();
        m_memo->setCode(QString::fromUtf8(kNoTimer));
    } else {
        QString refused;
        if (!plan)
            refused = toQString(plan.error());
        else if (!lines)
            refused = toQString(lines.error());
        // The typed rate's own refusal stands under its box; any other one in
        // the same place, on its own.
        const bool rateRefused =
            !refused.isEmpty() && Counts(s) &&
            !(s.byPeriod ? timer::TypedPeriod(s.period) : timer::TypedFrequency(s.frequency));
        // The rate is parsed again to tell whose refusal it is, so the reason stands in one place
        // only. A rate that cannot be read has it under its box; a good rate with a refused duty
        // has it in c.refusal, as does a rate that reads well but that the plan cannot give.
        c.rate->showRefusal(rateRefused ? refused : QString());
        c.refusal->setText(refused);
        c.refusal->setVisible(!refused.isEmpty() && !rateRefused);
        // When there are no lines the reason takes their place, so no code of the earlier settings
        // stays in the memo.
        if (lines)
            m_memo->setLines(*lines);
        else
            m_memo->setCode(refused);
    }
    // Past this point the facts hold as well, since a plan is made only from them; the code below
    // reads *facts without a test.
    if (!plan)
        return;

    const timer::TimerPlan& p = *plan;
    const bool pwm = s.use == TimerUse::Pwm;
    // Both registers hold one less than the factor they stand for: at 72 MHz, PSC = 7199 and ARR =
    // 9 give 72000000 / 7200 / 10 = 1000 Hz when counting up.
    c.psc->setText(QStringLiteral("PSC = %1").arg(p.psc));
    c.arr->setText(QStringLiteral("ARR = %1").arg(p.arr));
    c.counterClock->setText(Frequency(p.counterClock));
    // Capture and encoder have no rate of the user's, so a dash stands here for them.
    c.updateRate->setText(Counts(s) ? Frequency(p.rate) : QStringLiteral("—"));
    c.realRate->setText(Frequency(p.rate));
    c.ppm->setText(toQString(timer::PpmText(p.ppm)) + (p.exact ? QStringLiteral(", точно") : QString()));
    // The first setting feeds this read-out and the list below takes the rest from index 1. An
    // empty vector has no front(), hence the test.
    c.pwmSteps->setText(pwm && !p.settings.empty() ? StepsText(p.settings.front()) : QStringLiteral("—"));
    c.whyNotExact->setText(toQString(p.whyNotExact));
    c.nextSettings->clear();
    for (std::size_t i = 1; i < p.settings.size(); ++i) {
        const QString text = toQString(timer::SettingText(p.settings[i], pwm));
        c.nextSettings->addItem(text);
        c.nextSettings->item(c.nextSettings->count() - 1)->setToolTip(text);
    }
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // Stays empty for a channel the plan does not hold. The text comes out as "CCR1 = 250 (25
        // %)": the lone % before the bracket is no place marker, so arg() leaves it.
        QString text;
        for (const timer::ChannelPlan& ch : p.channels)
            if (ch.channel == n)
                text = QStringLiteral("CCR%1 = %2 (%3 %)").arg(n).arg(ch.ccr).arg(Decimal(ch.dutyPercent, 6));
        c.channels[i].ccr->setText(pwm ? text : QString());
    }
    const bool advanced = (*facts)->kind == timer::TimerKind::Advanced;
    // Stays empty unless an advanced timer does PWM, and setting the empty text clears what
    // another timer or use left there. DTG is shown as two hex digits: 72 gives 0x48 and 5 gives
    // 0x05.
    QString dead;
    if (advanced && pwm) {
        // Beyond the largest DTG at the slowest tDTS the timer gives its longest.
        dead = (p.deadTime.reached ? QStringLiteral("даёт %1 нс, DTG = 0x%2")
                                   : QStringLiteral("столько не набрать: наибольшее %1 нс, DTG = 0x%2"))
                   .arg(Decimal(p.deadTime.ns, 6),
                        QString::number(p.deadTime.dtg, 16).toUpper().rightJustified(2, QLatin1Char('0')));
        // CKD = 0 leaves tDTS at one period of the timer clock and goes unmentioned. Another value
        // lengthens tDTS and with it the steps DTG counts, so DTG alone would not tell the dead
        // time.
        if (p.deadTime.ckd != 0)
            dead += QStringLiteral(", CKD = %1").arg(p.deadTime.ckd);
    }
    c.deadTimeReal->setText(dead);
    // Other uses get an empty text, so that a range does not outlast a change of use.
    c.captureRange->setText(
        s.use == TimerUse::Capture
            ? QStringLiteral("от %1 до %2").arg(Frequency(p.captureLowest), Frequency(p.captureHighest))
            : QString());
}
