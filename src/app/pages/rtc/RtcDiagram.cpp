/*
 * Builds the RTC clock diagram from fixed coordinates: panels, labels and radio buttons first,
 * then the wires between them. The build methods store the controls the page needs in m_controls,
 * and drawWires() joins the boxes by repeating their edges as numbers. The shared height constants
 * keep a wire, its radio button and its box on one line. Moving a box therefore means checking
 * both its build method and drawWires().
 */
#include "pages/rtc/RtcDiagram.h"

#include "rtc/RtcClock.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace {

const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const QColor kSilver(0xC0, 0xC0, 0xC0);
constexpr QSize kDiagramSize(830, 292);

// Radio button centres: the sources' rows on the selector and the three
// TAMPER outputs; every wire runs to one of these heights.
constexpr int kLseY = 115, kLsiY = 167, kHseY = 223;
// The selector output shares the LSI row, so the main wire runs straight through to the prescaler
// and the counter.
constexpr int kClockY = kLsiY; // selector output, prescaler, counter
constexpr int kAlarmY = 189;   // comparator output
constexpr int kSecondIrqY = 211;
constexpr int kCalibrationY = 24, kTamperSecondY = 44, kTamperAlarmY = 64;

constexpr int kSelectorX = 232, kSelectorTop = 92;
constexpr int kTamperSelectorX = 670, kTamperSelectorTop = 8;
constexpr int kSelectorWidth = 24;

// No colour of its own: the palette's button face, whatever palette the
// window has now or gets later.
const QColor kButtonFace;

// Auto-fill is needed for the widget to paint a background of its own. An invalid colour selects
// the palette's Button role instead of a fixed colour, so it follows later palette changes.
void paintBackground(QWidget* widget, const QColor& color) {
    widget->setAutoFillBackground(true);
    if (!color.isValid()) {
        widget->setBackgroundRole(QPalette::Button);
        return;
    }
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
}

// A bevelled box that holds other controls.
QFrame* panel(QWidget* parent, const char* objectName, const QRect& geometry, int shape, int lineWidth,
              const QColor& color) {
    auto* frame = new QFrame(parent);
    named(frame, objectName);
    frame->setGeometry(geometry);
    frame->setFrameStyle(shape);
    frame->setLineWidth(lineWidth);
    paintBackground(frame, color);
    return frame;
}

// A box that shows its caption centred.
QLabel* captionPanel(QWidget* parent, const char* objectName, const QString& caption, const QRect& geometry,
                     int shape = QFrame::NoFrame, int lineWidth = 1) {
    auto* box = new QLabel(caption, parent);
    named(box, objectName);
    box->setGeometry(geometry);
    box->setAlignment(Qt::AlignCenter);
    box->setFrameStyle(shape);
    box->setLineWidth(lineWidth);
    paintBackground(box, kButtonFace);
    return box;
}

QLabel* label(QWidget* parent, const char* objectName, const QString& text, const QRect& geometry,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, parent);
    named(l, objectName);
    l->setGeometry(geometry);
    l->setAlignment(alignment);
    // Only text lying directly on the canvas goes through placeOnFill(). For a label inside a
    // panel the cast gives null and the step is skipped.
    if (const auto* canvas = qobject_cast<const DiagramCanvas*>(parent))
        canvas->placeOnFill(l);
    return l;
}

// A captionless radio button centred on the given height of its silver bar.
QRadioButton* radio(QWidget* bar, const char* objectName, int centreY) {
    auto* button = new QRadioButton(bar);
    named(button, objectName);
    // Converts a diagram height to the bar's own coordinates, so the bar must already have its
    // geometry. For rb53: 115 - 92 - 9 = 14, and with a height of 18 the centre is at 23 in the
    // bar, 115 in the diagram.
    button->setGeometry(3, centreY - bar->y() - 9, kSelectorWidth - 6, 18);
    drawOnLightSwitch(button);
    return button;
}

QCheckBox* check(QWidget* parent, const char* objectName, const QString& caption, const QRect& geometry) {
    auto* box = new QCheckBox(caption, parent);
    named(box, objectName);
    box->setGeometry(geometry);
    return box;
}

} // namespace

