/*
 * Draws the STM32 clock tree of either device line as blocks, wires and read-outs, and shows a
 * project's settings and frequencies in it. The constructor picks object names and canvas size for
 * the device, then the build functions place the parts in design units; controls that one line
 * lacks are expected to be null, and later code tests for that. setSettings() puts stored settings
 * into the controls with their signals blocked. showTree() writes the frequencies, turns those
 * over a limit red and ends by updating the oscillator tick boxes. Frequencies and field texts
 * come ready-made from the clock functions.
 */
#include "pages/clock/ClockDiagram.h"

#include "clock/ClockFields.h"
#include "clock/InitClk.h"
#include "widgets/CodeView.h"
#include "widgets/WideListComboBox.h"
#include "widgets/Widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextDocument>

using namespace vornesk::clock;

// The objectNames of the controls the two device lines have in common.
struct ClockDiagram::Names {
    // The tables below use designated initialisers, which C++ requires in the order of these
    // members. A member left out there would silently become a null pointer. Controls that exist
    // on one device line alone, such as PREDIV1 or the USB prescaler, have their names written in
    // the build functions instead.
    const char* hsiOn;
    const char* hseList;
    const char* hseOn;
    const char* pllSrcHsi;
    const char* pllSrcHse;
    const char* pllSrcField;
    const char* pllOn;
    const char* pllMul;
    const char* pllMulField;
    const char* swBox;
    const char* swHsi;
    const char* swPll;
    const char* swHse;
    const char* swField;
    const char* ahb;
    const char* ahbField;
    const char* apb1;
    const char* apb1Field;
    const char* apb1Timers;
    const char* apb2;
    const char* apb2Field;
    const char* apb2Timers;
    const char* adc;
    const char* adcField;
    const char* hsiFixed;
    const char* hseAtSwitch;
    const char* hseDivided;
    const char* pllInput;
    const char* pllClk;
    const char* sysClk;
    const char* hclk;
    const char* sysTimer;
    const char* pclk1;
    const char* pclk2;
    const char* adcClk;
    // The last two are not object names but text drawn under the timer clocks. A line feed in them
    // starts another label in buildBus().
    const char* apb1TimerList;
    const char* apb2TimerList;
};

namespace {

// Geometry shared by both trees, in design units (see DiagramCanvas). The
// STM32F103xx tree is 25 units taller: the extra room goes to the USB
// prescaler under the PLL and to the switch's HSE input below it.
constexpr int kF100Height = 320;
constexpr int kF103Height = 345;
constexpr int kWidth = 852;
constexpr int kRightEdge = 848;

constexpr int kCaptionHeight = 16;
constexpr int kListHeight = 22;
constexpr int kCheckHeight = 20;
constexpr int kReadoutWidth = 60;
constexpr int kReadoutHeight = 16;

// The HSI bus along the top into the switch; FCLK leaves the HCLK bus at
// the same height.
constexpr int kBusY = 20;
// The oscillators, stacked on the left, and their junctions.
constexpr int kSourceX = 4;
constexpr int kSourceWidth = 96;
constexpr int kHsiTop = 26;
// The wires leave the oscillator blocks at half height: 26 + 72 / 2 = 62 here and 190 + 110 / 2 =
// 245 for the HSE. The block heights stand as plain numbers in buildSources(), so resizing a block
// means changing its wire height too.
constexpr int kHsiY = 62;
constexpr int kHseTop = 190;
constexpr int kHseY = 245;
constexpr int kJunctionX = kSourceX + kSourceWidth + 8;
// The divided HSE climbs to the PLLSRC lower input left of the switch.
constexpr int kReturnX = 260;
constexpr int kPllSrcX = 268;
constexpr int kPllSrcWidth = 70;
constexpr int kPllSrcLowerY = 136;
// The PLL sits under PLLSRC; its output climbs to the switch.
constexpr int kPllTop = 172;
constexpr int kPllWidth = 140;
constexpr int kPllOutY = kPllTop + 32;
// Two climbs share this x: the PLL output from y 204 up to 110, and the HSE from the bottom up to
// the switch's lower input. They stay apart as long as switchLowerY() is greater than kPllOutY,
// now 230 or 256 against 204.
constexpr int kUpX = 420;
constexpr int kSwX = 428;
constexpr int kSwWidth = 84;
constexpr int kSwPllY = 110;
constexpr int kSysClkX = 528;
constexpr int kAhbX = 426;
constexpr int kAhbWidth = 128;
constexpr int kBusX = 620;
// The bus blocks on the right and what leaves them.
constexpr int kBlockX = kBusX + 8;
constexpr int kBlockWidth = 120;
// Shared by the PREDIV1, AHB, APB, ADC and USB blocks. Wires that meet a block at half height use
// top + 31, and that 31 is written out at those places, so it has to follow a change here.
constexpr int kBlockHeight = 62;
constexpr int kBlockRight = kBlockX + kBlockWidth;
constexpr int kTapX = kBlockRight + 6;
constexpr int kOutputX = kTapX + 20;

// A read-out shows at most five characters and its unit.
const QString kLongestReadout = QStringLiteral("00.00MHz");

const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const QColor kGateColor(160, 160, 160);
const QColor kSilver(192, 192, 192);
// Read-outs are small displays of their own, light whatever the palette,
// so that a frequency over its limit shows red on a light ground.
const QColor kReadoutColor(248, 248, 248);

// The memo's fixed-pitch face at the size of the window's text.
QFont ReadoutFont() {
    QFont font = CodeView::codeFont();
    const QFont text = QApplication::font();
    // pointSizeF() is -1 when the application font was sized in pixels. The pixel size is copied
    // in that case, because a point size must be greater than zero.
    if (text.pointSizeF() > 0)
        font.setPointSizeF(text.pointSizeF());
    else
        font.setPixelSize(text.pixelSize());
    return font;
}

constexpr ClockDiagram::Names kF100Names{
    .hsiOn = "chk18",
    .hseList = "cbb20",
    .hseOn = "chk17",
    .pllSrcHsi = "rb24",
    .pllSrcHse = "rb25",
    .pllSrcField = "lbl10",
    .pllOn = "chk19",
    .pllMul = "cbb19",
    .pllMulField = "lbl12",
    .swBox = "mmo3",
    .swHsi = "rb26",
    .swPll = "rb27",
    .swHse = "rb28",
    .swField = "lbl20",
    .ahb = "cbb26",
    .ahbField = "lbl23",
    .apb1 = "cbb22",
    .apb1Field = "lbl46",
    .apb1Timers = "pnl17",
    .apb2 = "cbb23",
    .apb2Field = "lbl47",
    .apb2Timers = "pnl20",
    .adc = "cbb24",
    .adcField = "lbl50",
    .hsiFixed = "lbl14",
    .hseAtSwitch = "lbl39",
    .hseDivided = "lbl43",
    .pllInput = "lbl40",
    .pllClk = "lbl13",
    .sysClk = "lbl41",
    .hclk = "lbl44",
    .sysTimer = "lbl45",
    .pclk1 = "lbl48",
    .pclk2 = "lbl49",
    .adcClk = "lbl51",
    .apb1TimerList = "TIM2,3,4,6,7",
    .apb2TimerList = "TIM1,15,16,17",
};

// The F103 list of APB1 timers has two lines, and buildBus() moves the APB2 block down by one
// caption height to make room for the second. A third line would need more room there.
constexpr ClockDiagram::Names kF103Names{
    .hsiOn = "chk20",
    .hseList = "cbb28",
    .hseOn = "chk22",
    .pllSrcHsi = "rb29",
    .pllSrcHse = "rb30",
    .pllSrcField = "lbl85",
    .pllOn = "chk21",
    .pllMul = "cbb27",
    .pllMulField = "lbl86",
    .swBox = "mmo6",
    .swHsi = "rb31",
    .swPll = "rb32",
    .swHse = "rb33",
    .swField = "lbl87",
    .ahb = "cbb30",
    .ahbField = "lbl92",
    .apb1 = "cbb31",
    .apb1Field = "lbl94",
    .apb1Timers = "pnl36",
    .apb2 = "cbb32",
    .apb2Field = "lbl96",
    .apb2Timers = "pnl39",
    .adc = "cbb33",
    .adcField = "lbl98",
    .hsiFixed = "lbl56",
    .hseAtSwitch = "lbl73",
    .hseDivided = "lbl77",
    .pllInput = "lbl74",
    .pllClk = "lbl55",
    .sysClk = "lbl75",
    .hclk = "lbl78",
    .sysTimer = "lbl79",
    .pclk1 = "lblPCLK1",
    .pclk2 = "lblPCLK2",
    .adcClk = "lbl82",
    .apb1TimerList = "TIM2,3,4,6,7\nTIM12,13,14",
    .apb2TimerList = "TIM1,8,9,10,11",
};

} // namespace

