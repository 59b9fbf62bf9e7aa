/*
 * Runs a settings page for the real-time clock: controls on a drawn clock path edit the project,
 * and the project yields both the labels and the generated text. A user's click goes through
 * edit(), which changes the model first and then rebuilds labels and memo from it. Changes
 * arriving through the model's follow callback take the other path, showProject(), which sets the
 * controls before doing the same rebuild. The project is the only state behind the memo, while the
 * tamper and calibration boxes live in the widgets alone.
 */
#include "pages/RtcPage.h"

#include "ProjectModel.h"
#include "clock/ClockFields.h"
#include "pages/rtc/RtcDiagram.h"
#include "rtc/GenRtcCode.h"
#include "text/NumberText.h"
#include "widgets/CodeView.h"
#include "widgets/ConflictLine.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// What the memo says while the project has no RTC.
const char* const kNoRtc = "RTC не используется: отметьте «RTC используется»";

// The page shows and edits the project's RTC; without one it shows a new
// one's settings, greyed.
const vornesk::project::RtcPageSettings& ShownRtc(const vornesk::project::Project& project) {
    // Static because the function returns a reference: the default settings must outlive the call.
    static const vornesk::project::RtcPageSettings kNone;
    // Callers can't tell from the result whether an RTC exists, so generate() tests rtcs itself
    // before writing code.
    return project.rtcs.empty() ? kNone : project.rtcs.front();
}

} // namespace

using namespace vornesk::rtc;
using vornesk::project::RtcPageSettings;

RtcPage::RtcPage(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("ts3"));

    m_used = named(new QCheckBox(QStringLiteral("RTC используется")), "chkRtcUsed");
    // Set before connectControls() hooks up toggled; afterwards, this call could run the handler
    // and edit the project while the page is still being built.
    m_used->setChecked(!m_model.project().rtcs.empty());
    m_used->setToolTip(QStringLiteral("Без отметки проект не настраивает RTC: его код не пишется, "
                                      "VorneskInit его не вызывает, выводы кварца LSE свободны"));
    m_diagram = new RtcDiagram;
    auto* scroll = new QScrollArea;
    m_drawing = scroll;
    scroll->setObjectName(QStringLiteral("rtcScrollBox"));
    scroll->setWidget(m_diagram);
    scroll->setWidgetResizable(false);
    // A window wider than the diagram shows it centred.
    scroll->setAlignment(Qt::AlignCenter);
    // The diagram keeps its size; the memo takes what the window gives beyond it.
    scroll->setMaximumHeight(m_diagram->height() + 2 * scroll->frameWidth());

    m_memo = new CodeView(QStringLiteral("mmo8"));

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("rtcSplitter"));
    splitter->addWidget(scroll);
    splitter->addWidget(m_memo);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Neither the drawing nor the memo can be dragged down to zero height.
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_used);
    layout->addWidget(new ConflictLine(m_model, vornesk::project::PinPage::Rtc, this));
    layout->addWidget(splitter);

    // Has to come after the diagram is created, since it takes the controls to connect from it.
    connectControls();
    // The crystal and the device line are the clock page's as much as this
    // page's: the list follows them wherever they are changed.
    m_model.follow(
        this,
        [](const Project& before, const Project& now) {
            // Only these three parts of the project affect what the page shows, so other edits
            // don't rebuild it.
            return before.rtcs != now.rtcs || before.clock.hseMHz != now.clock.hseMHz ||
                   before.clock.device != now.clock.device;
        },
        [this] { showProject(); });
    // Without a project only the crystal list is filled; source, interrupt boxes and labels wait
    // for showProject().
    if (m_model.projectSet())
        showProject();
    else
        showCrystals();
}

void RtcPage::connectControls() {
    // Ticked again, the RTC starts as a new project's.
    connect(m_used, &QCheckBox::toggled, this, [this](bool used) {
        // Unticking discards the settings rather than hiding them. The empty() test keeps a second
        // entry from being added when one is already there.
        edit(QStringLiteral("RTC используется"), [used](Project& p) {
            if (!used)
                p.rtcs.clear();
            else if (p.rtcs.empty())
                p.rtcs.emplace_back();
        });
        // edit() rebuilds only labels and memo, but here the whole entry came or went, so the
        // source and interrupt controls must be set again too.
        showProject();
    });
    const RtcDiagram::Controls& c = m_diagram->controls();
    const std::pair<QRadioButton*, RtcSource> sources[] = {
        {c.lse, RtcSource::Lse}, {c.lsi, RtcSource::Lsi}, {c.hse, RtcSource::HseDiv128}};
    for (const auto& [button, source] : sources)
        onChecked(button, this, [this, source] {
            // The handlers outlive the local array, so each captures its own copy of the source.
            // The empty() test guards front(), which is undefined on an empty vector.
            edit(QStringLiteral("источник тактирования RTC"), [source](Project& p) {
                if (!p.rtcs.empty())
                    p.rtcs.front().source = source;
            });
        });
    // Pairs each box with a pointer to its settings field, so one handler body serves the three
    // interrupts.
    const std::pair<QCheckBox*, bool RtcPageSettings::*> interrupts[] = {
        {c.overflowIrq, &RtcPageSettings::overflowInterrupt},
        {c.alarmIrq, &RtcPageSettings::alarmInterrupt},
        {c.secondIrq, &RtcPageSettings::secondInterrupt}};
    for (const auto& [box, field] : interrupts)
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            edit(QStringLiteral("прерывания RTC"), [field, on](Project& p) {
                if (!p.rtcs.empty())
                    p.rtcs.front().*field = on;
            });
        });
    // The project's one crystal, also set from here.
    connect(c.hseList, &QComboBox::activated, this, [this](int index) {
        // Rebuilds the same list showCrystals() filled the box from, so the index of the chosen
        // row finds its text. Both must keep using HseItems() with the same device flag.
        const std::vector<std::string> items =
            vornesk::clock::HseItems(m_model.project().clock.deviceIsF103());
        const auto mhz = vornesk::text::FreqTextToMHz(items.at(static_cast<std::size_t>(index)));
        // A text that doesn't parse as a frequency falls back to 8 MHz.
        edit(QStringLiteral("частота кварца HSE"),
             [mhz = static_cast<int>(mhz.value_or(8))](Project& p) { p.clock.hseMHz = mhz; });
    });
    // The TAMPER output and the calibration are drawn but not configured:
    // their boxes stay off, and nothing of them is in the project.
    for (QRadioButton* button : {c.tamperClock, c.tamperSecond, c.tamperAlarm})
        onChecked(button, this, [this] { refreshLabels(); });
    connect(c.tamper, &QCheckBox::toggled, this, &RtcPage::refreshLabels);
    connect(c.calibration, &QCheckBox::toggled, this, &RtcPage::onCalibrationTicked);
}