// Lists the pointers as they are at the call, so it is of use only after buildTamperBranch() has
// created all four controls.
QList<QWidget*> RtcDiagram::Controls::tamperChoice() const {
    return {tamperClock, tamperSecond, tamperAlarm, tamperOutput};
}

RtcDiagram::RtcDiagram(QWidget* parent) : DiagramCanvas(parent) {
    setObjectName(QStringLiteral("rtcDiagram"));
    setDesignSize(kDiagramSize);
    setFill(kMoneyGreen);
    setWireColor(Qt::black);
    setDotColor(Qt::black);
    setDotRadius(2);

    buildSources();
    buildClockPath();
    buildRegisters();
    buildTamperBranch();
    buildCalibration();
    // The wires use only constants and literals, not the widgets' actual positions, so they match
    // the boxes as placed above. Fitting to the text follows once every control and wire exists.
    drawWires();
    fitToText();
}

void RtcDiagram::buildSources() {
    const int raised = QFrame::Panel | QFrame::Raised;
    // Each source panel is centred on its row: 46 high from 115 - 23 = 92 to 138. Its right edge,
    // 6 + 180 = 186, is where the wires in drawWires() begin.
    QFrame* lse = panel(this, "pnl74", {6, kLseY - 23, 180, 46}, raised, 2, kButtonFace);
    label(lse, "lbl125", QStringLiteral("Генератор с внешним \n"), {4, 3, 172, 20},
          Qt::AlignLeft | Qt::AlignTop);
    label(lse, "lbl119", QStringLiteral("кварцем       32768 Hz   "), {4, 23, 172, 18},
          Qt::AlignRight | Qt::AlignVCenter);

    QFrame* lsi = panel(this, "pnl73", {6, kLsiY - 23, 180, 46}, raised, 2, kButtonFace);
    label(lsi, "lbl118", QStringLiteral("Внутренний RC-генератор"), {4, 4, 172, 18});
    label(lsi, "lbl117", QStringLiteral("40 kHz   "), {4, 23, 172, 18}, Qt::AlignRight | Qt::AlignVCenter);

    QFrame* hse = panel(this, "pnl78", {6, kHseY - 27, 180, 54}, raised, 2, kButtonFace);
    label(hse, "lbl130", QStringLiteral("Генератор HSE OSC"), {4, 4, 172, 18});
    // Pick-only: a typed frequency would have no defined meaning.
    auto* list = new QComboBox(hse);
    list->setObjectName(QStringLiteral("cbb36"));
    list->setGeometry(6, 24, 86, 24);
    // The page fills it with the crystals of the project's device line.
    m_controls.hseList = list;

    // Spans x 190 to 226, which leaves short gaps to the HSE panel and to the selector for the two
    // wires there.
    captionPanel(this, "pnl80", QStringLiteral("/128"), {190, kHseY - 10, 36, 20});
}

void RtcDiagram::buildClockPath() {
    // The bar reaches from y 92 to 250 and so covers all three source rows. As the common parent
    // of its radio buttons it also makes them exclude each other, apart from those on the TAMPER
    // bar.
    auto* selector =
        panel(this, "pnl72", {kSelectorX, kSelectorTop, kSelectorWidth, 158}, QFrame::NoFrame, 0, kSilver);
    m_controls.lse = radio(selector, "rb53", kLseY);
    m_controls.lsi = radio(selector, "rb54", kLsiY);
    m_controls.hse = radio(selector, "rb55", kHseY);
    // The initial choice agrees with the initial texts: 32768 Hz divided by 32768 gives the 1 Hz
    // shown behind the prescaler.
    m_controls.lse->setChecked(true);

    m_controls.clockHz = label(this, "lbl128", QStringLiteral("32768"), {262, kClockY - 20, 54, 17},
                               Qt::AlignRight | Qt::AlignVCenter);
    label(this, "lbl134", QStringLiteral("Hz"), {318, kClockY - 20, 22, 17});

    m_controls.prescaler = captionPanel(this, "pnl76", QStringLiteral("/32768"), {346, kClockY - 27, 96, 54});
    // Replaces the centred alignment set by captionPanel(): the divider moves to the bottom to
    // leave room for the title label above it.
    m_controls.prescaler->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_controls.prescaler->setMargin(6);
    // The title is a child label, so the page can change the divider text of the panel without
    // touching it.
    label(m_controls.prescaler, "lbl126", QStringLiteral("RTC Prescaler"), {0, 5, 96, 17}, Qt::AlignCenter);

    label(this, "lbl135", QStringLiteral("1 Hz"), {458, kClockY - 20, 40, 17});
}

