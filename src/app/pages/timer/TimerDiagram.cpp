/*
 * Builds the timer page's drawing: the clock path across the top, and below it a band with the
 * timer's use and rate, the resulting settings and pins, and a stack with one page per use. The
 * constructor runs the build steps once; each creates widgets, places them and stores those needed
 * later in m_controls, through which they are reached afterwards. No step connects a signal or
 * computes a timer value, so the texts set here stay until other code replaces them. Positions are
 * fixed numbers that the wires repeat, so a moved block needs its wires moved too.
 */
#include "pages/timer/TimerDiagram.h"

#include "timer/TimerSettings.h"
#include "widgets/TypedNumberBox.h"
#include "widgets/Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The blocks below fill this area almost to its edge: the update block and the use pages both end
// at x = 1232, and the lowest boxes of the band at y = 448.
constexpr QSize kDiagramSize(1240, 452);
const QColor kWireColour(0, 128, 0);

// The height of the clock path's wire, and of the band under it.
constexpr int kPathY = 38;
// The top edge shared by the three columns of the band. Their boxes are placed relative to it, so
// changing it shifts the band as a whole, and the wire from the counter follows.
constexpr int kBandTop = 100;

// The parent owns the label, and its coordinates are relative to that parent: inside a block they
// count from the block's corner, not the diagram's.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& at, bool bold = false,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = named(new QLabel(text, parent), name);
    if (bold) {
        // font() gives a read-only reference, so a copy is made bold and set back.
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    label->setAlignment(alignment);
    // An empty rectangle means that a layout will place the label; a geometry set here would only
    // be overwritten by it.
    if (!at.isEmpty())
        label->setGeometry(at);
    return label;
}

// A block of the path: a plain box its captions and read-outs stand in.
QFrame* MakeBlock(QWidget* parent, const char* name, const QRect& at, const QString& tip) {
    auto* block = named(new QFrame(parent), name);
    block->setFrameStyle(QFrame::Box | QFrame::Plain);
    block->setGeometry(at);
    block->setToolTip(tip);
    return block;
}

// Without a rectangle the group is left for its container to size. The use pages rely on this, and
// also pass no parent because the stack adopts them.
QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& title, const QRect& at = {}) {
    auto* group = named(new QGroupBox(title, parent), name);
    if (!at.isEmpty())
        group->setGeometry(at);
    return group;
}

// Serves check boxes and radio buttons alike: the class needs only a constructor taking a text and
// a parent. The type is named at the call, since it cannot be deduced from the arguments.
template <class Button> Button* MakeButton(QWidget* parent, const char* name, const QString& text) {
    return named(new Button(text, parent), name);
}

// With items, the first becomes current at once. With an empty list, as for the timer and its
// pins, the current index stays -1 until entries are added.
QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items, const QString& tip) {
    auto* list = named(new QComboBox(parent), name);
    list->addItems(items);
    list->setToolTip(tip);
    return list;
}

// Both limits are inclusive, and the box clamps a value set from code to them.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int least, int most, const QString& tip) {
    auto* spin = named(new QSpinBox(parent), name);
    spin->setRange(least, most);
    spin->setToolTip(tip);
    // A number typed is one step once the box is left; its keys are not.
    spin->setKeyboardTracking(true);
    return spin;
}

// The input filter ICxF: how many samples at which rate must agree before an
// edge counts (RM0008, TIMx_CCMR1).
QStringList FilterItems() {
    // The order matters: the index of an item is the value of the four-bit ICxF field it
    // describes. Item 8 samples at fDTS/8 and wants 6 equal samples, so it delays an edge by about
    // 48 periods of fDTS, or 6 µs at 8 MHz.
    return {QStringLiteral("0: без фильтра"),     QStringLiteral("1: fCK_INT, N = 2"),
            QStringLiteral("2: fCK_INT, N = 4"),  QStringLiteral("3: fCK_INT, N = 8"),
            QStringLiteral("4: fDTS/2, N = 6"),   QStringLiteral("5: fDTS/2, N = 8"),
            QStringLiteral("6: fDTS/4, N = 6"),   QStringLiteral("7: fDTS/4, N = 8"),
            QStringLiteral("8: fDTS/8, N = 6"),   QStringLiteral("9: fDTS/8, N = 8"),
            QStringLiteral("10: fDTS/16, N = 5"), QStringLiteral("11: fDTS/16, N = 6"),
            QStringLiteral("12: fDTS/16, N = 8"), QStringLiteral("13: fDTS/32, N = 5"),
            QStringLiteral("14: fDTS/32, N = 6"), QStringLiteral("15: fDTS/32, N = 8")};
}

// Shared by the filter lists of the capture and the encoder page, which offer the same sixteen
// choices.
const QString kFilterTip = QStringLiteral(
    "Цифровой фильтр входа (ICxF): фронт засчитывается, когда N выборок подряд дают один уровень. "
    "Дребезг контактов и помехи тогда не считаются фронтами; цена — задержка на N выборок");

// Index 0 is active high and index 1 active low, the same as the value of the polarity bit (CCxP
// or CCxNP) named in the tooltips.
QStringList PolarityItems() {
    return {QStringLiteral("высокий"), QStringLiteral("низкий")};
}

} // namespace

