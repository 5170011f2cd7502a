#include "vcl/PopupMenu.h"

#include "vcl/Application.h"

#include <QAction>
#include <QActionGroup>
#include <QTimer>

#include <functional>
#include <utility>

namespace vcl {

TPopupMenu::TPopupMenu(QWidget* owner) : QMenu(owner) {}

void TPopupMenu::SetItems(std::vector<TMenuItem> items) {
    clear();
    // The last made first: a submenu's own submenus and groups go before it.
    for (auto made = made_.rbegin(); made != made_.rend(); ++made)
        delete made->data();
    made_.clear();
    items_ = std::move(items);
    Fill(*this, items_);
}

void TPopupMenu::Popup(const QPoint& screenPos) {
    if (isVisible())
        return;
    popup(screenPos);
}

void TPopupMenu::Fill(QMenu& menu, const std::vector<TMenuItem>& items) {
    QActionGroup* choices = nullptr;
    for (const TMenuItem& item : items) {
        if (item.IsLine()) {
            menu.addSeparator();
            choices = nullptr;
            continue;
        }
        if (!item.Items.empty()) {
            choices = nullptr;
            QMenu* submenu = menu.addMenu(item.Caption);
            made_.emplace_back(submenu);
            submenu->setEnabled(item.Enabled);
            Fill(*submenu, item.Items);
            continue;
        }
        QAction* action = menu.addAction(item.Caption);
        // The key is shown and told to screen readers, but it is the form that takes it: the
        // action's shortcut never matches, since the menu belongs to no window's menu bar.
        action->setShortcut(item.ShortCut);
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(item.Enabled);
        if (item.RadioItem) {
            if (!choices) {
                choices = new QActionGroup(&menu);
                made_.emplace_back(choices);
            }
            action->setCheckable(true);
            action->setChecked(item.Checked);
            choices->addAction(action);
        } else {
            choices = nullptr;
        }
        connect(action, &QAction::triggered, this, [this, &item] { Choose(item); });
    }
}

void TPopupMenu::Choose(const TMenuItem& item) {
    if (!item.OnClick)
        return;
    // A copy, run from the event loop: the menu has gone by then, and the handler may refill
    // it or show a box of its own.
    std::function<void()> handler = item.OnClick;
    QTimer::singleShot(0, this, [handler = std::move(handler)] {
        if (vcl::Application)
            vcl::Application->Dispatch(handler);
        else
            handler();
    });
}

} // namespace vcl
