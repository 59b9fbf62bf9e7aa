#include "pages/clock/ClockDiagram.h"

#include "clock/ClockFields.h"
#include "widgets/WideListComboBox.h"
#include "widgets/Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace vornesk::clock;

// The objectNames of the controls the two device lines have in common.
struct ClockDiagram::Names {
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
    const char* apb1TimerList;
    const char* apb2TimerList;
};

namespace {

// Geometry shared by both trees. The STM32F103xx tree is 25 px taller; the
// extra room goes to the USB prescaler and the HSE wire along the bottom.
constexpr int kHsiBusY = 14;
constexpr int kHsiY = 52;
constexpr int kHseY = 228;
constexpr int kPllSrcX = 286;
constexpr int kPllSrcUpperY = kHsiY;
constexpr int kPllSrcLowerY = 128;
constexpr int kPllY = 178;
constexpr int kSwX = 486;
constexpr int kSwLowerY = 226;
constexpr int kSysClkX = 572;
constexpr int kBusX = 668;
constexpr int kRightEdge = 848;

const QColor kBlockColor(240, 240, 240);
const QColor kGateColor(160, 160, 160);
const QColor kSilver(192, 192, 192);

QFont CaptionFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans Narrow"),
                      QStringLiteral("Arial Narrow"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(11);
    return font;
}

QFont ReadoutFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(10);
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
    setFont(CaptionFont());
    setMinimumSize(kRightEdge + 4, deviceIsF103 ? 345 : 320);
    const Names& names = deviceIsF103 ? kF103Names : kF100Names;
    buildSources(names);
    buildHsePath(names);
    buildPll(names);
    buildSystemSwitch(names);
    buildBus(names);
    if (m_f103)
        buildUsb();
    showLimitRanges();
}

QFrame* ClockDiagram::block(const QRect& rect) {
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    frame->setGeometry(rect);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, kBlockColor);
    pal.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(pal);
    return frame;
}

QLabel* ClockDiagram::caption(QWidget* parent, const QRect& rect, const QString& text, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

QLabel* ClockDiagram::field(QWidget* parent, const QRect& rect, const char* name, const QString& text) {
    QLabel* label = caption(parent, rect, text, Qt::AlignHCenter);
    named(label, name);
    return label;
}

QLabel* ClockDiagram::readout(const QRect& rect, const char* name, const QString& text) {
    auto* label = new QLabel(text, this);
    named(label, name);
    label->setFont(ReadoutFont());
    label->setGeometry(rect);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QComboBox* ClockDiagram::list(QWidget* parent, const QRect& rect, const char* name,
                              const std::vector<std::string>& items, int current) {
    // The lists are set a size smaller than the captions. The box takes that
    // font from a holder of its own size: set on the box itself, a font
    // builds the box's popup at once, for every list of the diagram at start.
    auto* holder = new QWidget(parent);
    QFont font = holder->font();
    font.setPixelSize(10);
    holder->setFont(font);
    holder->setGeometry(rect);
    // The drop-down shows whole item texts even where the block is narrow.
    auto* combo = new WideListComboBox(holder, 24);
    named(combo, name);
    for (const auto& item : items)
        combo->addItem(toQString(item));
    combo->setCurrentIndex(current);
    combo->setGeometry(holder->rect());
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
    button->setGeometry(QRect(at, QSize(16, 16)));
    return button;
}

// A grey gate box on a wire that enters it from the left at wireIn.
void ClockDiagram::gate(const QPoint& wireIn) {
    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::Box);
    box->setGeometry(wireIn.x(), wireIn.y() - 6, 10, 13);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, kGateColor);
    box->setPalette(pal);
}

void ClockDiagram::wire(std::initializer_list<QPoint> points) {
    addPath(QVector<QPoint>(points));
}