ClockDiagram::ClockDiagram(bool deviceIsF103, QWidget* parent) : DiagramCanvas(parent), m_f103(deviceIsF103) {
    setFill(kMoneyGreen);
    // The size has to be set before the build functions run: buildSources() takes the height of
    // the bottom HSE wire from designSize().
    setDesignSize(QSize(kWidth, deviceIsF103 ? kF103Height : kF100Height));
    // Both tables are constants with static storage, so the reference and the strings behind it
    // stay valid for as long as the program runs.
    const Names& names = deviceIsF103 ? kF103Names : kF100Names;
    // Looked up once: every read-out has it.
    m_readoutFont = ReadoutFont();
    buildSources(names);
    buildHsePath(names);
    buildPll(names);
    buildSystemSwitch(names);
    buildBus(names);
    if (m_f103)
        buildUsb();
    // Comes after buildUsb(), since the USBCLK read-out gets its limit tip here too and does not
    // exist earlier.
    showLimitRanges();
    // As a new project starts: SYSCLK from HSI.
    ClockModel start;
    // Only the tick boxes are brought in line with this start model. The read-outs keep the texts
    // they were drawn with until showTree() is called.
    start.deviceIsF103 = m_f103;
    showOscillators(start);
    scaleToText();
}

// Blocks are panels in the button face of the palette, their captions in
// its text colour; the green and the read-outs keep their own colours.
QFrame* ClockDiagram::block(const QRect& rect) {
    // The canvas is the parent and so deletes the frame. What is placed inside a block is a child
    // of the frame and uses coordinates relative to its corner, while wires and dots use those of
    // the canvas.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    frame->setGeometry(rect);
    frame->setBackgroundRole(QPalette::Button);
    // A child widget does not paint its background role by itself; without this the green of the
    // canvas would show through the block.
    frame->setAutoFillBackground(true);
    return frame;
}

QLabel* ClockDiagram::caption(QWidget* parent, const QRect& rect, const QString& text, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    label->setAlignment(align | Qt::AlignVCenter);
    // A label directly on the canvas lies on the green and goes through placeOnFill(). One inside
    // a block has the button face behind it and keeps the colours of the palette.
    if (parent == this)
        placeOnFill(label);
    return label;
}

// A centred caption that can be found by name. The text given is the one for the control's
// starting position; setSettings() replaces it when it moves the control.
QLabel* ClockDiagram::field(QWidget* parent, const QRect& rect, const char* name, const QString& text) {
    QLabel* label = caption(parent, rect, text, Qt::AlignHCenter);
    named(label, name);
    return label;
}

QLabel* ClockDiagram::readout(const QPoint& at, const char* name, const QString& text) {
    auto* label = new QLabel(text, this);
    named(label, name);
    label->setFont(m_readoutFont);
    label->setGeometry(QRect(at, QSize(kReadoutWidth, kReadoutHeight)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setMargin(1);
    label->setAutoFillBackground(true);
    // The colours are set on a copy of the label's own palette, so the roles not named here still
    // follow the application. ShowReadout() later changes WindowText alone and leaves this light
    // ground as it is.
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, kReadoutColor);
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    // The longest text is passed instead of the present one, because the label starts with
    // something short such as " 8MHz" and may have to show "00.00MHz" later.
    reserveText(label, kLongestReadout);
    return label;
}

QComboBox* ClockDiagram::list(QWidget* parent, const QRect& rect, const char* name,
                              const std::vector<std::string>& items, int current) {
    // The drop-down shows whole item texts even where the block is narrow.
    auto* combo = new WideListComboBox(parent, 24);
    named(combo, name);
    QStringList texts;
    texts.reserve(qsizetype(items.size()));
    for (const auto& item : items)
        texts.append(toQString(item));
    combo->addItems(texts);
    // The combo box was created a few lines above and nothing is connected to it yet, so choosing
    // the first item here runs no handler.
    combo->setCurrentIndex(current);
    combo->setGeometry(rect);
    // Qt drops down ten rows by default; with sixteen, a divider list from 1 to 16 opens without
    // scrolling.
    combo->setMaxVisibleItems(16);
    return combo;
}

QCheckBox* ClockDiagram::check(QWidget* parent, const QRect& rect, const char* name, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    named(box, name);
    box->setGeometry(rect);
    return box;
}

QRadioButton* ClockDiagram::radio(QWidget* parent, const QPoint& at, const char* name) {
    auto* button = new QRadioButton(parent);
    named(button, name);
    // The button has no text and is 16 units high, so callers subtract 8 from the wire's height to
    // centre it. For the HSI input of PLLSRC that is 62 - 46 - 8 = 8 inside a block whose top is
    // at 46.
    button->setGeometry(QRect(at, QSize(16, 16)));
    drawOnLightSwitch(button);
    return button;
}

// A small box with a caption of its own: the x1/x2 timer multipliers and the
// PLLXTPRE switch.
QLabel* ClockDiagram::captionBox(const QRect& rect, const char* name, const QString& text,
                                 Qt::Alignment align) {
    // The label is box and text in one, which lets setSettings() change the caption with a plain
    // setText(). The PLLXTPRE box also serves as the parent of its two radio buttons.
    auto* box = new QLabel(text, this);
    named(box, name);
    box->setFrameShape(QFrame::Box);
    box->setAlignment(align);
    box->setBackgroundRole(QPalette::Button);
    box->setAutoFillBackground(true);
    box->setGeometry(rect);
    return box;
}

// A "Делитель на …" box on a wire that enters it from the left at wireIn;
// the x where the wire leaves it. Two lines keep it as narrow as the gap it
// sits in.
int ClockDiagram::divider(const QPoint& wireIn, const QString& text) {
    constexpr QSize size(68, 32);
    // The box is centred on the wire. For the HSI divider with wireIn (114, 62) it covers x 114 to
    // 182 and y 46 to 78, and the returned 182 is where the caller goes on drawing.
    QFrame* box = block(QRect(QPoint(wireIn.x(), wireIn.y() - size.height() / 2), size));
    caption(box, QRect(2, 1, size.width() - 4, size.height() - 2), text, Qt::AlignHCenter)->setWordWrap(true);
    return wireIn.x() + size.width();
}

// A grey gate box on a wire that enters it from the left at wireIn.
void ClockDiagram::gate(const QPoint& wireIn) {
    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::Box);
    // The 13 rows run from six above the wire to six below it, which puts the wire in the middle.
    // The width of 10 is not returned, so callers resume the wire ten units further on, as from
    // kBusX + 12 to kBusX + 22.
    box->setGeometry(wireIn.x(), wireIn.y() - 6, 10, 13);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, kGateColor);
    pal.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(pal);
}

