#include "pages/UsartPage.h"

#include "ProjectModel.h"
#include "pages/usart/BaudRateAdviceBox.h"
#include "project/Firmware.h"
#include "usart/UsartCode.h"
#include "widgets/CodeRoomSplitter.h"
#include "widgets/CodeView.h"
#include "widgets/ConflictLine.h"
#include "widgets/DiagramCanvas.h"
#include "widgets/InstanceList.h"
#include "widgets/TypedNumberBox.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Usart = vornesk::project::UsartPageSettings;
using vornesk::usart::Parity;
using vornesk::usart::StopBits;
using vornesk::usart::UsartSettings;
using vornesk::usart::WordLength;

// What the memo says while the project has no USART.
const char* const kNoUsart = "USART не используется: добавьте USART в список";

// "USART2, 115200 бод": the rate as typed, so a refused one shows as such.
QString UsartTitle(const Usart& u) {
    const QString name = toQString(vornesk::usart::UsartName(u.usart));
    return u.baudRate.empty() ? name : QStringLiteral("%1, %2 бод").arg(name, toQString(u.baudRate));
}

// Why the project's device cannot take USART `number` beside the USARTs of
// the list other than the one at `except`; empty when it can.
QString WhyNotUsart(const vornesk::project::Project& project, int number, int except) {
    for (std::size_t i = 0; i < project.usarts.size(); ++i)
        if (static_cast<int>(i) != except && project.usarts[i].usart == number)
            return QStringLiteral("%1 уже есть в списке").arg(toQString(vornesk::usart::UsartName(number)));
    const vornesk::firmware::Device& device = vornesk::project::ProjectDevice(project);
    if (number == 3 && vornesk::firmware::IsLowDensity(device))
        return QStringLiteral("У %1 нет USART3").arg(toQString(device.name));
    return {};
}

// The stop-bit buttons rb40..rb43, left to right.
constexpr std::array<StopBits, 4> kStops{StopBits::One, StopBits::Half, StopBits::Two, StopBits::OneAndHalf};
// The items of cbbParity, top to bottom.
constexpr std::array<Parity, 3> kParities{Parity::None, Parity::Even, Parity::Odd};

// What the frame holds, under the parity list. The longest of them is
// reserved on the diagram.
const char* const kFrameOfData = "Кадр: 8 бит данных";
const char* const kFrameWithParity = "Кадр: 8 бит данных + чётность";
const char* const kNoParityForNineBits = "Недоступен при 9 битах данных";

// What the CTS and RTS boxes switch; their tool tips add the pin of the chosen group.
const char* const kCtsHint = "Аппаратное управление потоком: передатчик ждёт низкого уровня на входе CTS "
                             "(USART_CR3_CTSE). Вход с подтяжкой к плюсу: без сигнала передача ждёт";
const char* const kRtsHint = "Аппаратное управление потоком: на выходе RTS низкий уровень, пока приемник "
                             "готов принять байт (USART_CR3_RTSE)";

// The right-hand groups end at x = 604 + 228 = 832 and the advice area at y = 348 + 104 = 452, so
// a wider column or a lower row needs a larger canvas.
constexpr QSize kDiagramSize(840, 458);
// Also spaces the two remap wires, so the remap panels at y 10 and 36 have to stay one row apart.
constexpr int kPinRowHeight = 26;
// Fixed rather than fitted to the text, because the pin wires start at the panel's right edge: 8 +
// 60 + 52 = 120 on the canvas.
constexpr QSize kPinPanelSize(52, 20);
const QColor kWireColour(0, 128, 0);

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint at, bool bold = false) {
    auto* label = named(new QLabel(text, parent), name);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    // The size is taken after the font is set, since bold text is wider. Callers that need a fixed
    // box, such as the clock and error read-outs, pass {0, 0} and set the geometry afterwards.
    label->adjustSize();
    label->move(at);
    return label;
}

// A small raised panel that shows one pin name.
QLabel* MakePinPanel(QWidget* parent, const char* name, const QString& pin, QPoint at) {
    auto* panel = named(new QLabel(pin, parent), name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAlignment(Qt::AlignCenter);
    panel->setGeometry(QRect(at, kPinPanelSize));
    return panel;
}

// Works for a button class whose constructor takes the text and then the parent, which is why
// LoneRadioButton has that signature. The button ends up as large as its text needs, and
// buildInterrupts() reads that size back.
template <class Button>
Button* MakeButton(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* button = named(new Button(text, parent), name);
    button->adjustSize();
    button->move(at);
    return button;
}

// rb36 and rb37 sit in different panels, each alone, so nothing makes them
// exclusive: their handlers clear the other one. A click selects such a button
// but, as in a group, never clears it.
class LoneRadioButton : public QRadioButton {
public:
    LoneRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
        // With auto-exclusion off, clearing the other button is left to the code: onPinsChosen(),
        // onUsartChosen() and showProject() set both states themselves.
        setAutoExclusive(false);
    }

protected:
    // Qt calls this on a click, and the base version toggles a checkable button. Without the
    // override a second click on the chosen button would leave neither pin group selected. When
    // the button is already checked nothing changes, so toggled() is not emitted either.
    void nextCheckState() override {
        if (!isChecked())
            setChecked(true);
    }
};

} // namespace

