#include "pages/UsartPage.h"

#include "widgets/CodeView.h"

#include <QVBoxLayout>

UsartPage::UsartPage(const ClockReadout& clock, QWidget* parent) : QWidget(parent), m_clock(clock) {
    setObjectName(QStringLiteral("ts6"));
    auto* layout = new QVBoxLayout(this);
    m_memo = new CodeView(QStringLiteral("mmo7"), this);
    layout->addWidget(m_memo);
}

void UsartPage::refreshUsartName() {}

void UsartPage::generate() {}
