#pragma once

#include "vcl/Colors.h"
#include "vcl/ListModel.h"

#include <QTreeView>

#include <functional>
#include <vector>

namespace vcl {

// A list of lines in columns under a header, one of them current; a double click or Enter on
// a line is the list's OnDblClick. Any number of lines can be shown at once: the list lays
// out only the lines in view.
class TListView : public QTreeView {
    Q_OBJECT
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)

public:
    explicit TListView(QWidget* parent = nullptr);

    // The columns' captions and widths in pixels; the last one takes what is left.
    void SetColumns(const QStringList& captions, const std::vector<int>& widths,
                    std::vector<Qt::Alignment> alignments);
    void SetItems(std::vector<TListItem> items);
    int Count() const;
    const TListItem& Item(int index) const;
    // The current line, or -1 in an empty list.
    int ItemIndex() const;
    void SetItemIndex(int index);

    TColor Color() const noexcept { return color_; }
    void SetColor(TColor color);

    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ListModel model_;
    TColor color_ = clWindow;
};

} // namespace vcl
