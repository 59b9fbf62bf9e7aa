#pragma once

#include "clock/ClockTree.h"
#include "project/BaudRateAdvice.h"
#include "usart/UsartCode.h"

#include <QGroupBox>

class DiagramCanvas;
class QLabel;

// Beside the baud-rate error: the nearest rates that the USART's clock gives
// with no error, and the bus clocks other AHB and APB dividers would give it
// for a smaller error. It only shows; the page decides when it is seen.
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

private:
    QLabel* m_exactRates = nullptr;
    QLabel* m_betterClocks = nullptr;
    // The bus clock options of the tree and USART last shown: stepping
    // through baud rates leaves them as they are.
    vornesk::clock::ClockTreeSettings m_optionsTree;
    int m_optionsUsart = 0; // none yet
    std::vector<vornesk::project::BusClockOption> m_options;
};
