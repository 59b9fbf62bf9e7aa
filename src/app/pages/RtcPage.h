#pragma once

#include <QWidget>

class CodeView;

class RtcPage : public QWidget {
    Q_OBJECT

public:
    explicit RtcPage(QWidget* parent = nullptr);

    void generate();

private:
    CodeView* m_memo = nullptr;
};