void ClockDiagram::buildSources(const Names& n) {
    // Internal RC oscillator; its junction feeds the /2 divider and, along
    // the top, the HSI input of the system clock switch.
    QFrame* hsi = block(QRect(4, 26, 112, 54));
    QLabel* title =
        caption(hsi, QRect(3, 1, 106, 26), QStringLiteral("Внутренний RC-генератор"), Qt::AlignHCenter);
    title->setWordWrap(true);
    caption(hsi, QRect(4, 32, 70, 16), QStringLiteral("8MHz   HSI RC"));
    hsiOn = check(hsi, QRect(72, 32, 38, 16), n.hsiOn, QStringLiteral("вкл"));

    wire({{116, kHsiY}, {134, kHsiY}});
    addDot({126, kHsiY});
    QFrame* half = block(QRect(134, kHsiY - 10, 64, 20));
    caption(half, QRect(1, 1, 62, 18), QStringLiteral("Делитель на 2"), Qt::AlignHCenter);
    wire({{198, kHsiY}, {kPllSrcX, kHsiY}});
    caption(this, QRect(202, kHsiY - 14, 82, 13), QStringLiteral("HSI/2 (4MHz)"));

    wire({{126, kHsiY}, {126, kHsiBusY}, {kSwX, kHsiBusY}});
    caption(this, QRect(150, 1, 24, 12), QStringLiteral("HSI"));
    readout(QRect(176, 1, 40, 12), n.hsiFixed, QStringLiteral(" 8MHz"));

    // External oscillator.
    QFrame* hse = block(QRect(4, 196, 112, 64));
    QLabel* hseTitle = caption(hse, QRect(3, 1, 106, 26), QStringLiteral("Генератор с внешним резонатором"),
                               Qt::AlignHCenter);
    hseTitle->setWordWrap(true);
    caption(hse, QRect(4, 26, 60, 14), QStringLiteral("HSE OSC"));
    hseList = list(hse, QRect(3, 42, 64, 19), n.hseList, HseItems(m_f103), 1);
    hseOn = check(hse, QRect(72, 42, 38, 18), n.hseOn, QStringLiteral("вкл"));

    // The HSE wire along the bottom into the switch's lower input.
    const int bottom = height() - 10;
    wire({{116, kHseY},
          {126, kHseY},
          {126, bottom},
          {kSwX - 10, bottom},
          {kSwX - 10, kSwLowerY},
          {kSwX, kSwLowerY}});
    addDot({126, kHseY});
    caption(this, QRect(300, bottom - 13, 26, 12), QStringLiteral("HSE"));
    m_readouts.hseAtSwitch = readout(QRect(328, bottom - 13, 50, 12), n.hseAtSwitch, QStringLiteral(" 8MHz"));
}

void ClockDiagram::buildHsePath(const Names& n) {
    // The divided HSE climbs to the PLLSRC lower input left of the switch.
    constexpr int returnX = 282;
    if (!m_f103) {
        wire({{126, kHseY}, {186, kHseY}});
        caption(this, QRect(130, kHseY - 14, 22, 12), QStringLiteral("HSE"));
        m_readouts.hseIntoPrediv = readout(QRect(153, kHseY - 14, 32, 12), "lbl42", QStringLiteral(" 8MHz"));
        QFrame* pre = block(QRect(186, 200, 92, 58));
        caption(pre, QRect(2, 1, 88, 14), QStringLiteral("PREDIV1"), Qt::AlignHCenter);
        prediv1 = list(pre, QRect(3, 16, 86, 19), "cbb21", Prediv1Items(), 0);
        prediv1Field = field(pre, QRect(1, 38, 90, 16), "lbl16", QStringLiteral("PREDIV1[3:0] = 0000"));
        wire({{278, kHseY}, {returnX, kHseY}, {returnX, kPllSrcLowerY}, {kPllSrcX, kPllSrcLowerY}});
        hseDivCaption = caption(this, QRect(returnX + 4, 150, 48, 12), QStringLiteral("HSE/1"));
        hseDivCaption->setObjectName(QStringLiteral("lbl38"));
        m_readouts.hseDivided =
            readout(QRect(returnX + 4, 163, 52, 12), n.hseDivided, QStringLiteral(" 8MHz"));
        return;
    }
    // PLLXTPRE: HSE straight into the upper input, through "/2" into the lower one.
    constexpr int fork = 158;
    constexpr int upperY = 212;
    constexpr int lowerY = 236;
    wire({{126, kHseY}, {fork, kHseY}, {fork, upperY}, {200, upperY}});
    wire({{fork, kHseY}, {fork, lowerY}, {168, lowerY}});
    addDot({fork, kHseY});
    caption(this, QRect(130, kHseY - 14, 24, 12), QStringLiteral("HSE"));
    QFrame* halve = block(QRect(168, lowerY - 8, 22, 16));
    caption(halve, QRect(1, 1, 20, 14), QStringLiteral("/2"), Qt::AlignHCenter);
    wire({{190, lowerY}, {200, lowerY}});

    xtpreBox = new QLabel(QStringLiteral("PLLXTPRE=0"), this);
    xtpreBox->setObjectName(QStringLiteral("pnl30"));
    xtpreBox->setFrameShape(QFrame::Box);
    xtpreBox->setAutoFillBackground(true);
    QPalette pal = xtpreBox->palette();
    pal.setColor(QPalette::Window, kBlockColor);
    xtpreBox->setPalette(pal);
    xtpreBox->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    xtpreBox->setGeometry(200, 200, 64, 62);
    xtpreHse = radio(xtpreBox, {2, upperY - 200 - 8}, "rb34");
    xtpreHalf = radio(xtpreBox, {2, lowerY - 200 - 8}, "rb35");
    xtpreHse->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(xtpreHse);
    group->addButton(xtpreHalf);

    wire({{264, kHseY}, {returnX, kHseY}, {returnX, kPllSrcLowerY}, {kPllSrcX, kPllSrcLowerY}});
    m_readouts.hseDivided = readout(QRect(returnX + 4, 163, 52, 12), n.hseDivided, QStringLiteral(" 8MHz"));
}