UsartPage::UsartPage(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("ts6"));

    auto* canvas = new DiagramCanvas;
    canvas->setDesignSize(kDiagramSize);
    canvas->setWireColor(kWireColour);
    buildPins(canvas);
    buildUsartBlock(canvas);
    buildClock(canvas);
    buildBaudRate(canvas);
    buildFrame(canvas);
    buildInterrupts(canvas);
    canvas->fitToText();
    m_advice->reserveRoomOn(canvas);
    showPinsOfUsart();

    auto* scroll = named(new QScrollArea, "scrollUsart");
    scroll->setWidget(canvas);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignCenter);
    m_memo = new CodeView(QStringLiteral("mmo7"));
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_diagram = scroll;
    m_usarts = new InstanceList(
        {.title = QStringLiteral("USART проекта"),
         .list = "lstUsarts",
         .add = "lstUsartsAdd",
         .remove = "lstUsartsRemove",
         .listTip = QStringLiteral("Каждый USART настраивается один раз. Страница показывает и меняет "
                                   "выбранный; в usart.c входят все по порядку списка"),
         .addTip = QStringLiteral("Добавить первый USART устройства, которого ещё нет в списке"),
         .removeTip = QStringLiteral("Удалить выбранный USART: его код и выводы больше не настраиваются"),
         .minimumCount = 0,
         .visibleRows = static_cast<int>(vornesk::project::kMaxUsarts),
         .buttonsBeside = false});
    // The list sits beside the memo it chooses the text of: the diagram keeps
    // its width, and the window its opening size.
    auto* bottom = new QWidget;
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_usarts, 0, Qt::AlignTop);
    row->addWidget(m_memo, 1);

    auto* splitter = new CodeRoomSplitter(scroll, bottom, m_memo, this);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({canvas->height() + 2, 200});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new ConflictLine(m_model, vornesk::project::PinPage::Usart, this));
    layout->addWidget(splitter);

    connect(m_usarts, &InstanceList::picked, this, [this](int index) {
        // A rate being typed is one step of the USART it was typed for.
        m_model.finishTyping();
        m_selected = index;
        showProject();
    });
    connect(m_usarts, &InstanceList::addClicked, this, &UsartPage::addUsart);
    connect(m_usarts, &InstanceList::removeClicked, this, &UsartPage::removeUsart);
    // A whole project opens on its first USART; undo and redo show the USART
    // they change.
    connect(&m_model, &ProjectModel::replaced, this, [this] {
        m_selected = m_model.project().usarts.empty() ? -1 : 0;
        showProject();
    });
    connect(&m_model, &ProjectModel::changed, this, [this](const Project& before, QObject* from) {
        if (from == this || before.usarts == m_model.project().usarts)
            return;
        m_selected = FollowedInstance(before.usarts, m_model.project().usarts, m_selected);
        showProject();
    });
    // The driver depends on the clock tree too: while the page is hidden it
    // is written when the page is shown.
    connect(&m_model, &ProjectModel::changed, this, [this](const Project& before) {
        // The firmware's clock page decides the bus clock the USART runs on.
        const Project& now = m_model.project();
        if (isVisible() && (before.clock != now.clock || before.firmware.clock != now.firmware.clock))
            generate();
    });
    m_selected = m_model.project().usarts.empty() ? -1 : 0;
    if (m_model.projectSet())
        showProject();
    else
        showList();
}

// Disconnecting by receiver removes what m_baud would call on this page. The link from finished to
// the model has another receiver and stays.
UsartPage::~UsartPage() {
    // Closing the window takes the focus from the baud-rate box, and an
    // editable combo then reports its text as picked. By that time the page
    // is half gone: no regeneration may run.
    m_baud->disconnect(this);
}