void RtcDiagram::buildRegisters() {
    const int raised = QFrame::Panel | QFrame::Raised;
    QLabel* counter =
        captionPanel(this, "pnl77", QStringLiteral("RTC_CNT"), {510, kClockY - 13, 80, 26}, raised, 2);
    counter->setToolTip(QStringLiteral("Счетный регистр"));
    // Centred on kAlarmY between the two registers; its right edge, 535 + 30 = 565, is the start
    // of the alarm wire.
    captionPanel(this, "pnl82", QStringLiteral("="), {535, kAlarmY - 9, 30, 18});
    QLabel* alarm = captionPanel(this, "pnl81", QStringLiteral(" RTC_ALR"), {510, 200, 80, 26}, raised, 2);
    alarm->setToolTip(QStringLiteral("Сигнальный регистр"));
    // Encloses the counter, the comparator and the alarm register, which together take up y 154 to
    // 226.
    addDottedFrame({502, 144, 96, 90});

    label(this, "lbl131", QStringLiteral("Прерывания от RTC"), {650, kClockY - 36, 170, 17});
    // The rows inside are spaced to meet the wires. The panel starts at 167 - 14 = 153, and the
    // boxes have their centres at 14, 36 and 58, which gives 167, 189 and 211: kClockY, kAlarmY
    // and kSecondIrqY.
    QFrame* choice = panel(this, "pnl83", {650, kClockY - 14, 130, 72}, QFrame::NoFrame, 0, kButtonFace);
    m_controls.overflowIrq = check(choice, "chk37", QStringLiteral("RTC_Overflow"), {6, 4, 122, 20});
    m_controls.alarmIrq = check(choice, "chk39", QStringLiteral("RTC_Alarm"), {6, 26, 122, 20});
    m_controls.secondIrq = check(choice, "chk40", QStringLiteral("RTC_Second"), {6, 48, 122, 20});
}

void RtcDiagram::buildTamperBranch() {
    captionPanel(this, "pnl85", QStringLiteral("/64"), {300, kCalibrationY - 10, 40, 20});
    // Starts as 32768 / 64 = 512, in step with LSE being the initial source.
    m_controls.calibrationHz = label(this, "lbl129", QStringLiteral("512"), {346, kCalibrationY - 19, 46, 17},
                                     Qt::AlignRight | Qt::AlignVCenter);
    label(this, "lbl136", QStringLiteral("Hz"), {394, kCalibrationY - 19, 22, 17});
    m_controls.secondPulse = label(this, "lbl132", toQString(vornesk::rtc::kSecondPulseCaption),
                                   {620, kTamperSecondY - 18, 40, 17});

    // Its own bar, so that a choice here does not clear the clock source. Each button sits at the
    // height of the wire that ends at it.
    auto* selector = panel(this, "pnl79", {kTamperSelectorX, kTamperSelectorTop, kSelectorWidth, 66},
                           QFrame::NoFrame, 0, kSilver);
    m_controls.tamperClock = radio(selector, "rb56", kCalibrationY);
    m_controls.tamperSecond = radio(selector, "rb57", kTamperSecondY);
    m_controls.tamperAlarm = radio(selector, "rb58", kTamperAlarmY);
    m_controls.tamperSecond->setChecked(true);
    m_controls.tamperOutput =
        label(this, "lbl133", QStringLiteral("1 Hz"), {700, kTamperSecondY - 19, 40, 17});

    // Centred on kTamperSecondY, y 30 to 58, so that the selector's output wire meets the middle
    // of the box.
    QFrame* box = panel(this, "pnl84", {742, kTamperSecondY - 14, 84, 28}, QFrame::Panel | QFrame::Raised, 1,
                        kButtonFace);
    m_controls.tamper = check(box, "chk38", QStringLiteral("TAMPER"), {6, 4, 76, 20});

    // The TAMPER output cannot be switched on, so its choices stay hidden.
    m_controls.tamper->setEnabled(false);
    m_controls.tamper->setToolTip(QStringLiteral("Выход TAMPER программа не настраивает"));
    // Hidden explicitly, so these controls stay hidden when the diagram itself is shown. The 512
    // Hz and second pulse read-outs are not in the list and remain visible.
    for (QWidget* hidden : m_controls.tamperChoice())
        hidden->setVisible(false);
}

