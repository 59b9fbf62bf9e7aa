#include "pages/ClockPage.h"

#include "ProjectModel.h"
#include "clock/ClockFields.h"
#include "clock/InitClk.h"
#include "pages/clock/ClockDiagram.h"
#include "pages/clock/ClockDiagramDriver.h"
#include "pages/clock/ClockSolverDialog.h"
#include "project/ProjectLimits.h"
#include "text/NumberText.h"
#include "widgets/CodeView.h"
#include "widgets/ConflictLine.h"
#include "widgets/ElidedLinesLabel.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace vornesk::clock;

namespace {

const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
// The ground of the diagram's read-outs.
const QColor kReadoutLight(248, 248, 248);

// The tool button's picture: a page of code, its lines indented as a
// function's body is. Drawn without text, so it loads no font of its own.
QIcon GenerateIcon() {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(3, 1, 14, 18);
    painter.setPen(QPen(QColor(0, 110, 0), 2));
    const struct {
        int indent;
        int length;
    } lines[] = {{0, 8}, {3, 7}, {3, 5}, {3, 8}, {0, 3}};
    for (int i = 0; i < static_cast<int>(std::size(lines)); ++i) {
        const int y = 4 + i * 3;
        // drawLine paints both end points, hence the -1. The widest row, {3, 8}, runs from x = 9
        // to x = 16, just inside the frame's right edge at 17; the rows stand at y = 4, 7, 10, 13
        // and 16, above the bottom edge at 19.
        painter.drawLine(6 + lines[i].indent, y, 6 + lines[i].indent + lines[i].length - 1, y);
    }
    return QIcon(pixmap);
}

} // namespace

ClockPage::ClockPage(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("tsCLK"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar comes first because it creates m_device and m_autoGenerate: chosen() reads the
    // one, and the connection to the other further down needs it to exist.
    layout->addWidget(buildToolBar());

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("spl3"));
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    // The diagram panel holds both trees on top of each other and takes the
    // size of the one shown; the STM32F103xx tree covers the STM32F100xx one.
    // A window too small for it scrolls it; a larger one shows it centred.
    m_diagramScroll = named(new QScrollArea(m_splitter), "scrollClock");
    m_diagramScroll->setFrameShape(QFrame::NoFrame);
    m_diagramScroll->setAlignment(Qt::AlignCenter);
    // The splitter's children cannot be collapsed, so this is the least height that dragging the
    // handle can leave to the diagram.
    m_diagramScroll->setMinimumHeight(40);
    m_diagramPanel = new QWidget;
    m_diagramPanel->setObjectName(QStringLiteral("pnl8"));
    m_diagramPanel->setAutoFillBackground(true);
    QPalette pal = m_diagramPanel->palette();
    pal.setColor(QPalette::Window, kMoneyGreen);
    m_diagramPanel->setPalette(pal);

    // The STM32F103xx tree is built when its line is first chosen.
    m_f100 = new ClockDiagram(false, m_diagramPanel);
    m_diagramPanel->setFixedSize(m_f100->size());
    // The panel was made without a parent; the scroll area takes ownership of it here. It keeps
    // the fixed size set above, as the area is not told to resize its widget.
    m_diagramScroll->setWidget(m_diagramPanel);

    // Under the diagram, over the memo: the limits the clock breaks, one a
    // line, red on light like a read-out over its limit, whatever the palette
    // (red on a dark window would hardly read). Shown, it takes its lines from
    // the memo; hidden, the page is laid out as without it.
    auto* memoPane = new QWidget(m_splitter);
    auto* memoLayout = new QVBoxLayout(memoPane);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->setSpacing(0);
    m_limitBreaches = named(new ElidedLinesLabel(memoPane), "limitBreaches");
    m_limitBreaches->setContentsMargins(6, 3, 6, 3);
    m_limitBreaches->setAutoFillBackground(true);
    QPalette red = m_limitBreaches->palette();
    red.setColor(QPalette::Window, kReadoutLight);
    red.setColor(QPalette::WindowText, Qt::red);
    m_limitBreaches->setPalette(red);
    m_limitBreaches->hide();
    memoLayout->addWidget(m_limitBreaches);
    memoLayout->addWidget(new ConflictLine(m_model, vornesk::project::PinPage::Clock, memoPane));
    m_memo = new CodeView(QStringLiteral("mmo4"), memoPane);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoLayout->addWidget(m_memo);
    // Both panes are already children of the splitter; adding them again moves each to the end,
    // which settles the order as diagram 0, memo 1. The stretch factors here and the sizes in
    // showDeviceLine() rely on those indexes.
    m_splitter->addWidget(m_diagramScroll);
    m_splitter->addWidget(memoPane);
    // Extra height of the window goes to the memo, while the diagram keeps its own.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({m_f100->height(), 1000});

    // Only the diagram that exists now is connected; the other gets its handlers in f103Diagram(),
    // so neither is connected twice.
    connectDiagram(m_f100);
    // The handler only stores the flag. The memo keeps its text until a later step writes it, such
    // as the next setClk().
    connect(m_autoGenerate, &QCheckBox::toggled, this, [this](bool on) {
        edit(QStringLiteral("автогенерация"), [on](Clock& c) { c.autoGenerate = on; });
    });
    m_model.follow(
        this,
        [](const vornesk::project::Project& before, const vornesk::project::Project& now) {
            // Without this filter a change elsewhere in the project would run showProject() and
            // replace the snippet on show with the whole InitClk.
            return before.clock != now.clock;
        },
        [this] { showProject(); });
    // The list follows every change of the clock, this page's own ones too.
    connect(&m_model, &ProjectModel::changed, this,
            [this](const vornesk::project::Project& before, QObject*) {
                if (before.clock != clock())
                    showLimitBreaches();
            });
    connect(&m_model, &ProjectModel::replaced, this, &ClockPage::showLimitBreaches);
    showLimitBreaches();
    // A project set before this page was built sent its signals before the connections above
    // existed, so it is shown here directly.
    if (m_model.projectSet())
        showProject();
}

