#pragma once

#include "project/Project.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class ActionPanel;
class CodeView;
class ProjectModel;
class PinConfigTab;
class PortInputTab;
class PortOutputTab;
class PortPinSelector;
class PinGroupList;
class ConflictLine;
class QTabWidget;

// The "Порты" page: port and pins of the chosen group of pins and the list
// of groups on top, the conflicts of its pins, four sub-pages (configuration,
// output, input, register note) and the memo with the generated code. The
// output and input sub-pages each hold their list of actions, each a function
// of its own name on its own port; the port buttons on top set the port of
// what the sub-page in view edits, as the action's own port box does.
// Nothing is generated until the user touches a control of the page; from
// then on every change replaces the memo's whole text with the statement of
// the active sub-page.
class GpioPage : public QWidget {
    Q_OBJECT

public:
    GpioPage(ProjectModel& model, QWidget* parent = nullptr);

private:
    enum SubPage { ConfigurePins = 0, WriteOutputs = 1, ReadInputs = 2, Registers = 3 };
    using GpioPageSettings = vornesk::project::GpioPageSettings;
    using Project = vornesk::project::Project;

    using PinGroup = vornesk::project::PinGroup;
    using OutputAction = vornesk::project::OutputAction;
    using InputAction = vornesk::project::InputAction;

    void connectControls();
    void connectGroupList();
    void connectOutputList();
    void connectInputList();
    // Why `name` cannot be the function of the output (or input) at `index`,
    // or an empty text: a C name no other action of the page has.
    QString nameRefusal(const QString& name, bool output, int index) const;
    // The lists of actions and the selected ones' name, port and start choice.
    void showActions();
    // A change of the chosen group made with a control of this page.
    void editGroup(const QString& what, const std::function<void(PinGroup&)>& change);
    // A change of the selected output or input action; nothing without one.
    void editOutput(const QString& what, const std::function<void(OutputAction&)>& change);
    void editInput(const QString& what, const std::function<void(InputAction&)>& change);
    // The port and pins of what the sub-page in view edits: the chosen
    // group's, or the selected action's port.
    void showSelection();
    // The list of groups, and the pins of the chosen port that others hold.
    void showGroups();
    // A change of the port settings made with a control of this page.
    void edit(const QString& what, const std::function<void(GpioPageSettings&)>& change);
    // Shows the project's port settings without running a handler, then
    // writes the text of the sub-page in view once.
    void showProject();
    void writePinConfig();  // PinConfig
    void writePortOutput(); // cbb1Click, rb10Click
    void writePortInput();  // cbb18Change, rb20Click
    void onSubPageShown();  // pgc1Change
    // The statement of the sub-page now shown, for the current port and masks.
    void regenerateSubPage();

    // The output cycle: the buffer is cleared, filled by one generator, and
    // becomes the memo's whole text.
    void showCode(std::vector<std::string> lines);

    ProjectModel& m_model;
    PortPinSelector* m_selector = nullptr;
    PinGroupList* m_groups = nullptr;
    ConflictLine* m_conflicts = nullptr;
    QTabWidget* m_subPages = nullptr;
    PinConfigTab* m_configTab = nullptr;
    PortOutputTab* m_outputTab = nullptr;
    PortInputTab* m_inputTab = nullptr;
    ActionPanel* m_outputs = nullptr;
    ActionPanel* m_inputs = nullptr;
    CodeView* m_memo = nullptr;

    std::vector<std::string> m_codeBuffer;
};
