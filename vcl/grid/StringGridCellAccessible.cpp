/*
 * Answers questions about one grid cell by asking the live grid at the time of the call; the
 * object itself keeps just a guarded pointer, a column and a row. Once the grid is destroyed or
 * shrinks past the cell, isValid turns false, and the text, rectangle and header lists come back
 * empty. Role, state and header lists share one split: cells in fixed rows or columns act as
 * headers, and the others can be selected.
 */
#include "vcl/grid/StringGridCellAccessible.h"

#include "vcl/CodePageText.h"
#include "vcl/grid/StringGrid.h"

#include <QWidget>
#include <QWindow>

namespace vcl {

TStringGridCellAccessible::TStringGridCellAccessible(TStringGrid* grid, int col, int row)
    : grid_(grid), col_(col), row_(row) {}

TStringGridCellAccessible::~TStringGridCellAccessible() = default;

// The QPointer becomes null when the grid is destroyed, so the null test has to come before the
// counts are read.
bool TStringGridCellAccessible::isValid() const {
    return grid_ && col_ < grid_->ColCount() && row_ < grid_->RowCount();
}

// Dereferences grid_ without a test, so callers check isValid first.
bool TStringGridCellAccessible::IsFixed() const {
    return col_ < grid_->FixedCols() || row_ < grid_->FixedRows();
}

QWindow* TStringGridCellAccessible::window() const {
    return grid_ ? grid_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TStringGridCellAccessible::parent() const {
    return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
}

QAccessibleInterface* TStringGridCellAccessible::table() const {
    return parent();
}

QString TStringGridCellAccessible::text(QAccessible::Text type) const {
    if (!isValid())
        return {};
    switch (type) {
    case QAccessible::Name:
        return CodePageText::ToQString(grid_->CellView(col_, row_));
    // The row index goes in unshifted: with one fixed row, the first row beneath it is 1.
    case QAccessible::Description:
        return QString::fromUtf8("Строка %1").arg(row_);
    default:
        return {};
    }
}

QRect TStringGridCellAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect cell = grid_->CellRect(col_, row_);
    // An empty rectangle is returned before mapping, since a mapped one would still carry a screen
    // position.
    if (cell.isEmpty())
        return {};
    return QRect(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

QAccessible::Role TStringGridCellAccessible::role() const {
    if (!isValid())
        return QAccessible::Cell;
    // Rows are tested first, so the corner cell, fixed both ways, is a column header.
    if (row_ < grid_->FixedRows())
        return QAccessible::ColumnHeader;
    if (col_ < grid_->FixedCols())
        return QAccessible::RowHeader;
    return QAccessible::Cell;
}

QAccessible::State TStringGridCellAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.readOnly = true;
    // Fixed cells never report selection or focus, matching isSelected.
    if (!IsFixed()) {
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = grid_->hasFocus() && col_ == grid_->Col() && row_ == grid_->Row();
    }
    if (grid_->CellRect(col_, row_).isEmpty())
        state.invisible = true;
    return state;
}

void* TStringGridCellAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast to the base comes before the conversion to void*, because the table-cell base may
    // lie at another address than the object.
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

bool TStringGridCellAccessible::isSelected() const {
    if (!isValid() || IsFixed())
        return false;
    const TGridRect selection = grid_->Selection();
    return col_ >= selection.Left && col_ <= selection.Right && row_ >= selection.Top &&
           row_ <= selection.Bottom;
}

QList<QAccessibleInterface*> TStringGridCellAccessible::columnHeaderCells() const {
    QList<QAccessibleInterface*> headers;
    QAccessibleInterface* grid = table();
    if (!isValid() || !grid || row_ < grid_->FixedRows())
        return headers;
    // cellAt takes the row first, the reverse of this class's constructor. With two fixed rows, a
    // cell in column 3 gets (0, 3) and (1, 3).
    for (int row = 0; row < grid_->FixedRows(); ++row)
        headers.append(grid->tableInterface()->cellAt(row, col_));
    return headers;
}

QList<QAccessibleInterface*> TStringGridCellAccessible::rowHeaderCells() const {
    QList<QAccessibleInterface*> headers;
    QAccessibleInterface* grid = table();
    if (!isValid() || !grid || col_ < grid_->FixedCols())
        return headers;
    for (int col = 0; col < grid_->FixedCols(); ++col)
        headers.append(grid->tableInterface()->cellAt(row_, col));
    return headers;
}

} // namespace vcl