const ClockPage::Clock& ClockPage::clock() const {
    return m_model.project().clock;
}

// The inner lambda holds `change` by reference, so it is valid only while this call runs and must
// not be stored for later.
void ClockPage::edit(const QString& what, const std::function<void(Clock&)>& change) {
    m_model.change(this, what, [&change](vornesk::project::Project& p) { change(p.clock); });
}

void ClockPage::showProject() {
    const Clock& c = clock();
    // The order matters: chosen() goes by this index, and showDeviceLine() builds the F103 diagram
    // that chosen() then returns. setCurrentIndex() does not emit activated, so deviceChanged()
    // does not run and nothing is written back to the project.
    m_device->setCurrentIndex(c.deviceIsF103() ? 1 : 0);
    showDeviceLine(c.deviceIsF103());
    showClockQuietly();
    setClk();
    // With auto-generate on, setClk() has just written InitClk; this covers the other case, so the
    // function is written once either way.
    if (!autoGenerate())
        showClockLines(GenInitClk(clockModel()), true);
}

// Both trees show the project's one clock: the chosen one is drawn from it.
void ClockPage::showClockQuietly() {
    const Clock& c = clock();
    ClockDiagram* d = chosen();
    d->setSettings(vornesk::project::TreeSettingsOf(c));
    // The "вкл" boxes follow the tree: setClk shows them with it.
    setCheckedQuietly({{m_autoGenerate, c.autoGenerate}});
}

bool ClockPage::deviceIsF103() const {
    return clock().deviceIsF103();
}

const vornesk::clock::ClockTree& ClockPage::tree() const {
    // One change of the clock asks for its tree several times (the diagram,
    // InitClk, the list of limits): it is worked out once.
    const vornesk::clock::ClockTreeSettings settings = vornesk::project::TreeSettingsOf(clock());
    // The settings are the cache's key and are replaced together with the tree. The returned
    // reference points into the cache, so its content changes on the first call after an edit; do
    // not keep it across one.
    if (!m_tree || m_treeSettings != settings) {
        m_treeSettings = settings;
        m_tree = ComputeClockTree(settings);
    }
    return *m_tree;
}

ClockModel ClockPage::clockModel() const {
    return tree().model;
}