void ClockDiagram::wire(std::initializer_list<QPoint> points) {
    addPath(QVector<QPoint>(points));
}

// Caption above a wire at height y, read-out below it.
void ClockDiagram::wireCaption(int x, int y, const QString& text, int width) {
    // The label ends one unit above the wire, and wireReadout() starts two units below it, so
    // neither covers the line when both are given the same x and y.
    caption(this, QRect(x, y - kCaptionHeight - 1, width, kCaptionHeight), text);
}

QLabel* ClockDiagram::wireReadout(int x, int y, const char* name, const QString& text) {
    return readout({x, y + 2}, name, text);
}

void ClockDiagram::buildSources(const Names& n) {
    // Internal RC oscillator; its junction feeds the /2 divider and, along
    // the top, the HSI input of the system clock switch.
    constexpr int inner = kSourceWidth - 6;
    // The block is 72 high from y 26, which puts kHsiY in its middle. The items inside use the
    // frame's coordinates, so the tick box at 48 appears at y 74 of the canvas.
    QFrame* hsi = block(QRect(kSourceX, kHsiTop, kSourceWidth, 72));
    QLabel* title =
        caption(hsi, QRect(3, 2, inner, 28), QStringLiteral("Внутренний RC-генератор"), Qt::AlignHCenter);
    title->setWordWrap(true);
    caption(hsi, QRect(3, 30, inner, kCaptionHeight), QStringLiteral("8MHz   HSI RC"));
    hsiOn = check(hsi, QRect(3, 48, 56, kCheckHeight), n.hsiOn, QStringLiteral("вкл"));
    // The plain text is kept in a member because ShowBox() builds the full tip from it afresh on
    // every call. Adding to the tip already shown would make it longer each time.
    m_hsiTip = QStringLiteral("Включает внутренний RC-генератор HSI на 8 МГц. Бит RCC_CR.HSION.");
    hsiOn->setToolTip(m_hsiTip);

    const int hsiRight = kSourceX + kSourceWidth;
    wire({{hsiRight, kHsiY}, {kJunctionX + 6, kHsiY}});
    addDot({kJunctionX, kHsiY});
    // The divider starts at x 114 and returns 182. The wire to PLLSRC at 268 goes on from there,
    // and the "HSI/2 (4MHz)" caption fits the gap between them.
    const int halfRight = divider({kJunctionX + 6, kHsiY}, QStringLiteral("Делитель на 2"));
    wire({{halfRight, kHsiY}, {kPllSrcX, kHsiY}});
    caption(this, QRect(halfRight + 2, kHsiY - kCaptionHeight - 1, 82, kCaptionHeight),
            QStringLiteral("HSI/2 (4MHz)"));

    // The undivided HSI starts at the same junction at x 108, rises to y 20 and runs across to the
    // first input of the system clock switch.
    wire({{kJunctionX, kHsiY}, {kJunctionX, kBusY}, {kSwX, kBusY}});
    caption(this, QRect(140, kBusY - kCaptionHeight - 2, 24, kCaptionHeight), QStringLiteral("HSI"));
    // The pointer is not kept: the HSI has a fixed 8 MHz, so showTree() has nothing to update
    // here.
    readout({166, kBusY - kReadoutHeight - 2}, n.hsiFixed, QStringLiteral(" 8MHz"));

    // External oscillator.
    QFrame* hse = block(QRect(kSourceX, kHseTop, kSourceWidth, 110));
    QLabel* hseTitle = caption(hse, QRect(3, 2, inner, 42), QStringLiteral("Генератор с внешним резонатором"),
                               Qt::AlignHCenter);
    hseTitle->setWordWrap(true);
    caption(hse, QRect(3, 44, inner, kCaptionHeight), QStringLiteral("HSE OSC"));
    // setSettings() finds an entry by its text, for example "8MHz", so the items have to keep that
    // form. The second entry is chosen at the start.
    hseList = list(hse, QRect(3, 62, 76, kListHeight), n.hseList, HseItems(m_f103), 1);
    hseList->setToolTip(QStringLiteral("Частота кварцевого резонатора HSE на плате, от 4 до %1 МГц. "
                                       "В регистры не пишется: по ней считаются частоты дерева.")
                            .arg(m_f103 ? 16 : 24));
    hseOn = check(hse, QRect(3, 86, 56, kCheckHeight), n.hseOn, QStringLiteral("вкл"));
    m_hseTip = QStringLiteral("Включает генератор HSE с внешним кварцевым резонатором. Бит RCC_CR.HSEON.");
    hseOn->setToolTip(m_hseTip);

    // The HSE wire along the bottom into the switch's lower input.
    const int bottom = designSize().height() - 6;
    const int lowerY = switchLowerY();
    // From the junction the wire goes down to y 339 on the F103 or 314 on the F100, right to x 420
    // and up to the switch input at 256 or 230. The vertical part at x 108 is used again by
    // buildHsePath(), which attaches the halved F103 branch to it.
    wire({{hsiRight, kHseY},
          {kJunctionX, kHseY},
          {kJunctionX, bottom},
          {kUpX, bottom},
          {kUpX, lowerY},
          {kSwX, lowerY}});
    addDot({kJunctionX, kHseY});
    caption(this, QRect(320, bottom - kCaptionHeight - 2, 26, kCaptionHeight), QStringLiteral("HSE"));
    m_readouts.hseAtSwitch =
        readout({348, bottom - kReadoutHeight - 2}, n.hseAtSwitch, QStringLiteral(" 8MHz"));
}