void UsartPage::buildPins(DiagramCanvas* canvas) {
    // The default pin group, with "Default" under it.
    auto* pins = new QFrame(canvas);
    pins->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pins->setGeometry(8, 8, 170, 150);
    const struct {
        const char* label;
        const char* panel;
        const char* signal;
    } rows[] = {{"lbl102", "pnl49", "TX"},
                {"lbl101", "pnl48", "RX"},
                {"lbl104", "pnl52", "CTS"},
                {"lbl103", "pnl51", "RTS"}};
    // CTS and RTS are used only where their box is ticked: the box sits on
    // the row between the pin and its wire.
    const struct {
        QCheckBox** box;
        const char* name;
        const char* what;
        bool Usart::*field;
    } flow[] = {{&m_cts, "chkCts", "управление потоком CTS", &Usart::cts},
                {&m_rts, "chkRts", "управление потоком RTS", &Usart::rts}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const int y = 10 + static_cast<int>(i) * kPinRowHeight;
        MakeLabel(pins, rows[i].label, QString::fromLatin1(rows[i].signal), {14, y + 2}, true);
        m_pinPanels[i] = MakePinPanel(pins, rows[i].panel, QString(), {60, y});
        int wireFrom = 60 + kPinPanelSize.width();
        if (i >= 2) {
            const auto& f = flow[i - 2];
            *f.box = MakeButton<QCheckBox>(pins, f.name, QStringLiteral("вкл"),
                                           {60 + kPinPanelSize.width() + 4, y});
            (*f.box)->setToolTip(QString::fromUtf8(i == 2 ? kCtsHint : kRtsHint));
            connectBox(*f.box, f.what, f.field);
            wireFrom = (*f.box)->x() + (*f.box)->width();
        }
        canvas->addWire(QLine(8 + wireFrom, 8 + y + 10, 210, 8 + y + 10));
    }
    m_defaultPins = MakeButton<LoneRadioButton>(pins, "rb36", QStringLiteral("Default"), {14, 118});
    m_defaultPins->setChecked(true);
    onChecked(m_defaultPins, this, [this] { onPinsChosen(vornesk::usart::UsartRemap::None); });

    // The remapped TX and RX of the chosen USART: its full remap, and for
    // USART3 its partial one in a second column. CTS and RTS are named in
    // the tool tips and the memo.
    m_remapGroup = new QFrame(canvas);
    m_remapGroup->setObjectName(QStringLiteral("pnl53"));
    m_remapGroup->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_remapGroup->setGeometry(8, 168, 170, 96);
    MakeLabel(m_remapGroup, "lbl106", QStringLiteral("TX"), {14, 12}, true);
    m_remapPanels[0] = MakePinPanel(m_remapGroup, "pnl55", QStringLiteral("PB6"), {60, 10});
    MakeLabel(m_remapGroup, "lbl105", QStringLiteral("RX"), {14, 38}, true);
    m_remapPanels[1] = MakePinPanel(m_remapGroup, "pnl54", QStringLiteral("PB7"), {60, 36});
    m_partialPanels[0] = MakePinPanel(m_remapGroup, "pnlPartialTx", QStringLiteral("PC10"), {116, 10});
    m_partialPanels[1] = MakePinPanel(m_remapGroup, "pnlPartialRx", QStringLiteral("PC11"), {116, 36});
    m_remapPins = MakeButton<LoneRadioButton>(m_remapGroup, "rb37", QStringLiteral("Remap"), {14, 66});
    onChecked(m_remapPins, this, [this] { onPinsChosen(vornesk::usart::UsartRemap::Full); });
    m_partialPins =
        MakeButton<LoneRadioButton>(m_remapGroup, "rbPartialRemap", QStringLiteral("Partial"), {98, 66});
    onChecked(m_partialPins, this, [this] { onPinsChosen(vornesk::usart::UsartRemap::Partial); });
    // These wires go with the group, so they are widgets rather than drawing.
    for (std::size_t i = 0; i < m_remapWires.size(); ++i) {
        auto* wire = new QWidget(canvas);
        wire->setAutoFillBackground(true);
        QPalette palette = wire->palette();
        palette.setColor(QPalette::Window, kWireColour);
        wire->setPalette(palette);
        m_remapWires[i] = wire;
    }
}

void UsartPage::buildUsartBlock(DiagramCanvas* canvas) {
    auto* block = new QFrame(canvas);
    block->setFrameStyle(QFrame::Box | QFrame::Plain);
    block->setGeometry(210, 8, 120, 256);
    block->setAutoFillBackground(true);
    m_usartNumber = new QComboBox(block);
    m_usartNumber->setObjectName(QStringLiteral("cbbUsartNumb"));
    // The item order is part of the logic: index + 1 is the USART number in onUsartChosen(), and
    // showProject() subtracts the one again.
    m_usartNumber->addItems({QStringLiteral("USART1"), QStringLiteral("USART2"), QStringLiteral("USART3")});
    m_usartNumber->setCurrentIndex(0);
    m_usartNumber->setGeometry(10, 10, 100, m_usartNumber->sizeHint().height());
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so showing a
    // project does not come back as an edit.
    connect(m_usartNumber, &QComboBox::activated, this, &UsartPage::onUsartChosen);
}

