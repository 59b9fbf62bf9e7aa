#pragma once

#include <QWidget>

class CodeView;

class DmaPage : public QWidget {
    Q_OBJECT

public:
    explicit DmaPage(QWidget* parent = nullptr);

    // Fills the request choices of the chosen channel and writes its code.
    void setUpDmaPage();

private:
    CodeView* m_memo = nullptr;
};
