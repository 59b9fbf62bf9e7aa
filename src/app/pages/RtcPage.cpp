#include "pages/RtcPage.h"

#include "pages/rtc/RtcDiagram.h"
#include "rtc/GenRtcCode.h"
#include "widgets/CodeView.h"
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

using namespace vornesk::rtc;

RtcPage::RtcPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ts3"));

    m_diagram = new RtcDiagram;
    auto* scroll = new QScrollArea;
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
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);

    const RtcDiagram::Controls& c = m_diagram->controls();
    for (QRadioButton* button : {c.lse, c.lsi, c.hse, c.tamperClock, c.tamperSecond, c.tamperAlarm})
        onChecked(button, this, [this] { onClockPathChanged(); });
    for (QCheckBox* box : {c.overflowIrq, c.alarmIrq, c.secondIrq, c.tamper})
        connect(box, &QCheckBox::toggled, this, &RtcPage::onClockPathChanged);
    connect(c.hseList, &QComboBox::activated, this, &RtcPage::onClockPathChanged);
    connect(c.calibration, &QCheckBox::toggled, this, &RtcPage::onCalibrationTicked);

    // After the handlers: the model hears of a change once the page shows it.
    for (QAbstractButton* button : m_diagram->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::toggled, this, &RtcPage::settingsChanged);
    connect(c.hseList, &QComboBox::activated, this, &RtcPage::settingsChanged);
}

vornesk::project::RtcPageSettings RtcPage::settings() const {
    const RtcDiagram::Controls& c = m_diagram->controls();
    vornesk::project::RtcPageSettings s;
    s.source = selectedSource();
    s.secondInterrupt = c.secondIrq->isChecked();
    s.alarmInterrupt = c.alarmIrq->isChecked();
    s.overflowInterrupt = c.overflowIrq->isChecked();
    return s;
}

void RtcPage::setSettings(const vornesk::project::RtcPageSettings& s) {
    const RtcDiagram::Controls& c = m_diagram->controls();
    QRadioButton* source = s.source == RtcSource::Lse ? c.lse : s.source == RtcSource::Lsi ? c.lsi : c.hse;
    setCheckedQuietly({{source, true},
                       {c.secondIrq, s.secondInterrupt},
                       {c.alarmIrq, s.alarmInterrupt},
                       {c.overflowIrq, s.overflowInterrupt}});
    refreshLabels();
    generate();
}

void RtcPage::onClockPathChanged() {
    refreshLabels();
    generate();
}

void RtcPage::onCalibrationTicked() {
    const RtcDiagram::Controls& c = m_diagram->controls();
    c.calibrationValue->setEnabled(c.calibration->isChecked());
}

RtcSource RtcPage::selectedSource() const {
    const RtcDiagram::Controls& c = m_diagram->controls();
    if (c.lse->isChecked())
        return RtcSource::Lse;
    return c.lsi->isChecked() ? RtcSource::Lsi : RtcSource::HseDiv128;
}

void RtcPage::refreshLabels() {
    const RtcDiagram::Controls& c = m_diagram->controls();
    // The list is pick-only, so an item is always chosen.
    const std::uint32_t hse = RtcHseFrequency(c.hseList->currentIndex()).value_or(0);
    const RtcCaptions captions = RtcLabelCaptions(selectedSource(), hse);
    c.clockHz->setText(toQString(captions.clockText));
    c.prescaler->setText(toQString(captions.prescaler));
    c.calibrationHz->setText(toQString(captions.calibration));

    const TamperOutput output = c.tamperClock->isChecked()    ? TamperOutput::ClockDiv64
                                : c.tamperSecond->isChecked() ? TamperOutput::SecondPulse
                                                              : TamperOutput::Alarm;
    c.tamperOutput->setText(toQString(
        TamperCaption(output, c.calibrationHz->text().toStdString(), c.secondPulse->text().toStdString())));

    const bool tamperOn = c.tamper->isChecked();
    for (QWidget* w : c.tamperChoice())
        w->setVisible(tamperOn);
}

void RtcPage::generate() {
    const int hseMHz = static_cast<int>(
        RtcHseFrequency(m_diagram->controls().hseList->currentIndex()).value_or(0) / 1'000'000U);
    m_memo->setLines(GenRtcCode(vornesk::project::RtcSettingsOf(settings(), hseMHz)));
}
