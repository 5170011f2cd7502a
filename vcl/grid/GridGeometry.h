#pragma once

#include "rows/CellStore.h"
#include "rows/GridOrder.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace vcl {

// Where a grid's cells lie in its view: the column widths, the fixed rows and columns, the
// row height and the top row, and from them the rectangles of cells, the cell at a point and
// the scroll range. The counts of rows and columns are the cell storage's, the rows as the
// order shows them (a filter shows fewer); the view's size is given by the caller, so nothing
// here looks at a widget.
class TGridGeometry {
public:
    TGridGeometry(const TCellStore& cells, const TGridOrder& order, int cols);

    int ColCount() const noexcept { return cells_.ColCount(); }
    int RowCount() const noexcept { return order_.ShownRows(cells_.RowCount()); }
    int FixedCols() const noexcept { return fixedCols_; }
    void SetFixedCols(int count) noexcept { fixedCols_ = count; }
    int FixedRows() const noexcept { return fixedRows_; }
    void SetFixedRows(int count) noexcept { fixedRows_ = count; }
    int RowHeight() const noexcept { return rowHeight_; }
    void SetRowHeight(int pixels) noexcept { rowHeight_ = pixels; }
    // A row and the grid line below it.
    int RowPitch() const noexcept { return rowHeight_ + 1; }
    int TopRow() const noexcept { return topRow_; }
    void SetTopRow(int row) noexcept { topRow_ = row; }

    // Zero outside the columns.
    int ColWidth(int col) const noexcept {
        if (col < 0 || col >= ColCount())
            return 0;
        return colWidths_[static_cast<std::size_t>(col)];
    }
    void SetColWidth(int col, int pixels);
    // Gives columns that have no width yet the default one.
    void GrowColWidths(int count);
    // Column widths as "64,113,211,77", as the stored description gives them.
    QString ColWidthsText() const;
    void SetColWidthsText(const QString& widths);

    // How many scrollable rows fit wholly, and the last top row that still fills the view.
    int VisibleRowCount(int viewHeight) const noexcept;
    int MaxTopRow(int viewHeight) const noexcept;
    // The top row brought inside the scroll range.
    int ClampedTopRow(int row, int viewHeight) const noexcept;

    int ColLeft(int col) const noexcept;
    // The column whose cell or grid line holds x, or -1 past the last.
    int ColAtX(int x) const noexcept;
    // Where a cell is drawn; empty when it is out of view.
    QRect CellRect(int col, int row, QSize view) const noexcept;
    // The cell drawn at a point, or -1 and -1. A cell owns the grid lines to its right and
    // below it.
    void CellAt(int x, int y, QSize view, int& col, int& row) const noexcept;

private:
    const TCellStore& cells_;
    const TGridOrder& order_;
    std::vector<int> colWidths_;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int rowHeight_ = 24;
    int topRow_ = 1;
};

} // namespace vcl