void UsartPage::buildClock(DiagramCanvas* canvas) {
    m_clockName = MakeLabel(canvas, "lbl110", QStringLiteral("PCLK2"), {352, 12}, true);
    m_clockText = MakeLabel(canvas, "lbl111", QStringLiteral("8MHz"), {0, 0});
    m_clockText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_clockText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_clockText->setGeometry(420, 10, 70, 20);
    m_clockOrigin = MakeLabel(canvas, "lbl80", QStringLiteral("От APB2 Prescaler"), {352, 34});
    MakeLabel(canvas, "lbl115", QStringLiteral("Задается на вкладке\n     \"Тактирование\""), {352, 54});
    // The clock enters the block through the clock switch.
    canvas->addPath({QPoint(352, 20), QPoint(340, 20), QPoint(340, 104), QPoint(330, 104)});
    canvas->addDot(QPoint(340, 104));

    m_clockOn = MakeButton<QCheckBox>(canvas, "chk24", QStringLiteral("Тактирование USART"), {352, 94});
    // Set before the connection below, like the other initial states: the handler would otherwise
    // call generate() while m_memo is still null.
    m_clockOn->setChecked(true);
    connect(m_clockOn, &QCheckBox::toggled, this, [this](bool on) {
        edit(QStringLiteral("тактирование USART"), [on](Usart& u) { u.clockOn = on; });
    });
    m_enableBitName = MakeLabel(canvas, "lbl112", QStringLiteral("USART1EN[0] ="), {372, 118});
    m_enableBit = MakeLabel(canvas, "lbl113", QStringLiteral("1"), {480, 118}, true);
}

void UsartPage::buildBaudRate(DiagramCanvas* canvas) {
    auto* group = new QGroupBox(QStringLiteral("Скорость обмена"), canvas);
    group->setObjectName(QStringLiteral("grp10"));
    group->setGeometry(342, 142, 250, 120);

    const QStringList rates{QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
                            QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("28800"),
                            QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("76800"),
                            QStringLiteral("115200")};
    m_baud = named(new TypedNumberBox(rates, 2, group), "cbb34");
    m_baud->setMaxVisibleItems(14);
    m_baud->setGeometry(10, 24, 100, m_baud->sizeHint().height());
    connect(m_baud, &TypedNumberBox::edited, this, [this] {
        m_model.type(this, QStringLiteral("скорость обмена"),
                     [typed = m_baud->currentText().toStdString(), selected = m_selected](Project& p) {
                         if (selected >= 0 && static_cast<std::size_t>(selected) < p.usarts.size())
                             p.usarts[static_cast<std::size_t>(selected)].baudRate = typed;
                     });
        showList();
        generate();
    });
    connect(m_baud, &TypedNumberBox::finished, &m_model, &ProjectModel::finishTyping);

    MakeLabel(group, "lbl107", QStringLiteral("USART_BRR="), {10, 56});
    m_brr = MakeLabel(group, "lbl108", QStringLiteral("0x0000"), {100, 56}, true);
    MakeLabel(group, "lbl81", QStringLiteral("Ошибка,%"), {10, 78});
    // The error can take 22 characters ("-0.0000222222222222221"): it gets a
    // row of its own, right-aligned under its caption.
    m_error = MakeLabel(group, "lbl114", QStringLiteral("0"), {0, 0}, true);
    m_error->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_error->setGeometry(10, 96, 230, 20);

    canvas->addWire(QLine(330, 194, 342, 194));

    // The advice and the reason a rate is refused share one place across the
    // bottom: only one of them is ever shown.
    const QRect adviceRoom(8, 348, 660, 104);
    m_baud->createMessageLabel(canvas, "lblBaudMessage")->setGeometry(adviceRoom);
    m_advice = new BaudRateAdviceBox(canvas);
    m_advice->setGeometry(adviceRoom);
    m_advice->hide();
    connect(m_advice, &BaudRateAdviceBox::rateApplied, this, [this](unsigned long baud) {
        edit(QStringLiteral("скорость обмена"), [baud](Usart& u) { u.baudRate = std::to_string(baud); });
        m_baud->setTypedText(QString::number(baud));
    });
    connect(m_advice, &BaudRateAdviceBox::busDividersApplied, this, [this](int ahb, int apb) {
        m_model.change(this, QStringLiteral("делители шин"), [ahb, apb, usart = shown().usart](Project& p) {
            p.clock.ahbDivider = ahb;
            (vornesk::usart::OnApb2(usart) ? p.clock.apb2Divider : p.clock.apb1Divider) = apb;
        });
        generate();
    });
}