void ClockDiagram::buildPll(const Names& n) {
    QFrame* src = block(QRect(kPllSrcX, 40, 52, 100));
    pllSrcHsi = radio(src, {2, kPllSrcUpperY - 40 - 8}, n.pllSrcHsi);
    pllSrcHse = radio(src, {2, kPllSrcLowerY - 40 - 8}, n.pllSrcHse);
    pllSrcHsi->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(pllSrcHsi);
    group->addButton(pllSrcHse);
    caption(src, QRect(2, 26, 48, 12), QStringLiteral("PLLSRC"), Qt::AlignHCenter);
    pllSrcField = field(src, QRect(1, 42, 50, 14), n.pllSrcField, QStringLiteral("PLLSRC=0"));

    // PLLSRC output down into the PLL, whose output climbs to the switch.
    constexpr int downX = 350;
    wire({{kPllSrcX + 52, 90}, {downX, 90}, {downX, kPllY}, {362, kPllY}});
    m_readouts.pllInput = readout(QRect(downX + 4, 100, 52, 12), n.pllInput, QStringLiteral(" 4MHz"));

    QFrame* pll = block(QRect(362, 150, 104, 58));
    pllOn = check(pll, QRect(3, 1, 98, 17), n.pllOn, QStringLiteral("вкл умножитель"));
    pllMul = list(pll, QRect(3, 18, 98, 19), n.pllMul, PllMulItems(), 0);
    pllMulField = field(pll, QRect(1, 39, 102, 16), n.pllMulField, QStringLiteral("PLLMUL[3:0] = 0000"));

    constexpr int upX = 476;
    wire({{466, kPllY}, {upX, kPllY}, {upX, 110}, {kSwX, 110}});
    caption(this, QRect(420, 112, 44, 12), QStringLiteral("PLLCLK"));
    m_readouts.pllClk = readout(QRect(414, 125, 54, 12), n.pllClk, QStringLiteral(" 8MHz"));
}

void ClockDiagram::buildSystemSwitch(const Names& n) {
    QFrame* sw = block(QRect(kSwX, 4, 64, kSwLowerY + 14 - 4));
    swHsi = radio(sw, {2, kHsiBusY - 4 - 8}, n.swHsi);
    swPll = radio(sw, {2, 110 - 4 - 8}, n.swPll);
    swHse = radio(sw, {2, kSwLowerY - 4 - 8}, n.swHse);
    swHsi->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(swHsi);
    group->addButton(swPll);
    group->addButton(swHse);

    swBox = new QPlainTextEdit(sw);
    named(swBox, n.swBox);
    swBox->setPlainText(QStringLiteral("   Выбор\nисточника\n  сигнала"));
    swBox->setReadOnly(true);
    swBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    swBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    swBox->setFrameShape(QFrame::NoFrame);
    swBox->document()->setDocumentMargin(1);
    swBox->setFocusPolicy(Qt::NoFocus);
    QPalette pal = swBox->palette();
    pal.setColor(QPalette::Base, kSilver);
    swBox->setPalette(pal);
    swBox->setGeometry(12, 132, 50, 42);
    swField = field(sw, QRect(1, 176, 62, 16), n.swField, QStringLiteral("SW[1:0]=00"));

    // SYSCLK leaves the switch and drops into the AHB prescaler below it.
    constexpr int outY = 60;
    wire({{kSwX + 64, outY}, {kSysClkX + 20, outY}, {kSysClkX + 20, 250}});
    caption(this, QRect(kSysClkX + 24, 64, 40, 12), QStringLiteral("SYSCLK"));
    m_readouts.sysClk = readout(QRect(kSysClkX + 24, 78, 52, 12), n.sysClk, QStringLiteral(" 8MHz"));
}