// The design size is set before anything is placed, and fitToText() comes last, when every label
// and every reserved text exists. The build steps between them only fill their own members of
// m_controls, but buildUsePages() must add its pages in the order of the buttons made by
// buildUseAndRate().
TimerDiagram::TimerDiagram(QWidget* parent) : DiagramCanvas(parent) {
    setObjectName(QStringLiteral("timerDiagram"));
    setDesignSize(kDiagramSize);
    setWireColor(kWireColour);
    buildClockPath();
    buildUseAndRate();
    buildResult();
    buildPins();
    buildUsePages();
    drawWires();
    fitToText();
}

// Lays out the top row from left to right as the clock flows: bus, multiplier, timer, prescaler,
// counter, update event. Blocks sit around kPathY so that one straight wire can join them, with
// the name of a frequency above the wire and its value below. For example, TIMxCLK = 8 MHz with
// PSC = 7 gives CK_CNT = 1 MHz, and ARR = 999 then gives 1000 updates a second.
void TimerDiagram::buildClockPath() {
    Controls& c = m_controls;
    const QString busTip = QStringLiteral(
        "Шина, от которой тактируется таймер, и её делитель. Делитель задается на вкладке «Тактирование»");
    QFrame* bus = MakeBlock(this, "pnlTimerBus", {8, 10, 158, 56}, busTip);
    c.bus = MakeLabel(bus, "lblTimerBus", QStringLiteral("APB1 /1"), {6, 6, 146, 20}, true);
    c.pclk = MakeLabel(bus, "lblTimerPclk", QStringLiteral("PCLK1 = 8 МГц"), {6, 28, 146, 20});
    // The sample is longer than the opening text, because the value shown later may need more
    // room. The other reserveText() calls in this method serve the same purpose; a new, longer
    // format of a read-out needs a longer sample here.
    reserveText(c.pclk, QStringLiteral("PCLK2 = 281,25 кГц"));

    const QString twiceTip = QStringLiteral(
        "Правило ×2: когда делитель APB не 1, таймеры этой шины тактируются удвоенной частотой PCLK "
        "(TIMxCLK = 2 × PCLK); при делителе 1 — самой PCLK. Частота таймера поэтому может быть выше "
        "частоты его шины");
    // Centred on the wire: 28 high, starting 14 above kPathY. A QLabel is itself a QFrame, so the
    // box around the factor needs no separate block. As an example of the rule, an APB divider of
    // 2 with PCLK1 = 36 MHz gives a timer clock of 72 MHz.
    c.multiplier = MakeLabel(this, "lblTimerMultiplier", QStringLiteral("×1"), {184, kPathY - 14, 44, 28},
                             true, Qt::AlignCenter);
    c.multiplier->setFrameStyle(QFrame::Box | QFrame::Plain);
    c.multiplier->setToolTip(twiceTip);
    MakeLabel(this, "lblTimerClockName", QStringLiteral("TIMxCLK"), {236, kPathY - 22, 70, 18});
    c.timerClock = MakeLabel(this, "lblTimerClock", QStringLiteral("8 МГц"), {236, kPathY + 4, 144, 18});
    c.timerClock->setToolTip(QStringLiteral("Частота, от которой работает таймер: TIMxCLK"));
    reserveText(c.timerClock, QStringLiteral("≈1,23456789 МГц"));
    // Starts empty. It lies under the path and above the band, and its sample is the wording for a
    // divided bus, which is the case that needs the doubling explained.
    c.rule = MakeLabel(this, "lblTimerRule", QString(), {8, 72, 560, 20});
    c.rule->setToolTip(twiceTip);
    reserveText(c.rule,
                QStringLiteral("Делитель APB2 — 16, не 1: TIMxCLK = 2 × PCLK2 = 2 × ≈1,23456789 МГц"));

    QFrame* timer = MakeBlock(this, "pnlTimer", {384, 8, 170, 62},
                              QStringLiteral("Таймер, которого касаются настройки ниже"));
    // Created without entries, since which timers exist depends on the device. Until it is filled
    // there is no current timer.
    c.timer = MakeList(timer, "cbbTimer", {},
                       QStringLiteral("Таймер устройства. Занятый другой строкой "
                                      "списка или отсутствующий у устройства недоступен"));
    c.timer->setGeometry(8, 6, 154, 24);
    c.enableBit = MakeLabel(timer, "lblTimerEnable", QStringLiteral("RCC_APB1ENR_TIM2EN"), {8, 36, 154, 20});
    c.enableBit->setToolTip(QStringLiteral("Бит RCC, которым TIMx_Init включает тактирование таймера"));

    // The register holds the divider less one, which is why 65535, its largest 16-bit value,
    // stands for a division by 65536.
    QFrame* psc = MakeBlock(this, "pnlPsc", {582, 10, 124, 56},
                            QStringLiteral("Предделитель: счётчик считает с частотой TIMxCLK / (PSC + 1). "
                                           "PSC = 0 — без деления"));
    MakeLabel(psc, "lblPscCaption", QStringLiteral("Предделитель"), {6, 6, 112, 20}, true);
    c.psc = MakeLabel(psc, "lblPsc", QStringLiteral("PSC = 0"), {6, 28, 112, 20});
    reserveText(c.psc, QStringLiteral("PSC = 65535"));

    MakeLabel(this, "lblCounterClockName", QStringLiteral("CK_CNT"), {714, kPathY - 22, 70, 18});
    c.counterClock = MakeLabel(this, "lblCounterClock", QStringLiteral("8 МГц"), {714, kPathY + 4, 126, 18});
    c.counterClock->setToolTip(QStringLiteral("Частота счёта: CK_CNT = TIMxCLK / (PSC + 1)"));
    reserveText(c.counterClock, QStringLiteral("≈1,23456789 МГц"));

    // Counting up with ARR = 999 takes 1000 ticks per period, as 0 is counted too. Counting up and
    // down with the same ARR takes 1998, because neither end value is counted twice.
    QFrame* counter = MakeBlock(
        this, "pnlCounter", {842, 10, 130, 56},
        QStringLiteral("Счётчик CNT считает от 0 до ARR, затем начинает снова и дает событие обновления: "
                       "период — ARR + 1 тактов CK_CNT (при счёте вверх-вниз — 2 × ARR). ARR = 0 "
                       "останавливает счётчик: событий нет вовсе"));
    MakeLabel(counter, "lblCounterCaption", QStringLiteral("Счётчик CNT"), {6, 6, 118, 20}, true);
    c.arr = MakeLabel(counter, "lblArr", QStringLiteral("ARR = 0"), {6, 28, 118, 20});
    reserveText(c.arr, QStringLiteral("ARR = 65535"));

    MakeLabel(this, "lblTimerRateName", QStringLiteral("Обновление"), {978, kPathY - 22, 96, 18});
    c.updateRate = MakeLabel(this, "lblTimerRate", QStringLiteral("1 кГц"), {978, kPathY + 4, 100, 18});
    c.updateRate->setToolTip(QStringLiteral("Частота событий обновления: TIMxCLK / (PSC + 1) / (ARR + 1)"));
    reserveText(c.updateRate, QStringLiteral("≈6,99913 кГц"));

    // The two check boxes are independent: an update event may raise an interrupt, a DMA request,
    // both or neither.
    QFrame* update =
        MakeBlock(this, "pnlUpdate", {1082, 8, 150, 62}, QStringLiteral("Что делает событие обновления"));
    c.updateInterrupt = MakeButton<QCheckBox>(update, "chkTimerUpdateIrq", QStringLiteral("Прерывание UIE"));
    c.updateInterrupt->setGeometry(8, 6, 136, 22);
    c.updateInterrupt->setToolTip(
        QStringLiteral("Прерывание по каждому событию обновления (TIMx_DIER_UIE): генератор пишет "
                       "обработчик TIMx_IRQHandler, который сбрасывает флаг UIF"));
    c.updateDma = MakeButton<QCheckBox>(update, "chkTimerUpdateDma", QStringLiteral("Запрос DMA UDE"));
    c.updateDma->setGeometry(8, 32, 136, 22);
}