void ClockDiagram::buildHsePath(const Names& n) {
    // The HSE after its divider, at the foot of the climb to PLLSRC.
    const QPoint dividedAt(kReturnX - kReadoutWidth - 2, 168);
    // The two device lines treat the HSE differently before the PLL: the F100 has a divider list,
    // the F103 a two-way switch. The controls of the other branch are not created, which is why
    // setSettings() goes through helpers that accept null.
    if (!m_f103) {
        constexpr int preX = kJunctionX + 8;
        constexpr int preTop = kHseY - 31;
        wire({{kJunctionX, kHseY}, {preX, kHseY}});
        caption(this, QRect(preX, preTop - kCaptionHeight - 2, 26, kCaptionHeight), QStringLiteral("HSE"));
        m_readouts.hseIntoPrediv =
            readout({preX + 30, preTop - kReadoutHeight - 2}, "lbl42", QStringLiteral(" 8MHz"));
        // The block's top is 31 above kHseY, so the incoming and outgoing wires at y 245 meet it
        // at half height. It ends at x 252, which leaves eight units before the climb at 260.
        QFrame* pre = block(QRect(preX, preTop, 136, kBlockHeight));
        caption(pre, QRect(2, 1, 132, kCaptionHeight), QStringLiteral("PREDIV1"), Qt::AlignHCenter);
        prediv1 = list(pre, QRect(3, 18, 130, kListHeight), "cbb21", Prediv1Items(), 0);
        prediv1->setToolTip(
            QStringLiteral("Делитель HSE перед PLL, от 1 до 16. Биты RCC_CFGR2.PREDIV1[3:0]."));
        prediv1Field =
            field(pre, QRect(2, 42, 132, kCaptionHeight), "lbl16", QStringLiteral("PREDIV1[3:0] = 0000"));
        // The wire climbs at x 260 from y 245 to 136, the lower PLLSRC input. The read-out of the
        // divided HSE ends at 258 and so stands just left of it.
        wire({{preX + 136, kHseY}, {kReturnX, kHseY}, {kReturnX, kPllSrcLowerY}, {kPllSrcX, kPllSrcLowerY}});
        hseDivCaption = caption(
            this, QRect(dividedAt.x(), dividedAt.y() - kCaptionHeight - 2, kReadoutWidth, kCaptionHeight),
            QStringLiteral("HSE/1"), Qt::AlignRight);
        hseDivCaption->setObjectName(QStringLiteral("lbl38"));
        // The divider in this caption can have two digits, so the room is reserved for "HSE/16"
        // although "HSE/1" is drawn first. The right alignment keeps its end beside the climb.
        reserveText(hseDivCaption, QStringLiteral("HSE/16"));
        m_readouts.hseDivided = readout(dividedAt, n.hseDivided, QStringLiteral(" 8MHz"));
        return;
    }

    // STM32F103xx: the PLLXTPRE switch takes the HSE on its upper input and
    // the HSE halved on its lower one.
    constexpr int upperY = kHseY;
    constexpr int lowerY = kHseY + 24;
    constexpr int boxX = 150;
    wire({{kJunctionX, kHseY}, {boxX, upperY}});
    caption(this, QRect(kJunctionX + 4, upperY - kCaptionHeight - 1, 26, kCaptionHeight),
            QStringLiteral("HSE"));
    // This branch needs no feed of its own: buildSources() already led the HSE down through y 269
    // at this x on its way to the bottom. A dot and a short wire are enough to join it.
    wire({{kJunctionX, lowerY}, {kJunctionX + 8, lowerY}});
    QFrame* half = block(QRect(kJunctionX + 8, lowerY - 8, 24, 16));
    caption(half, QRect(1, 0, 22, 16), QStringLiteral("/2"), Qt::AlignHCenter);
    wire({{kJunctionX + 32, lowerY}, {boxX, lowerY}});
    addDot({kJunctionX, lowerY});

    // The box's own caption is its field, above the two inputs.
    constexpr int boxTop = upperY - 30;
    // The height follows from the two inputs: the box runs from 215 to 281, twelve units past the
    // lower wire at 269. The caption is aligned to the top, so the radio buttons from y 22
    // downwards do not cover it.
    xtpreBox = captionBox(QRect(boxX, boxTop, 82, lowerY + 12 - boxTop), "pnl30",
                          QStringLiteral("PLLXTPRE=0"), Qt::AlignHCenter | Qt::AlignTop);
    // The position is relative to the box: 245 - 215 - 8 = 22 puts the button's centre at 30,
    // which is y 245 on the canvas, level with the HSE wire. The lower button is worked out the
    // same way.
    xtpreHse = radio(xtpreBox, {2, upperY - boxTop - 8}, "rb34");
    xtpreHalf = radio(xtpreBox, {2, lowerY - boxTop - 8}, "rb35");
    xtpreHse->setChecked(true);
    xtpreBox->setToolTip(QStringLiteral("Делитель HSE перед PLL: на 1 или на 2. Бит RCC_CFGR.PLLXTPRE."));
    xtpreHse->setToolTip(QStringLiteral("HSE идёт на PLL без деления. Бит RCC_CFGR.PLLXTPRE = 0."));
    xtpreHalf->setToolTip(QStringLiteral("HSE делится на 2 перед PLL. Бит RCC_CFGR.PLLXTPRE = 1."));
    // A QButtonGroup is exclusive by default, so checking one input releases the other.
    // setSettings() relies on that and checks the wanted button without clearing its partner.
    auto* group = new QButtonGroup(this);
    group->addButton(xtpreHse);
    group->addButton(xtpreHalf);

    wire({{boxX + 82, upperY}, {kReturnX, upperY}, {kReturnX, kPllSrcLowerY}, {kPllSrcX, kPllSrcLowerY}});
    m_readouts.hseDivided = readout(dividedAt, n.hseDivided, QStringLiteral(" 8MHz"));
}