void ClockDiagram::buildBus(const Names& n) {
    QFrame* ahbBlock = block(QRect(526, 250, 88, 56));
    caption(ahbBlock, QRect(2, 1, 84, 13), QStringLiteral("AHB Prescaler"), Qt::AlignHCenter);
    ahb = list(ahbBlock, QRect(3, 15, 82, 19), n.ahb, AhbItems(), 0);
    ahbField = field(ahbBlock, QRect(1, 37, 86, 16), n.ahbField, QStringLiteral("HPRE[3:0]=0000"));

    constexpr int hclkY = 278;
    wire({{614, hclkY}, {kBusX, hclkY}});
    caption(this, QRect(618, hclkY - 27, 32, 12), QStringLiteral("HCLK"));
    m_readouts.hclk = readout(QRect(617, hclkY - 14, 50, 12), n.hclk, QStringLiteral(" 8MHz"));

    // The HCLK bus and its taps, top to bottom.
    constexpr int fclkY = 14;
    constexpr int coreY = 36;
    constexpr int timerY = 72;
    constexpr int blockX = kBusX + 8;
    constexpr int blockRight = blockX + 88;
    constexpr int junctionX = blockRight + 6;
    constexpr int outputX = junctionX + 20;
    const int apb1Top = 92;
    // The STM32F103xx timer list of APB1 takes a second line.
    const int apb2Top = m_f103 ? 174 : 162;
    const int adcTop = apb2Top + 74;

    wire({{kBusX, fclkY}, {kBusX, hclkY}});
    addDot({kBusX, hclkY});
    for (int y : {coreY, timerY, apb1Top + 27, apb2Top + 27})
        addDot({kBusX, y});

    wire({{kBusX, fclkY}, {760, fclkY}});
    caption(this, QRect(blockX + 14, 1, 40, 12), QStringLiteral("FCLK"));

    wire({{kBusX, coreY}, {kBusX + 12, coreY}});
    gate({kBusX + 12, coreY});
    wire({{kBusX + 22, coreY}, {kRightEdge, coreY}});
    caption(this, QRect(kBusX + 26, coreY - 13, 40, 12), QStringLiteral("HCLK:"));
    caption(this, QRect(kBusX + 26, coreY + 2, kRightEdge - kBusX - 26, 12),
            QStringLiteral("AHB bus, core, memory, DMA"));

    wire({{kBusX, timerY}, {blockX, timerY}});
    QFrame* eight = block(QRect(blockX, timerY - 9, 64, 18));
    caption(eight, QRect(1, 1, 62, 16), QStringLiteral("Делитель на 8"), Qt::AlignHCenter);
    wire({{blockX + 64, timerY}, {kRightEdge, timerY}});
    caption(this, QRect(blockX + 68, timerY - 13, kRightEdge - blockX - 68, 12),
            QStringLiteral("к системному таймеру"));
    m_readouts.sysTimer = readout(QRect(blockX + 68, timerY + 2, 52, 12), n.sysTimer, QStringLiteral("1MHz"));

    // One APB prescaler: the block, its junction, the gated PCLK and the
    // timer clock behind the x1/x2 box.
    struct Apb {
        int top;
        const char* title;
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
    };
    const Apb apbs[] = {
        {apb1Top, "APB1 Prescaler", &apb1, n.apb1, &apb1Field, n.apb1Field, "PPRE1[2:0]=000", &apb1Timers,
         n.apb1Timers, &pclk1, n.pclk1, "PCLK1", n.apb1TimerList},
        {apb2Top, "APB2 Prescaler", &apb2, n.apb2, &apb2Field, n.apb2Field, "PPRE2[2:0]=000", &apb2Timers,
         n.apb2Timers, &pclk2, n.pclk2, "PCLK2", n.apb2TimerList},
    };
    for (const Apb& a : apbs) {
        const int tapY = a.top + 27;
        wire({{kBusX, tapY}, {blockX, tapY}});
        QFrame* b = block(QRect(blockX, a.top, 88, 54));
        caption(b, QRect(2, 1, 84, 13), QString::fromUtf8(a.title), Qt::AlignHCenter);
        *a.list = list(b, QRect(3, 15, 82, 19), a.listName, ApbItems(), 0);
        *a.fieldLabel = field(b, QRect(1, 36, 86, 16), a.fieldName, QString::fromUtf8(a.fieldText));

        const int outY = a.top + 12;
        const int timerRowY = a.top + 40;
        wire({{blockRight, outY}, {junctionX + 6, outY}});
        addDot({junctionX, outY});
        gate({junctionX + 6, outY});
        wire({{junctionX + 16, outY}, {kRightEdge, outY}});
        caption(this, QRect(outputX, outY - 13, 40, 12), QString::fromUtf8(a.pclkCaption));
        *a.pclk =
            readout(QRect(outputX, outY + 2, kRightEdge - outputX, 12), a.pclkName, QStringLiteral("8MHz"));

        wire({{junctionX, outY}, {junctionX, timerRowY}, {junctionX + 6, timerRowY}});
        auto* box = new QLabel(QStringLiteral("x1 "), this);
        named(box, a.timersName);
        box->setFrameShape(QFrame::Box);
        box->setAlignment(Qt::AlignCenter);
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, kBlockColor);
        box->setPalette(pal);
        box->setGeometry(junctionX + 6, timerRowY - 7, 20, 14);
        *a.timers = box;
        wire({{junctionX + 26, timerRowY}, {junctionX + 28, timerRowY}});
        gate({junctionX + 28, timerRowY});
        wire({{junctionX + 38, timerRowY}, {kRightEdge, timerRowY}});
        QLabel* timerClock =
            caption(this, QRect(junctionX + 39, timerRowY - 12, kRightEdge - junctionX - 39, 11),
                    QStringLiteral("TIMxCLK"));
        QFont small = timerClock->font();
        small.setPixelSize(10);
        timerClock->setFont(small);
        // One label per line of the timer list.
        int listY = timerRowY + 8;
        for (const QString& line : QString::fromUtf8(a.timerList).split(QLatin1Char('\n'))) {
            caption(this, QRect(junctionX + 6, listY, kRightEdge - junctionX - 6, 12), line);
            listY += 12;
        }
    }

    // The ADC prescaler hangs off PCLK2, below the APB2 timer branch.
    const int adcFeedX = blockX + 44;
    const int apb2TimerY = apb2Top + 40;
    wire({{junctionX, apb2TimerY}, {junctionX, adcTop - 8}, {adcFeedX, adcTop - 8}, {adcFeedX, adcTop}});
    addDot({junctionX, apb2TimerY});
    QFrame* adcBlock = block(QRect(blockX, adcTop, 88, 54));
    caption(adcBlock, QRect(2, 1, 84, 13), QStringLiteral("ADC Prescaler"), Qt::AlignHCenter);
    adc = list(adcBlock, QRect(3, 15, 82, 19), n.adc, AdcItems(), 0);
    adcField = field(adcBlock, QRect(1, 36, 86, 16), n.adcField, QStringLiteral("ADCPRE[1:0]=00"));
    const int adcOutY = adcTop + 27;
    wire({{blockRight, adcOutY}, {kRightEdge, adcOutY}});
    caption(this, QRect(blockRight + 4, adcOutY - 13, 44, 12), QStringLiteral("ADCCLK"));
    m_readouts.adcClk = readout(QRect(blockRight + 4, adcOutY + 2, 54, 12), n.adcClk, QStringLiteral("4MHz"));
}

