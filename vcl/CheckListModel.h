#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace vcl {

// One line of a check list: its text, a note beside it, and whether it is checked and may be.
struct TCheckListItem {
    QString caption;
    QString note;
    bool checked = false;
    bool enabled = true;
};

// The items of a check list as two columns, caption and note; the caption's check box is the
// item's. An item that is not enabled can be neither checked nor chosen.
class CheckListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CheckListModel(QObject* parent = nullptr);

    void SetItems(std::vector<TCheckListItem> items);
    const std::vector<TCheckListItem>& Items() const noexcept { return items_; }
    void SetChecked(int row, bool checked);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<TCheckListItem> items_;
};

} // namespace vcl