void ClockDiagram::buildPll(const Names& n) {
    constexpr int top = kHsiY - 16;
    // The block reaches 16 units beyond both inputs, from y 46 to 152. Moving kHsiY or
    // kPllSrcLowerY therefore changes its height and the button positions together, but not the
    // two labels between them.
    QFrame* src = block(QRect(kPllSrcX, top, kPllSrcWidth, kPllSrcLowerY + 16 - top));
    pllSrcHsi = radio(src, {2, kHsiY - top - 8}, n.pllSrcHsi);
    pllSrcHse = radio(src, {2, kPllSrcLowerY - top - 8}, n.pllSrcHse);
    pllSrcHsi->setChecked(true);
    pllSrcHsi->setToolTip(
        QStringLiteral("Источник тактирования PLL: HSI/2, 4 МГц. Бит RCC_CFGR.PLLSRC = 0."));
    pllSrcHse->setToolTip(
        QStringLiteral("Источник тактирования PLL: HSE после делителя %1. Бит RCC_CFGR.PLLSRC = 1.")
            .arg(m_f103 ? QStringLiteral("PLLXTPRE") : QStringLiteral("PREDIV1")));
    auto* group = new QButtonGroup(this);
    group->addButton(pllSrcHsi);
    group->addButton(pllSrcHse);
    caption(src, QRect(2, 38, kPllSrcWidth - 4, kCaptionHeight), QStringLiteral("PLLSRC"), Qt::AlignHCenter);
    pllSrcField =
        field(src, QRect(2, 56, kPllSrcWidth - 4, kCaptionHeight), n.pllSrcField, QStringLiteral("PLLSRC=0"));

    // PLLSRC output down into the PLL under it, whose output climbs to the switch.
    constexpr int downX = kPllSrcX + kPllSrcWidth + 12;
    constexpr int outY = (kHsiY + kPllSrcLowerY) / 2;
    // The output leaves halfway between the inputs, at (62 + 136) / 2 = 99, and drops at x 350
    // into the top of the PLL block at 172.
    wire({{kPllSrcX + kPllSrcWidth, outY}, {downX, outY}, {downX, kPllTop}});
    // The texts drawn at the start fit one another: HSI 8 MHz halved gives 4 MHz here, and the
    // lowest PLL multiplier, 2, brings PLLCLK back to 8 MHz.
    m_readouts.pllInput = readout({downX + 4, outY + 4}, n.pllInput, QStringLiteral(" 4MHz"));

    QFrame* pll = block(QRect(kPllSrcX, kPllTop, kPllWidth, 64));
    pllOn = check(pll, QRect(3, 2, kPllWidth - 6, kCheckHeight), n.pllOn, QStringLiteral("вкл умножитель"));
    pllMul = list(pll, QRect(3, 22, kPllWidth - 6, kListHeight), n.pllMul, PllMulItems(), 0);
    m_pllTip = QStringLiteral("Включает PLL. Бит RCC_CR.PLLON.");
    pllOn->setToolTip(m_pllTip);
    pllMul->setToolTip(QStringLiteral("Множитель частоты PLL, от 2 до 16. Биты RCC_CFGR.PLLMUL[3:0]."));
    pllMulField = field(pll, QRect(2, 46, kPllWidth - 4, kCaptionHeight), n.pllMulField,
                        QStringLiteral("PLLMUL[3:0] = 0000"));

    // The PLL output leaves at y 204, and its climb at x 420 stops at the middle input of the
    // switch. On the F103 buildUsb() taps the horizontal part of this wire at x 414.
    wire({{kPllSrcX + kPllWidth, kPllOutY}, {kUpX, kPllOutY}, {kUpX, kSwPllY}, {kSwX, kSwPllY}});
    caption(this, QRect(downX + 4, kPllTop - kReadoutHeight - kCaptionHeight - 4, 56, kCaptionHeight),
            QStringLiteral("PLLCLK"));
    m_readouts.pllClk = readout({downX + 4, kPllTop - kReadoutHeight - 2}, n.pllClk, QStringLiteral(" 8MHz"));
}

// The HSE wire, the third radio button, the switch's height and, through ahbTop(), the AHB block
// depend on this one value. A change here moves them together.
int ClockDiagram::switchLowerY() const {
    // Below the USB prescaler's feed on the STM32F103xx.
    return m_f103 ? 256 : 230;
}

int ClockDiagram::ahbTop() const {
    // The switch block ends 12 units below its lower input, so eight units remain in which the
    // SYSCLK wire enters the AHB block. The top comes to 276 on the F103 and 250 on the F100.
    return switchLowerY() + 20;
}

void ClockDiagram::buildSystemSwitch(const Names& n) {
    constexpr int top = kBusY - 10;
    const int lowerY = switchLowerY();
    // The height depends on the device: the switch runs from y 10 to 268 on the F103 and to 242 on
    // the F100. The first two inputs stay at the same place on both.
    QFrame* sw = block(QRect(kSwX, top, kSwWidth, lowerY + 12 - top));
    swHsi = radio(sw, {2, kBusY - top - 8}, n.swHsi);
    swPll = radio(sw, {2, kSwPllY - top - 8}, n.swPll);
    swHse = radio(sw, {2, lowerY - top - 8}, n.swHse);
    swHsi->setChecked(true);
    swHsi->setToolTip(QStringLiteral("Системная частота SYSCLK от HSI. Биты RCC_CFGR.SW[1:0] = 00."));
    swPll->setToolTip(QStringLiteral("Системная частота SYSCLK от PLL. Биты RCC_CFGR.SW[1:0] = 10."));
    swHse->setToolTip(QStringLiteral("Системная частота SYSCLK от HSE. Биты RCC_CFGR.SW[1:0] = 01."));
    // The three inputs form one exclusive choice, so checking one of them releases the previous
    // one.
    auto* group = new QButtonGroup(this);
    group->addButton(swHsi);
    group->addButton(swPll);
    group->addButton(swHse);

    swBox = new QPlainTextEdit(sw);
    named(swBox, n.swBox);
    swBox->setPlainText(QStringLiteral("   Выбор\nисточника\n  сигнала"));
    swBox->setReadOnly(true);
    // The lines are centred by leading spaces and broken by hand. Wrapping would break them again
    // in this narrow box, and with the scroll bars off, text that did not fit would be cut.
    swBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    swBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    swBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    swBox->setFrameShape(QFrame::NoFrame);
    swBox->document()->setDocumentMargin(1);
    swBox->setFocusPolicy(Qt::NoFocus);
    // A silver box of its own: dark text whatever the palette.
    QPalette pal = swBox->palette();
    pal.setColor(QPalette::Base, kSilver);
    pal.setColor(QPalette::Text, Qt::black);
    swBox->setPalette(pal);
    // The position is relative to the switch block. The box fills y 124 to 172, below the PLL
    // button that ends at 108 and above the field text at 176.
    swBox->setGeometry(8, 124, kSwWidth - 10, 48);
    swBox->setToolTip(QStringLiteral("Переключатель системной частоты SYSCLK: HSI, PLL или HSE, "
                                     "кнопкой у входа. Биты RCC_CFGR.SW[1:0]."));
    swField = field(sw, QRect(2, 176, kSwWidth - 4, kCaptionHeight), n.swField, QStringLiteral("SW[1:0]=00"));

    // SYSCLK leaves the switch and drops into the AHB prescaler below it.
    constexpr int outY = 60;
    // SYSCLK drops at x 528, inside the AHB block's span of 426 to 554, so the wire ends on the
    // block's upper edge on both devices.
    wire({{kSwX + kSwWidth, outY}, {kSysClkX, outY}, {kSysClkX, ahbTop()}});
    caption(this, QRect(kSysClkX + 4, outY + 4, 56, kCaptionHeight), QStringLiteral("SYSCLK"));
    m_readouts.sysClk = readout({kSysClkX + 4, outY + 6 + kCaptionHeight}, n.sysClk, QStringLiteral(" 8MHz"));
}

