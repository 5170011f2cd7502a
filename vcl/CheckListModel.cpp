/*
 * Presents a vector of items to a view as a two-column table and takes check changes back. A click
 * in the view arrives through setData, which hands it to SetChecked, the same way the program's
 * own calls go, so one place alters the flag and signals it. SetItems replaces everything at once.
 */
#include "vcl/CheckListModel.h"

#include <utility>

namespace vcl {

CheckListModel::CheckListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CheckListModel::SetItems(std::vector<TCheckListItem> items) {
    // One reset for the whole list: the view lays out nothing row by row.
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

// A row out of range, a disabled item or an unchanged state is passed over without a signal. A
// disabled item therefore keeps the state SetItems gave it, even if that was checked.
void CheckListModel::SetChecked(int row, bool checked) {
    if (row < 0 || row >= rowCount())
        return;
    TCheckListItem& item = items_[static_cast<std::size_t>(row)];
    if (!item.enabled || item.checked == checked)
        return;
    item.checked = checked;
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
}

int CheckListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is an item of the list, and items have no children; giving the full count
    // here would repeat the list under each row in a tree view.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int CheckListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant CheckListModel::data(const QModelIndex& index, int role) const {
    // An index kept from before a reset may point past the end of a shorter list.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TCheckListItem& item = items_[static_cast<std::size_t>(index.row())];
    if (index.column() == 0) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return item.caption;
        if (role == Qt::CheckStateRole)
            return item.checked ? Qt::Checked : Qt::Unchecked;
        // A screen reader says both columns with the item.
        if (role == Qt::AccessibleTextRole)
            return item.note.isEmpty() ? item.caption
                                       : item.caption + QLatin1String(", ") + item.note;
        return {};
    }
    if (role == Qt::DisplayRole)
        return item.note;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool CheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    const TCheckListItem& item = items_[static_cast<std::size_t>(index.row())];
    if (!item.enabled)
        return false;
    // A partially checked value counts as unchecked.
    SetChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    const TCheckListItem& item = items_[static_cast<std::size_t>(index.row())];
    // A refused item stays listed, greyed, so that the user sees why it is not added.
    if (!item.enabled)
        return Qt::ItemNeverHasChildren;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Without this flag a view would not let the user toggle the box.
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

} // namespace vcl