void UsartPage::buildFrame(DiagramCanvas* canvas) {
    auto* word = new QGroupBox(QStringLiteral("Длина слова"), canvas);
    word->setObjectName(QStringLiteral("grp11"));
    word->setGeometry(604, 8, 228, 48);
    m_eightBits = MakeButton<QRadioButton>(word, "rb38", QStringLiteral("8 бит"), {10, 22});
    m_nineBits = MakeButton<QRadioButton>(word, "rb39", QStringLiteral("9 бит"), {110, 22});
    m_nineBits->setToolTip(QStringLiteral("9 бит данных — без контроля чётности: бит чётности занял бы "
                                          "десятый бит, а в кадре USART их не больше 9"));
    // The two buttons share a parent, so Qt makes them exclusive without a button group.
    m_eightBits->setChecked(true);
    for (QRadioButton* button : {m_eightBits, m_nineBits})
        onChecked(button, this, [this, nine = button == m_nineBits] {
            edit(QStringLiteral("длина слова"),
                 [nine](Usart& u) { u.wordLength = nine ? WordLength::Bits9 : WordLength::Bits8; });
        });

    // The word length stays the number of data bits; with parity the
    // generator sets M for the ninth bit the parity takes.
    auto* parity = new QGroupBox(QStringLiteral("Контроль чётности"), canvas);
    parity->setObjectName(QStringLiteral("grpParity"));
    parity->setGeometry(604, 62, 228, 70);
    m_parity = named(new QComboBox(parity), "cbbParity");
    // The items must stay in the order of kParities: the handler uses the list index to look up
    // the value, and showProject() searches the array to get the index back.
    m_parity->addItems(
        {QStringLiteral("Нет"), QStringLiteral("Чётный (even)"), QStringLiteral("Нечётный (odd)")});
    m_parity->setCurrentIndex(0);
    m_parity->setGeometry(10, 20, 150, m_parity->sizeHint().height());
    m_parity->setToolTip(QStringLiteral("Бит чётности передаётся после 8 бит данных, старшим битом кадра: "
                                        "кадр становится 9-битным (USART_CR1_M = 1). При 9 битах данных "
                                        "места для него нет"));
    connect(m_parity, &QComboBox::activated, this, [this](int index) {
        edit(QStringLiteral("чётность"),
             [parity = kParities.at(static_cast<std::size_t>(index))](Usart& u) { u.parity = parity; });
    });
    m_frame = MakeLabel(parity, "lblParityFrame", QString::fromUtf8(kFrameOfData), {0, 0});
    m_frame->setGeometry(10, 46, 208, 18);
    // The diagram keeps room for the wider of the two longest texts.
    const QString withParity = QString::fromUtf8(kFrameWithParity);
    const QString nineBits = QString::fromUtf8(kNoParityForNineBits);
    const QFontMetrics metrics = m_frame->fontMetrics();
    canvas->reserveText(m_frame, metrics.horizontalAdvance(withParity) > metrics.horizontalAdvance(nineBits)
                                     ? withParity
                                     : nineBits);

    auto* stop = new QGroupBox(QStringLiteral("Число стоп-битов"), canvas);
    stop->setObjectName(QStringLiteral("grp12"));
    stop->setGeometry(604, 138, 228, 48);
    // Same order as kStops, which is not numeric: 1, 0.5, 2, 1.5. The loops pair button and value
    // by index alone.
    const struct {
        const char* name;
        const char* text;
    } stopRows[] = {{"rb40", "1"}, {"rb41", "0.5"}, {"rb42", "2"}, {"rb43", "1.5"}};
    for (std::size_t i = 0; i < std::size(stopRows); ++i)
        m_stopBits[i] =
            MakeButton<QRadioButton>(stop, stopRows[i].name, QString::fromLatin1(stopRows[i].text),
                                     {10 + static_cast<int>(i) * 54, 22});
    // Index 2 is the button "2", so two stop bits are selected until a project is shown.
    m_stopBits[2]->setChecked(true);
    for (std::size_t i = 0; i < m_stopBits.size(); ++i)
        onChecked(m_stopBits[i], this, [this, stop = kStops[i]] {
            edit(QStringLiteral("число стоп-битов"), [stop](Usart& u) { u.stopBits = stop; });
        });

    auto* enable = new QGroupBox(QStringLiteral("Включить"), canvas);
    enable->setObjectName(QStringLiteral("grp15"));
    enable->setGeometry(604, 192, 228, 90);
    m_moduleOn = MakeButton<QCheckBox>(enable, "chk27", QStringLiteral("Модуль USART"), {10, 22});
    m_transmitterOn = MakeButton<QCheckBox>(enable, "chk28", QStringLiteral("Передатчик"), {10, 44});
    m_receiverOn = MakeButton<QCheckBox>(enable, "chk29", QStringLiteral("Приемник"), {10, 66});
    // The boxes are ticked first and connected by connectBox() afterwards, so these initial ticks
    // do not edit the project.
    for (QCheckBox* box : {m_moduleOn, m_transmitterOn, m_receiverOn})
        box->setChecked(true);
    connectBox(m_moduleOn, "модуль USART", &Usart::moduleOn);
    connectBox(m_transmitterOn, "передатчик USART", &Usart::transmitterOn);
    connectBox(m_receiverOn, "приемник USART", &Usart::receiverOn);

    // The frame settings act on the block: a bus over the clock read-outs.
    canvas->addPath({QPoint(604, 32), QPoint(596, 32), QPoint(596, 4), QPoint(300, 4), QPoint(300, 8)});
    // The bus at x = 596 serves the four groups. The branches leave at the middles of the first
    // three, for example 62 + 70 / 2 = 97 for parity, and at 256 for the last one.
    canvas->addWire(QLine(596, 32, 596, 256));
    for (const int y : {97, 162, 256})
        canvas->addWire(QLine(596, y, 604, y));
    // Dots mark the places where the line branches. At y = 256 the bus simply ends in a corner, so
    // it gets none.
    for (const int y : {32, 97, 162})
        canvas->addDot(QPoint(596, y));
}

