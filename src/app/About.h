#pragma once

// What the program says about itself in the window: its icon and the
// "О программе…" box of the "Справка" menu.

#include <QIcon>
#include <QString>

class QWidget;

// The program's icon in every size drawn for it.
QIcon programIcon();
// The text of the box: name, version, what the program does, licence and the
// Qt it runs on.
QString aboutText();
// Shows the box over `parent`, with the parent's icon.
void showAbout(QWidget* parent);
