#include "pages/GpioPage.h"

#include "gpio/PinConfig.h"
#include "gpio/PortInput.h"
#include "gpio/PortOutput.h"
#include "pages/gpio/PinConfigTab.h"
#include "pages/gpio/PortInputTab.h"
#include "pages/gpio/PortOutputTab.h"
#include "pages/gpio/PortPinSelector.h"
#include "widgets/CodeView.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMemoHeight = 245;

// A short reminder of what each port register is for; the page never changes it.
QPlainTextEdit* registersNote(QWidget* parent) {
    auto* note = new QPlainTextEdit(parent);
    note->setObjectName(QStringLiteral("mmo2"));
    note->setFont(CodeView::codeFont());
    note->setLineWrapMode(QPlainTextEdit::NoWrap);
    note->setReadOnly(true);
    QPalette palette = note->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    note->setPalette(palette);
    note->setPlainText(QStringLiteral(
        " GPIOx_CRL  – задаeт режимы работы  битов 0..7  порта x в качестве входа или выхода,\n"
        "              определяет  конфигурацию входных и выходных каскадов ;\n"
        " GPIOx_CRH  – задаeт режимы работы  битов 8..16  порта x в качестве входа или выхода,\n"
        "              определяет  конфигурацию входных и выходных каскадов ;\n"
        " GPIOx_IDR  – входной регистр данных для чтения физического состояния выводов порта x;\n"
        " GPIOx_ODR  – выходной регистр для записи данных непосредственно в порт;\n"
        " GPIOx_BSRR – регистр атомарного сброса и установки битов порта x;  \n"
        " GPIOx_BSR  – регистр сброса битов порта x;\n"
        " GPIOx_LCKR – регистр блокировки конфигурации выводов порта x."));
    return note;
}

} // namespace

GpioPage::GpioPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet1"));

    m_selector = new PortPinSelector(this);

    m_subPages = new QTabWidget(this);
    m_subPages->setObjectName(QStringLiteral("pgc1"));
    m_configTab = new PinConfigTab(m_subPages);
    m_outputTab = new PortOutputTab(m_subPages);
    m_inputTab = new PortInputTab(m_subPages);
    auto* registersTab = new QWidget(m_subPages);
    auto* registersLayout = new QVBoxLayout(registersTab);
    registersLayout->addWidget(registersNote(registersTab));
    m_subPages->addTab(m_configTab, QStringLiteral("Конфигурирование выводов"));
    m_subPages->addTab(m_outputTab, QStringLiteral("Вывод данных"));
    m_subPages->addTab(m_inputTab, QStringLiteral("Чтение данных"));
    m_subPages->addTab(registersTab, QStringLiteral("Регистры"));
    m_subPages->setCurrentIndex(ConfigurePins);

    m_memo = new CodeView(QStringLiteral("mmo1"), this);
    m_memo->setFixedHeight(kMemoHeight);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_selector);
    layout->addWidget(m_subPages, 1);
    layout->addWidget(m_memo);

    connect(m_selector, &PortPinSelector::portSelected, this, &GpioPage::portSelectClick);
    connect(m_selector, &PortPinSelector::pinClicked, this, &GpioPage::selectPinClick);
    connect(m_configTab, &PinConfigTab::modeClicked, this, &GpioPage::pinModeClick);
    connect(m_configTab, &PinConfigTab::optionClicked, this, &GpioPage::rb16Click);
    connect(m_outputTab, &PortOutputTab::boxPicked, this, &GpioPage::cbb1Click);
    connect(m_outputTab, &PortOutputTab::mannerClicked, this, &GpioPage::rb10Click);
    connect(m_inputTab, &PortInputTab::pinPicked, this, &GpioPage::cbb18Change);
    connect(m_inputTab, &PortInputTab::statementClicked, this, &GpioPage::rb20Click);
    connect(m_subPages, &QTabWidget::currentChanged, this, &GpioPage::pgc1Change);
}

void GpioPage::portSelectClick() {
    m_currentPort = m_selector->selectedPort();
    regenerateSubPage();
}

void GpioPage::selectPinClick() {
    m_pinMask = m_selector->tickedPins();
    pinConfig();
}

void GpioPage::pinModeClick() {
    m_configTab->showConfigurationOfMode();
    pinConfig();
}

void GpioPage::rb16Click() {
    pinConfig();
}

void GpioPage::pinConfig() {
    // Pins ticked while another sub-page is shown only change the mask; the
    // configuration is written when the user comes back.
    if (m_subPages->currentIndex() != ConfigurePins)
        return;
    const vornesk::gpio::PinConfigSettings settings{m_configTab->pinModeCode(), m_configTab->pinCnfCode(),
                                                    m_currentPort, m_configTab->lockOn(), m_pinMask};
    showCode(vornesk::gpio::GenPinConfig(settings));
}

void GpioPage::cbb1Click() {
    const PortOutputTab::Masks masks = m_outputTab->readMasks();
    m_outSetMask = masks.set;
    m_outResetMask = masks.reset;
    showCode(portOutputCode());
}

void GpioPage::rb10Click() {
    showCode(portOutputCode());
}

void GpioPage::cbb18Change() {
    showCode(portInputCode());
}

void GpioPage::rb20Click() {
    showCode(portInputCode());
}

void GpioPage::pgc1Change() {
    m_memo->clear();
    regenerateSubPage();
}

void GpioPage::regenerateSubPage() {
    switch (m_subPages->currentIndex()) {
    case ConfigurePins:
        pinConfig();
        break;
    case WriteOutputs:
        showCode(portOutputCode());
        break;
    case ReadInputs:
        showCode(portInputCode());
        break;
    default: // the register note has no code
        showCode({});
        break;
    }
}

void GpioPage::showCode(std::vector<std::string> lines) {
    m_codeBuffer = std::move(lines);
    m_memo->setLines(m_codeBuffer);
}

std::vector<std::string> GpioPage::portOutputCode() const {
    return vornesk::gpio::GenPortOutput(
        {m_outSetMask, m_outResetMask, m_currentPort, m_outputTab->bitByBit()});
}

std::vector<std::string> GpioPage::portInputCode() const {
    return {vornesk::gpio::GenPortInput({m_inputTab->statement(), m_inputTab->pin(), m_currentPort})};
}