// Fills the left column: the four uses on top, the wanted rate under them, and the room for
// refusals at the bottom. The use buttons and the frequency/period buttons are exclusive
// separately because each set has its own group box as parent.
void TimerDiagram::buildUseAndRate() {
    Controls& c = m_controls;
    QGroupBox* use =
        MakeGroup(this, "grpTimerUse", QStringLiteral("Назначение таймера"), {8, kBandTop, 252, 140});
    auto* useRows = new QVBoxLayout(use);
    // The order of these rows is the index into c.uses and also the order of the pages in
    // buildUsePages(). A new use needs an entry here, a larger c.uses and a page at the same
    // position.
    const struct {
        const char* name;
        const char* text;
        const char* tip;
    } uses[] = {
        {"rbTimeBase", "Отсчёт времени",
         "Событие обновления с заданной частотой: периодическое прерывание или запрос DMA"},
        {"rbPwm", "ШИМ",
         "Широтно-импульсная модуляция на каналах таймера: одна частота, у каждого канала "
         "своё заполнение"},
        {"rbCapture", "Захват входа",
         "Измерение периода или длительности импульса сигнала на входе TI1 или TI2"},
        {"rbEncoder", "Энкодер", "Счёт импульсов квадратурного энкодера на входах TI1 и TI2"},
    };
    // The loop runs over c.uses, so the table above must have at least as many rows as that array.
    for (std::size_t i = 0; i < c.uses.size(); ++i) {
        c.uses[i] = MakeButton<QRadioButton>(use, uses[i].name, QString::fromUtf8(uses[i].text));
        c.uses[i]->setToolTip(QString::fromUtf8(uses[i].tip));
        useRows->addWidget(c.uses[i]);
    }
    // The first use matches the page a new stack shows, so button and page agree from the start.
    c.uses[0]->setChecked(true);

    c.rateGroup =
        MakeGroup(this, "grpTimerRate", QStringLiteral("Частота обновления"), {8, kBandTop + 146, 252, 92});
    auto* rate = new QGridLayout(c.rateGroup);
    c.byFrequency = MakeButton<QRadioButton>(c.rateGroup, "rbTimerFrequency", QStringLiteral("Частота"));
    c.byFrequency->setToolTip(QStringLiteral("Задать частоту событий обновления, в герцах"));
    c.byPeriod = MakeButton<QRadioButton>(c.rateGroup, "rbTimerPeriod", QStringLiteral("Период"));
    c.byPeriod->setToolTip(QStringLiteral("Задать период событий обновления, в секундах"));
    // Frequency is the opening choice, which fits the unit label below that starts as hertz.
    // Whoever changes the choice must change that label too, since nothing in this method links
    // them.
    c.byFrequency->setChecked(true);
    rate->addWidget(c.byFrequency, 0, 0);
    rate->addWidget(c.byPeriod, 0, 1);
    c.rate = named(new TypedNumberBox({QStringLiteral("1000")}, 0, c.rateGroup), "cbbTimerRate");
    c.rate->setToolTip(QStringLiteral(
        "Частота в герцах или период в секундах: цифры, дробная часть после точки или запятой "
        "(«0,01»). Решатель перебирает все PSC и подбирает ARR; если точной пары нет, выбирается ближайшая"));
    rate->addWidget(c.rate, 1, 0);
    c.rateUnit = MakeLabel(c.rateGroup, "lblTimerRateUnit", QStringLiteral("Гц"), {});
    rate->addWidget(c.rateUnit, 1, 1);

    // The refusal of the typed rate and that of any other typed setting share
    // one place: only one of them is ever shown.
    const QRect refusalRoom(8, kBandTop + 244, 252, 104);
    // The box makes its own message label, but as a child of the diagram, so the text can stand
    // below the rate group instead of inside it.
    m_rateMessage = c.rate->createMessageLabel(this, "lblTimerRateMessage");
    m_rateMessage->setGeometry(refusalRoom);
    c.refusal =
        MakeLabel(this, "lblTimerRefusal", QString(), refusalRoom, false, Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps characters such as "<" in a message from being taken for markup, which
    // QLabel would otherwise look for by itself.
    c.refusal->setTextFormat(Qt::PlainText);
    c.refusal->setWordWrap(true);
    // The label's own palette is copied and one role changed, so its other colours stay as they
    // were.
    QPalette red = c.refusal->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    c.refusal->setPalette(red);
    // Hidden at first, because it covers the same rectangle as the rate message.
    c.refusal->hide();
}

// Read-outs only: nothing in this group takes input. It shows what the integer registers really
// give, next to how far that is from the wish.
void TimerDiagram::buildResult() {
    Controls& c = m_controls;
    c.resultGroup =
        MakeGroup(this, "grpTimerResult", QStringLiteral("Что дают PSC и ARR"), {268, kBandTop, 292, 228});
    auto* form = new QFormLayout(c.resultGroup);
    c.realRate = MakeLabel(c.resultGroup, "lblTimerRealRate", QStringLiteral("1 кГц"), {});
    c.realRate->setToolTip(QStringLiteral("Частота, которую дают найденные PSC и ARR, точно"));
    // Signed: a wish of 1000 Hz met with 1001 Hz is +1000 ppm, and with 999 Hz it is -1000 ppm.
    c.ppm = MakeLabel(c.resultGroup, "lblTimerPpm", QStringLiteral("0 ppm"), {});
    c.ppm->setToolTip(
        QStringLiteral("Ошибка частоты в миллионных долях: (получено − задано) / задано × 10⁶"));
    // ARR = 999 gives 1000 steps, a little under 10 bits (log2 of 1000 is about 9.97), so one step
    // changes the duty by 0.1 %.
    c.pwmSteps = MakeLabel(c.resultGroup, "lblPwmSteps", QString(), {});
    c.pwmSteps->setToolTip(QStringLiteral(
        "Сколько разных значений заполнения даёт ARR: шагов ARR + 1, разрядность — log₂ шагов. Из равных по "
        "точности настроек для ШИМ выбирается та, где ARR больше"));
    c.whyNotExact =
        MakeLabel(c.resultGroup, "lblTimerWhy", QString(), {}, false, Qt::AlignLeft | Qt::AlignTop);
    c.whyNotExact->setWordWrap(true);
    c.whyNotExact->setToolTip(QStringLiteral("Почему точной настройки нет"));
    c.nextSettings = named(new QListWidget(c.resultGroup), "lstTimerSettings");
    // The list is for reference. Without selection and focus its rows cannot be mistaken for a
    // choice, and the Tab key passes it by.
    c.nextSettings->setSelectionMode(QAbstractItemView::NoSelection);
    c.nextSettings->setFocusPolicy(Qt::NoFocus);
    c.nextSettings->setToolTip(QStringLiteral("Следующие по точности настройки решателя, для справки"));
    // Room for about four lines of text plus 8 pixels for the frame; further rows scroll. The
    // height is taken from the font at construction and does not follow a later font change by
    // itself.
    c.nextSettings->setFixedHeight(c.nextSettings->fontMetrics().height() * 4 + 8);
    form->addRow(QStringLiteral("Частота:"), c.realRate);
    form->addRow(QStringLiteral("Ошибка:"), c.ppm);
    form->addRow(QStringLiteral("ШИМ:"), c.pwmSteps);
    // A row without a caption spans both columns of the form, which gives the wrapped explanation
    // the full width.
    form->addRow(c.whyNotExact);
    form->addRow(MakeLabel(c.resultGroup, "lblTimerNextCaption", QStringLiteral("Следующие настройки:"), {}));
    form->addRow(c.nextSettings);
}

// Starts at kBandTop + 234, 6 below the end of the result group, and keeps its width so the two
// form one column.
void TimerDiagram::buildPins() {
    Controls& c = m_controls;
    QGroupBox* pins =
        MakeGroup(this, "grpTimerPins", QStringLiteral("Выводы"), {268, kBandTop + 234, 292, 114});
    auto* rows = new QVBoxLayout(pins);
    // One list for all signals instead of one per pin, because a remap moves the whole timer at
    // once. It is empty until the mappings of a timer are added.
    c.mapping = MakeList(pins, "cbbTimerPins", {},
                         QStringLiteral("Где выводы таймера: без ремапа или с ремапом поля AFIO_MAPR. "
                                        "Ремап переносит сразу все сигналы таймера"));
    rows->addWidget(c.mapping);
    c.pinList = MakeLabel(pins, "lblTimerPinList", QString(), {}, false, Qt::AlignLeft | Qt::AlignTop);
    c.pinList->setWordWrap(true);
    c.pinList->setToolTip(QStringLiteral("Выводы сигналов, которые использует назначение таймера"));
    // The stretch gives the label the remaining height, so a longer list of pins can wrap
    // downwards.
    rows->addWidget(c.pinList, 1);
}

// Only one page is visible at a time, but all four are built now, so every pointer in m_controls
// is valid whichever use is selected.
void TimerDiagram::buildUsePages() {
    Controls& c = m_controls;
    c.usePages = named(new QStackedWidget(this), "stkTimerUse");
    c.usePages->setGeometry(568, kBandTop, 664, 348);
    // Pages are addressed by position: 0 time base, 1 PWM, 2 capture, 3 encoder, the same as the
    // index in c.uses.
    c.usePages->addWidget(buildTimeBasePage());
    c.usePages->addWidget(buildPwmPage());
    c.usePages->addWidget(buildCapturePage());
    c.usePages->addWidget(buildEncoderPage());
}

// Has nothing to set: the use needs only the rate and the update check boxes, which stand outside
// the stack. Like the other pages it is created without a parent and is owned by the stack once
// added.
QWidget* TimerDiagram::buildTimeBasePage() {
    QGroupBox* page = MakeGroup(nullptr, "grpTimeBase", QStringLiteral("Отсчёт времени"));
    auto* rows = new QVBoxLayout(page);
    QLabel* note = MakeLabel(
        page, "lblTimeBaseNote",
        QStringLiteral("Каналы не используются: счётчик отсчитывает период и дает событие обновления. "
                       "По нему — прерывание (UIE) с обработчиком или запрос DMA (UDE)."),
        {}, false, Qt::AlignLeft | Qt::AlignTop);
    note->setWordWrap(true);
    rows->addWidget(note);
    rows->addStretch();
    return page;
}

// One grid holds the page: modes in row 0, headings in row 1, channels 1 to 4 in rows 2 to 5, dead
// time in row 6, the MOE note in row 7 and a stretch in row 8. Another channel row would push the
// last three down, and their row numbers are written out.
QWidget* TimerDiagram::buildPwmPage() {
    Controls& c = m_controls;
    QGroupBox* page = MakeGroup(nullptr, "grpPwm", QStringLiteral("ШИМ"));
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(6);

    auto* modes = new QHBoxLayout;
    c.edgeAligned = MakeButton<QRadioButton>(page, "rbEdgeAligned", QStringLiteral("По фронту"));
    c.edgeAligned->setToolTip(QStringLiteral("Счёт вверх: период ARR + 1 тактов, импульсы выровнены по "
                                             "началу периода"));
    c.centreAligned = MakeButton<QRadioButton>(page, "rbCentreAligned", QStringLiteral("По центру"));
    c.centreAligned->setToolTip(QStringLiteral(
        "Счёт вверх-вниз (CMS = 01): период 2 × ARR тактов, импульсы симметричны относительно середины "
        "периода — меньше гармоник, удобно для двигателей"));
    c.pwmMode1 = MakeButton<QRadioButton>(page, "rbPwmMode1", QStringLiteral("Режим 1"));
    c.pwmMode1->setToolTip(QStringLiteral("OCxM = 110: выход активен, пока CNT < CCRx"));
    c.pwmMode2 = MakeButton<QRadioButton>(page, "rbPwmMode2", QStringLiteral("Режим 2"));
    c.pwmMode2->setToolTip(QStringLiteral("OCxM = 111: выход активен, пока CNT ≥ CCRx — обратный режиму 1"));
    // All four radio buttons share the page as parent, so without these groups Qt would make them
    // exclusive together, and choosing a mode would clear the alignment.
    auto* alignment = new QButtonGroup(page);
    alignment->addButton(c.edgeAligned);
    alignment->addButton(c.centreAligned);
    auto* mode = new QButtonGroup(page);
    mode->addButton(c.pwmMode1);
    mode->addButton(c.pwmMode2);
    c.edgeAligned->setChecked(true);
    c.pwmMode1->setChecked(true);
    modes->addWidget(MakeLabel(page, "lblPwmAlignment", QStringLiteral("Выравнивание:"), {}));
    modes->addWidget(c.edgeAligned);
    modes->addWidget(c.centreAligned);
    modes->addSpacing(16);
    modes->addWidget(c.pwmMode1);
    modes->addWidget(c.pwmMode2);
    modes->addStretch();
    // The span runs across the whole table, so the width of this line is not forced on the first
    // column.
    grid->addLayout(modes, 0, 0, 1, 9);

    const char* headers[] = {"Канал", "Заполнение, %", "Активный", "CCR",
                             "Вывод", "Дополнит.",     "Активный", "Вывод"};
    // Same length and order as the headings above. The channel loop places its widgets in the same
    // columns, so the two must be changed together.
    const int headerColumns[] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (std::size_t i = 0; i < std::size(headers); ++i)
        grid->addWidget(new QLabel(QString::fromUtf8(headers[i]), page), 1, headerColumns[i]);

    const QStringList duties{QStringLiteral("0"),  QStringLiteral("10"), QStringLiteral("25"),
                             QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("90"),
                             QStringLiteral("100")};
    // Fills every row alike, including the parts channel 4 does not have; those are hidden
    // afterwards, which keeps the loop free of special cases.
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
        ChannelRow& row = c.channels[i];
        const int n = static_cast<int>(i) + 1;
        // Appends the channel number to a stem, giving "chkPwmCh1" for the first row. The
        // complementary widgets use stems with an N, so "chkPwmChN1" stays distinct.
        const auto name = [n](const char* stem) {
            return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(n);
        };
        row.used = new QCheckBox(QStringLiteral("CH%1").arg(n), page);
        row.used->setObjectName(name("chkPwmCh"));
        row.used->setToolTip(QStringLiteral("Выход ШИМ на канале %1 (CC%1E)").arg(n));
        row.duty = new TypedNumberBox(duties, 3, page);
        row.duty->setObjectName(name("cbbPwmDuty"));
        // At 1000 steps, a duty of 25 % gives CCR = 250, and in mode 1 the output is active for
        // counts 0 to 249. With few steps the duty is coarser, which is why the value reached has
        // its own column.
        row.duty->setToolTip(
            QStringLiteral(
                "Заполнение в процентах, от 0 до 100, до трёх знаков после запятой. CCR%1 = заполнение × "
                "шагов ШИМ; сколько получилось на деле — в колонке CCR")
                .arg(n));
        row.duty->setMinimumContentsLength(5);
        row.polarity = new QComboBox(page);
        row.polarity->setObjectName(name("cbbPwmPolarity"));
        row.polarity->addItems(PolarityItems());
        row.polarity->setToolTip(QStringLiteral("Активный уровень выхода CH%1: низкий — CC%1P = 1").arg(n));
        row.ccr = new QLabel(page);
        row.ccr->setObjectName(name("lblPwmCcr"));
        row.ccr->setToolTip(QStringLiteral("Значение CCR%1 и заполнение, которое оно даёт").arg(n));
        row.pin = new QLabel(page);
        row.pin->setObjectName(name("lblPwmPin"));
        row.pin->setToolTip(QStringLiteral("Вывод CH%1 при выбранном ремапе").arg(n));
        row.complementary = new QCheckBox(QStringLiteral("CH%1N").arg(n), page);
        row.complementary->setObjectName(name("chkPwmChN"));
        row.complementary->setToolTip(
            QStringLiteral(
                "Дополнительный (инверсный) выход CH%1N (CC%1NE), с мёртвым временем между ним и CH%1: "
                "для полумоста")
                .arg(n));
        row.complementaryPolarity = new QComboBox(page);
        row.complementaryPolarity->setObjectName(name("cbbPwmNPolarity"));
        row.complementaryPolarity->addItems(PolarityItems());
        row.complementaryPolarity->setToolTip(
            QStringLiteral("Активный уровень выхода CH%1N: низкий — CC%1NP = 1").arg(n));
        row.complementaryPin = new QLabel(page);
        row.complementaryPin->setObjectName(name("lblPwmPinN"));
        row.complementaryPin->setToolTip(QStringLiteral("Вывод CH%1N при выбранном ремапе").arg(n));
        // n starts at 1, and rows 0 and 1 are taken by the modes and the headings, so CH1 lands in
        // row 2.
        const int r = n + 1;
        grid->addWidget(row.used, r, 0);
        grid->addWidget(row.duty, r, 1);
        grid->addWidget(row.polarity, r, 2);
        grid->addWidget(row.ccr, r, 3);
        grid->addWidget(row.pin, r, 4);
        grid->addWidget(row.complementary, r, 5);
        grid->addWidget(row.complementaryPolarity, r, 6);
        grid->addWidget(row.complementaryPin, r, 7);
    }
    // CH4 has no complementary output on any timer.
    const ChannelRow& fourth = c.channels.back();
    for (QWidget* none :
         {static_cast<QWidget*>(fourth.complementary), static_cast<QWidget*>(fourth.complementaryPolarity),
          static_cast<QWidget*>(fourth.complementaryPin)})
        none->hide();
    // Spare width goes to the CCR column, whose text holds both a register value and the duty it
    // gives.
    grid->setColumnStretch(3, 1);

    // One dead time for the whole timer, since BDTR has a single DTG field for all CHx/CHxN pairs.
    // It therefore stands under the table and not in each row.
    auto* dead = new QHBoxLayout;
    dead->addWidget(MakeLabel(page, "lblDeadTimeCaption", QStringLiteral("Мёртвое время, нс:"), {}));
    c.deadTime = new TypedNumberBox({QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("250"),
                                     QStringLiteral("500"), QStringLiteral("1000")},
                                    0, page);
    c.deadTime->setObjectName(QStringLiteral("cbbDeadTime"));
    c.deadTime->setMinimumContentsLength(6);
    c.deadTime->setToolTip(QStringLiteral(
        "Пауза между выключением одного выхода пары CHx/CHxN и включением другого, в наносекундах: "
        "чтобы ключи полумоста не были открыты вместе. Записывается в поле DTG регистра BDTR, в одной из "
        "четырёх его кодировок; реальное значение — справа"));
    dead->addWidget(c.deadTime);
    // Shown beside the wish because DTG can express only certain steps, so the time reached may
    // differ from the time typed.
    c.deadTimeReal = MakeLabel(page, "lblDeadTime", QString(), {});
    c.deadTimeReal->setToolTip(QStringLiteral("Мёртвое время, которое даёт DTG, и сам DTG"));
    dead->addWidget(c.deadTimeReal, 1);
    grid->addLayout(dead, 6, 0, 1, 9);
    // A fixed note rather than a control: the bit is a condition for any output of these timers,
    // not a choice.
    c.moe = MakeLabel(page, "lblMoe",
                      QStringLiteral("MOE = 1: без этого бита BDTR выходы таймера с дополнительными выходами "
                                     "ничего не выводят"),
                      {}, false, Qt::AlignLeft | Qt::AlignTop);
    c.moe->setWordWrap(true);
    c.moe->setToolTip(QStringLiteral(
        "У TIM1, TIM8 и TIM15–TIM17 выходы включает ещё и главный бит MOE (TIMx_BDTR): пока он 0, "
        "выходы в безопасном состоянии, даже если канал настроен. TIMx_Init его ставит"));
    grid->addWidget(c.moe, 7, 0, 1, 9);
    // The empty last row takes the spare height, so the rows above stay together at the top.
    grid->setRowStretch(8, 1);
    return page;
}

