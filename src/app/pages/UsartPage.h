#pragma once

#include <QString>
#include <QWidget>

#include <array>

class ClockReadout;
class CodeView;
class DiagramCanvas;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QRadioButton;

namespace vornesk::usart {
struct UsartSettings;
}

// The "USART" page: a block diagram of the chosen USART with its pins, its
// clock, the baud-rate register and the frame settings above the memo that
// holds the generated driver. Every change of a control regenerates the whole
// driver; the clock page is read only when that happens.
class UsartPage : public QWidget {
    Q_OBJECT

public:
    explicit UsartPage(const ClockReadout& clock, QWidget* parent = nullptr);
    ~UsartPage() override;

    // UsartName follows the chosen USART number; refreshed on every page switch.
    void refreshUsartName();
    QString usartName() const { return m_usartName; }
    bool usartRemap() const { return m_usartRemap; }
    // GenUsartCode: the labels and the memo from the current controls.
    void generate();

private:
    void buildPins(DiagramCanvas* canvas);
    void buildUsartBlock(DiagramCanvas* canvas);
    void buildClock(DiagramCanvas* canvas);
    void buildBaudRate(DiagramCanvas* canvas);
    void buildFrame(DiagramCanvas* canvas);
    void buildInterrupts(DiagramCanvas* canvas);

    void cbbUsartNumbChange(int index);
    void rb36Click();
    void rb37Click();
    void cbb34Change();
    void chk24Click();
    void ShowUsartClock();
    vornesk::usart::UsartSettings readSettings() const;

    const ClockReadout& m_clock;
    QString m_usartName;
    bool m_usartRemap = false;

    QComboBox* m_usartNumber = nullptr;    // cbbUsartNumb
    std::array<QLabel*, 4> m_pinPanels{};  // pnl49 TX, pnl48 RX, pnl52 CTS, pnl51 RTS
    QRadioButton* m_defaultPins = nullptr; // rb36
    QFrame* m_remapGroup = nullptr;        // pnl53
    QRadioButton* m_remapPins = nullptr;   // rb37
    std::array<QWidget*, 2> m_remapWires{};
    QLabel* m_clockName = nullptr;             // lbl110
    QLabel* m_clockText = nullptr;             // lbl111
    QLabel* m_clockOrigin = nullptr;           // lbl80
    QCheckBox* m_clockOn = nullptr;            // chk24
    QLabel* m_enableBitName = nullptr;         // lbl112
    QLabel* m_enableBit = nullptr;             // lbl113
    QComboBox* m_baud = nullptr;               // cbb34
    QLabel* m_brr = nullptr;                   // lbl108
    QLabel* m_error = nullptr;                 // lbl114
    QLabel* m_baudMessage = nullptr;           // why a typed rate gives no code
    QRadioButton* m_eightBits = nullptr;       // rb38
    std::array<QRadioButton*, 4> m_stopBits{}; // rb40 "1", rb41 "0.5", rb42 "2", rb43 "1.5"
    QCheckBox* m_moduleOn = nullptr;           // chk27
    QCheckBox* m_transmitterOn = nullptr;      // chk28
    QCheckBox* m_receiverOn = nullptr;         // chk29
    QCheckBox* m_rxneInterrupt = nullptr;      // chk26
    QCheckBox* m_tcInterrupt = nullptr;        // chk25
    CodeView* m_memo = nullptr;                // mmo7
};
