#pragma once

#include "MainCommand.h"

#include "vcl/MenuItem.h"

#include <QKeySequence>
#include <QString>

#include <vector>

// The main window's commands and keys, in one table: the context menu, the keys box (F1), the
// form's shortcuts and the README's list of keys all come from it.
class TMainCommands {
public:
    // In the menu's order.
    static const std::vector<TMainCommand>& All();

    // The command a key runs, or none.
    static const TMainCommand* Find(const QKeySequence& key);

    // A command's keys as the keys box and the README give them: "Shift+F10, Menu".
    static QString KeysOf(const TMainCommand& command);

    // The keys box: every key of the main window and what it does.
    static QString KeysText();

    // The context menu as the form stands now: each command with its first key, the greyed
    // and checked ones as their states say, submenus and separators between the groups.
    static std::vector<vcl::TMenuItem> MenuItems(TForm1& form);
    static std::vector<vcl::TMenuItem> MenuItems(TForm1& form,
                                                 const std::vector<TMainCommand>& commands);
};