// Lays out the settings for measuring a signal in the order of the decisions: input, quantity,
// edge, counting speed, filter, interrupt. The last row is a read-out of the range that can be
// measured.
QWidget* TimerDiagram::buildCapturePage() {
    Controls& c = m_controls;
    QGroupBox* page = MakeGroup(nullptr, "grpCapture", QStringLiteral("Захват входа"));
    auto* form = new QFormLayout(page);
    c.captureChannel =
        MakeList(page, "cbbCaptureChannel", {QStringLiteral("CH1 (TI1)"), QStringLiteral("CH2 (TI2)")},
                 QStringLiteral("Вход, на который подается измеряемый сигнал"));
    form->addRow(QStringLiteral("Вход:"), c.captureChannel);
    // These two are the only radio buttons directly on this page, so sharing its parent makes them
    // exclusive and no button group is needed, unlike on the PWM page.
    auto* measure = new QHBoxLayout;
    c.capturePeriod = MakeButton<QRadioButton>(page, "rbCapturePeriod", QStringLiteral("Период"));
    c.capturePeriod->setToolTip(
        QStringLiteral("Время между двумя фронтами одного вида: CCR выбранного канала"));
    c.capturePulse =
        MakeButton<QRadioButton>(page, "rbCapturePulse", QStringLiteral("Длительность импульса"));
    c.capturePulse->setToolTip(QStringLiteral(
        "Режим входа ШИМ: один канал захватывает период, другой — длительность импульса; счётчик "
        "сбрасывается каждым фронтом (режим ведомого reset)"));
    c.capturePeriod->setChecked(true);
    measure->addWidget(c.capturePeriod);
    measure->addWidget(c.capturePulse);
    measure->addStretch();
    form->addRow(QStringLiteral("Измерять:"), measure);
    // Index 0 is the rising edge and index 1 the falling one, in line with the CCxP bit named in
    // the tooltip.
    c.captureEdge =
        MakeList(page, "cbbCaptureEdge", {QStringLiteral("По фронту"), QStringLiteral("По спаду")},
                 QStringLiteral("Какой перепад сигнала захватывает счётчик (CCxP)"));
    form->addRow(QStringLiteral("Перепад:"), c.captureEdge);
    // Set directly instead of through a wanted rate, since here the prescaler trades range against
    // resolution. The limits are those of the 16-bit PSC register.
    c.capturePrescaler =
        MakeSpin(page, "seCapturePrescaler", 0, 65535,
                 QStringLiteral("PSC: счётчик считает с частотой TIMxCLK / (PSC + 1), ARR = 0xFFFF. Больше "
                                "PSC — медленнее сигнал, который можно измерить, но грубее отсчёт"));
    form->addRow(QStringLiteral("Предделитель PSC:"), c.capturePrescaler);
    c.captureFilter = MakeList(page, "cbbCaptureFilter", FilterItems(), kFilterTip);
    form->addRow(QStringLiteral("Фильтр:"), c.captureFilter);
    c.captureInterrupt =
        MakeButton<QCheckBox>(page, "chkCaptureIrq", QStringLiteral("Прерывание захвата (CCxIE)"));
    c.captureInterrupt->setToolTip(
        QStringLiteral("Прерывание по каждому захвату: обработчик сохраняет значение CCR"));
    form->addRow(c.captureInterrupt);
    // With an 8 MHz timer clock and PSC = 7 a count lasts 1 µs, so the range runs from 2 µs for
    // two counts to 65.536 ms for a full turn of 65536 counts.
    c.captureRange = MakeLabel(page, "lblCaptureRange", QString(), {});
    c.captureRange->setWordWrap(true);
    c.captureRange->setToolTip(QStringLiteral(
        "Самый медленный сигнал — один оборот счётчика (65536 отсчётов), самый быстрый — два отсчёта"));
    form->addRow(QStringLiteral("Измеримо:"), c.captureRange);
    return page;
}

