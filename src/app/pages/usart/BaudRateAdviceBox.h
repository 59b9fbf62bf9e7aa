#pragma once

#include "clock/ClockTree.h"
#include "project/BaudRateAdvice.h"
#include "usart/UsartCode.h"

#include <QGroupBox>

#include <array>

class DiagramCanvas;
class QLabel;
class QPushButton;

// Across the bottom of the USART diagram: the nearest rates that the
// USART's clock gives with no error, and the bus clocks other AHB and APB
// dividers would give it for a smaller error, each with a button that
// applies it. The box only shows and asks; the page changes the project and
// decides when the box is seen.
class BaudRateAdviceBox : public QGroupBox {
    Q_OBJECT

public:
    explicit BaudRateAdviceBox(QWidget* parent = nullptr);

    // The advice for `rate`, which the USART of `usart` takes on the clock
    // tree `clock`.
    void showAdvice(const vornesk::clock::ClockTreeSettings& clock,
                    const vornesk::usart::UsartSettings& usart, const vornesk::usart::BaudRate& rate);

    // Grows the diagram the box sits on until the longest advice it can
    // show fits; the box is left empty.
    void reserveRoomOn(DiagramCanvas* canvas);

    // How many suggestions of each kind the box shows with a button.
    static constexpr int kRows = 2;

signals:
    // "Применить" beside an exact rate.
    void rateApplied(unsigned long baud);
    // "Применить" beside a bus clock: the AHB divider and that of the
    // USART's bus (APB2 for USART1, APB1 for the others).
    void busDividersApplied(int ahbDivider, int apbDivider);

private:
    // One suggestion: what it gives, and the button that applies it.
    struct Row {
        QLabel* text = nullptr;
        QPushButton* apply = nullptr;
        void show(const QString& shown, const QString& applies);
        void hide();
    };

    void showExactRates(const vornesk::project::ExactRates& rates, bool askedIsExact);
    void showBetterClocks(const vornesk::clock::ClockTreeSettings& clock,
                          const vornesk::usart::UsartSettings& usart);

    QLabel* m_exactRates = nullptr;
    QLabel* m_betterClocks = nullptr;
    std::array<Row, kRows> m_rateRows;
    std::array<Row, kRows> m_clockRows;
    // What the buttons of the rows apply.
    std::array<unsigned long, kRows> m_rates{};
    std::array<vornesk::project::BusClockChoice, kRows> m_choices;
    // The bus clock options of the tree and USART last shown: stepping
    // through baud rates leaves them as they are.
    vornesk::clock::ClockTreeSettings m_optionsTree;
    int m_optionsUsart = 0; // none yet
    std::vector<vornesk::project::BusClockOption> m_options;
};
