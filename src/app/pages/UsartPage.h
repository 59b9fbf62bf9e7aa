#pragma once

#include <QWidget>

class ClockReadout;
class CodeView;

class UsartPage : public QWidget {
    Q_OBJECT

public:
    explicit UsartPage(const ClockReadout& clock, QWidget* parent = nullptr);

    // UsartName follows the chosen USART number; refreshed on every page switch.
    void refreshUsartName();
    QString usartName() const { return m_usartName; }
    void generate();

private:
    const ClockReadout& m_clock;
    QString m_usartName;
    CodeView* m_memo = nullptr;
};
