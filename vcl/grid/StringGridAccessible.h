#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace vcl {

class TStringGrid;

// The grid as assistive technology sees it: a table whose children are its cells, row-major.
// A cell's interface is made only when it is asked for and kept until the cell is gone, so a
// screen reader costs nothing per row the grid holds.
class TStringGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TStringGridAccessible(TStringGrid* grid);
    ~TStringGridAccessible() override;
    TStringGridAccessible(const TStringGridAccessible&) = delete;
    TStringGridAccessible& operator=(const TStringGridAccessible&) = delete;

    // Makes QAccessible answer for every grid with this class; the first call does it.
    static void Install();

    TStringGrid* Grid() const;

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    // The selection is the user's; assistive technology reads it but does not set it.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    // Drops the interfaces of cells that the grid no longer has.
    void ForgetLostCells() const;

    mutable QHash<quint64, QAccessible::Id> cells_;
    mutable int knownCols_ = 0;
    mutable int knownRows_ = 0;
};

} // namespace vcl
