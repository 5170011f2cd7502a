#pragma once

#include "vcl/MenuItem.h"

#include <QMenu>
#include <QPointer>

#include <vector>

namespace vcl {

// A context menu of a form: items with their keys shown at the right, submenus, separators.
// A chosen item's OnClick runs once the menu has gone, through the application's top-level
// handler, as a command from a window's menu does.
class TPopupMenu : public QMenu {
    Q_OBJECT

public:
    explicit TPopupMenu(QWidget* owner);

    // Replaces every item; states are taken as they are now, so set them just before Popup.
    void SetItems(std::vector<TMenuItem> items);
    const std::vector<TMenuItem>& Items() const noexcept { return items_; }

    // Shows the menu with its corner at a point of the screen, moved to stay on it. A menu
    // already shown stays as it is: a key and the system may both ask for it.
    void Popup(const QPoint& screenPos);

private:
    void Fill(QMenu& menu, const std::vector<TMenuItem>& items);
    void Choose(const TMenuItem& item);

    std::vector<TMenuItem> items_;
    // The submenus and groups of choices made for the items, which clear() leaves.
    std::vector<QPointer<QObject>> made_;
};

} // namespace vcl
