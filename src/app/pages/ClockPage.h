#pragma once

#include <QWidget>

#include "clock/ClockModel.h"
#include "clock/ClockSolver.h"
#include "clock/ClockTree.h"
#include "project/Project.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ClockDiagram;
class ProjectModel;
class ClockSolverDialog;
class CodeView;
class ElidedLinesLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QSplitter;
class QToolBar;
class QToolButton;

// The "Тактирование" page: the clock tree of the chosen device line, its
// read-outs and limits, and in the memo either the register snippet of the
// control just changed or, with "Автогенерация", the whole InitClk function.
class ClockPage : public QWidget {
    Q_OBJECT

public:
    ClockPage(ProjectModel& model, QWidget* parent = nullptr);

    bool deviceIsF103() const;
    // The PCLK read-outs of the chosen diagram as they stand on screen.
    QString pclk1Text() const;
    QString pclk2Text() const;

    // What the InitClk generator takes, worked out from the project's clock.
    vornesk::clock::ClockModel clockModel() const;
    // The project clock's tree, worked out once per clock.
    const vornesk::clock::ClockTree& tree() const;

    // Recomputes the chosen device's tree; with "Автогенерация" ticked it
    // then writes the InitClk function.
    void setClk();
    // The InitClk function into the memo (the tool button).
    void genInitClk();
    // The "Подобрать…" dialog, for the chosen device line and HSE crystal.
    void openSolver();
    // Sets the solution's device line and diagram as the user would, every
    // handler running, then writes the whole InitClk.
    void applySolution(const vornesk::clock::ClockSolution& solution);

private:
    using Clock = vornesk::project::ClockPageSettings;

    const Clock& clock() const;
    // A change of the clock made with a control of this page.
    void edit(const QString& what, const std::function<void(Clock&)>& change);
    // Shows the device line and its diagram without running a handler, then
    // writes the whole InitClk once.
    void showProject();
    // The chosen diagram's controls as the project's clock has them, quietly.
    void showClockQuietly();
    QToolBar* buildToolBar();
    // The STM32F103xx diagram, built on first use.
    ClockDiagram* f103Diagram();
    void connectDiagram(ClockDiagram* d);
    ClockDiagram* chosen() const;
    bool autoGenerate() const;

    // The ways into the memo: a whole new text, or snippet lines.
    void addClockLine(const std::string& line);
    void showClockLines(std::vector<std::string> lines, bool wholeInitClk = false);
    void showMemoKind(const QString& kind);
    void addClockSnippetLine(const std::string& line);
    void showClockSnippet(const std::string& line);

    void deviceChanged(int index);
    // Shows the chosen line's diagram over the other and gives it its height.
    void showDeviceLine(bool f103);
    // The limits the project's clock breaks, under the diagram; hidden when none.
    void showLimitBreaches();
    void pllSourceChosen(ClockDiagram* d, bool hse);
    void pllMulChanged(ClockDiagram* d);
    void prediv1Changed(ClockDiagram* d);
    void systemClockChosen(ClockDiagram* d, vornesk::clock::SysClkSource source);
    void ahbChanged(int index);
    void apbChanged(bool apb2, int index);
    void adcChanged(int index);
    void usbChanged(ClockDiagram* d);
    void pllXtpreChosen(ClockDiagram* d, bool half);

    ProjectModel& m_model;
    QComboBox* m_device = nullptr;
    QToolButton* m_generate = nullptr;
    QCheckBox* m_autoGenerate = nullptr;
    QToolButton* m_solve = nullptr;
    ClockSolverDialog* m_solver = nullptr; // made when first opened
    QLabel* m_memoKind = nullptr;
    QScrollArea* m_diagramScroll = nullptr;
    QWidget* m_diagramPanel = nullptr;
    QSplitter* m_splitter = nullptr;
    ClockDiagram* m_f100 = nullptr;
    ClockDiagram* m_f103 = nullptr; // built when its line is first chosen
    ElidedLinesLabel* m_limitBreaches = nullptr;
    mutable std::optional<vornesk::clock::ClockTree> m_tree; // of m_treeSettings
    mutable vornesk::clock::ClockTreeSettings m_treeSettings;
    CodeView* m_memo = nullptr;
    std::vector<std::string> m_memoLines;
};