// Here the signal itself drives the counter, so the page asks for counts per revolution and has no
// prescaler or rate of its own.
QWidget* TimerDiagram::buildEncoderPage() {
    Controls& c = m_controls;
    QGroupBox* page = MakeGroup(nullptr, "grpEncoder", QStringLiteral("Энкодер"));
    auto* form = new QFormLayout(page);
    // The index is not the SMS value: item 0 stands for 010 and item 1 for 001. Code that writes
    // the field has to map the two.
    c.encoderMode =
        MakeList(page, "cbbEncoderMode",
                 {QStringLiteral("По фронтам TI1 (SMS = 010)"), QStringLiteral("По фронтам TI2 (SMS = 001)"),
                  QStringLiteral("По фронтам TI1 и TI2, ×4 (SMS = 011)")},
                 QStringLiteral("На фронтах какого входа считать, по уровню другого выбирая направление; "
                                "по обоим — четыре отсчёта на каждую метку диска"));
    form->addRow(QStringLiteral("Режим:"), c.encoderMode);
    // The limits come from the timer settings, so the box and the code using that range cannot
    // drift apart. A disc with 100 marks read in the ×4 mode gives 400 counts, hence ARR = 399.
    c.countsPerRevolution =
        MakeSpin(page, "seCountsPerRevolution", static_cast<int>(vornesk::timer::kCountsPerRevolution.min),
                 static_cast<int>(vornesk::timer::kCountsPerRevolution.max),
                 QStringLiteral("Отсчётов на оборот: ARR = отсчётов − 1, счётчик возвращается к 0 раз за "
                                "оборот. В режиме 3 это четыре отсчёта на метку"));
    form->addRow(QStringLiteral("Отсчётов на оборот:"), c.countsPerRevolution);
    // Inverting one of the two inputs swaps the apparent order of their edges, and that alone
    // reverses the direction; inverting both would cancel out.
    c.encoderInvert =
        MakeButton<QCheckBox>(page, "chkEncoderInvert", QStringLiteral("Считать в обратную сторону"));
    c.encoderInvert->setToolTip(
        QStringLiteral("CC1P = 1: вход TI1 инвертирован, направление счёта обратное"));
    form->addRow(c.encoderInvert);
    c.encoderFilter = MakeList(page, "cbbEncoderFilter", FilterItems(), kFilterTip);
    form->addRow(QStringLiteral("Фильтр:"), c.encoderFilter);
    return page;
}

// Each wire runs from the right edge of one block to the left edge of the next, as written in
// buildClockPath(): the bus block starts at 8 and is 158 wide, so its wire begins at 166. The
// numbers are copies, not references, and have to be changed along with the blocks.
void TimerDiagram::drawWires() {
    // APBx → ×1/×2 → TIMxCLK → the timer's enable → PSC → CK_CNT → CNT → the update.
    addWire(QLine(166, kPathY, 184, kPathY));
    // One piece from the multiplier to the timer block, passing between the TIMxCLK caption and
    // its value. The wire from the prescaler at 706 to the counter at 842 does the same for
    // CK_CNT.
    addWire(QLine(228, kPathY, 384, kPathY));
    addWire(QLine(554, kPathY, 582, kPathY));
    addWire(QLine(706, kPathY, 842, kPathY));
    addWire(QLine(972, kPathY, 1082, kPathY));
    // The counter drives the channels of the use below it.
    addPath({QPoint(907, 66), QPoint(907, kBandTop)});
}
