#include "vcl/ListView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>

#include <utility>

namespace vcl {

TListView::TListView(QWidget* parent) : QTreeView(parent) {
    setModel(&model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(true);
}

void TListView::SetColumns(const QStringList& captions, const std::vector<int>& widths,
                           std::vector<Qt::Alignment> alignments) {
    model_.SetColumns(captions, std::move(alignments));
    for (std::size_t col = 0; col < widths.size(); ++col)
        setColumnWidth(static_cast<int>(col), widths[col]);
}

void TListView::SetItems(std::vector<TListItem> items) {
    model_.SetItems(std::move(items));
    if (Count() > 0)
        SetItemIndex(0);
}

int TListView::Count() const {
    return model_.rowCount();
}

const TListItem& TListView::Item(int index) const {
    return model_.Items().at(static_cast<std::size_t>(index));
}

int TListView::ItemIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TListView::SetItemIndex(int index) {
    if (index < 0 || index >= Count())
        return;
    const QModelIndex at = model_.index(index, 0);
    setCurrentIndex(at);
    scrollTo(at);
}

void TListView::SetColor(TColor color) {
    color_ = color;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ColorToRGB(color));
    setPalette(colours);
}

// A double click on a line, which it has made current; elsewhere it does nothing.
void TListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid()) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    setCurrentIndex(at);
    event->accept();
    if (OnDblClick)
        OnDblClick();
}

} // namespace vcl
