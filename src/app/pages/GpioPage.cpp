#include "pages/GpioPage.h"

#include "widgets/CodeView.h"

#include <QVBoxLayout>

GpioPage::GpioPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(this);
    m_memo = new CodeView(QStringLiteral("mmo1"), this);
    layout->addWidget(m_memo);
}

