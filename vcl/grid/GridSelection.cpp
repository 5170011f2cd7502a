/*
 * Moves a current cell and the rectangle stretched between it and an anchor, and reports the
 * outcome through Qt's accessibility events. The methods that change this state send no notice
 * themselves. Only the newest rectangle is kept, so a caller must copy the old one before a change
 * and hand it to NotifySelection afterwards.
 */
#include "vcl/grid/GridSelection.h"

#include <QAccessible>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace vcl {

bool TGridSelection::MoveTo(int col, int row, bool extend) noexcept {
    if (!extend)
        anchor_ = {col, row};
    const bool moved = col != col_ || row != row_;
    col_ = col;
    row_ = row;
    // The anchor may lie on either side of the cell: from anchor column 3, row 5 to column 1, row
    // 7 gives columns 1 to 3, rows 5 to 7.
    rect_ = {std::min(anchor_.col, col), std::min(anchor_.row, row), std::max(anchor_.col, col),
             std::max(anchor_.row, row)};
    return moved;
}

void TGridSelection::MoveRow(int row) noexcept {
    // A one-row selection keeps its columns and the anchor's column, so a later extending move
    // still starts there.
    if (rect_.Top == rect_.Bottom) {
        anchor_.row = row;
        rect_.Top = row;
        rect_.Bottom = row;
    } else {
        anchor_ = {col_, row};
        rect_ = {col_, row, col_, row};
    }
    row_ = row;
}

void TGridSelection::SelectAll(int firstCol, int lastCol, int firstRow, int lastRow) noexcept {
    // The rectangle no longer spans anchor to cell, so the next extending MoveTo replaces it.
    anchor_ = {col_, row_};
    rect_ = {firstCol, firstRow, lastCol, lastRow};
}

void TGridSelection::ClampTo(int firstCol, int lastCol, int firstRow, int lastRow) noexcept {
    // std::clamp needs first <= last. A selection wholly outside collapses onto the border: rows 8
    // to 12 with lastRow 5 become 5 to 5.
    auto clampCol = [&](int col) { return std::clamp(col, firstCol, lastCol); };
    auto clampRow = [&](int row) { return std::clamp(row, firstRow, lastRow); };
    col_ = clampCol(col_);
    row_ = clampRow(row_);
    anchor_ = {clampCol(anchor_.col), clampRow(anchor_.row)};
    rect_ = {clampCol(rect_.Left), clampRow(rect_.Top), clampCol(rect_.Right),
             clampRow(rect_.Bottom)};
}

void TGridSelection::NotifyCurrentCell(QWidget& grid, int colCount) const {
    if (!QAccessible::isActive() || !grid.hasFocus())
        return;
    // Children are numbered row by row: with 10 columns, column 2 of row 3 is 32. The product is
    // 64-bit because it can exceed the int that setChild takes.
    const long long index = static_cast<long long>(row_) * colCount + col_;
    if (index > INT_MAX)
        return;
    QAccessibleEvent event(&grid, QAccessible::Focus);
    event.setChild(static_cast<int>(index));
    QAccessible::updateAccessibility(&event);
}

void TGridSelection::NotifySelection(QWidget& grid, int colCount, const TGridRect& old) const {
    if (!QAccessible::isActive())
        return;
    // Each cell that joined or left the selection says so, as long as there are few of them;
    // the table says once that its selection changed.
    auto cells = [](const TGridRect& rect) {
        return static_cast<long long>(rect.Right - rect.Left + 1) * (rect.Bottom - rect.Top + 1);
    };
    auto inside = [](const TGridRect& rect, int col, int row) {
        return col >= rect.Left && col <= rect.Right && row >= rect.Top && row <= rect.Bottom;
    };
    auto tell = [&grid, colCount, &inside](const TGridRect& from, const TGridRect& without,
                                           QAccessible::Event kind) {
        for (int row = from.Top; row <= from.Bottom; ++row)
            for (int col = from.Left; col <= from.Right; ++col) {
                const long long index = static_cast<long long>(row) * colCount + col;
                if (inside(without, col, row) || index > INT_MAX)
                    continue;
                QAccessibleEvent event(&grid, kind);
                event.setChild(static_cast<int>(index));
                QAccessible::updateAccessibility(&event);
            }
    };
    constexpr long long kMaxTold = 1000;
    // The sum bounds the cells both loops visit; cells in both rectangles count twice.
    if (cells(old) + cells(rect_) <= kMaxTold) {
        tell(old, rect_, QAccessible::SelectionRemove);
        tell(rect_, old, QAccessible::SelectionAdd);
    }
    QAccessibleEvent event(&grid, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&event);
}

} // namespace vcl
