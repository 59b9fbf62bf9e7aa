#include "pages/clock/ClockDiagramDriver.h"

#include "pages/clock/ClockDiagram.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

using namespace vornesk::clock;

void PickAsUser(QComboBox* list, int index) {
    if (!list || index < 0 || list->currentIndex() == index)
        return;
    list->setCurrentIndex(index);
    emit list->activated(index);
}

void ClickToState(QAbstractButton* button, bool checked) {
    if (button && button->isChecked() != checked)
        button->click();
}

void DriveDiagram(ClockDiagram& d, const ClockTreeSettings& s) {
    PickAsUser(d.hseList, d.hseList->findText(toQString(s.hseText)));
    PickAsUser(d.prediv1, s.prediv1Index);
    ClickToState(s.pllXtpreHalf ? d.xtpreHalf : d.xtpreHse, true);
    ClickToState(s.pllSourceHse ? d.pllSrcHse : d.pllSrcHsi, true);
    PickAsUser(d.pllMul, s.pllMulIndex);
    ClickToState(s.sysClk == SysClkSource::Hsi   ? d.swHsi
                 : s.sysClk == SysClkSource::Hse ? d.swHse
                                                 : d.swPll,
                 true);
    PickAsUser(d.ahb, s.ahbIndex);
    PickAsUser(d.apb1, s.apb1Index);
    PickAsUser(d.apb2, s.apb2Index);
    PickAsUser(d.adc, s.adcIndex);
    PickAsUser(d.usb, s.usbIndex);
    ClickToState(d.usbUsed, s.usbUsed);

    const OscillatorsUsed used = OscillatorsOf(s);
    ClickToState(d.hsiOn, used.hsi);
    ClickToState(d.hseOn, used.hse);
    ClickToState(d.pllOn, used.pll);
}