QToolBar* ClockPage::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tlb1"));
    bar->setMovable(false);
    bar->setFloatable(false);

    m_device = new QComboBox(bar);
    m_device->setObjectName(QStringLiteral("cbb25"));
    // The order of the items is a rule for the whole page: index 0 is the F100 line and 1 the F103
    // line in chosen(), showProject(), deviceChanged() and applySolution().
    m_device->addItems({QStringLiteral("STM32F100xx"), QStringLiteral("STM32F103xx")});
    m_device->setCurrentIndex(0);
    bar->addWidget(m_device);

    m_generate = new QToolButton(bar);
    m_generate->setObjectName(QStringLiteral("btn3"));
    m_generate->setIcon(GenerateIcon());
    m_generate->setText(QStringLiteral("InitClk"));
    m_generate->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_generate->setToolTip(QStringLiteral("Генерировать код настройки системы тактирования"));
    m_generate->setAutoRaise(true);
    bar->addWidget(m_generate);

    m_autoGenerate = new QCheckBox(QStringLiteral("Автогенерация"), bar);
    m_autoGenerate->setObjectName(QStringLiteral("chk23"));
    bar->addWidget(m_autoGenerate);

    m_solve = named(new QToolButton(bar), "btnSolve");
    m_solve->setText(QStringLiteral("Подобрать…"));
    m_solve->setToolTip(QStringLiteral("Подобрать настройки дерева тактирования для нужных частот"));
    m_solve->setAutoRaise(true);
    bar->addWidget(m_solve);
    // What the memo holds: the whole function or the code of the control just changed.
    m_memoKind = named(new QLabel(bar), "lblClockMemoKind");
    m_memoKind->setContentsMargins(12, 0, 0, 0);
    bar->addWidget(m_memoKind);

    // activated reports a pick by the user and stays silent on setCurrentIndex(), which is what
    // lets showProject() move the list freely.
    connect(m_device, &QComboBox::activated, this, &ClockPage::deviceChanged);
    connect(m_generate, &QToolButton::clicked, this, &ClockPage::genInitClk);
    connect(m_solve, &QToolButton::clicked, this, &ClockPage::openSolver);
    return bar;
}

ClockDiagram* ClockPage::f103Diagram() {
    // Built once and kept, so its handlers are connected a single time. Its controls do not have
    // the project's values yet: both callers of showDeviceLine() go on to showClockQuietly(),
    // which sets them.
    if (!m_f103) {
        m_f103 = new ClockDiagram(true, m_diagramPanel);
        m_f103->setObjectName(QStringLiteral("pnl1"));
        m_f103->hide();
        connectDiagram(m_f103);
    }
    return m_f103;
}

void ClockPage::connectDiagram(ClockDiagram* d) {
    // A radio button's handler runs when it becomes selected, not when it is
    // released by its neighbour.
    auto onSelect = [this](QRadioButton* button, auto handler) { onChecked(button, this, handler); };

    onSelect(d->pllSrcHsi, [this, d] { pllSourceChosen(d, false); });
    onSelect(d->pllSrcHse, [this, d] { pllSourceChosen(d, true); });
    connect(d->pllMul, &QComboBox::activated, this, [this, d] { pllMulChanged(d); });
    if (d->prediv1)
        connect(d->prediv1, &QComboBox::activated, this, [this, d] { prediv1Changed(d); });
    connect(d->hseList, &QComboBox::activated, this, [this](int index) {
        const std::vector<std::string> items = HseItems(deviceIsF103());
        const int mhz =
            static_cast<int>(vornesk::text::FreqTextToMHz(items.at(std::size_t(index))).value_or(8));
        edit(QStringLiteral("частота кварца HSE"), [mhz](Clock& c) { c.hseMHz = mhz; });
        setClk();
    });

    // The enable snippets follow the box just clicked, whatever the other
    // diagram's box says.
    connect(d->hseOn, &QCheckBox::toggled, this, [this](bool on) {
        edit(QStringLiteral("генератор HSE"), [on](Clock& c) { c.hseOn = on; });
        setClk();
        showClockSnippet(EnableSnippet(Oscillator::Hse, on));
    });
    connect(d->hsiOn, &QCheckBox::toggled, this, [this](bool on) {
        edit(QStringLiteral("генератор HSI"), [on](Clock& c) { c.hsiOn = on; });
        showClockSnippet(EnableSnippet(Oscillator::Hsi, on));
    });
    connect(d->pllOn, &QCheckBox::toggled, this, [this](bool on) {
        edit(QStringLiteral("генератор PLL"), [on](Clock& c) { c.pllOn = on; });
        setClk();
        showClockSnippet(EnableSnippet(Oscillator::Pll, on));
    });

    onSelect(d->swHsi, [this, d] { systemClockChosen(d, SysClkSource::Hsi); });
    onSelect(d->swHse, [this, d] { systemClockChosen(d, SysClkSource::Hse); });
    onSelect(d->swPll, [this, d] { systemClockChosen(d, SysClkSource::Pll); });

    connect(d->ahb, &QComboBox::activated, this, &ClockPage::ahbChanged);
    connect(d->apb1, &QComboBox::activated, this, [this](int index) { apbChanged(false, index); });
    connect(d->apb2, &QComboBox::activated, this, [this](int index) { apbChanged(true, index); });
    connect(d->adc, &QComboBox::activated, this, &ClockPage::adcChanged);
    if (d->usb)
        connect(d->usb, &QComboBox::activated, this, [this, d] { usbChanged(d); });
    if (d->usbUsed)
        connect(d->usbUsed, &QCheckBox::toggled, this, [this](bool used) {
            edit(QStringLiteral("USB используется"), [used](Clock& c) { c.usbUsed = used; });
            setClk();
        });
    if (d->xtpreHse) {
        onSelect(d->xtpreHse, [this, d] { pllXtpreChosen(d, false); });
        onSelect(d->xtpreHalf, [this, d] { pllXtpreChosen(d, true); });
    }
}

