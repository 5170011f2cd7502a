#pragma once

#include <QAccessible>
#include <QPointer>

namespace vcl {

class TStringGrid;

// One cell of a grid for assistive technology. Its name is the cell's text, its description
// the row it is in, and its row header the row's number cell, so a screen reader reads a
// cell together with its row number.
class TStringGridCellAccessible : public QAccessibleInterface,
                                  public QAccessibleTableCellInterface {
public:
    TStringGridCellAccessible(TStringGrid* grid, int col, int row);
    ~TStringGridCellAccessible() override;
    TStringGridCellAccessible(const TStringGridCellAccessible&) = delete;
    TStringGridCellAccessible& operator=(const TStringGridCellAccessible&) = delete;

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    // Cells are never edited.
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return col_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    bool IsFixed() const;

    QPointer<TStringGrid> grid_;
    int col_;
    int row_;
};

} // namespace vcl
