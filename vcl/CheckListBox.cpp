#include "vcl/CheckListBox.h"

#include <QHeaderView>
#include <QPalette>
#include <QResizeEvent>

#include <utility>

namespace vcl {

namespace {

// The note column: room for "100000 элементов" or a short reason.
constexpr int kNoteWidth = 170;

} // namespace

TCheckListBox::TCheckListBox(QWidget* parent) : QTreeView(parent) {
    setModel(&model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderHidden(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setStretchLastSection(false);
    PlaceColumns();
}

void TCheckListBox::SetItems(std::vector<TCheckListItem> items) {
    model_.SetItems(std::move(items));
    if (Count() > 0)
        setCurrentIndex(model_.index(0, 0));
    PlaceColumns();
}

int TCheckListBox::Count() const {
    return model_.rowCount();
}

const TCheckListItem& TCheckListBox::Item(int index) const {
    return model_.Items().at(static_cast<std::size_t>(index));
}

void TCheckListBox::SetChecked(int index, bool checked) {
    model_.SetChecked(index, checked);
}

void TCheckListBox::SetColor(TColor color) {
    color_ = color;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ColorToRGB(color));
    // A greyed item must still be read on the list's colour, with its reason.
    colours.setColor(QPalette::Disabled, QPalette::Text, ColorToRGB(clGray));
    setPalette(colours);
}

void TCheckListBox::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    PlaceColumns();
}

// Fixed widths: measuring every item's text would cost a moment for each of them.
void TCheckListBox::PlaceColumns() {
    const int width = viewport()->width();
    setColumnWidth(0, std::max(0, width - kNoteWidth));
    setColumnWidth(1, std::min(width, kNoteWidth));
}

} // namespace vcl
