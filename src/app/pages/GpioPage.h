#pragma once

#include <QWidget>

class CodeView;

class GpioPage : public QWidget {
    Q_OBJECT

public:
    explicit GpioPage(QWidget* parent = nullptr);

private:
    CodeView* m_memo = nullptr;
};