void ClockDiagram::buildBus(const Names& n) {
    const int ahbY = ahbTop();
    QFrame* ahbBlock = block(QRect(kAhbX, ahbY, kAhbWidth, kBlockHeight));
    caption(ahbBlock, QRect(2, 1, kAhbWidth - 4, kCaptionHeight), QStringLiteral("AHB Prescaler"),
            Qt::AlignHCenter);
    ahb = list(ahbBlock, QRect(3, 18, kAhbWidth - 6, kListHeight), n.ahb, AhbItems(), 0);
    ahb->setToolTip(QStringLiteral("Делитель AHB: HCLK равна SYSCLK, делённой на число от 1 до 512. "
                                   "Биты RCC_CFGR.HPRE[3:0]."));
    ahbField = field(ahbBlock, QRect(2, 42, kAhbWidth - 4, kCaptionHeight), n.ahbField,
                     QStringLiteral("HPRE[3:0]=0000"));

    // Half the block height below its top: HCLK leaves at y 307 on the F103 and at 281 on the
    // F100. The bus on the right starts here and runs upwards.
    const int hclkY = ahbY + 31;
    wire({{kAhbX + kAhbWidth, hclkY}, {kBusX, hclkY}});
    wireCaption(kAhbX + kAhbWidth + 4, hclkY, QStringLiteral("HCLK"));
    m_readouts.hclk = wireReadout(kAhbX + kAhbWidth + 2, hclkY, n.hclk, QStringLiteral(" 8MHz"));

    // The HCLK bus and its taps, top to bottom.
    constexpr int coreY = kBusY + 22;
    constexpr int timerY = coreY + 38;
    constexpr int apb1Top = timerY + 22;
    // The STM32F103xx timer list of APB1 takes a second line.
    const int apb2Top = apb1Top + (m_f103 ? 96 : 80);
    // A gap of 12 is left under the APB2 block, and the ADC feed runs through its middle. The tops
    // of APB1, APB2 and ADC are 102, 198 and 272 on the F103 and 102, 182 and 256 on the F100,
    // where the ADC block ends at 318 of 320 units.
    const int adcTop = apb2Top + 74;

    // HCLK enters at the lower end, so the taps have to lie above hclkY to be on the bus. The
    // lowest is APB2's at apb2Top + 31, which is 229 against 307 on the F103 and 213 against 281
    // on the F100.
    wire({{kBusX, kBusY}, {kBusX, hclkY}});
    addDot({kBusX, hclkY});
    for (int y : {coreY, timerY, apb1Top + 31, apb2Top + 31})
        addDot({kBusX, y});

    // FCLK branches off the top of the bus without a gate, unlike the HCLK line for the core,
    // memory and DMA below it.
    wire({{kBusX, kBusY}, {kBlockX + 92, kBusY}});
    wireCaption(kBlockX + 14, kBusY, QStringLiteral("FCLK"));

    wire({{kBusX, coreY}, {kBusX + 12, coreY}});
    gate({kBusX + 12, coreY});
    wire({{kBusX + 22, coreY}, {kRightEdge, coreY}});
    wireCaption(kBusX + 26, coreY, QStringLiteral("HCLK:"));
    caption(this, QRect(kBusX + 26, coreY + 2, kRightEdge - kBusX - 26, kCaptionHeight),
            QStringLiteral("AHB bus, core, memory, DMA"));

    wire({{kBusX, timerY}, {kBlockX, timerY}});
    const int eightRight = divider({kBlockX, timerY}, QStringLiteral("Делитель на 8"));
    wire({{eightRight, timerY}, {kRightEdge, timerY}});
    caption(this,
            QRect(eightRight + 4, timerY - kCaptionHeight - 1, kRightEdge - eightRight - 4, kCaptionHeight),
            QStringLiteral("к системному таймеру"));
    // The system timer gets HCLK divided by 8, so the 8 MHz drawn at the start give 1 MHz.
    // showTree() writes this value as plain text, without a limit check.
    m_readouts.sysTimer = wireReadout(eightRight + 4, timerY, n.sysTimer, QStringLiteral("1MHz"));

    // One APB prescaler: the block, its junction, the gated PCLK and the
    // timer clock behind the x1/x2 box.
    struct Apb {
        int top;
        const char* title;
        // The pointers to pointers let one loop create both prescalers and store the new widgets
        // in the class members that setSettings() and showTree() use later.
        QComboBox** list;
        const char* listName;
        QLabel** fieldLabel;
        const char* fieldName;
        const char* fieldText;
        QLabel** timers;
        const char* timersName;
        QLabel** pclk;
        const char* pclkName;
        const char* pclkCaption;
        const char* timerList;
        const char* listTip;
        const char* timersTip;
    };
    // The tips hold Cyrillic letters and the × sign in plain char strings, so the loop converts
    // them with fromUtf8().
    const Apb apbs[] = {
        {apb1Top, "APB1 Prescaler", &apb1, n.apb1, &apb1Field, n.apb1Field, "PPRE1[2:0]=000", &apb1Timers,
         n.apb1Timers, &pclk1, n.pclk1, "PCLK1", n.apb1TimerList,
         "Делитель APB1: PCLK1 равна HCLK, делённой на число от 1 до 16. Биты RCC_CFGR.PPRE1[2:0].",
         "Множитель частоты таймеров APB1: ×1, когда делитель APB1 равен 1, иначе ×2. "
         "Отдельного бита нет: его задают биты RCC_CFGR.PPRE1[2:0]."},
        {apb2Top, "APB2 Prescaler", &apb2, n.apb2, &apb2Field, n.apb2Field, "PPRE2[2:0]=000", &apb2Timers,
         n.apb2Timers, &pclk2, n.pclk2, "PCLK2", n.apb2TimerList,
         "Делитель APB2: PCLK2 равна HCLK, делённой на число от 1 до 16. Биты RCC_CFGR.PPRE2[2:0].",
         "Множитель частоты таймеров APB2: ×1, когда делитель APB2 равен 1, иначе ×2. "
         "Отдельного бита нет: его задают биты RCC_CFGR.PPRE2[2:0]."},
    };
    for (const Apb& a : apbs) {
        const int tapY = a.top + 31;
        wire({{kBusX, tapY}, {kBlockX, tapY}});
        QFrame* b = block(QRect(kBlockX, a.top, kBlockWidth, kBlockHeight));
        caption(b, QRect(2, 1, kBlockWidth - 4, kCaptionHeight), QString::fromUtf8(a.title),
                Qt::AlignHCenter);
        *a.list = list(b, QRect(3, 18, kBlockWidth - 6, kListHeight), a.listName, ApbItems(), 0);
        (*a.list)->setToolTip(QString::fromUtf8(a.listTip));
        *a.fieldLabel = field(b, QRect(2, 42, kBlockWidth - 4, kCaptionHeight), a.fieldName,
                              QString::fromUtf8(a.fieldText));

        // Two wires leave on the right of a block: the gated PCLK 10 units below its top and the
        // timer clock 48 below it. For APB1 these are y 112 and 150.
        const int outY = a.top + 10;
        const int timerRowY = a.top + 48;
        wire({{kBlockRight, outY}, {kTapX + 6, outY}});
        addDot({kTapX, outY});
        gate({kTapX + 6, outY});
        wire({{kTapX + 16, outY}, {kRightEdge, outY}});
        wireCaption(kOutputX, outY, QString::fromUtf8(a.pclkCaption));
        *a.pclk = wireReadout(kOutputX, outY, a.pclkName, QStringLiteral("8MHz"));

        // The branch starts at the junction in front of the PCLK gate, so the timer clock is taken
        // from the prescaler before that gate and passes through a gate of its own.
        wire({{kTapX, outY}, {kTapX, timerRowY}, {kTapX + 6, timerRowY}});
        *a.timers = captionBox(QRect(kTapX + 6, timerRowY - 8, 24, 16), a.timersName, QStringLiteral("x1 "),
                               Qt::AlignCenter);
        (*a.timers)->setToolTip(QString::fromUtf8(a.timersTip));
        wire({{kTapX + 30, timerRowY}, {kTapX + 32, timerRowY}});
        gate({kTapX + 32, timerRowY});
        wire({{kTapX + 42, timerRowY}, {kRightEdge, timerRowY}});
        wireCaption(kTapX + 44, timerRowY, QStringLiteral("TIMxCLK"), kWidth - kTapX - 44);
        // One label per line of the timer list.
        int listY = timerRowY + 9;
        // On the F103 the two APB1 lines fill y 159 to 191, and the PCLK2 caption of the next
        // block starts at exactly 191. This is why buildBus() sets the blocks 96 units apart there
        // and 80 on the F100.
        for (const QString& line : QString::fromUtf8(a.timerList).split(QLatin1Char('\n'))) {
            caption(this, QRect(kTapX + 4, listY, kRightEdge - kTapX - 4, kCaptionHeight), line);
            listY += kCaptionHeight;
        }
    }

    // The ADC prescaler hangs off PCLK2, below the APB2 timer branch.
    const int adcFeedX = kBlockX + 60;
    const int apb2TimerY = apb2Top + 48;
    // The feed continues the vertical wire of the APB2 branch, in front of the x1/x2 box, so the
    // ADC prescaler gets PCLK2 and not the timer clock. On the F103 it goes from y 246 down to
    // 266, left to x 688 and into the block's middle at 272.
    wire({{kTapX, apb2TimerY}, {kTapX, adcTop - 6}, {adcFeedX, adcTop - 6}, {adcFeedX, adcTop}});
    addDot({kTapX, apb2TimerY});
    QFrame* adcBlock = block(QRect(kBlockX, adcTop, kBlockWidth, kBlockHeight));
    caption(adcBlock, QRect(2, 1, kBlockWidth - 4, kCaptionHeight), QStringLiteral("ADC Prescaler"),
            Qt::AlignHCenter);
    adc = list(adcBlock, QRect(3, 18, kBlockWidth - 6, kListHeight), n.adc, AdcItems(), 0);
    adc->setToolTip(QStringLiteral("Делитель АЦП: ADCCLK равна PCLK2, делённой на 2, 4, 6 или 8. "
                                   "Биты RCC_CFGR.ADCPRE[1:0]."));
    adcField = field(adcBlock, QRect(2, 42, kBlockWidth - 4, kCaptionHeight), n.adcField,
                     QStringLiteral("ADCPRE[1:0]=00"));
    const int adcOutY = adcTop + 31;
    wire({{kBlockRight, adcOutY}, {kRightEdge, adcOutY}});
    wireCaption(kBlockRight + 4, adcOutY, QStringLiteral("ADCCLK"));
    // ADCCLK starts at 4 MHz, PCLK2 of 8 MHz divided by 2, the smallest ADC divider.
    m_readouts.adcClk = wireReadout(kBlockRight + 4, adcOutY, n.adcClk, QStringLiteral("4MHz"));
}

