/*
 * Keeps three things in step: the GPIO settings held by the project model, the controls that show
 * them, and the code memo below. A control's signal reads the control, writes the value into the
 * project through one of the edit helpers, then calls show functions that read the project back
 * and a write function that generates the code for the sub-page in view. The write into the
 * project therefore has to come before the refresh, or the controls would show the old value.
 * Which group and which action are selected is also part of the project, while the sub-page in
 * view belongs to the page and decides whose port the selector shows. Changes that come through
 * the model from elsewhere lead to showProject, which refreshes the lists, controls and memo
 * together.
 */
#include "pages/GpioPage.h"

#include "ProjectModel.h"
#include "gpio/PinConfig.h"
#include "gpio/PortInput.h"
#include "gpio/PortOutput.h"
#include "pages/gpio/ActionPanel.h"
#include "pages/gpio/PinConfigTab.h"
#include "pages/gpio/PinGroupList.h"
#include "pages/gpio/PortInputTab.h"
#include "pages/gpio/PortOutputTab.h"
#include "pages/gpio/PortPinSelector.h"
#include "project/ProjectSubjects.h"
#include "widgets/CodeView.h"
#include "widgets/ConflictLine.h"
#include "widgets/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

using namespace vornesk::project;

namespace {

constexpr int kMemoHeight = 245;

// A short reminder of what each port register is for; the page never changes it.
QPlainTextEdit* registersNote(QWidget* parent) {
    auto* note = new QPlainTextEdit(parent);
    note->setObjectName(QStringLiteral("mmo2"));
    note->setFont(CodeView::codeFont());
    // The continuation lines are indented with spaces to stand under the text above them; wrapping
    // at the window's edge would break that layout.
    note->setLineWrapMode(QPlainTextEdit::NoWrap);
    note->setReadOnly(true);
    // The viewport is painted in the palette's button colour instead of the usual text-entry
    // colour, so the note does not look like a field to type in.
    note->viewport()->setBackgroundRole(QPalette::Button);
    note->setPlainText(QStringLiteral(
        " GPIOx_CRL  – задаeт режимы работы  битов 0..7  порта x в качестве входа или выхода,\n"
        "              определяет  конфигурацию входных и выходных каскадов ;\n"
        " GPIOx_CRH  – задаeт режимы работы  битов 8..15  порта x в качестве входа или выхода,\n"
        "              определяет  конфигурацию входных и выходных каскадов ;\n"
        " GPIOx_IDR  – входной регистр данных для чтения физического состояния выводов порта x;\n"
        " GPIOx_ODR  – выходной регистр для записи данных непосредственно в порт;\n"
        " GPIOx_BSRR – регистр атомарного сброса и установки битов порта x;  \n"
        " GPIOx_BRR  – регистр сброса битов порта x;\n"
        " GPIOx_LCKR – регистр блокировки конфигурации выводов порта x."));
    return note;
}

// The sub-page "Регистры": the note, and a button that copies it whole, as
// the code memo's button copies the code.
QWidget* registersTab(QWidget* parent) {
    auto* tab = new QWidget(parent);
    QPlainTextEdit* note = registersNote(tab);
    auto* copy = new QToolButton(tab);
    copy->setObjectName(QStringLiteral("mmo2Copy"));
    copy->setText(QStringLiteral("Копировать"));
    copy->setToolTip(QStringLiteral("Скопировать весь текст в буфер обмена"));
    // The note is the context object of the connection, so the connection ends when the note is
    // destroyed and the captured pointer is not used after that.
    QObject::connect(copy, &QToolButton::clicked, note,
                     [note] { QApplication::clipboard()->setText(note->toPlainText()); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(copy);
    bar->addStretch();
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(bar);
    layout->addWidget(note);
    return tab;
}

// A sub-page of actions: their list and fields beside the sub-page's own controls.
QWidget* withActions(ActionPanel* actions, QWidget* controls, QWidget* parent) {
    // Both widgets are created with the tab widget as parent and move here to the new page, which
    // from then on owns them. The action panel keeps its own width at the top left, and the
    // controls take the rest of the row.
    auto* page = new QWidget(parent);
    actions->setParent(page);
    controls->setParent(page);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(actions, 0, Qt::AlignTop);
    layout->addWidget(controls, 1);
    return page;
}

// An action named Led on port B is listed as "Led (порт B, при запуске)" when its start mark is
// set, and as "Led (порт B)" otherwise.
QString outputTitle(const OutputAction& action) {
    return toQString(action.name) + QStringLiteral(" (порт ") + QLatin1Char(action.port) +
           (action.atStart ? QStringLiteral(", при запуске)") : QStringLiteral(")"));
}

// A read of the whole port has no single pin, so its title names the port alone. Any other
// statement gives the pin: name Key, port C and pin 13 make "Key (PC13)".
QString inputTitle(const InputAction& action) {
    const QString port(QLatin1Char(action.port));
    if (action.statement == vornesk::gpio::InputStatement::ReadPort)
        return toQString(action.name) + QStringLiteral(" (порт ") + port + QLatin1Char(')');
    return toQString(action.name) + QStringLiteral(" (P") + port + QString::number(action.pin) +
           QLatin1Char(')');
}

// `base`, or `base` with the first number that makes it a name no action has.
std::string freeName(const GpioPageSettings& gpio, const std::string& base) {
    // Output and input actions share one set of names, so both lists are searched whichever kind
    // is being added.
    const auto taken = [&gpio](const std::string& name) {
        return std::any_of(gpio.outputs.begin(), gpio.outputs.end(),
                           [&](const OutputAction& a) { return a.name == name; }) ||
               std::any_of(gpio.inputs.begin(), gpio.inputs.end(),
                           [&](const InputAction& a) { return a.name == name; });
    };
    // The plain base is tried first and numbering starts at 2: with Key and Key2 taken, the loop
    // tries Key, Key2, Key3 and returns Key3. It ends because the lists are finite.
    std::string name = base;
    for (int n = 2; taken(name); ++n)
        name = base + std::to_string(n);
    return name;
}

} // namespace

// Creates the widgets first, then connects them, then fills them from the project. The connect
// functions use the member pointers directly, so a widget they touch must exist before they are
// called.
GpioPage::GpioPage(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("TabSheet1"));

    m_selector = new PortPinSelector(this);
    m_groups = new PinGroupList(this);
    m_conflicts = new ConflictLine(m_model, PinPage::Gpio, this);

    m_subPages = new QTabWidget(this);
    m_subPages->setObjectName(QStringLiteral("pgc1"));
    m_configTab = new PinConfigTab(m_subPages);
    m_outputTab = new PortOutputTab(m_subPages);
    m_inputTab = new PortInputTab(m_subPages);
    m_outputs = new ActionPanel({"lstOutputs", "btnAddOutput", "btnRemoveOutput", "edtOutputName",
                                 "lblOutputNameRefused", "cbbOutputPort", "chkOutputAtStart",
                                 QStringLiteral("Функции вывода"), QStringLiteral("вывода")},
                                m_subPages);
    // Read actions have no start mark: nullptr stands where the output panel passes the name of
    // its check box.
    m_inputs =
        new ActionPanel({"lstInputs", "btnAddInput", "btnRemoveInput", "edtInputName", "lblInputNameRefused",
                         "cbbInputPort", nullptr, QStringLiteral("Функции чтения"), QStringLiteral("чтения")},
                        m_subPages);
    // The tabs must be added in the order of the ConfigurePins, WriteOutputs and ReadInputs
    // values, because the current tab index is compared with them throughout. The register note
    // comes last and is handled as the default case.
    m_subPages->addTab(m_configTab, QStringLiteral("Конфигурирование выводов"));
    m_subPages->addTab(withActions(m_outputs, m_outputTab, m_subPages), QStringLiteral("Вывод данных"));
    m_subPages->addTab(withActions(m_inputs, m_inputTab, m_subPages), QStringLiteral("Чтение данных"));
    m_subPages->addTab(registersTab(m_subPages), QStringLiteral("Регистры"));
    m_subPages->setCurrentIndex(ConfigurePins);

    m_memo = new CodeView(QStringLiteral("mmo1"), this);
    // With the memo's height fixed and the sub-pages given the stretch, extra window height goes
    // to the sub-pages.
    m_memo->setFixedHeight(kMemoHeight);

    auto* top = new QHBoxLayout;
    top->addWidget(m_selector);
    top->addWidget(m_groups, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_conflicts);
    layout->addWidget(m_subPages, 1);
    layout->addWidget(m_memo);

    connectControls();
    connectGroupList();
    connectOutputList();
    connectInputList();
    // Connected after the tabs are added and the first one is chosen. QTabWidget reports a change
    // of the current tab while it is being filled, and onSubPageShown needs the memo, which is
    // created later than the tabs.
    connect(m_subPages, &QTabWidget::currentChanged, this, &GpioPage::onSubPageShown);
    // The first function compares the gpio settings alone, so a change in another part of the
    // project does not count as one for this page.
    m_model.follow(
        this, [](const Project& before, const Project& now) { return before.gpio != now.gpio; },
        [this] { showProject(); });
    if (m_model.projectSet()) {
        showProject();
    } else {
        // Nothing is written yet, but the lists and the actions' fields show the project from the start.
        showGroups();
        showActions();
    }
}

// Each control writes the setting it stands for into the project, then the
// sub-page it belongs to writes its statement.
void GpioPage::connectControls() {
    // The selector serves three owners, and the current tab picks the one whose port changes: the
    // selected output action, the selected input action, or the chosen pin group. The group is
    // also the target while the register note is in view.
    connect(m_selector, &PortPinSelector::portSelected, this, [this] {
        const char port = m_selector->selectedPort();
        // The actions have a port of their own: the sub-page in view says whose it is.
        if (m_subPages->currentIndex() == WriteOutputs)
            editOutput(QStringLiteral("порт вывода данных"), [port](OutputAction& a) { a.port = port; });
        else if (m_subPages->currentIndex() == ReadInputs)
            editInput(QStringLiteral("порт чтения данных"), [port](InputAction& a) { a.port = port; });
        else
            // A pin another group holds on the new port leaves this group.
            edit(QStringLiteral("порт"), [port](GpioPageSettings& g) {
                g.chosen().port = port;
                // If the group has pins 0x0007 and another group holds 0x0004 on the new port,
                // 0x0007 & ~0x0004 leaves 0x0003. The operator ~ works on an int, so the cast
                // brings the mask back to 16 bits.
                g.chosen().pins &= static_cast<std::uint16_t>(~PinsHeldElsewhere(g, port, g.group));
            });
        // The port appears in several places: it decides which pins count as held, it is in the
        // action titles and port fields, and it decides the ticks and the code. All of them are
        // refreshed here for whichever owner was changed.
        showGroups();
        showActions();
        showSelection();
        regenerateSubPage();
    });
    connect(m_selector, &PortPinSelector::pinClicked, this, [this] {
        // The ticks are read once, when the capture is made, and replace the group's mask as a
        // whole instead of switching a single bit.
        editGroup(QStringLiteral("выводы порта"),
                  [pins = m_selector->tickedPins()](PinGroup& g) { g.pins = pins; });
        showGroups();
        writePinConfig();
    });
    connect(m_configTab, &PinConfigTab::modeClicked, this, [this] {
        // The code from the tab is cast to PinMode without a check, so it has to be one of that
        // type's values. showProject makes the opposite cast when it sets the tab.
        editGroup(QStringLiteral("режим выводов"),
                  [mode = PinMode(m_configTab->pinModeCode())](PinGroup& g) { g.mode = mode; });
        m_configTab->showConfigurationOfMode();
        showGroups();
        writePinConfig();
    });
    connect(m_configTab, &PinConfigTab::optionClicked, this, [this] {
        // The input and the output configuration are both stored, whatever the mode is. The group
        // thus carries a choice for each direction, and a change of mode does not overwrite
        // either.
        editGroup(QStringLiteral("конфигурация выводов"),
                  [input = InputConfigOfCnf(m_configTab->inputCnfCode()),
                   output = OutputConfigOfCnf(m_configTab->outputCnfCode()),
                   lock = m_configTab->lockOn()](PinGroup& g) {
                      g.inputConfig = input;
                      g.outputConfig = output;
                      g.lock = lock;
                  });
        showGroups();
        writePinConfig();
    });
    connect(m_outputTab, &PortOutputTab::boxPicked, this, [this] {
        // The set and reset masks come from one reading of the boxes and are stored together, so
        // the project does not get a new mask of one kind beside an old one of the other.
        editOutput(QStringLiteral("вывод данных"), [marks = m_outputTab->readMasks()](OutputAction& a) {
            a.setPins = marks.set;
            a.resetPins = marks.reset;
        });
        showActions();
        writePortOutput();
    });
    connect(m_outputTab, &PortOutputTab::mannerClicked, this, [this] {
        // The manner of output is in neither the action's title nor its panel fields, so only the
        // code is written again.
        editOutput(QStringLiteral("способ вывода"),
                   [bitByBit = m_outputTab->bitByBit()](OutputAction& a) { a.bitByBit = bitByBit; });
        writePortOutput();
    });
    // Used for both a picked pin and a clicked statement. Each of them can change the action's
    // title, as a whole-port read drops the pin from it, so the lists are refreshed before the
    // code.
    const auto readChoice = [this] {
        editInput(QStringLiteral("чтение данных"),
                  [pin = m_inputTab->pin(), statement = m_inputTab->statement()](InputAction& a) {
                      a.pin = pin;
                      a.statement = statement;
                  });
        showActions();
        writePortInput();
    };
    connect(m_inputTab, &PortInputTab::pinPicked, this, readChoice);
    connect(m_inputTab, &PortInputTab::statementClicked, this, readChoice);
}

// The chosen group's index is stored in the project, so picking a group goes through edit like any
// other change. The whole page is shown again afterwards, since the pin ticks and the
// configuration tab both depend on the group.
void GpioPage::connectGroupList() {
    connect(m_groups, &PinGroupList::groupPicked, this, [this](int index) {
        edit(QStringLiteral("выбор группы выводов"), [index](GpioPageSettings& g) { g.group = index; });
        showProject();
    });
    connect(m_groups, &PinGroupList::addClicked, this, [this] {
        // The new group is worked out before edit is called, so when none can be made the handler
        // leaves without touching the model.
        const std::optional<PinGroup> added = NewPinGroup(m_model.project().gpio);
        if (!added)
            return;
        edit(QStringLiteral("новая группа выводов"), [&added](GpioPageSettings& g) {
            g.groups.push_back(*added);
            g.group = static_cast<int>(g.groups.size()) - 1;
        });
        showProject();
    });
    connect(m_groups, &PinGroupList::removeClicked, this, [this] {
        // One group must remain, because the page calls chosen() in many places without asking
        // whether a group exists.
        if (m_model.project().gpio.groups.size() < 2)
            return;
        edit(QStringLiteral("удаление группы выводов"), [](GpioPageSettings& g) {
            g.groups.erase(g.groups.begin() + g.group);
            // The index stays where it was unless the last group went. Removing index 2 of three
            // gives min(2, 1) = 1, while removing index 0 keeps 0, which is now the former second
            // group.
            g.group = std::min(g.group, static_cast<int>(g.groups.size()) - 1);
        });
        showProject();
    });
}

// The selected action is what the sub-page and the memo show: picking,
// adding and removing show it at once, each one step of the history.
void GpioPage::connectOutputList() {
    connect(m_outputs, &ActionPanel::actionPicked, this, [this](int index) {
        edit(QStringLiteral("выбор функции вывода"), [index](GpioPageSettings& g) { g.output = index; });
        showProject();
    });
    connect(m_outputs, &ActionPanel::addClicked, this, [this] {
        // The limit is checked here as well as in showActions, which passes the panel the same
        // comparison.
        if (m_model.project().gpio.outputs.size() >= kMaxGpioActions)
            return;
        edit(QStringLiteral("новая функция вывода"), [](GpioPageSettings& g) {
            OutputAction added;
            // The default name of a new OutputAction serves as the base. The name must be chosen
            // before the action joins the list, or it would clash with itself.
            added.name = freeName(g, added.name);
            added.port = g.chosen().port;
            // Only the first one sets the board's levels at start; the others run where the user calls them.
            added.atStart = false;
            g.outputs.push_back(added);
            g.output = static_cast<int>(g.outputs.size()) - 1;
        });
        showProject();
    });
    connect(m_outputs, &ActionPanel::removeClicked, this, [this] {
        edit(QStringLiteral("удаление функции вывода"), [](GpioPageSettings& g) {
            // The selection can be empty, and erasing at an index outside the list would be
            // undefined behaviour.
            if (!SelectedOutput(g))
                return;
            g.outputs.erase(g.outputs.begin() + g.output);
            // Removing the only action gives min(0, -1) = -1, the value that stands for no
            // selection. Groups never reach this case because one of them has to stay.
            g.output = std::min(g.output, static_cast<int>(g.outputs.size()) - 1);
        });
        showProject();
    });
    // Runs while the name is being typed. A refused name is reported in the panel and not written,
    // so the project keeps the last name that was accepted.
    connect(m_outputs, &ActionPanel::nameEdited, this, [this] {
        const QString typed = m_outputs->typedName();
        const QString refusal = nameRefusal(typed, true, m_model.project().gpio.output);
        m_outputs->showRefusal(refusal);
        if (!refusal.isEmpty())
            return;
        // The edit goes through type instead of change, so the letters of one name form one step
        // of the history until nameFinished calls finishTyping. The index is checked again inside
        // because there may be no selected action.
        m_model.type(this, QStringLiteral("имя функции вывода"), [name = typed.toStdString()](Project& p) {
            if (p.gpio.output >= 0 && static_cast<std::size_t>(p.gpio.output) < p.gpio.outputs.size())
                p.gpio.outputs[static_cast<std::size_t>(p.gpio.output)].name = name;
        });
        showActions();
    });
    connect(m_outputs, &ActionPanel::nameFinished, &m_model, &ProjectModel::finishTyping);
    connect(m_outputs, &ActionPanel::portPicked, this, [this] {
        // This is the panel's own port list; the port selector above leads to the same field.
        // showSelection then moves the selector to the new port so that the two agree.
        editOutput(QStringLiteral("порт вывода данных"),
                   [port = m_outputs->port()](OutputAction& a) { a.port = port; });
        showActions();
        showSelection();
        writePortOutput();
    });
    connect(m_outputs, &ActionPanel::atStartClicked, this, [this] {
        // The start mark is part of the list title, so the actions are shown again; the memo is
        // left as it is.
        editOutput(QStringLiteral("вызов при запуске"),
                   [atStart = m_outputs->atStart()](OutputAction& a) { a.atStart = atStart; });
        showActions();
    });
}

// Follows the same pattern as the output list, with its own selected index and with a pin to
// choose for a new action.
void GpioPage::connectInputList() {
    connect(m_inputs, &ActionPanel::actionPicked, this, [this](int index) {
        edit(QStringLiteral("выбор функции чтения"), [index](GpioPageSettings& g) { g.input = index; });
        showProject();
    });
    connect(m_inputs, &ActionPanel::addClicked, this, [this] {
        if (m_model.project().gpio.inputs.size() >= kMaxGpioActions)
            return;
        edit(QStringLiteral("новая функция чтения"), [](GpioPageSettings& g) {
            InputAction added;
            added.name = freeName(g, added.name);
            // The chosen group's first pin: a button just configured is the likely one to read.
            added.port = g.chosen().port;
            // The count of trailing zero bits is the number of the lowest ticked pin: 0x2000 gives
            // 13 and 0x0030 gives 4. An empty 16-bit mask would give 16, which is no pin of a
            // port, so pin 0 is used instead.
            added.pin = g.chosen().pins ? std::countr_zero(g.chosen().pins) : 0;
            g.inputs.push_back(added);
            g.input = static_cast<int>(g.inputs.size()) - 1;
        });
        showProject();
    });
    connect(m_inputs, &ActionPanel::removeClicked, this, [this] {
        edit(QStringLiteral("удаление функции чтения"), [](GpioPageSettings& g) {
            if (!SelectedInput(g))
                return;
            g.inputs.erase(g.inputs.begin() + g.input);
            g.input = std::min(g.input, static_cast<int>(g.inputs.size()) - 1);
        });
        showProject();
    });
    connect(m_inputs, &ActionPanel::nameEdited, this, [this] {
        const QString typed = m_inputs->typedName();
        // The false argument says that the index belongs to the input list, so nameRefusal skips
        // this entry there and still compares the name with all the outputs.
        const QString refusal = nameRefusal(typed, false, m_model.project().gpio.input);
        m_inputs->showRefusal(refusal);
        if (!refusal.isEmpty())
            return;
        m_model.type(this, QStringLiteral("имя функции чтения"), [name = typed.toStdString()](Project& p) {
            if (p.gpio.input >= 0 && static_cast<std::size_t>(p.gpio.input) < p.gpio.inputs.size())
                p.gpio.inputs[static_cast<std::size_t>(p.gpio.input)].name = name;
        });
        showActions();
    });
    connect(m_inputs, &ActionPanel::nameFinished, &m_model, &ProjectModel::finishTyping);
    connect(m_inputs, &ActionPanel::portPicked, this, [this] {
        editInput(QStringLiteral("порт чтения данных"),
                  [port = m_inputs->port()](InputAction& a) { a.port = port; });
        showActions();
        showSelection();
        writePortInput();
    });
}

// Returns the reason a name cannot be used, or an empty string when it can. The form of the name
// is checked first, then clashes in both lists. The action being renamed is skipped by list and
// index together: for output 1, outputs[1] is passed over but inputs[1] is still compared. The
// messages count actions from 1.
QString GpioPage::nameRefusal(const QString& name, bool output, int index) const {
    const std::string typed = name.toStdString();
    if (const Why fault = ActionNameFault(typed))
        return toQString(*fault);
    const GpioPageSettings& g = m_model.project().gpio;
    for (std::size_t i = 0; i < g.outputs.size(); ++i)
        if (!(output && static_cast<int>(i) == index) && g.outputs[i].name == typed)
            return QStringLiteral("\"%1\" — уже имя функции вывода %2").arg(name).arg(i + 1);
    for (std::size_t i = 0; i < g.inputs.size(); ++i)
        if (!(!output && static_cast<int>(i) == index) && g.inputs[i].name == typed)
            return QStringLiteral("\"%1\" — уже имя функции чтения %2").arg(name).arg(i + 1);
    return {};
}

// Fills both panels from the project whichever sub-page is in view, so the hidden one is up to
// date when its tab is opened.
void GpioPage::showActions() {
    const GpioPageSettings& s = m_model.project().gpio;
    QStringList outputs, inputs;
    for (const OutputAction& action : s.outputs)
        outputs.append(outputTitle(action));
    for (const InputAction& action : s.inputs)
        inputs.append(inputTitle(action));
    const OutputAction* output = SelectedOutput(s);
    const InputAction* input = SelectedInput(s);
    // Without a selected action the panel gets -1 instead of the stored index. The last argument
    // tells it whether one more action fits under the limit.
    m_outputs->setActions(outputs, output ? s.output : -1, s.outputs.size() < kMaxGpioActions);
    m_inputs->setActions(inputs, input ? s.input : -1, s.inputs.size() < kMaxGpioActions);
    // With none left, the fields keep nothing of the last one removed.
    m_outputs->setAction(output ? toQString(output->name) : QString(), output ? output->port : 'A',
                         output && output->atStart);
    m_inputs->setAction(input ? toQString(input->name) : QString(), input ? input->port : 'A', false);
}

void GpioPage::edit(const QString& what, const std::function<void(GpioPageSettings&)>& change) {
    // The change is captured by reference, and callers in turn capture locals of theirs by
    // reference. This relies on the model running the function before change returns; storing it
    // for later would leave dangling references.
    m_model.change(this, what, [&change](Project& p) { change(p.gpio); });
}

void GpioPage::editGroup(const QString& what, const std::function<void(PinGroup&)>& change) {
    m_model.change(this, what, [&change](Project& p) { change(p.gpio.chosen()); });
}

// Applies the change to the selected action, or to nothing when the index is outside the list.
// Handlers can therefore call it without checking the selection first.
void GpioPage::editOutput(const QString& what, const std::function<void(OutputAction&)>& change) {
    m_model.change(this, what, [&change](Project& p) {
        std::vector<OutputAction>& outputs = p.gpio.outputs;
        if (p.gpio.output >= 0 && static_cast<std::size_t>(p.gpio.output) < outputs.size())
            change(outputs[static_cast<std::size_t>(p.gpio.output)]);
    });
}

void GpioPage::editInput(const QString& what, const std::function<void(InputAction&)>& change) {
    m_model.change(this, what, [&change](Project& p) {
        std::vector<InputAction>& inputs = p.gpio.inputs;
        if (p.gpio.input >= 0 && static_cast<std::size_t>(p.gpio.input) < inputs.size())
            change(inputs[static_cast<std::size_t>(p.gpio.input)]);
    });
}

void GpioPage::showSelection() {
    const GpioPageSettings& s = m_model.project().gpio;
    const OutputAction* output = SelectedOutput(s);
    const InputAction* input = SelectedInput(s);
    // The group's port is the starting value, and it also stands when an action sub-page has no
    // selected action. If the group is on port A and the selected output action on port B, the
    // selector shows B with an empty mask, and the group's own pins stay untouched in the project.
    char port = s.chosen().port;
    if (m_subPages->currentIndex() == WriteOutputs && output)
        port = output->port;
    else if (m_subPages->currentIndex() == ReadInputs && input)
        port = input->port;
    // The group's ticks stay for the way back where its port is shown.
    m_selector->setSelection(port, port == s.chosen().port ? s.chosen().pins : std::uint16_t{0});
    // With no action selected an edit would have nothing to change, so the sub-page's controls are
    // disabled.
    m_outputTab->setEnabled(output != nullptr);
    m_inputTab->setEnabled(input != nullptr);
}

void GpioPage::showGroups() {
    const GpioPageSettings& s = m_model.project().gpio;
    QStringList titles;
    for (const PinGroup& group : s.groups)
        titles.append(toQString(PinGroupTitle(group)));
    // The last argument tells the list whether another group can be made, by the same call the add
    // handler uses.
    m_groups->setGroups(titles, s.group, NewPinGroup(s).has_value());

    const char port = s.chosen().port;
    // Indexed by pin number; an empty text means that no other group on this port has the pin.
    std::array<QString, 16> whereHeld;
    for (std::size_t i = 0; i < s.groups.size(); ++i) {
        const PinGroup& other = s.groups[i];
        if (static_cast<int>(i) == s.group || other.port != port)
            continue;
        // Bit n of the mask stands for pin n, so 0x0012 marks pins 1 and 4. If several groups held
        // the same pin, the text would name the last of them.
        for (std::size_t pin = 0; pin < whereHeld.size(); ++pin)
            if ((other.pins >> pin) & 1U)
                whereHeld[pin] = QStringLiteral("Вывод уже в группе %1: %2").arg(i + 1).arg(titles[int(i)]);
    }
    m_selector->setHeldPins(PinsHeldElsewhere(s, port, s.group), whereHeld);
}

// Brings the whole page in line with the project. The code comes last, through regenerateSubPage,
// and is written for the sub-page in view alone.
void GpioPage::showProject() {
    const GpioPageSettings& s = m_model.project().gpio;
    const PinGroup& group = s.chosen();
    showGroups();
    showActions();
    showSelection();
    m_configTab->setChoices(static_cast<int>(group.mode), CnfCodeOf(group.inputConfig),
                            CnfCodeOf(group.outputConfig), group.lock);
    // With no action selected, a default-made one supplies the values, so the tab does not keep
    // the marks of an action that has been removed. The copies also spare the calls below a null
    // check.
    const OutputAction output = SelectedOutput(s) ? *SelectedOutput(s) : OutputAction{};
    const InputAction input = SelectedInput(s) ? *SelectedInput(s) : InputAction{};
    m_outputTab->setMarks({output.setPins, output.resetPins}, output.bitByBit);
    m_inputTab->setChoice(input.pin, input.statement);
    regenerateSubPage();
}

void GpioPage::writePinConfig() {
    // Pins ticked while another sub-page is shown only change the mask; the
    // configuration is written when the user comes back.
    if (m_subPages->currentIndex() != ConfigurePins)
        return;
    showCode(vornesk::gpio::GenPinConfig(PinConfigSettingsOf(m_model.project().gpio.chosen())));
}

// Without a selected action the memo gets an empty list of lines, so the code of a removed action
// does not stay on screen.
void GpioPage::writePortOutput() {
    const OutputAction* output = SelectedOutput(m_model.project().gpio);
    showCode(output ? vornesk::gpio::GenPortOutput(PortOutputSettingsOf(*output))
                    : std::vector<std::string>{});
}

void GpioPage::writePortInput() {
    const InputAction* input = SelectedInput(m_model.project().gpio);
    // The generator returns a single statement, which is wrapped into a list of one line because
    // showCode takes lines.
    showCode(input ? std::vector<std::string>{vornesk::gpio::GenPortInput(PortInputSettingsOf(*input))}
                   : std::vector<std::string>{});
}

// Changing the sub-page writes nothing to the project, but the selector must be set again, since
// the port it shows depends on the tab in view.
void GpioPage::onSubPageShown() {
    // The other sub-pages choose their pins in their own controls.
    m_selector->setPinsEnabled(
        m_subPages->currentIndex() == ConfigurePins,
        QStringLiteral("Отметки пинов действуют только на вкладке «Конфигурирование выводов»"));
    m_memo->setCode(QString());
    showSelection();
    regenerateSubPage();
}

// Writes the memo for the current tab. Handlers that can run under more than one tab use this
// instead of naming a write function, so the memo matches what the user is looking at.
void GpioPage::regenerateSubPage() {
    switch (m_subPages->currentIndex()) {
    case ConfigurePins:
        writePinConfig();
        break;
    case WriteOutputs:
        writePortOutput();
        break;
    case ReadInputs:
        writePortInput();
        break;
    default: // the register note has no code
        showCode({});
        break;
    }
}

void GpioPage::showCode(std::vector<std::string> lines) {
    // The lines are moved into the member, which leaves the parameter in an unspecified state, so
    // the memo is filled from the member.
    m_codeBuffer = std::move(lines);
    m_memo->setLines(m_codeBuffer);
}
