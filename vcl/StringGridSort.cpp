#include "vcl/StringGrid.h"

#include <QPainter>

#include <algorithm>

namespace vcl {

namespace {

// The triangle's rows: one pixel at the point, two more each row, up to its base.
constexpr int kMarkRows = 5;
constexpr int kMarkInset = 5;

} // namespace

void TStringGrid::SortBy(int col, bool descending) {
    const int current = order_.Stored(row_);
    const int offset = row_ - topRow_;
    order_.Sort(cells_, col < fixedCols_ ? -1 : col, descending, fixedRows_);
    FollowRow(current, offset);
    if (OnSort)
        OnSort();
}

void TStringGrid::SortByHeader(int col) {
    if (col < fixedCols_ || col >= ColCount())
        SortBy(-1, false);
    else
        SortBy(col, col == order_.Col() && !order_.Descending());
}

void TStringGrid::SuspendOrder() {
    if (!order_.Mapped())
        return;
    const int current = order_.Stored(row_);
    const int anchor = order_.Stored(anchor_.row);
    const bool oneRow = selection_.Top == selection_.Bottom;
    resumeOffset_ = row_ - topRow_;
    order_.Suspend();
    cutWhileSuspended_ = false;
    row_ = current;
    anchor_.row = oneRow ? current : anchor;
    selection_.Top = std::min(current, anchor_.row);
    selection_.Bottom = std::max(current, anchor_.row);
}

void TStringGrid::ResumeOrder() {
    if (order_.Col() < 0)
        return;
    const bool cut = cutWhileSuspended_;
    cutWhileSuspended_ = false;
    const int current = order_.Stored(row_);
    const int offset = order_.Suspended() ? resumeOffset_ : row_ - topRow_;
    order_.Resume(cells_, fixedRows_);
    if (cut) {
        // As in the stored order after a cut-back: the first row, at the top.
        SetTopRow(fixedRows_);
        MoveCurrent(col_, fixedRows_, false);
        MarkRangeDirty();
        RequestRepaint();
        return;
    }
    FollowRow(current, offset);
}

void TStringGrid::FollowRow(int dataRow, int offset) {
    const int row = std::clamp(order_.Shown(dataRow), fixedRows_, RowCount() - 1);
    const TGridRect old = selection_;
    // A row the find selected stays selected; a larger rectangle has lost its meaning.
    if (selection_.Top == selection_.Bottom) {
        selection_.Top = selection_.Bottom = row;
        anchor_.row = row;
    } else {
        selection_ = {col_, row, col_, row};
        anchor_ = {col_, row};
    }
    const bool moved = row != row_;
    row_ = row;
    // The view stays where it is while it shows the row, so a short list keeps its top.
    const int visible = std::max(1, VisibleRowCount());
    const bool inView = row >= topRow_ && row < topRow_ + visible;
    if (!inView && offset >= 0 && offset < visible)
        SetTopRow(row - offset);
    ScrollIntoView(row);
    // Every row may show another entry now.
    MarkRangeDirty();
    RequestRepaint();
    if (selection_ != old)
        NotifySelection(old);
    if (moved)
        NotifyCurrentCell();
}

void TStringGrid::DrawSortMark(QPainter& painter, const QRect& cell) const {
    if (order_.Suspended() || cell.width() < 2 * kMarkRows + 2 * kMarkInset)
        return;
    const int right = cell.right() - kMarkInset;
    const int top = cell.top() + (cell.height() - kMarkRows) / 2;
    const QColor ink = ColorToRGB(clWindowText);
    for (int i = 0; i < kMarkRows; ++i) {
        // Ascending points up, as the smallest text is at the top.
        const int half = order_.Descending() ? kMarkRows - 1 - i : i;
        painter.fillRect(QRect(right - (kMarkRows - 1) - half, top + i, 2 * half + 1, 1), ink);
    }
}

} // namespace vcl