void ClockDiagram::buildUsb() {
    // A junction on PLLCLK feeds the USB prescaler under the PLL; USBCLK
    // leaves under the block towards the left.
    constexpr int junctionX = kUpX - 6;
    constexpr int top = kPllTop + 64 + 14;
    constexpr int left = kPllSrcX + 20;
    constexpr int width = 124;
    // From (414, 204) on the PLL output the wire goes down to y 244, left to x 350 and into the
    // middle of the block's top at 250. The block ends at x 412, which keeps it clear of the HSE
    // climb at 420.
    wire({{junctionX, kPllOutY}, {junctionX, top - 6}, {left + width / 2, top - 6}, {left + width / 2, top}});
    addDot({junctionX, kPllOutY});
    QFrame* b = block(QRect(left, top, width, kBlockHeight));
    caption(b, QRect(2, 1, width - 4, kCaptionHeight), QStringLiteral("USB Prescaler"), Qt::AlignHCenter);
    usb = list(b, QRect(3, 18, width - 6, kListHeight), "cbb29", UsbItems(), 0);
    usb->setToolTip(QStringLiteral("Делитель USB: USBCLK равна PLLCLK, делённой на 1 или на 1,5; USB нужны "
                                   "ровно 48 МГц. Бит RCC_CFGR.USBPRE."));
    usbField = field(b, QRect(2, 42, width - 4, kCaptionHeight), "lbl90", QStringLiteral("USBPRE[0]=1"));
    constexpr int outX = left + 12;
    constexpr int outY = top + kBlockHeight + 14;
    constexpr int endX = 190;
    // USBCLK leaves at x 300 and runs left at y 326 to x 190. It stays above the HSE wire along
    // the bottom at 339.
    wire({{outX, top + kBlockHeight}, {outX, outY}, {endX, outY}});
    caption(this, QRect(endX + 6, outY - kReadoutHeight - kCaptionHeight - 3, 56, kCaptionHeight),
            QStringLiteral("USBCLK"));
    // This pointer is set on the F103 alone, and limitedReadouts() and showTree() test it to tell
    // whether there is a USBCLK to show.
    m_readouts.usbClk = readout({endX + 6, outY - kReadoutHeight - 2}, "lbl99", QStringLiteral(" 8MHz"));
    // Left of where USBCLK leaves: what the clock is for.
    usbUsed = check(this, QRect(endX - 164, outY - kCheckHeight / 2, 160, kCheckHeight), "cbUsb",
                    QStringLiteral("USB используется"));
    usbUsed->setToolTip(QStringLiteral(
        "Отмечено: прошивка работает с контроллером USB (его тактирование "
        "включает бит RCC_APB1ENR.USBEN в её собственном коде USB). Тогда "
        "USBCLK должна быть ровно 48 МГц, InitClk запускает для неё PLL, а выводы "
        "PA11 (USBDM) и PA12 (USBDP) заняты USB. Не отмечено: предел USBCLK не проверяется, выводы "
        "свободны."));
}

namespace {

// Each sets a control as code does, and says whether it changed it.
bool Check(QAbstractButton* button) {
    // Null stands for a control the device does not have and counts as no change, so the caller
    // leaves the field text alone as well. The test for an already checked button has the same
    // result.
    if (!button || button->isChecked())
        return false;
    const QSignalBlocker blocker(button);
    button->setChecked(true);
    return true;
}

bool Pick(QComboBox* list, int index) {
    // As in Check(), a missing list and an unchanged index both return false. An index of -1,
    // which findText() gives for a text it does not find, leaves the box without a selection.
    if (!list || list->currentIndex() == index)
        return false;
    // Blocks currentIndexChanged while the index is set, so loading a project does not look like a
    // choice made by the user. The blocker restores the signals when the function returns.
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(index);
    return true;
}

} // namespace

