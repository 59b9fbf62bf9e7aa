#include "pages/RtcPage.h"

#include "pages/rtc/RtcDiagram.h"
#include "rtc/GenRtcCode.h"
#include "widgets/CodeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

using namespace vornesk::rtc;

namespace {

QString toQt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

RtcPage::RtcPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ts3"));

    m_diagram = new RtcDiagram;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("rtcScrollBox"));
    scroll->setWidget(m_diagram);
    scroll->setWidgetResizable(false);
    QPalette pal = scroll->viewport()->palette();
    pal.setColor(QPalette::Window, m_diagram->palette().color(QPalette::Window));
    scroll->viewport()->setPalette(pal);
    scroll->viewport()->setAutoFillBackground(true);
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
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                chk38Click();
        });
    for (QCheckBox* box : {c.overflowIrq, c.alarmIrq, c.secondIrq, c.tamper})
        connect(box, &QCheckBox::toggled, this, [this] { chk38Click(); });
    connect(c.hseList, &QComboBox::activated, this, [this] { chk38Click(); });
    connect(c.calibration, &QCheckBox::toggled, this, &RtcPage::chk41Click);
}

void RtcPage::chk38Click() {
    refreshLabels();
    generate();
}

void RtcPage::chk41Click() {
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
    c.clockHz->setText(toQt(captions.clockText));
    c.prescaler->setText(toQt(captions.prescaler));
    c.calibrationHz->setText(toQt(captions.calibration));

    const TamperOutput output = c.tamperClock->isChecked()    ? TamperOutput::ClockDiv64
                                : c.tamperSecond->isChecked() ? TamperOutput::SecondPulse
                                                              : TamperOutput::Alarm;
    c.tamperOutput->setText(toQt(
        TamperCaption(output, c.calibrationHz->text().toStdString(), c.secondPulse->text().toStdString())));

    const bool tamperOn = c.tamper->isChecked();
    for (QWidget* w : c.tamperChoice())
        w->setVisible(tamperOn);
}

void RtcPage::generate() {
    const RtcDiagram::Controls& c = m_diagram->controls();
    RtcSettings settings;
    settings.source = selectedSource();
    // The prescaler follows the read-out as the labels last left it.
    settings.clockText = c.clockHz->text().toStdString();
    settings.secondInterrupt = c.secondIrq->isChecked();
    settings.alarmInterrupt = c.alarmIrq->isChecked();
    settings.overflowInterrupt = c.overflowIrq->isChecked();
    m_memo->setLines(GenRtcCode(settings));
}