void RtcDiagram::buildCalibration() {
    // Lies at y 256 to 286, below the lowest wire at 244 and within the design height of 292. No
    // wire leads to it.
    QFrame* group = panel(this, "pnl86", {200, 256, 200, 30}, QFrame::Panel | QFrame::Sunken, 2, kButtonFace);
    m_controls.calibration = check(group, "chk41", QStringLiteral("Калибровка"), {6, 5, 110, 20});
    m_controls.calibration->setEnabled(false);
    m_controls.calibration->setToolTip(QStringLiteral("Калибровку RTC программа не настраивает"));

    auto* value = new QSpinBox(group);
    value->setObjectName(QStringLiteral("se1"));
    value->setGeometry(120, 4, 70, 22);
    value->setRange(0, 127);
    value->setValue(0);
    value->setEnabled(false);
    value->setToolTip(QStringLiteral("Значение задается, когда включена калибровка"));
    m_controls.calibrationValue = value;
}

void RtcDiagram::drawWires() {
    const int selectorIn = kSelectorX;
    const int selectorOut = kSelectorX + kSelectorWidth;

    // Sources to their selector buttons; HSE through its "/128".
    addWire({186, kLseY, selectorIn, kLseY});
    addWire({186, kLsiY, selectorIn, kLsiY});
    // HSE needs two pieces, one on either side of the "/128" box.
    addWire({186, kHseY, 190, kHseY});
    addWire({226, kHseY, selectorIn, kHseY});

    // Selector to the prescaler, and the branch up to the "/64" divider.
    // Close to the selector, so that a six-digit clock read-out stays clear of it.
    constexpr int branchX = 262;
    addWire({selectorOut, kClockY, 346, kClockY});
    addDot({branchX, kClockY});
    addPath({{branchX, kClockY}, {branchX, kCalibrationY}, {300, kCalibrationY}});
    // Passes at y 24, just under the 512 Hz read-out, which ends at 5 + 17 = 22.
    addWire({340, kCalibrationY, kTamperSelectorX, kCalibrationY});

    // The second pulse feeds the counter, the second interrupt and the TAMPER
    // selector.
    constexpr int secondX = 452;
    // Starts at the prescaler's right edge, 346 + 96 = 442. The branch at 452 fits between that
    // edge and the "1 Hz" label at 458.
    addWire({442, kClockY, 510, kClockY});
    addDot({secondX, kClockY});
    addPath({{secondX, kClockY}, {secondX, kTamperSecondY}, {kTamperSelectorX, kTamperSecondY}});
    // Goes round the registers: down to 244, below the dotted frame's bottom edge at 234, then up
    // at x 636 to the second interrupt.
    addPath({{secondX, kClockY}, {secondX, 244}, {636, 244}, {636, kSecondIrqY}, {650, kSecondIrqY}});

    // Counter overflow to its interrupt; the comparator to the alarm
    // interrupt and to the TAMPER selector.
    addWire({590, kClockY, 650, kClockY});
    // Going up from 189 to 64, this branch crosses the overflow wire at 167. There is no dot at
    // the crossing, since the two are not joined.
    constexpr int alarmX = 626;
    addWire({565, kAlarmY, 650, kAlarmY});
    addDot({alarmX, kAlarmY});
    addPath({{alarmX, kAlarmY}, {alarmX, kTamperAlarmY}, {kTamperSelectorX, kTamperAlarmY}});

    // TAMPER selector to the TAMPER box.
    addWire({kTamperSelectorX + kSelectorWidth, kTamperSecondY, 742, kTamperSecondY});
}