void ClockDiagram::buildUsb() {
    // A junction on PLLCLK feeds the USB prescaler under the PLL.
    constexpr int junctionX = 476;
    constexpr int top = 226;
    wire({{junctionX, kPllY}, {junctionX, top - 10}, {408, top - 10}, {408, top}});
    addDot({junctionX, kPllY});
    QFrame* b = block(QRect(362, top, 92, 56));
    caption(b, QRect(2, 1, 88, 13), QStringLiteral("USB Prescaler"), Qt::AlignHCenter);
    usb = list(b, QRect(3, 15, 86, 19), "cbb29", UsbItems(), 0);
    usbField = field(b, QRect(1, 37, 90, 16), "lbl90", QStringLiteral("USBPRE[0]=1"));
    wire({{408, top + 56}, {408, top + 70}, {kSwX - 28, top + 70}});
    caption(this, QRect(414, top + 72, 44, 12), QStringLiteral("USBCLK"));
    m_readouts.usbClk = readout(QRect(414, top + 58, 54, 12), "lbl99", QStringLiteral(" 8MHz"));
}

ClockTreeSettings ClockDiagram::settings() const {
    ClockTreeSettings s;
    s.deviceIsF103 = m_f103;
    s.hseText = hseList->currentText().toStdString();
    if (prediv1)
        s.prediv1Index = prediv1->currentIndex();
    s.pllXtpreHalf = xtpreHalf && xtpreHalf->isChecked();
    s.pllSourceHse = !pllSrcHsi->isChecked();
    s.pllMulIndex = pllMul->currentIndex();
    s.sysClk = swHsi->isChecked()   ? SysClkSource::Hsi
               : swHse->isChecked() ? SysClkSource::Hse
                                    : SysClkSource::Pll;
    s.ahbIndex = ahb->currentIndex();
    s.apb1Index = apb1->currentIndex();
    s.apb2Index = apb2->currentIndex();
    s.adcIndex = adc->currentIndex();
    if (usb)
        s.usbIndex = usb->currentIndex();
    return s;
}

