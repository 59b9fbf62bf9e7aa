#pragma once

#include "clock/ClockSolver.h"

class ClockDiagram;
class QAbstractButton;
class QComboBox;

// Sets controls the way the user does, so that every handler that listens to
// them runs: a list's item and then its `activated`, a button's click.

// Picks item `index` of the list, as a user's pick does.
void PickAsUser(QComboBox* list, int index);

// Clicks the radio button or check box unless it already shows `checked`.
void ClickToState(QAbstractButton* button, bool checked);

// Gives the diagram's controls the setting, one control after the other in
// the order of the tree (oscillator, PLL, switch, prescalers); a control that
// shows its value already is left alone, as a user would. Then "вкл" is
// ticked for just the oscillators the setting runs.
void DriveDiagram(ClockDiagram& diagram, const vornesk::clock::ClockTreeSettings& settings);
