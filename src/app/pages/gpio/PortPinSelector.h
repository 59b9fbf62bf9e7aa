#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;

// The upper area of the port page: which port, and which of its sixteen pins.
class PortPinSelector : public QWidget {
    Q_OBJECT

public:
    explicit PortPinSelector(QWidget* parent = nullptr);

    // "A".."G", from the selected port button.
    char selectedPort() const;
    // Bit n set when the box of pin n is ticked; all sixteen boxes are read.
    std::uint16_t tickedPins() const;
    // Shows a port and its ticked pins without signalling.
    void setSelection(char port, std::uint16_t pins);
    // The pin boxes can be ticked only while they count; while they cannot,
    // they keep their ticks and `whyNot` is their tooltip.
    void setPinsEnabled(bool enabled, const QString& whyNot = {});
    // Pins another group holds cannot be ticked; `whereHeld[n]` says which
    // group holds pin n.
    void setHeldPins(std::uint16_t held, const std::array<QString, 16>& whereHeld);

signals:
    // A port button has become selected.
    void portSelected();
    // A pin box has been ticked or unticked.
    void pinClicked();

private:
    QButtonGroup* m_ports = nullptr;
    QGroupBox* m_pinGroup = nullptr;
    void showPinTips();

    std::array<QCheckBox*, 16> m_pinBoxes{}; // indexed by pin number
    std::uint16_t m_held = 0;
    std::array<QString, 16> m_whereHeld;
    QString m_whyNotEnabled;
    bool m_tipsShown = false;
};
