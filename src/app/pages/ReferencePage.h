#pragma once

#include <QWidget>

class ReferencePage : public QWidget {
    Q_OBJECT

public:
    explicit ReferencePage(QWidget* parent = nullptr);

    void fillPinout100();
};