void UsartPage::buildInterrupts(DiagramCanvas* canvas) {
    const QString rxneHint =
        QStringLiteral("Прерывание приходит, когда принятый байт готов в регистре USART_DR (бит RXNE в "
                       "USART_SR). То же прерывание приходит и при переполнении (бит ORE): следующий байт "
                       "пришёл раньше, чем был прочитан предыдущий");
    auto* rxnePanel = new QWidget(canvas);
    rxnePanel->setToolTip(rxneHint);
    m_rxneInterrupt = MakeButton<QCheckBox>(
        rxnePanel, "chk26", QStringLiteral("Разрешение прерывания от RXNE (принят байт данных)"), {0, 0});
    m_rxneInterrupt->setToolTip(rxneHint);
    // The panel is exactly as large as the check box, so this has to come after MakeButton() has
    // fitted the box to its text.
    rxnePanel->setGeometry(QRect(QPoint(8, 272), m_rxneInterrupt->size()));
    m_tcInterrupt = MakeButton<QCheckBox>(
        canvas, "chk25", QStringLiteral("Разрешение прерывания от TC   (передача завершена)"), {8, 296});
    auto* txeInterrupt = MakeButton<QCheckBox>(
        canvas, "chk30", QStringLiteral("Разрешение прерывания от TXE (регистр передачи пуст)"), {8, 320});
    txeInterrupt->setEnabled(false);
    txeInterrupt->setToolTip(
        QStringLiteral("Прерывание от TXE программа не настраивает: обработчик пишется для RXNE и TC"));
    connectBox(m_rxneInterrupt, "прерывание от RXNE", &Usart::rxneInterrupt);
    connectBox(m_tcInterrupt, "прерывание от TC", &Usart::tcInterrupt);
}

// Binds a check box to one bool of the settings through a pointer to member. The caption pointer
// is kept for the life of the connection and read at each toggle, so it must point to text that
// lasts, as the string literals of the callers do.
void UsartPage::connectBox(QCheckBox* box, const char* what, bool Usart::*field) {
    connect(box, &QCheckBox::toggled, this, [this, what, field](bool on) {
        edit(QString::fromUtf8(what), [field, on](Usart& u) { u.*field = on; });
    });
}

void UsartPage::edit(const QString& what, const std::function<void(Usart&)>& change) {
    m_model.change(this, what, [&change, selected = m_selected](Project& p) {
        if (selected >= 0 && static_cast<std::size_t>(selected) < p.usarts.size())
            change(p.usarts[static_cast<std::size_t>(selected)]);
    });
    showList();
    generate();
}

const UsartPage::Usart& UsartPage::shown() const {
    static const Usart kNone;
    const std::vector<Usart>& usarts = m_model.project().usarts;
    return m_selected >= 0 && static_cast<std::size_t>(m_selected) < usarts.size()
               ? usarts[static_cast<std::size_t>(m_selected)]
               : kNone;
}

void UsartPage::showList() {
    const Project& project = m_model.project();
    QStringList titles;
    for (const Usart& u : project.usarts)
        titles.append(UsartTitle(u));
    bool canAdd = false;
    for (int number = 1; number <= vornesk::usart::kUsartCount; ++number)
        canAdd = canAdd || WhyNotUsart(project, number, -1).isEmpty();
    m_usarts->setInstances(titles, m_selected, canAdd);
    showUsartChoices();
}

// The number list offers the USARTs the device has that no other USART of
// the list is: a taken one is greyed with the reason in its tool tip.
void UsartPage::showUsartChoices() {
    auto* items = qobject_cast<QStandardItemModel*>(m_usartNumber->model());
    for (int i = 0; i < m_usartNumber->count(); ++i) {
        const QString why = WhyNotUsart(m_model.project(), i + 1, m_selected);
        QStandardItem* item = items->item(i);
        item->setEnabled(why.isEmpty());
        item->setToolTip(why);
    }
}

void UsartPage::addUsart() {
    const Project& project = m_model.project();
    int number = 1;
    while (number <= vornesk::usart::kUsartCount && !WhyNotUsart(project, number, -1).isEmpty())
        ++number;
    if (number > vornesk::usart::kUsartCount)
        return;
    m_model.change(this, QStringLiteral("добавить USART"), [number](Project& p) {
        Usart added;
        added.usart = number;
        p.usarts.push_back(added);
    });
    m_selected = static_cast<int>(m_model.project().usarts.size()) - 1;
    showProject();
}