// A field follows its control: one that already shows the setting keeps its
// caption as drawn, so the same project always shows the same tree.
void ClockDiagram::setSettings(const ClockTreeSettings& s) {
    // The number is turned into the text of an entry, 8 into "8MHz", and looked up. There is no
    // field to update, as the crystal's frequency is not written to a register.
    Pick(hseList, hseList->findText(toQString(std::to_string(s.hseMHz) + "MHz")));
    const int prediv1Index = Prediv1IndexOf(s.prediv1);
    // Pick() returns true only for a list that exists, and the F100 branch creates this list
    // together with both labels. The labels can therefore be used here without a test of their
    // own.
    if (Pick(prediv1, prediv1Index)) {
        prediv1Field->setText(toQString(Prediv1FieldText(prediv1Index)));
        hseDivCaption->setText(toQString(HseDividerCaption(prediv1Index)));
    }
    if (Check(s.pllXtpreHalf ? xtpreHalf : xtpreHse))
        xtpreBox->setText(toQString(PllXtpreFieldText(s.pllXtpreHalf)));
    if (Check(s.pllSourceHse ? pllSrcHse : pllSrcHsi))
        pllSrcField->setText(toQString(PllSourceFieldText(s.pllSourceHse)));
    const int pllMulIndex = PllMulIndexOf(s.pllMul);
    if (Pick(pllMul, pllMulIndex))
        pllMulField->setText(toQString(PllMulFieldText(pllMulIndex)));
    // PLL is what remains when the source is neither HSI nor HSE, so a further value of the enum
    // would also end up on the PLL button.
    if (Check(s.sysClk == SysClkSource::Hsi ? swHsi : s.sysClk == SysClkSource::Hse ? swHse : swPll))
        swField->setText(toQString(SwFieldText(s.sysClk)));
    const int ahbIndex = AhbIndexOf(s.ahbDivider);
    if (Pick(ahb, ahbIndex))
        ahbField->setText(toQString(PrescalerFieldText(Prescaler::Ahb, ahbIndex)));
    const int apb1Index = ApbIndexOf(s.apb1Divider);
    // The x1/x2 box depends on the same index as the field: x1 for a divider of 1, otherwise x2.
    // Both are rewritten together so that they cannot disagree.
    if (Pick(apb1, apb1Index)) {
        apb1Field->setText(toQString(PrescalerFieldText(Prescaler::Apb1, apb1Index)));
        apb1Timers->setText(toQString(TimerMultiplierText(apb1Index)));
    }
    const int apb2Index = ApbIndexOf(s.apb2Divider);
    if (Pick(apb2, apb2Index)) {
        apb2Field->setText(toQString(PrescalerFieldText(Prescaler::Apb2, apb2Index)));
        apb2Timers->setText(toQString(TimerMultiplierText(apb2Index)));
    }
    const int adcIndex = AdcIndexOf(s.adcDivider);
    if (Pick(adc, adcIndex))
        adcField->setText(toQString(PrescalerFieldText(Prescaler::Adc, adcIndex)));
    const int usbIndex = UsbIndexOf(s.usbDivideBy1_5);
    if (Pick(usb, usbIndex))
        usbField->setText(toQString(UsbFieldText(usbIndex)));
    // The tick box has no field text beside it, so it is set directly. It is null on the F100.
    if (usbUsed) {
        const QSignalBlocker blocker(usbUsed);
        usbUsed->setChecked(s.usbUsed);
    }
}

namespace {
void ShowReadout(QLabel* label, const Readout& readout) {
    label->setText(toQString(readout.text));
    QPalette pal = label->palette();
    // Black is set as explicitly as red: the label keeps its palette between calls, and a
    // frequency back within its limit would otherwise stay red.
    pal.setColor(QPalette::WindowText, readout.overLimit ? QColor(Qt::red) : QColor(Qt::black));
    label->setPalette(pal);
    label->setToolTip(toQString(readout.tip));
}
} // namespace

std::vector<std::pair<QLabel*, ClockSignal>> ClockDiagram::limitedReadouts() const {
    // Pairs the labels with the signals whose limits apply to them. The HSE read-outs and the
    // system timer are left out, since showTree() gives those plain text. A new limited read-out
    // has to be added here and in showTree().
    std::vector<std::pair<QLabel*, ClockSignal>> readouts{{m_readouts.pllInput, ClockSignal::PllInput},
                                                          {m_readouts.pllClk, ClockSignal::PllOutput},
                                                          {m_readouts.sysClk, ClockSignal::SysClk},
                                                          {m_readouts.hclk, ClockSignal::Hclk},
                                                          {pclk1, ClockSignal::Pclk1},
                                                          {pclk2, ClockSignal::Pclk2},
                                                          {m_readouts.adcClk, ClockSignal::AdcClk}};
    if (m_readouts.usbClk)
        readouts.emplace_back(m_readouts.usbClk, ClockSignal::UsbClk);
    return readouts;
}

void ClockDiagram::showLimitRanges() {
    // Gives the read-outs a tip before a tree has been calculated. The first showTree() replaces
    // it with the tip that comes with the calculated value.
    for (const auto& [label, signal] : limitedReadouts())
        label->setToolTip(toQString(LimitTip(m_f103, signal, false, 0)));
}

void ClockDiagram::showTree(const ClockTree& tree) {
    m_readouts.hseAtSwitch->setText(toQString(tree.hseAtSwitch));
    // The read-out in front of PREDIV1 exists on the F100 alone.
    if (m_readouts.hseIntoPrediv)
        m_readouts.hseIntoPrediv->setText(toQString(tree.hseIntoPrediv));
    m_readouts.hseDivided->setText(toQString(tree.hseDivided));
    ShowReadout(m_readouts.pllInput, tree.pllInput);
    ShowReadout(m_readouts.pllClk, tree.pllClk);
    ShowReadout(m_readouts.sysClk, tree.sysClk);
    ShowReadout(m_readouts.hclk, tree.hclk);
    m_readouts.sysTimer->setText(toQString(tree.sysTimer));
    ShowReadout(pclk1, tree.pclk1);
    ShowReadout(pclk2, tree.pclk2);
    ShowReadout(m_readouts.adcClk, tree.adcClk);
    if (m_readouts.usbClk)
        ShowReadout(m_readouts.usbClk, tree.usbClk);
    // The tick boxes come last and from the model inside the same tree, so they describe the route
    // whose frequencies were just written.
    showOscillators(tree.model);
}

namespace {
// A box the route needs is ticked and fixed, its tool tip says why; a free
// one shows its own setting and what InitClk does with it.
void ShowBox(QCheckBox* box, const QString& tip, const std::string& need, bool ticked) {
    const QSignalBlocker blocker(box);
    // A needed oscillator is shown ticked whatever its own setting is. The setting itself is not
    // changed here: once the route no longer needs the box, the next call shows the passed value
    // again and lets the user change it.
    box->setChecked(!need.empty() || ticked);
    // An empty reason means that the route does not need the oscillator. The one string thus
    // decides the tick, whether the box can be clicked and the second line of the tip.
    box->setEnabled(need.empty());
    box->setToolTip(need.empty() ? tip + QStringLiteral("\nВыбранному пути не нужен: отмечен — InitClk его "
                                                        "запускает, снят — нет.")
                                 : tip + QStringLiteral("\n") + toQString(need) + QStringLiteral("."));
}
} // namespace

void ClockDiagram::showOscillators(const ClockModel& model) {
    const Oscillators run = RunningOscillators(model);
    // The HSI is passed as ticked even when the route does not need it, while HSE and PLL show the
    // settings held in the model.
    ShowBox(hsiOn, m_hsiTip, run.hsiNeed, true);
    ShowBox(hseOn, m_hseTip, run.hseNeed, model.hseOn);
    ShowBox(pllOn, m_pllTip, run.pllNeed, model.pllOn);
}
