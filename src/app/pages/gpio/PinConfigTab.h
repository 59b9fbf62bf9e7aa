#pragma once

#include <QWidget>

class QButtonGroup;
class QGroupBox;

// The sub-page "Конфигурирование выводов": mode, input or output
// configuration, and the lock choice for the ticked pins.
class PinConfigTab : public QWidget {
    Q_OBJECT

public:
    explicit PinConfigTab(QWidget* parent = nullptr);

    // 0 input, 1..3 output at 2, 10, 50 MHz.
    int pinModeCode() const;
    // The configuration of the group that belongs to the selected mode:
    // 0..3 for input, 4..7 for output. The other group is not read.
    int pinCnfCode() const;
    bool lockOn() const;
    // Each configuration group keeps its choice while the other is shown.
    int inputCnfCode() const;
    int outputCnfCode() const;
    // Shows these choices without signalling.
    void setChoices(int modeCode, int inputCnfCode, int outputCnfCode, bool lock);

    // Shows the output configuration over the input one for an output mode,
    // and takes it away for input.
    void showConfigurationOfMode();

signals:
    // A mode button has become selected.
    void modeClicked();
    // A configuration or lock button has become selected.
    void optionClicked();

private:
    QButtonGroup* m_modes = nullptr;
    QButtonGroup* m_inputConfigs = nullptr;
    QButtonGroup* m_outputConfigs = nullptr;
    QButtonGroup* m_lock = nullptr;
    QGroupBox* m_inputGroup = nullptr;
    QGroupBox* m_outputGroup = nullptr;
};
