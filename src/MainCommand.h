#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class TForm1;

// One command of the main window: its name in the context menu, the keys that run it, what
// the keys box says it does, and its handler.
struct TMainCommand {
    // In the menu; empty for keys that are not there.
    QString Name;
    // The submenu that holds it; empty for the menu itself.
    QString Submenu;
    // Commands of two groups have a separator between them in the menu.
    int Group = 0;
    // The first is shown beside the name in the menu.
    QList<QKeySequence> Keys;
    // For the keys box: what the keys do, as a sentence without its full stop.
    QString Does;
    // Empty for keys the form itself takes (Escape presses "Выход", Alt+F4 closes).
    void (TForm1::*Run)() = nullptr;
    // Greyed in the menu while this says no; always there when empty.
    bool (TForm1::*Enabled)() const = nullptr;
    // For one choice of several in a submenu: whether it is the one in force.
    bool (TForm1::*Checked)() const = nullptr;
    // Whether the keys run it only while the grid has the focus; the menu's item always does.
    bool OnGridOnly = false;
};