// Goes by the list on screen, not by the project. With the F103 line picked it returns null until
// showDeviceLine() has built that diagram, so call that first after a change of line.
ClockDiagram* ClockPage::chosen() const {
    return m_device->currentIndex() == 0 ? m_f100 : m_f103;
}

bool ClockPage::autoGenerate() const {
    return clock().autoGenerate;
}

QString ClockPage::pclk1Text() const {
    return chosen()->pclk1->text();
}

QString ClockPage::pclk2Text() const {
    return chosen()->pclk2->text();
}

void ClockPage::addClockLine(const std::string& line) {
    // m_memoLines holds the memo's full text and is handed over whole each time. The caption is
    // left alone, so an added line stays under the one set by showClockLines().
    m_memoLines.push_back(line);
    m_memo->setLines(m_memoLines);
}

// The memo's whole text becomes `lines`, in one step: the memo then redraws
// only what differs from the text before.
void ClockPage::showClockLines(std::vector<std::string> lines, bool wholeInitClk) {
    m_memoLines = std::move(lines);
    m_memo->setLines(m_memoLines);
    // An empty text gets no caption; deviceChanged() clears the memo that way.
    showMemoKind(m_memoLines.empty() ? QString()
                 : wholeInitClk      ? QStringLiteral("В окне: вся функция InitClk")
                                : QStringLiteral("В окне: код последнего изменения"));
}

void ClockPage::showMemoKind(const QString& kind) {
    m_memoKind->setText(kind);
}

void ClockPage::addClockSnippetLine(const std::string& line) {
    // With auto-generate on the memo holds the whole InitClk, and a snippet line would end up
    // after the end of the function.
    if (!autoGenerate())
        addClockLine(line);
}

void ClockPage::showClockSnippet(const std::string& line) {
    if (autoGenerate())
        return;
    // This replaces the text, so it fits only the first line of a snippet; a second one has to go
    // through addClockSnippetLine() or it would wipe out the first.
    showClockLines({line});
}

void ClockPage::setClk() {
    // Without auto-generate this only redraws the diagram and leaves the memo as it is, so a
    // handler may write its snippet before or after the call.
    chosen()->showTree(tree());
    if (autoGenerate())
        genInitClk();
}

void ClockPage::genInitClk() {
    // With "Автогенерация" ticked every change has already recomputed the tree.
    if (!autoGenerate())
        chosen()->showTree(tree());
    showClockLines(GenInitClk(clockModel()), true);
}

void ClockPage::openSolver() {
    // The dialog is made and connected once, then given the current line and crystal at each
    // opening. Its result comes back through applyRequested, not from this call.
    if (!m_solver) {
        m_solver = new ClockSolverDialog(this);
        connect(m_solver, &ClockSolverDialog::applyRequested, this, &ClockPage::applySolution);
    }
    m_solver->startFrom(deviceIsF103(), clock().hseMHz);
    m_solver->open();
}

