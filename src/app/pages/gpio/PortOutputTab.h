#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class QComboBox;
class QRadioButton;

// The sub-page "Вывод данных": a SET/RES/blank box per pin and the manner of
// writing them (bit by bit through BSRR or the whole port through ODR).
class PortOutputTab : public QWidget {
    Q_OBJECT

public:
    explicit PortOutputTab(QWidget* parent = nullptr);

    struct Masks {
        std::uint16_t set = 0;
        std::uint16_t reset = 0;
    };
    // Read from all sixteen boxes.
    Masks readMasks() const;
    bool bitByBit() const;
    // Shows these marks and manner without signalling.
    void setMarks(const Masks& masks, bool bitByBit);

signals:
    // The user has picked an item of a pin box (also the one already shown).
    void boxPicked();
    // A manner button has become selected.
    void mannerClicked();

private:
    std::array<QComboBox*, 16> m_boxes{}; // indexed by pin number
    QRadioButton* m_bitByBit = nullptr;
    QRadioButton* m_wholePort = nullptr;
};
