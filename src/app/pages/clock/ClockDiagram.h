#pragma once

#include "clock/ClockLimits.h"
#include "clock/ClockTree.h"
#include "widgets/DiagramCanvas.h"

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QFrame;

// The drawn RCC clock tree of one device line: blocks as small framed panels
// with their controls, wires with junction dots, read-outs on the wires. Both
// device lines share the structure; the STM32F100xx tree has PREDIV1, the
// STM32F103xx tree the PLLXTPRE switch and the USB prescaler.
class ClockDiagram : public DiagramCanvas {
    Q_OBJECT

public:
    ClockDiagram(bool deviceIsF103, QWidget* parent = nullptr);

    bool deviceIsF103() const { return m_f103; }

    // objectNames of the controls both device lines have, one table per line.
    struct Names;

    // Shows a control state without running any handler, and the register
    // field of each control it changes.
    void setSettings(const vornesk::clock::ClockTreeSettings& settings);
    // Writes every read-out (the fixed HSI one aside), its limit colour and
    // its tool tip, and the "вкл" boxes as the tree's InitClk runs them.
    void showTree(const vornesk::clock::ClockTree& tree);
    // The tool tips of the read-outs that have a limit, before the first
    // recomputation: each one's allowed range.
    void showLimitRanges();

    // Controls and labels the page's handlers use. Those of the other device
    // line stay null.
    QCheckBox* hsiOn = nullptr;
    QCheckBox* hseOn = nullptr;
    QComboBox* hseList = nullptr;
    QComboBox* prediv1 = nullptr;
    QLabel* prediv1Field = nullptr;
    QLabel* hseDivCaption = nullptr; // "HSE/1" on the wire after PREDIV1
    QLabel* xtpreBox = nullptr;      // the PLLXTPRE switch, captioned with its field
    QRadioButton* xtpreHse = nullptr;
    QRadioButton* xtpreHalf = nullptr;
    QRadioButton* pllSrcHsi = nullptr;
    QRadioButton* pllSrcHse = nullptr;
    QLabel* pllSrcField = nullptr;
    QCheckBox* pllOn = nullptr;
    QComboBox* pllMul = nullptr;
    QLabel* pllMulField = nullptr;
    QPlainTextEdit* swBox = nullptr;
    QRadioButton* swHsi = nullptr;
    QRadioButton* swPll = nullptr;
    QRadioButton* swHse = nullptr;
    QLabel* swField = nullptr;
    QComboBox* ahb = nullptr;
    QLabel* ahbField = nullptr;
    QComboBox* apb1 = nullptr;
    QLabel* apb1Field = nullptr;
    QLabel* apb1Timers = nullptr;
    QComboBox* apb2 = nullptr;
    QLabel* apb2Field = nullptr;
    QLabel* apb2Timers = nullptr;
    QComboBox* adc = nullptr;
    QLabel* adcField = nullptr;
    QComboBox* usb = nullptr;
    QLabel* usbField = nullptr;
    QCheckBox* usbUsed = nullptr;

    QLabel* pclk1 = nullptr;
    QLabel* pclk2 = nullptr;

private:
    // The read-outs whose clock has a limit in the line's table.
    std::vector<std::pair<QLabel*, vornesk::clock::ClockSignal>> limitedReadouts() const;

    struct Readouts {
        QLabel* hseAtSwitch = nullptr;
        QLabel* hseIntoPrediv = nullptr;
        QLabel* hseDivided = nullptr;
        QLabel* pllInput = nullptr;
        QLabel* pllClk = nullptr;
        QLabel* sysClk = nullptr;
        QLabel* hclk = nullptr;
        QLabel* sysTimer = nullptr;
        QLabel* adcClk = nullptr;
        QLabel* usbClk = nullptr;
    };

    void buildSources(const Names& names);
    void buildHsePath(const Names& names);
    void buildPll(const Names& names);
    void buildSystemSwitch(const Names& names);
    void buildBus(const Names& names);
    void buildUsb();

    QFrame* block(const QRect& rect);
    QLabel* caption(QWidget* parent, const QRect& rect, const QString& text,
                    Qt::Alignment align = Qt::AlignLeft);
    QLabel* field(QWidget* parent, const QRect& rect, const char* name, const QString& text);
    QLabel* readout(const QPoint& at, const char* name, const QString& text);
    QComboBox* list(QWidget* parent, const QRect& rect, const char* name,
                    const std::vector<std::string>& items, int current);
    QCheckBox* check(QWidget* parent, const QRect& rect, const char* name, const QString& text);
    QRadioButton* radio(QWidget* parent, const QPoint& at, const char* name);
    QLabel* captionBox(const QRect& rect, const char* name, const QString& text, Qt::Alignment align);
    int divider(const QPoint& wireIn, const QString& text);
    void gate(const QPoint& wireIn);
    void wire(std::initializer_list<QPoint> points);
    void wireCaption(int x, int y, const QString& text, int width = 56);
    QLabel* wireReadout(int x, int y, const char* name, const QString& text);

    // Heights that differ between the device lines.
    int switchLowerY() const;
    int ahbTop() const;

    // What InitClk starts: a box the route needs ticked and fixed.
    void showOscillators(const vornesk::clock::ClockModel& model);

    bool m_f103;
    Readouts m_readouts;
    QString m_hsiTip, m_hseTip, m_pllTip; // each box's own tip, before what the route says
    QFont m_readoutFont;
};
