#include "pages/ClockPage.h"

#include "widgets/CodeView.h"

#include <QVBoxLayout>

ClockPage::ClockPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tsCLK"));
    auto* layout = new QVBoxLayout(this);
    m_memo = new CodeView(QStringLiteral("mmo4"), this);
    layout->addWidget(m_memo);
}

