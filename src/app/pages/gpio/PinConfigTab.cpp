/*
 * Builds four exclusive sets of radio buttons from constant tables and turns the checked buttons
 * into small integer codes and back. Each table row carries a code that becomes the button's id in
 * its QButtonGroup, so the getters read checkedId(). A click only emits modeClicked or
 * optionClicked; swapping the input and output boxes afterwards takes a call of
 * showConfigurationOfMode(). setChoices() loads all four sets at once, emits neither signal and
 * does the swap itself.
 */
#include "pages/gpio/PinConfigTab.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "widgets/Widgets.h"

#include <span>

namespace {

// One radio button as a table row, with caption and tip in UTF-8. Exactly one row of each table
// has `selected` set, so checkedId() gives a real code from the start.
struct Choice {
    const char* name;
    const char* caption;
    int code;
    bool selected;
    const char* tip;
};

// The codes number the buttons and are not the MODE bits: 2 MHz has code 1 but MODE = 10, and 10
// MHz has code 2 but MODE = 01. Code 0 must stay the input mode, because the methods below take
// anything else for an output.
constexpr Choice kModes[] = {
    {"rbPinModeInput", "Вход", 0, true,
     "Выводы группы читают уровень снаружи. Поле MODE = 00 в GPIOx_CRL/CRH."},
    {"rbPinModeOut2", "Выход,  2 MHz", 1, false,
     "Выход с самыми медленными фронтами: меньше помех, хватает для светодиодов и реле. MODE = 10."},
    {"rbPinModeOut10", "Выход,  10 MHz", 2, false, "Выход со средней скоростью фронтов. MODE = 01."},
    {"rbPinModeOut50", "Выход,  50 MHz", 3, false,
     "Самые быстрые фронты, для быстрых шин (SPI, выход таймера). MODE = 11."},
};

// Codes 2 and 3 share CNF = 10 and differ only in the ODR bit, so an input code is not a register
// value.
constexpr Choice kInputConfigs[] = {
    {"rb12", "Аналоговый вход", 0, false,
     "Цифровой вход отключён, вывод идёт к АЦП; так же стоит неиспользуемый вывод "
     "с наименьшим током. CNF = 00."},
    {"rb13", "Вход в третьем состоянии", 1, true,
     "Вход без подтяжки: уровень задаёт внешняя схема, висящий в воздухе вход читается случайно. CNF = 01."},
    {"rb14", "Вход с подтягивающим резистором к плюсу", 2, false,
     "Внутренний резистор около 40 кОм тянет вход к плюсу: кнопка на землю читается как 0. "
     "CNF = 10, бит ODR = 1 (через GPIOx_BSRR)."},
    {"rb15", "Вход с подтягивающим резистором к \"земле\"", 3, false,
     "Внутренний резистор тянет вход к земле: кнопка на плюс читается как 1. "
     "CNF = 10, бит ODR = 0 (через GPIOx_BSRR)."},
};

// Output codes go on from 4, so a single number tells both the direction and the configuration.
// Code minus 4 gives the CNF bits here: 6 is CNF = 10.
constexpr Choice kOutputConfigs[] = {
    {"rb16", "Двухтактный выход общего назначения", 4, true,
     "Программа сама выставляет 0 или 1 через GPIOx_ODR/BSRR, выход тянет в обе стороны. CNF = 00."},
    {"rb17", "Выход с открытым стоком общего назначения", 5, false,
     "Выход только притягивает к земле, единицу даёт внешний резистор (шины с общим проводом). CNF = 01."},
    {"rb18", "Двухтактный выход с альтернативной функцией", 6, false,
     "Выводом управляет периферия (USART TX, SPI, таймер), а не ODR. CNF = 10."},
    {"rb19", "Выход с открытым стоком с альтернативной функцией", 7, false,
     "Выводом управляет периферия с открытым стоком, например I2C. CNF = 11."},
};

constexpr Choice kLock[] = {
    {"rb8", "Не использовать", 0, true, "Настройку выводов можно менять в любой момент."},
    {"rb9", "Использовать", 1, false,
     "Настройка выводов группы замораживается до сброса: биты LCK в GPIOx_LCKR и последовательность ключа "
     "LCKK."},
};

// A group box holding one radio button per choice, one under the other; the
// buttons form one exclusive group whose ids are the choices' codes.
QGroupBox* radioGroup(const QString& title, std::span<const Choice> choices, QButtonGroup* buttons,
                      QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    for (const Choice& choice : choices) {
        auto* button = new QRadioButton(QString::fromUtf8(choice.caption), group);
        named(button, choice.name);
        button->setToolTip(QString::fromUtf8(choice.tip));
        button->setChecked(choice.selected);
        // Without an explicit id Qt would assign a negative one, and the codes could not be used
        // to look the button up.
        buttons->addButton(button, choice.code);
        layout->addWidget(button);
    }
    // Keeps the buttons at the top when a taller neighbour stretches the box.
    layout->addStretch();
    return group;
}

} // namespace

