#pragma once

#include "widgets/WideListComboBox.h"

// The drop-down list of one output pin: "SET", "RES" or the blank item that
// leaves the pin as it is. While the blank item is chosen the box shows a
// greyed placeholder instead of looking empty; the item itself stays blank.
class OutputMarkBox : public WideListComboBox {
    Q_OBJECT

public:
    enum Item { Blank = 0, Set = 1, Reset = 2 };

    explicit OutputMarkBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
