#pragma once

#include "project/Project.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class BaudRateAdviceBox;
class ProjectModel;
class CodeView;
class TypedNumberBox;
class DiagramCanvas;
class InstanceList;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QRadioButton;

// The "USART" page: the project's USARTs in a list beside a block diagram of
// the selected one with its pins, its clock, the baud-rate register and the
// frame settings, above the memo that holds that USART's driver. Every change
// of a control regenerates the whole driver; the project's clock settings are
// read only when that happens. Which USART is selected is the window's, not
// the project's: picking one changes nothing to undo or save.
class UsartPage : public QWidget {
    Q_OBJECT

public:
    UsartPage(ProjectModel& model, QWidget* parent = nullptr);
    ~UsartPage() override;

    // UsartName and the pin group of the selected USART, as the project holds
    // them; usartRemap() is any remap.
    QString usartName() const;
    bool usartRemap() const;
    vornesk::usart::UsartRemap usartPins() const;
    // GenUsartCode: the labels and the memo from the project.
    void generate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Project = vornesk::project::Project;
    using Usart = vornesk::project::UsartPageSettings;

    // The selected USART; with none a new one's settings, shown greyed.
    const Usart& shown() const;
    // The list's titles and selection, and which USARTs the number list offers.
    void showList();
    void showUsartChoices();
    void addUsart();
    void removeUsart();

    // A change of the USART settings made with a control of this page; the
    // driver is written anew.
    void edit(const QString& what, const std::function<void(Usart&)>& change);
    void connectBox(QCheckBox* box, const char* what, bool Usart::*field);
    // Shows the project's USART settings without running a handler, then
    // regenerates once.
    void showProject();
    void buildPins(DiagramCanvas* canvas);
    void buildUsartBlock(DiagramCanvas* canvas);
    void buildClock(DiagramCanvas* canvas);
    void buildBaudRate(DiagramCanvas* canvas);
    void buildFrame(DiagramCanvas* canvas);
    void buildInterrupts(DiagramCanvas* canvas);

    void onUsartChosen(int index); // cbbUsartNumbChange
    void showPinsOfUsart();        // the pin names and the remap group of the chosen USART
    void onPinsChosen(vornesk::usart::UsartRemap remap); // rb36Click, rb37Click, the partial remap
    // The three pin-group buttons as the project holds the choice.
    void showPinChoice();
    void showUsartClock(const vornesk::usart::UsartSettings& settings); // ShowUsartClock
    // The parity list and "9 бит" as far as the frame has room, and what it holds.
    void showFrame();

    ProjectModel& m_model;
    InstanceList* m_usarts = nullptr; // lstUsarts
    QWidget* m_diagram = nullptr;     // the scrolled diagram: greyed while the list is empty
    int m_selected = 0;               // in the project's list; -1 while it is empty

    QComboBox* m_usartNumber = nullptr;     // cbbUsartNumb
    std::array<QLabel*, 4> m_pinPanels{};   // pnl49 TX, pnl48 RX, pnl52 CTS, pnl51 RTS
    QRadioButton* m_defaultPins = nullptr;  // rb36
    QFrame* m_remapGroup = nullptr;         // pnl53
    QRadioButton* m_remapPins = nullptr;    // rb37: the full remap
    std::array<QLabel*, 2> m_remapPanels{}; // pnl55 TX, pnl54 RX of the full remap
    // USART3's partial remap, a second column of pnl53.
    QRadioButton* m_partialPins = nullptr;    // rbPartialRemap
    std::array<QLabel*, 2> m_partialPanels{}; // pnlPartialTx, pnlPartialRx
    std::array<QWidget*, 2> m_remapWires{};
    QCheckBox* m_cts = nullptr;                // chkCts, on the CTS row
    QCheckBox* m_rts = nullptr;                // chkRts, on the RTS row
    QLabel* m_clockName = nullptr;             // lbl110
    QLabel* m_clockText = nullptr;             // lbl111
    QLabel* m_clockOrigin = nullptr;           // lbl80
    QCheckBox* m_clockOn = nullptr;            // chk24
    QLabel* m_enableBitName = nullptr;         // lbl112
    QLabel* m_enableBit = nullptr;             // lbl113
    TypedNumberBox* m_baud = nullptr;          // cbb34
    QLabel* m_brr = nullptr;                   // lbl108
    QLabel* m_error = nullptr;                 // lbl114
    BaudRateAdviceBox* m_advice = nullptr;     // grpBaudAdvice
    QRadioButton* m_eightBits = nullptr;       // rb38
    QRadioButton* m_nineBits = nullptr;        // rb39
    QComboBox* m_parity = nullptr;             // cbbParity
    QLabel* m_frame = nullptr;                 // lblParityFrame
    std::array<QRadioButton*, 4> m_stopBits{}; // rb40 "1", rb41 "0.5", rb42 "2", rb43 "1.5"
    QCheckBox* m_moduleOn = nullptr;           // chk27
    QCheckBox* m_transmitterOn = nullptr;      // chk28
    QCheckBox* m_receiverOn = nullptr;         // chk29
    QCheckBox* m_rxneInterrupt = nullptr;      // chk26
    QCheckBox* m_tcInterrupt = nullptr;        // chk25
    CodeView* m_memo = nullptr;                // mmo7
};
