#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class CodeView;
class PinConfigTab;
class PortInputTab;
class PortOutputTab;
class PortPinSelector;
class QTabWidget;

// The "Порты" page: port and pins on top, four sub-pages (configuration,
// output, input, register note) and the memo with the generated code.
// Nothing is generated until the user touches a control of the page; from
// then on every change replaces the memo's whole text with the statement of
// the active sub-page.
class GpioPage : public QWidget {
    Q_OBJECT

public:
    explicit GpioPage(QWidget* parent = nullptr);

private:
    enum SubPage { ConfigurePins = 0, WriteOutputs = 1, ReadInputs = 2, Registers = 3 };

    void portSelectClick();
    void selectPinClick();
    void pinModeClick();
    void rb16Click();
    void pinConfig();
    void cbb1Click();
    void rb10Click();
    void cbb18Change();
    void rb20Click();
    void pgc1Change();
    // The statement of the sub-page now shown, for the current port and masks.
    void regenerateSubPage();

    // The output cycle: the buffer is cleared, filled by one generator, and
    // becomes the memo's whole text.
    void showCode(std::vector<std::string> lines);
    std::vector<std::string> portOutputCode() const;
    std::vector<std::string> portInputCode() const;

    PortPinSelector* m_selector = nullptr;
    QTabWidget* m_subPages = nullptr;
    PinConfigTab* m_configTab = nullptr;
    PortOutputTab* m_outputTab = nullptr;
    PortInputTab* m_inputTab = nullptr;
    CodeView* m_memo = nullptr;

    std::vector<std::string> m_codeBuffer;
    char m_currentPort = 'A';
    std::uint16_t m_pinMask = 0;
    std::uint16_t m_outSetMask = 0;
    std::uint16_t m_outResetMask = 0;
};