namespace {

template <class Control, class Setter> void Quietly(Control* control, Setter set) {
    if (!control)
        return;
    const QSignalBlocker blocker(control);
    set(control);
}

void Check(QAbstractButton* button) {
    Quietly(button, [](QAbstractButton* b) { b->setChecked(true); });
}

void Pick(QComboBox* list, int index) {
    Quietly(list, [index](QComboBox* l) { l->setCurrentIndex(index); });
}

} // namespace

void ClockDiagram::setSettings(const ClockTreeSettings& s) {
    Pick(hseList, hseList->findText(toQString(s.hseText)));
    Pick(prediv1, s.prediv1Index);
    Check(s.pllXtpreHalf ? xtpreHalf : xtpreHse);
    Check(s.pllSourceHse ? pllSrcHse : pllSrcHsi);
    Pick(pllMul, s.pllMulIndex);
    Check(s.sysClk == SysClkSource::Hsi ? swHsi : s.sysClk == SysClkSource::Hse ? swHse : swPll);
    Pick(ahb, s.ahbIndex);
    Pick(apb1, s.apb1Index);
    Pick(apb2, s.apb2Index);
    Pick(adc, s.adcIndex);
    Pick(usb, s.usbIndex);
    showFields();
}

void ClockDiagram::showFields() {
    pllSrcField->setText(toQString(PllSourceFieldText(pllSrcHse->isChecked())));
    pllMulField->setText(toQString(PllMulFieldText(pllMul->currentIndex())));
    if (prediv1) {
        prediv1Field->setText(toQString(Prediv1FieldText(prediv1->currentIndex())));
        hseDivCaption->setText(toQString(HseDividerCaption(prediv1->currentIndex())));
    }
    if (xtpreBox)
        xtpreBox->setText(toQString(PllXtpreFieldText(xtpreHalf->isChecked())));
    swField->setText(toQString(SwFieldText(settings().sysClk)));
    ahbField->setText(toQString(PrescalerFieldText(Prescaler::Ahb, ahb->currentIndex())));
    apb1Field->setText(toQString(PrescalerFieldText(Prescaler::Apb1, apb1->currentIndex())));
    apb2Field->setText(toQString(PrescalerFieldText(Prescaler::Apb2, apb2->currentIndex())));
    apb1Timers->setText(toQString(TimerMultiplierText(apb1->currentIndex())));
    apb2Timers->setText(toQString(TimerMultiplierText(apb2->currentIndex())));
    adcField->setText(toQString(PrescalerFieldText(Prescaler::Adc, adc->currentIndex())));
    if (usb)
        usbField->setText(toQString(UsbFieldText(usb->currentIndex())));
}

namespace {
void ShowReadout(QLabel* label, const Readout& readout) {
    label->setText(toQString(readout.text));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, readout.overLimit ? QColor(Qt::red) : QColor(Qt::black));
    label->setPalette(pal);
    label->setToolTip(toQString(readout.tip));
}
} // namespace

std::vector<std::pair<QLabel*, ClockSignal>> ClockDiagram::limitedReadouts() const {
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
    for (const auto& [label, signal] : limitedReadouts())
        label->setToolTip(toQString(LimitTip(m_f103, signal, false, 0)));
}

void ClockDiagram::showTree(const ClockTree& tree) {
    m_readouts.hseAtSwitch->setText(toQString(tree.hseAtSwitch));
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
}