void ClockPage::applySolution(const ClockSolution& solution) {
    // Every control is driven as the user would; undone, it is one step.
    m_model.finishTyping();
    m_model.history()->beginMacro(QStringLiteral("подобранное тактирование"));
    // The device line goes first: its handler builds and shows the diagram, and chosen() on the
    // next line must already return the one for the solution's line.
    PickAsUser(m_device, solution.settings.deviceIsF103 ? 1 : 0);
    DriveDiagram(*chosen(), solution.settings);
    m_model.history()->endMacro();
    // With auto-generate off the driven handlers can leave the memo with the snippet of the last
    // control; the whole function replaces it.
    if (!autoGenerate())
        genInitClk();
}

void ClockPage::deviceChanged(int index) {
    const bool f103 = index != 0;
    // The other line's tree shows the same clock; a crystal it does not
    // offer becomes the 8 MHz both lines have.
    edit(QStringLiteral("линейка микроконтроллеров"), [f103](Clock& c) {
        c.device = f103 ? vornesk::project::DeviceLine::F103 : vornesk::project::DeviceLine::F100;
        const std::vector<std::string> items = HseItems(f103);
        // An entry that does not parse compares unequal to the crystal and so counts as no match.
        const bool offered = std::any_of(items.begin(), items.end(), [&c](const std::string& item) {
            return vornesk::text::FreqTextToMHz(item) == c.hseMHz;
        });
        if (!offered)
            c.hseMHz = 8;
    });
    // The diagram has to exist and be on show before showClockQuietly() and setClk() reach it
    // through chosen().
    showDeviceLine(f103);
    showClockQuietly();
    setClk();
    // A snippet written for the other line's diagram would not fit this one.
    if (!autoGenerate())
        showClockLines({});
}

void ClockPage::showDeviceLine(bool f103) {
    if (f103)
        f103Diagram();
    // Null as long as the F103 line has not been chosen; then there is nothing to hide.
    if (m_f103)
        m_f103->setVisible(f103);
    // The covered tree looks the same either way; hidden, its controls
    // cannot take the keyboard focus behind the chosen one.
    m_f100->setVisible(!f103);
    const ClockDiagram* shown = f103 ? m_f103 : m_f100;
    m_diagramPanel->setFixedSize(shown->size());
    const int panelHeight = shown->height();
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The diagram gets its own height and the memo the rest of the same total: sizes 500 and 300
    // with a 620 high diagram become 620 and 180. With a total of 600 the rest would be -20, so
    // the memo asks for at least 1.
    m_splitter->setSizes({panelHeight, qMax(total - panelHeight, 1)});
}

void ClockPage::showLimitBreaches() {
    QStringList lines;
    for (const std::string& breach : vornesk::project::ClockLimitBreaches(clock(), tree()))
        lines.append(toQString(breach));
    m_limitBreaches->setLines(lines);
    // isHidden() tells whether the label itself was hidden, whereas isVisible() would also be
    // false while the whole page is not on screen. Hidden with two lines to show gives true !=
    // false, so the label is switched; when both agree the layout is not touched.
    if (m_limitBreaches->isHidden() != lines.isEmpty())
        m_limitBreaches->setVisible(!lines.isEmpty());
}

void ClockPage::pllSourceChosen(ClockDiagram* d, bool hse) {
    edit(QStringLiteral("источник PLL"), [hse](Clock& c) { c.pllFromHse = hse; });
    d->pllSrcField->setText(toQString(PllSourceFieldText(hse)));
    // The two orders end alike, as just one of the calls writes to the memo: setClk() with
    // auto-generate on, the snippet with it off.
    if (hse) {
        showClockSnippet(PllSourceSnippet(true));
        setClk();
    } else {
        setClk();
        showClockSnippet(PllSourceSnippet(false));
    }
}

void ClockPage::pllMulChanged(ClockDiagram* d) {
    edit(QStringLiteral("множитель PLL"),
         [mul = PllMultiplier(d->pllMul->currentIndex())](Clock& c) { c.pllMul = mul; });
    d->pllMulField->setText(toQString(PllMulFieldText(d->pllMul->currentIndex())));
    setClk();
    if (!autoGenerate()) {
        showClockLines(GenPllSetup(clockModel()));
    }
}