// The change must come first: both calls after it read the project, not the controls.
void RtcPage::edit(const QString& what, const std::function<void(Project&)>& change) {
    m_model.change(this, what, change);
    refreshLabels();
    generate();
}

// The crystals of the project's device line, the project's one chosen.
void RtcPage::showCrystals() {
    const vornesk::project::ClockPageSettings& clock = m_model.project().clock;
    QComboBox* list = m_diagram->controls().hseList;
    const std::vector<std::string> items = vornesk::clock::HseItems(clock.deviceIsF103());
    // Clearing and refilling doesn't reach the crystal handler, because activated is emitted only
    // for a user's choice, not for changes made in code.
    list->clear();
    for (const std::string& item : items) {
        list->addItem(toQString(item));
        // count() - 1 is the row just added. If no row matches, the box stays on its first row,
        // which Qt selects when an empty list gets an item, and the project keeps its own value.
        if (vornesk::text::FreqTextToMHz(item) == clock.hseMHz)
            list->setCurrentIndex(list->count() - 1);
    }
}

void RtcPage::showProject() {
    const RtcPageSettings& s = ShownRtc(m_model.project());
    const RtcDiagram::Controls& c = m_diagram->controls();
    // Anything other than Lse or Lsi selects the HSE button.
    QRadioButton* source = s.source == RtcSource::Lse ? c.lse : s.source == RtcSource::Lsi ? c.lsi : c.hse;
    setCheckedQuietly({{m_used, !m_model.project().rtcs.empty()},
                       {source, true},
                       {c.secondIrq, s.secondInterrupt},
                       {c.alarmIrq, s.alarmInterrupt},
                       {c.overflowIrq, s.overflowInterrupt}});
    showCrystals();
    refreshLabels();
    generate();
}

// Only the memo is rewritten on showing; labels and controls keep their last state.
void RtcPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    generate();
}

void RtcPage::onCalibrationTicked() {
    const RtcDiagram::Controls& c = m_diagram->controls();
    c.calibrationValue->setEnabled(c.calibration->isChecked());
}

void RtcPage::refreshLabels() {
    const RtcDiagram::Controls& c = m_diagram->controls();
    const Project& project = m_model.project();
    // Whole megahertz to hertz, for example 8 becomes 8,000,000. The cast comes before the
    // multiplication, so it is done in unsigned 32-bit arithmetic.
    const auto hse = static_cast<std::uint32_t>(project.clock.hseMHz) * 1'000'000U;
    const RtcCaptions captions = RtcLabelCaptions(ShownRtc(project).source, hse);
    c.clockHz->setText(toQString(captions.clockText));
    c.prescaler->setText(toQString(captions.prescaler));
    c.calibrationHz->setText(toQString(captions.calibration));

    // Alarm is the remaining case, so it also applies when none of the three buttons is checked.
    const TamperOutput output = c.tamperClock->isChecked()    ? TamperOutput::ClockDiv64
                                : c.tamperSecond->isChecked() ? TamperOutput::SecondPulse
                                                              : TamperOutput::Alarm;
    c.tamperOutput->setText(toQString(TamperCaption(output, captions.calibration, kSecondPulseCaption)));

    // The output choices are hidden, not just disabled, while tamper is unticked; their checked
    // state survives and still decides the caption above.
    const bool tamperOn = c.tamper->isChecked();
    for (QWidget* w : c.tamperChoice())
        w->setVisible(tamperOn);
}

void RtcPage::generate() {
    const Project& project = m_model.project();
    // Disabling the scroll area disables every control drawn inside it. The "used" box sits
    // outside, so the RTC can still be switched on again.
    m_drawing->setEnabled(!project.rtcs.empty());
    // A page that is off writes nothing, and says so.
    if (project.rtcs.empty()) {
        m_memo->setCode(QString::fromUtf8(kNoRtc));
        return;
    }
    // The list is known to hold an entry here, so ShownRtc() returns the project's own settings,
    // not the defaults. The crystal is passed separately because it belongs to the clock settings.
    m_memo->setLines(GenRtcCode(vornesk::project::RtcSettingsOf(ShownRtc(project), project.clock.hseMHz)));
}
