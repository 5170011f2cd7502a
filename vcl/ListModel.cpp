#include "vcl/ListModel.h"

#include <utility>

namespace vcl {

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListModel::SetColumns(QStringList captions, std::vector<Qt::Alignment> alignments) {
    beginResetModel();
    captions_ = std::move(captions);
    alignments_ = std::move(alignments);
    endResetModel();
}

void ListModel::SetItems(std::vector<TListItem> items) {
    // One reset for the whole list: the view lays out nothing row by row.
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TListItem& item = items_[static_cast<std::size_t>(index.row())];
    const auto col = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() < item.cells.size() ? item.cells[index.column()] : QString();
    case Qt::TextAlignmentRole:
        return col < alignments_.size() ? QVariant::fromValue(alignments_[col]) : QVariant();
    case Qt::AccessibleTextRole:
        // A screen reader says the whole line with its first cell.
        if (index.column() == 0 && !item.spoken.isEmpty())
            return item.spoken;
        return {};
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size())
        return {};
    if (role == Qt::DisplayRole)
        return captions_[section];
    if (role == Qt::TextAlignmentRole && static_cast<std::size_t>(section) < alignments_.size())
        return QVariant::fromValue(alignments_[static_cast<std::size_t>(section)]);
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace vcl
