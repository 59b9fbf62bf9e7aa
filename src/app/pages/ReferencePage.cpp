#include "pages/ReferencePage.h"

ReferencePage::ReferencePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ts7"));
}

void ReferencePage::fillPinout100() {}
