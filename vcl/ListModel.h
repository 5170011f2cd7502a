#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <vector>

namespace vcl {

// One line of a list view: its texts, a column each, and what a screen reader says for it.
struct TListItem {
    QStringList cells;
    QString spoken;
};

// The lines of a list view as columns under a header; nothing in it is edited.
class ListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ListModel(QObject* parent = nullptr);

    void SetColumns(QStringList captions, std::vector<Qt::Alignment> alignments);
    void SetItems(std::vector<TListItem> items);
    const std::vector<TListItem>& Items() const noexcept { return items_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList captions_;
    std::vector<Qt::Alignment> alignments_;
    std::vector<TListItem> items_;
};

} // namespace vcl
