#pragma once

#include <QWidget>

#include "ClockReadout.h"
#include "clock/ClockModel.h"
#include "clock/ClockTree.h"

#include <string>
#include <vector>

class ClockDiagram;
class CodeView;
class QCheckBox;
class QComboBox;
class QSplitter;
class QToolBar;
class QToolButton;

// The "Тактирование" page: the clock tree of the chosen device line, its
// read-outs and limits, and in the memo either the register snippet of the
// control just changed or, with "Автогенерация", the whole InitClk function.
class ClockPage : public QWidget, public ClockReadout {
    Q_OBJECT

public:
    explicit ClockPage(QWidget* parent = nullptr);

    bool deviceIsF103() const override { return m_model.deviceIsF103; }
    QString pclk1Text() const override;
    QString pclk2Text() const override;

    const vornesk::clock::ClockModel& clockModel() const { return m_model; }

    // Recomputes the chosen device's tree; with "Автогенерация" ticked it
    // then writes the InitClk function.
    void setClk();
    // The InitClk function into the memo (the tool button).
    void genInitClk();

private:
    QToolBar* buildToolBar();
    void connectDiagram(ClockDiagram* d);
    ClockDiagram* chosen() const;
    bool autoGenerate() const;

    // The ways into the memo: a whole new text, or snippet lines.
    void addClockLine(const std::string& line);
    void showClockLines(std::vector<std::string> lines);
    void addClockSnippetLine(const std::string& line);
    void showClockSnippet(const std::string& line);

    void deviceChanged(int index);
    void pllSourceChosen(ClockDiagram* d, bool hse);
    void pllMulChanged(ClockDiagram* d);
    void prediv1Changed(ClockDiagram* d);
    void systemClockChosen(vornesk::clock::SysClkSource source);
    void ahbChanged();
    void apbChanged(bool apb2);
    void adcChanged();
    void usbChanged(ClockDiagram* d);
    void pllXtpreChosen(ClockDiagram* d, bool half);

    QComboBox* m_device = nullptr;
    QToolButton* m_generate = nullptr;
    QCheckBox* m_autoGenerate = nullptr;
    QWidget* m_diagramPanel = nullptr;
    QSplitter* m_splitter = nullptr;
    ClockDiagram* m_f100 = nullptr;
    ClockDiagram* m_f103 = nullptr;
    CodeView* m_memo = nullptr;
    std::vector<std::string> m_memoLines;
    vornesk::clock::ClockModel m_model;
};