void UsartPage::removeUsart() {
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= m_model.project().usarts.size())
        return;
    m_model.change(this, QStringLiteral("удалить USART"),
                   [selected = m_selected](Project& p) { p.usarts.erase(p.usarts.begin() + selected); });
    m_selected = std::min(m_selected, static_cast<int>(m_model.project().usarts.size()) - 1);
    showProject();
}

void UsartPage::showProject() {
    showList();
    const Usart& s = shown();
    {
        const QSignalBlocker blockUsart(m_usartNumber);
        m_usartNumber->setCurrentIndex(s.usart - 1);
    }
    showPinChoice();
    showPinsOfUsart();
    m_baud->setTypedText(toQString(s.baudRate));
    setCheckedQuietly({{s.wordLength == WordLength::Bits8 ? m_eightBits : m_nineBits, true}});
    {
        const QSignalBlocker blockParity(m_parity);
        m_parity->setCurrentIndex(
            static_cast<int>(std::find(kParities.begin(), kParities.end(), s.parity) - kParities.begin()));
    }
    for (std::size_t i = 0; i < m_stopBits.size(); ++i)
        if (kStops[i] == s.stopBits)
            setCheckedQuietly({{m_stopBits[i], true}});
    setCheckedQuietly({{m_clockOn, s.clockOn},
                       {m_moduleOn, s.moduleOn},
                       {m_transmitterOn, s.transmitterOn},
                       {m_receiverOn, s.receiverOn},
                       {m_tcInterrupt, s.tcInterrupt},
                       {m_rxneInterrupt, s.rxneInterrupt},
                       {m_cts, s.cts},
                       {m_rts, s.rts}});
    generate();
}

void UsartPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The clock page may have changed the bus clock meanwhile, and the
    // export dialog or Справка the device, and with it the USARTs it has.
    showList();
    generate();
}

QString UsartPage::usartName() const {
    return toQString(vornesk::usart::UsartName(shown().usart));
}

bool UsartPage::usartRemap() const {
    return usartPins() != vornesk::usart::UsartRemap::None;
}

vornesk::usart::UsartRemap UsartPage::usartPins() const {
    return shown().remap;
}

// Another USART starts on its default pins: a remap names pins of one USART
// only. The same one chosen again keeps its choice; one the list holds
// already (or the device lacks) is refused, its item's tool tip says why.
void UsartPage::onUsartChosen(int index) {
    if (!WhyNotUsart(m_model.project(), index + 1, m_selected).isEmpty()) {
        const QSignalBlocker blockUsart(m_usartNumber);
        m_usartNumber->setCurrentIndex(shown().usart - 1);
        return;
    }
    edit(QStringLiteral("номер USART"), [usart = index + 1](Usart& u) {
        if (u.usart != usart)
            u.remap = vornesk::usart::UsartRemap::None;
        u.usart = usart;
    });
    showPinChoice();
    showPinsOfUsart();
}

void UsartPage::showPinChoice() {
    const vornesk::usart::UsartRemap remap = usartPins();
    setCheckedQuietly({{m_defaultPins, remap == vornesk::usart::UsartRemap::None},
                       {m_remapPins, remap == vornesk::usart::UsartRemap::Full},
                       {m_partialPins, remap == vornesk::usart::UsartRemap::Partial}});
    // A full remap of USART2 or USART3 moves CTS and RTS off the rows' pins.
    const vornesk::usart::UsartPinGroup& used = vornesk::usart::UsartPins(shown().usart, remap);
    m_cts->setToolTip(QString::fromUtf8(kCtsHint) + QStringLiteral(". Вывод: ") + toQString(used.cts.name()));
    m_rts->setToolTip(QString::fromUtf8(kRtsHint) + QStringLiteral(". Вывод: ") + toQString(used.rts.name()));
}

