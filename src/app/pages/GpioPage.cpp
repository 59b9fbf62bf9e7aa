#include "pages/GpioPage.h"

#include "gpio/PinConfig.h"
#include "gpio/PortInput.h"
#include "gpio/PortOutput.h"
#include "pages/gpio/PinConfigTab.h"
#include "pages/gpio/PortInputTab.h"
#include "pages/gpio/PortOutputTab.h"
#include "pages/gpio/PortPinSelector.h"
#include "widgets/CodeView.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vornesk::project;

namespace {

constexpr int kMemoHeight = 245;

// A short reminder of what each port register is for; the page never changes it.
QPlainTextEdit* registersNote(QWidget* parent) {
    auto* note = new QPlainTextEdit(parent);
    note->setObjectName(QStringLiteral("mmo2"));
    note->setFont(CodeView::codeFont());
    note->setLineWrapMode(QPlainTextEdit::NoWrap);
    note->setReadOnly(true);
    note->viewport()->setBackgroundRole(QPalette::Button);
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

// The sub-page "Регистры": the note, and a button that copies it whole, as
// the code memo's button copies the code.
QWidget* registersTab(QWidget* parent) {
    auto* tab = new QWidget(parent);
    QPlainTextEdit* note = registersNote(tab);
    auto* copy = new QToolButton(tab);
    copy->setObjectName(QStringLiteral("mmo2Copy"));
    copy->setText(QStringLiteral("Копировать"));
    copy->setToolTip(QStringLiteral("Скопировать весь текст в буфер обмена"));
    QObject::connect(copy, &QToolButton::clicked, note,
                     [note] { QApplication::clipboard()->setText(note->toPlainText()); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(copy);
    bar->addStretch();
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(bar);
    layout->addWidget(note);
    return tab;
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
    m_subPages->addTab(m_configTab, QStringLiteral("Конфигурирование выводов"));
    m_subPages->addTab(m_outputTab, QStringLiteral("Вывод данных"));
    m_subPages->addTab(m_inputTab, QStringLiteral("Чтение данных"));
    m_subPages->addTab(registersTab(m_subPages), QStringLiteral("Регистры"));
    m_subPages->setCurrentIndex(ConfigurePins);

    m_memo = new CodeView(QStringLiteral("mmo1"), this);
    m_memo->setFixedHeight(kMemoHeight);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_selector);
    layout->addWidget(m_subPages, 1);
    layout->addWidget(m_memo);

    connect(m_selector, &PortPinSelector::portSelected, this, &GpioPage::onPortChosen);
    connect(m_selector, &PortPinSelector::pinClicked, this, &GpioPage::onPinTicked);
    connect(m_configTab, &PinConfigTab::modeClicked, this, &GpioPage::onModeChosen);
    connect(m_configTab, &PinConfigTab::optionClicked, this, &GpioPage::writePinConfig);
    connect(m_outputTab, &PortOutputTab::boxPicked, this, &GpioPage::writePortOutput);
    connect(m_outputTab, &PortOutputTab::mannerClicked, this, &GpioPage::writePortOutput);
    connect(m_inputTab, &PortInputTab::pinPicked, this, &GpioPage::writePortInput);
    connect(m_inputTab, &PortInputTab::statementClicked, this, &GpioPage::writePortInput);
    connect(m_subPages, &QTabWidget::currentChanged, this, &GpioPage::onSubPageShown);
    // After the handler: the model hears of a change once its text is written.
    for (auto signal : {&PortPinSelector::portSelected, &PortPinSelector::pinClicked})
        connect(m_selector, signal, this, &GpioPage::settingsChanged);
    for (auto signal : {&PinConfigTab::modeClicked, &PinConfigTab::optionClicked})
        connect(m_configTab, signal, this, &GpioPage::settingsChanged);
    for (auto signal : {&PortOutputTab::boxPicked, &PortOutputTab::mannerClicked})
        connect(m_outputTab, signal, this, &GpioPage::settingsChanged);
    for (auto signal : {&PortInputTab::pinPicked, &PortInputTab::statementClicked})
        connect(m_inputTab, signal, this, &GpioPage::settingsChanged);
}

GpioPageSettings GpioPage::settings() const {
    GpioPageSettings s;
    s.port = m_selector->selectedPort();
    s.pins = m_selector->tickedPins();
    s.mode = static_cast<PinMode>(m_configTab->pinModeCode());
    s.inputConfig = static_cast<InputConfig>(m_configTab->inputCnfCode());
    // The output codes follow the input ones: 4..7.
    s.outputConfig = static_cast<OutputConfig>(m_configTab->outputCnfCode() - 4);
    s.lock = m_configTab->lockOn();
    const PortOutputTab::Masks marks = m_outputTab->readMasks();
    s.setPins = marks.set;
    s.resetPins = marks.reset;
    s.bitByBit = m_outputTab->bitByBit();
    s.inputPin = m_inputTab->pin();
    s.statement = m_inputTab->statement();
    return s;
}

void GpioPage::setSettings(const GpioPageSettings& s) {
    m_selector->setSelection(s.port, s.pins);
    m_configTab->setChoices(static_cast<int>(s.mode), static_cast<int>(s.inputConfig),
                            4 + static_cast<int>(s.outputConfig), s.lock);
    m_outputTab->setMarks({s.setPins, s.resetPins}, s.bitByBit);
    m_inputTab->setChoice(s.inputPin, s.statement);
    regenerateSubPage();
}

void GpioPage::onPortChosen() {
    regenerateSubPage();
}

void GpioPage::onPinTicked() {
    writePinConfig();
}

void GpioPage::onModeChosen() {
    m_configTab->showConfigurationOfMode();
    writePinConfig();
}

void GpioPage::writePinConfig() {
    // Pins ticked while another sub-page is shown only change the mask; the
    // configuration is written when the user comes back.
    if (m_subPages->currentIndex() != ConfigurePins)
        return;
    showCode(vornesk::gpio::GenPinConfig(PinConfigSettingsOf(settings())));
}

void GpioPage::writePortOutput() {
    showCode(vornesk::gpio::GenPortOutput(PortOutputSettingsOf(settings())));
}

void GpioPage::writePortInput() {
    showCode({vornesk::gpio::GenPortInput(PortInputSettingsOf(settings()))});
}

void GpioPage::onSubPageShown() {
    // The other sub-pages choose their pins in their own controls.
    m_selector->setPinsEnabled(
        m_subPages->currentIndex() == ConfigurePins,
        QStringLiteral("Отметки пинов действуют только на вкладке «Конфигурирование выводов»"));
    m_memo->setCode(QString());
    regenerateSubPage();
}

void GpioPage::regenerateSubPage() {
    switch (m_subPages->currentIndex()) {
    case ConfigurePins:
        writePinConfig();
        break;
    case WriteOutputs:
        writePortOutput();
        break;
    case ReadInputs:
        writePortInput();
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