PinConfigTab::PinConfigTab(QWidget* parent) : QWidget(parent) {
    m_modes = new QButtonGroup(this);
    m_inputConfigs = new QButtonGroup(this);
    m_outputConfigs = new QButtonGroup(this);
    m_lock = new QButtonGroup(this);

    auto* modeGroup = radioGroup(QStringLiteral("Режим работы"), kModes, m_modes, this);
    m_inputGroup = radioGroup(QStringLiteral("Настройка входа"), kInputConfigs, m_inputConfigs, this);
    m_inputGroup->setObjectName(QStringLiteral("grpPinInTools"));
    m_outputGroup = radioGroup(QStringLiteral("Настройка выхода"), kOutputConfigs, m_outputConfigs, this);
    m_outputGroup->setObjectName(QStringLiteral("grpPinOutTools"));
    auto* lockGroup = radioGroup(QStringLiteral("Защита настроек"), kLock, m_lock, this);

    // Both configuration groups share one cell and only one of them is shown,
    // so the output group needs no fill of its own to cover the input group: it
    // is drawn on the page like the groups beside it.
    // The cell keeps the room of both groups while either is hidden, so that the
    // lock group does not jump sideways when the mode changes.
    for (QGroupBox* group : {m_inputGroup, m_outputGroup}) {
        // sizePolicy() returns a copy, so the changed policy has to be set back on the group.
        QSizePolicy keepRoom = group->sizePolicy();
        keepRoom.setRetainSizeWhenHidden(true);
        group->setSizePolicy(keepRoom);
    }
    // Agrees with kModes, where input is the mode checked at the start.
    m_outputGroup->hide();
    auto* configCell = new QGridLayout;
    configCell->addWidget(m_inputGroup, 0, 0);
    configCell->addWidget(m_outputGroup, 0, 0);
    m_outputGroup->raise();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(modeGroup);
    layout->addLayout(configCell);
    layout->addWidget(lockGroup);
    layout->addStretch();

    // Connected after the tables have set their first checks, so building the tab emits nothing.
    onChecked(m_modes, this, [this] { emit modeClicked(); });
    for (QButtonGroup* options : {m_inputConfigs, m_outputConfigs, m_lock})
        onChecked(options, this, [this] { emit optionClicked(); });
}

int PinConfigTab::pinModeCode() const {
    return m_modes->checkedId();
}

// With 50 MHz and the push-pull alternate function checked this gives 6, whatever the input group
// holds. Back in input mode it gives the input code, such as 1.
int PinConfigTab::pinCnfCode() const {
    return pinModeCode() != 0 ? outputCnfCode() : inputCnfCode();
}

int PinConfigTab::inputCnfCode() const {
    return m_inputConfigs->checkedId();
}

int PinConfigTab::outputCnfCode() const {
    return m_outputConfigs->checkedId();
}

void PinConfigTab::setChoices(int modeCode, int inputCnfCode, int outputCnfCode, bool lock) {
    // Mutes the tab's own signals, not those of the button groups, whose handlers may still run
    // while their emits go nowhere.
    const QSignalBlocker blocker(this);
    const std::pair<QButtonGroup*, int> choices[] = {{m_modes, modeCode},
                                                     {m_inputConfigs, inputCnfCode},
                                                     {m_outputConfigs, outputCnfCode},
                                                     {m_lock, lock ? 1 : 0}};
    // A code that has no button leaves that group's choice as it was.
    for (const auto& [group, id] : choices)
        if (QAbstractButton* button = group->button(id))
            button->setChecked(true);
    // The muted modeClicked cannot prompt a listener to swap the boxes, so it is done here.
    showConfigurationOfMode();
}

bool PinConfigTab::lockOn() const {
    return m_lock->checkedId() == 1;
}

void PinConfigTab::showConfigurationOfMode() {
    const bool output = pinModeCode() != 0;
    m_outputGroup->setVisible(output);
    // The covered group is hidden as well: otherwise the keyboard would still
    // reach its buttons under the output group and change the input choice unseen.
    m_inputGroup->setVisible(!output);
}
