#pragma once

#include "vcl/CheckListModel.h"
#include "vcl/Colors.h"

#include <QTreeView>

#include <vector>

namespace vcl {

// A list of items, each with a check box and a note beside it, such as a size. Space or a
// click on the box checks and unchecks the current item. Any number of items can be shown
// at once: the list lays out only the lines in view.
class TCheckListBox : public QTreeView {
    Q_OBJECT
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)

public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    void SetItems(std::vector<TCheckListItem> items);
    void Clear() { SetItems({}); }
    int Count() const;
    const TCheckListItem& Item(int index) const;
    bool Checked(int index) const { return Item(index).checked; }
    void SetChecked(int index, bool checked);

    TColor Color() const noexcept { return color_; }
    void SetColor(TColor color);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceColumns();

    CheckListModel model_;
    TColor color_ = clWindow;
};

} // namespace vcl
