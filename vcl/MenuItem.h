#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

namespace vcl {

// One line of a popup menu: a command with the key that runs it shown beside it, a submenu
// (its items), or a separator (the caption "-").
struct TMenuItem {
    QString Caption;
    // Shown at the right and told to screen readers; the form, not the menu, acts on it.
    QKeySequence ShortCut;
    bool Enabled = true;
    // A choice of several, of which the checked one is in force.
    bool RadioItem = false;
    bool Checked = false;
    std::function<void()> OnClick;
    std::vector<TMenuItem> Items;

    bool IsLine() const { return Caption == QLatin1String("-"); }
};

} // namespace vcl
