#pragma once

#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;

// Controls standing under their pin numbers, all at one pitch, in groups of
// four with a wider gap between groups (15 14 13 12 | 11 10 9 8 | ...), so
// that a pin is found by its place in a nibble as in the port's registers.
// The pitch is the widest control or number of the row, measured again when
// the font or the style changes.
class PinRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGroupSize = 4;

    explicit PinRow(QWidget* parent = nullptr);

    // The control goes into the next column, under the number of `pin`.
    void addControl(int pin, QWidget* control);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updatePitch();

    QGridLayout* m_grid = nullptr;
    std::vector<QLabel*> m_numbers;
    std::vector<QWidget*> m_controls;
};