void UsartPage::showPinsOfUsart() {
    using vornesk::usart::UsartRemap;
    const int usart = shown().usart;
    const vornesk::usart::UsartPinGroup& pins = vornesk::usart::UsartPins(usart, UsartRemap::None);
    const std::array<vornesk::usart::UsartPin, 4> shown{pins.tx, pins.rx, pins.cts, pins.rts};
    for (std::size_t i = 0; i < m_pinPanels.size(); ++i)
        m_pinPanels[i]->setText(toQString(shown[i].name()));

    const vornesk::usart::UsartPinGroup& full = vornesk::usart::UsartPins(usart, UsartRemap::Full);
    const vornesk::usart::UsartPinGroup& partial = vornesk::usart::UsartPins(usart, UsartRemap::Partial);
    const bool hasPartial = vornesk::usart::HasRemap(usart, UsartRemap::Partial);
    const auto pinsText = [](const vornesk::usart::UsartPinGroup& g) {
        return QStringLiteral("TX %1, RX %2, CTS %3, RTS %4")
            .arg(toQString(g.tx.name()), toQString(g.rx.name()), toQString(g.cts.name()),
                 toQString(g.rts.name()));
    };
    m_remapPanels[0]->setText(toQString(full.tx.name()));
    m_remapPanels[1]->setText(toQString(full.rx.name()));
    m_remapPins->setToolTip(
        (hasPartial ? QStringLiteral("Полный ремапинг: ") : QStringLiteral("Ремапинг: ")) + pinsText(full));
    m_partialPanels[0]->setText(toQString(partial.tx.name()));
    m_partialPanels[1]->setText(toQString(partial.rx.name()));
    m_partialPins->setToolTip(QStringLiteral("Частичный ремапинг: ") + pinsText(partial));
    for (QWidget* shownOnUsart3 :
         {static_cast<QWidget*>(m_partialPins), static_cast<QWidget*>(m_partialPanels[0]),
          static_cast<QWidget*>(m_partialPanels[1])})
        shownOnUsart3->setVisible(hasPartial);

    const bool remap = vornesk::usart::HasRemap(usart, UsartRemap::Full);
    m_remapGroup->setVisible(remap);
    // The wires leave the group from its last column.
    const QLabel* last = hasPartial ? m_partialPanels[0] : m_remapPanels[0];
    const int x = m_remapGroup->x() + last->x() + last->width();
    for (std::size_t i = 0; i < m_remapWires.size(); ++i) {
        m_remapWires[i]->setGeometry(x, 168 + 20 + static_cast<int>(i) * kPinRowHeight, 210 - x, 1);
        m_remapWires[i]->setVisible(remap);
    }
}

// rb36, rb37 and the partial button clear each other: they are in no group.
void UsartPage::onPinsChosen(vornesk::usart::UsartRemap remap) {
    edit(QStringLiteral("выводы USART"), [remap](Usart& u) { u.remap = remap; });
    showPinChoice();
}

void UsartPage::showUsartClock(const UsartSettings& settings) {
    const bool apb2 = vornesk::usart::OnApb2(settings.usartNumber);
    m_clockName->setText(toQString(settings.clockName));
    m_clockOrigin->setText(apb2 ? QStringLiteral("От APB2 Prescaler") : QStringLiteral("От APB1 Prescaler"));
    m_clockOrigin->adjustSize();
    m_clockText->setText(toQString(settings.clockReadout));
    m_enableBitName->setText(usartName() + QStringLiteral("EN[0] = "));
    m_enableBitName->adjustSize();
}

void UsartPage::showFrame() {
    const Usart& s = shown();
    m_parity->setEnabled(vornesk::usart::FrameHolds(s.wordLength, Parity::Even));
    m_nineBits->setEnabled(vornesk::usart::FrameHolds(WordLength::Bits9, s.parity));
    const char* frame = s.parity != Parity::None            ? kFrameWithParity
                        : s.wordLength == WordLength::Bits8 ? kFrameOfData
                                                            : kNoParityForNineBits;
    m_frame->setText(QString::fromUtf8(frame));
}

void UsartPage::generate() {
    const Project& project = m_model.project();
    const Usart& usart = shown();
    m_diagram->setEnabled(!project.usarts.empty());
    const UsartSettings settings = vornesk::project::UsartSettingsOf(project, usart);
    showUsartClock(settings);
    showFrame();
    // A page that is off writes nothing, and says so.
    if (project.usarts.empty()) {
        // Nothing of the last USART's rate stays: no advice, no refusal.
        m_advice->hide();
        m_baud->showRefusal(QString());
        m_memo->setCode(QString::fromUtf8(kNoUsart));
        return;
    }

    const auto code = vornesk::usart::GenUsartCode(settings);
    // While the rate is refused the register read-outs keep the last usable
    // case, shown greyed so that they are not read as the typed rate's.
    for (QLabel* readout : {m_brr, m_error, m_enableBit})
        readout->setEnabled(code.ok());
    m_advice->setVisible(code.ok());
    if (!code) {
        // The register labels keep the last usable rate while the user types.
        const QString message = toQString(code.error());
        m_memo->setCode(message);
        m_baud->showRefusal(message);
        return;
    }
    m_baud->showRefusal(QString());
    m_brr->setText(toQString(code->baudRate.brrText));
    m_brr->adjustSize();
    m_error->setText(toQString(code->baudRate.errorText));
    m_advice->showAdvice(vornesk::project::TreeSettingsOf(project.clock), settings, code->baudRate);
    m_enableBit->setText(usart.clockOn ? QStringLiteral("1") : QStringLiteral("0"));
    m_memo->setLines(code->lines);
}
