#include "pages/RtcPage.h"

#include "widgets/CodeView.h"

#include <QVBoxLayout>

RtcPage::RtcPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ts3"));
    auto* layout = new QVBoxLayout(this);
    m_memo = new CodeView(QStringLiteral("mmo8"), this);
    layout->addWidget(m_memo);
}

void RtcPage::generate() {}
