#pragma once

#include "gpio/PortInput.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;

// The sub-page "Чтение данных": one pin and the statement that tests or
// reads it (or the whole port).
class PortInputTab : public QWidget {
    Q_OBJECT

public:
    explicit PortInputTab(QWidget* parent = nullptr);

    int pin() const;
    vornesk::gpio::InputStatement statement() const;
    // Shows this pin and statement without signalling.
    void setChoice(int pin, vornesk::gpio::InputStatement statement);

signals:
    // The user has picked a pin (also the one already shown).
    void pinPicked();
    // A statement button has become selected.
    void statementClicked();

private:
    QComboBox* m_pin = nullptr;
    QButtonGroup* m_statements = nullptr;
};
