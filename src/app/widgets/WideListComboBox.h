#pragma once

#include <QComboBox>

// A drop-down list whose popup opens wide enough for its longest item, however
// narrow the box itself is drawn. The width is taken when the list opens, so
// a box that is never opened never builds its popup.
class WideListComboBox : public QComboBox {
    Q_OBJECT

public:
    // `extraWidth` is added to the widest item (room for a scroll bar).
    explicit WideListComboBox(QWidget* parent = nullptr, int extraWidth = 0);

    void showPopup() override;

private:
    int m_extraWidth = 0;
};
