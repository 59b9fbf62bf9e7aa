#pragma once

#include <QWidget>

#include "ClockReadout.h"
class CodeView;

class ClockPage : public QWidget, public ClockReadout {
    Q_OBJECT

public:
    explicit ClockPage(QWidget* parent = nullptr);

    bool deviceIsF103() const override { return false; }
    QString pclk1Text() const override { return QStringLiteral("8MHz"); }
    QString pclk2Text() const override { return QStringLiteral("8MHz"); }

private:
    CodeView* m_memo = nullptr;
};
