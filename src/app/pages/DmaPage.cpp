#include "pages/DmaPage.h"

#include "widgets/CodeView.h"

#include <QVBoxLayout>

DmaPage::DmaPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ts8"));
    auto* layout = new QVBoxLayout(this);
    m_memo = new CodeView(QStringLiteral("mmo5"), this);
    layout->addWidget(m_memo);
}

void DmaPage::setUpDmaPage() {}
