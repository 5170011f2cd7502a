/*
 * Turns cell numbers into pixels and back, from the column widths, the row pitch and the top row.
 * Columns start at x 0 and do not scroll; rows below the fixed ones are shifted by the top row.
 * CellRect and CellAt rest on the same layout, so a change to one needs its match in the other.
 * The list of widths may be longer than the column count but must not be shorter, since ColWidth
 * indexes it by column.
 */
#include "vcl/grid/GridGeometry.h"

#include <QStringList>

#include <algorithm>

namespace vcl {

namespace {

constexpr int kDefaultColWidth = 64;

} // namespace

TGridGeometry::TGridGeometry(const TCellStore& cells, const TGridOrder& order, int cols)
    : cells_(cells), order_(order), colWidths_(static_cast<std::size_t>(cols), kDefaultColWidth) {}

void TGridGeometry::SetColWidth(int col, int pixels) {
    if (col < 0 || col >= ColCount())
        return;
    colWidths_[static_cast<std::size_t>(col)] = std::max(pixels, 0);
}

void TGridGeometry::GrowColWidths(int count) {
    if (colWidths_.size() < static_cast<std::size_t>(count))
        colWidths_.resize(static_cast<std::size_t>(count), kDefaultColWidth);
}

QString TGridGeometry::ColWidthsText() const {
    QStringList widths;
    for (int col = 0; col < ColCount(); ++col)
        widths.append(QString::number(ColWidth(col)));
    return widths.join(',');
}

void TGridGeometry::SetColWidthsText(const QString& widths) {
    // The description may give the widths before the column count, so widths past the last
    // column are kept for the columns still to come. A part that is not a number is skipped.
    const QStringList parts = widths.split(',');
    // A part's position is its column, so a skipped one still counts: "64,,80" leaves column 1 as
    // it was and gives column 2 80.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int pixels = parts[i].trimmed().toInt(&ok);
        if (!ok)
            continue;
        const auto index = static_cast<std::size_t>(i);
        if (colWidths_.size() <= index)
            colWidths_.resize(index + 1, kDefaultColWidth);
        colWidths_[index] = std::max(pixels, 0);
    }
}

int TGridGeometry::VisibleRowCount(int viewHeight) const noexcept {
    // A view 100 high with one fixed row and a pitch of 25 gives (100 - 25) / 25 = 3 rows.
    return std::max(0, (viewHeight - fixedRows_ * RowPitch()) / RowPitch());
}

int TGridGeometry::MaxTopRow(int viewHeight) const noexcept {
    // Ten rows with 3 visible give 7, which shows rows 7 to 9. The outer max keeps the upper bound
    // from falling below the lower one that ClampedTopRow passes to std::clamp.
    return std::max(fixedRows_, RowCount() - std::max(1, VisibleRowCount(viewHeight)));
}

int TGridGeometry::ClampedTopRow(int row, int viewHeight) const noexcept {
    return std::clamp(row, fixedRows_, MaxTopRow(viewHeight));
}

int TGridGeometry::ColLeft(int col) const noexcept {
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += ColWidth(c) + 1;
    return x;
}

int TGridGeometry::ColAtX(int x) const noexcept {
    int right = 0;
    for (int col = 0; col < ColCount(); ++col) {
        right += ColWidth(col) + 1;
        // A first column 64 wide takes x 0 to 64, its line included, and the next starts at 65.
        if (x < right)
            return col;
    }
    return -1;
}

QRect TGridGeometry::CellRect(int col, int row, QSize view) const noexcept {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    // A row far below the view could take the product past int, so y is narrowed after the check
    // against the height.
    long long y = 0;
    if (row < fixedRows_)
        y = static_cast<long long>(row) * RowPitch();
    else if (row >= topRow_)
        y = static_cast<long long>(fixedRows_ + row - topRow_) * RowPitch();
    else
        return {};
    const int x = ColLeft(col);
    if (y >= view.height() || x >= view.width())
        return {};
    return QRect(x, static_cast<int>(y), ColWidth(col), rowHeight_);
}

void TGridGeometry::CellAt(int x, int y, QSize view, int& col, int& row) const noexcept {
    col = -1;
    row = -1;
    if (x < 0 || y < 0 || x >= view.width() || y >= view.height())
        return;
    // With top row 10, one fixed row and a pitch of 25, y 60 is band 2 and so row 11.
    const int band = y / RowPitch();
    const long long found =
        band < fixedRows_ ? band : static_cast<long long>(topRow_) + (band - fixedRows_);
    const int foundCol = ColAtX(x);
    if (found >= RowCount() || foundCol < 0)
        return;
    col = foundCol;
    row = static_cast<int>(found);
}

} // namespace vcl
