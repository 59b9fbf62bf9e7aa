/*
 * Replays a settings record on the diagram as a user would, changing only controls that differ, so
 * handlers run, which ClockDiagram::setSettings avoids.
 */
#include "pages/clock/ClockDiagramDriver.h"

#include "pages/clock/ClockDiagram.h"

#include "clock/ClockFields.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

using namespace vornesk::clock;

void PickAsUser(QComboBox* list, int index) {
    // Null is a control the other device line lacks; a negative index is a value without a list
    // entry.
    if (!list || index < 0 || list->currentIndex() == index)
        return;
    list->setCurrentIndex(index);
    // Qt emits activated only for user choices, not for setCurrentIndex, so it is sent by hand.
    emit list->activated(index);
}

void ClickToState(QAbstractButton* button, bool checked) {
    // click() toggles a check box, so one already in the wanted state must be left alone.
    if (button && button->isChecked() != checked)
        button->click();
}

void DriveDiagram(ClockDiagram& d, const ClockTreeSettings& s) {
    // For example, 8 looks up "8MHz"; no match gives -1 and keeps the current selection.
    PickAsUser(d.hseList, d.hseList->findText(toQString(std::to_string(s.hseMHz) + "MHz")));
    PickAsUser(d.prediv1, Prediv1IndexOf(s.prediv1));
    ClickToState(s.pllXtpreHalf ? d.xtpreHalf : d.xtpreHse, true);
    ClickToState(s.pllSourceHse ? d.pllSrcHse : d.pllSrcHsi, true);
    PickAsUser(d.pllMul, PllMulIndexOf(s.pllMul));
    ClickToState(s.sysClk == SysClkSource::Hsi   ? d.swHsi
                 : s.sysClk == SysClkSource::Hse ? d.swHse
                                                 : d.swPll,
                 true);
    PickAsUser(d.ahb, AhbIndexOf(s.ahbDivider));
    PickAsUser(d.apb1, ApbIndexOf(s.apb1Divider));
    PickAsUser(d.apb2, ApbIndexOf(s.apb2Divider));
    PickAsUser(d.adc, AdcIndexOf(s.adcDivider));
    PickAsUser(d.usb, UsbIndexOf(s.usbDivideBy1_5));
    ClickToState(d.usbUsed, s.usbUsed);

    // Compared last, after any handlers run by the route changes above have altered these boxes.
    const OscillatorsUsed used = OscillatorsOf(s);
    ClickToState(d.hsiOn, used.hsi);
    ClickToState(d.hseOn, used.hse);
    ClickToState(d.pllOn, used.pll);
}