void ClockPage::prediv1Changed(ClockDiagram* d) {
    const int index = d->prediv1->currentIndex();
    edit(QStringLiteral("делитель PREDIV1"), [index](Clock& c) { c.prediv1 = Prediv1Divider(index); });
    d->prediv1Field->setText(toQString(Prediv1FieldText(index)));
    d->hseDivCaption->setText(toQString(HseDividerCaption(index)));
    if (!autoGenerate())
        showClockLines(Prediv1Snippet(index));
    setClk();
}

void ClockPage::systemClockChosen(ClockDiagram* d, SysClkSource source) {
    edit(QStringLiteral("источник SYSCLK"), [source](Clock& c) { c.sysClk = source; });
    setClk();
    const auto lines = SwSnippet(source);
    // The first line starts a new text and the second is appended to it; swapped, the memo would
    // lose the line written first.
    showClockSnippet(lines[0]);
    addClockSnippetLine(lines[1]);
    // Each tree's SW field shows its own switch.
    d->swField->setText(toQString(SwFieldText(source)));
}

void ClockPage::ahbChanged(int index) {
    // The project keeps the divider and not the list index, which is converted here; the snippet
    // and the field's text work from the index.
    edit(QStringLiteral("делитель AHB"), [index](Clock& c) { c.ahbDivider = AhbDivider(index); });
    setClk();
    ClockDiagram* d = chosen();
    showClockSnippet(PrescalerClearLine(Prescaler::Ahb));
    addClockSnippetLine(PrescalerItemLine(Prescaler::Ahb, index));
    d->ahbField->setText(toQString(PrescalerFieldText(Prescaler::Ahb, index)));
}

void ClockPage::apbChanged(bool apb2, int index) {
    // The conditional yields the member itself and not a copy, so the assignment in the lambda
    // lands in the divider of the chosen bus.
    edit(apb2 ? QStringLiteral("делитель APB2") : QStringLiteral("делитель APB1"),
         [apb2, index](Clock& c) { (apb2 ? c.apb2Divider : c.apb1Divider) = ApbDivider(index); });
    ClockDiagram* d = chosen();
    const Prescaler prescaler = apb2 ? Prescaler::Apb2 : Prescaler::Apb1;
    (apb2 ? d->apb2Timers : d->apb1Timers)->setText(toQString(TimerMultiplierText(index)));
    setClk();
    showClockSnippet(PrescalerClearLine(prescaler));
    addClockSnippetLine(PrescalerItemLine(prescaler, index));
    (apb2 ? d->apb2Field : d->apb1Field)->setText(toQString(PrescalerFieldText(prescaler, index)));
}

void ClockPage::adcChanged(int index) {
    edit(QStringLiteral("делитель АЦП"), [index](Clock& c) { c.adcDivider = AdcDivider(index); });
    setClk();
    ClockDiagram* d = chosen();
    // The clear line has to come first, as it also replaces the former memo text; the line for the
    // chosen item is then added below it.
    showClockSnippet(PrescalerClearLine(Prescaler::Adc));
    addClockSnippetLine(PrescalerItemLine(Prescaler::Adc, index));
    d->adcField->setText(toQString(PrescalerFieldText(Prescaler::Adc, index)));
}

void ClockPage::usbChanged(ClockDiagram* d) {
    const int index = d->usb->currentIndex();
    // Index 1 is the 1.5 divider, and the other choice leaves the PLL clock undivided. USB needs
    // 48 MHz, which a 72 MHz PLL clock gives through 1.5 and a 48 MHz one gives directly.
    edit(QStringLiteral("делитель USB"), [index](Clock& c) { c.usbDivideBy1_5 = index == 1; });
    setClk();
    showClockSnippet(UsbSnippet(index));
    d->usbField->setText(toQString(UsbFieldText(index)));
}

void ClockPage::pllXtpreChosen(ClockDiagram* d, bool half) {
    // This halves the crystal before the PLL: 8 MHz enters as 4, so with HSE as the source a
    // multiplier of 9 gives 36 MHz instead of 72.
    edit(QStringLiteral("делитель PLLXTPRE"), [half](Clock& c) { c.hseHalfToPll = half; });
    setClk();
    d->xtpreBox->setText(toQString(PllXtpreFieldText(half)));
    showClockSnippet(PllXtpreSnippet(half));
}
