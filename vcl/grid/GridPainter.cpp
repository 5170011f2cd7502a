#include "vcl/grid/GridPainter.h"

#include "rows/CellStore.h"
#include "rows/GridOrder.h"
#include "vcl/CodePageText.h"
#include "vcl/grid/GridGeometry.h"
#include "vcl/grid/GridSelection.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <cmath>
#include <vector>

namespace vcl {

namespace {

constexpr int kTextInset = 2;
// Ink may reach this far past a text's advance; a text with this much room needs no clip.
constexpr qreal kInkOverhang = 2;
// Laid-out texts kept for repainting, far more than a screen shows.
constexpr qsizetype kMaxLaidTexts = 1024;
// The sort mark's rows: one pixel at the point, two more each row, up to its base.
constexpr int kMarkRows = 5;
constexpr int kMarkInset = 5;

} // namespace

void TGridPainter::Paint(QPainter& painter, const QRect& dirty, QSize view, bool focused) {
    const int width = view.width();
    const int height = view.height();
    const int pitch = geometry_.RowPitch();
    const int rowHeight = geometry_.RowHeight();
    const int fixedCols = geometry_.FixedCols();
    const int fixedRows = geometry_.FixedRows();
    const QColor background = ColorToRGB(color_);
    lineHeight_ = std::ceil(QFontMetricsF(painter.font()).height());
    // What is laid out for one screen is kept for the next; a cache that has seen many
    // screens, or texts in another font, starts again.
    if (laidTexts_.size() > kMaxLaidTexts || painter.font() != laidFont_) {
        laidTexts_.clear();
        laidFont_ = painter.font();
    }

    // The columns in view, each with its left edge.
    std::vector<int> lefts;
    for (int col = 0, x = 0; col < geometry_.ColCount() && x < width; ++col) {
        lefts.push_back(x);
        x += geometry_.ColWidth(col) + 1;
    }
    const int cols = static_cast<int>(lefts.size());
    const int end = cols == 0 ? 0 : lefts.back() + geometry_.ColWidth(cols - 1) + 1;

    // Cells of one colour side by side are filled at once, and so are the lines below them.
    // Lines and fills never overlap but at the corners, which the lines between columns,
    // drawn last, take.
    auto fillRuns = [&](int y, int runHeight, auto colourOf) {
        int start = 0;
        for (int col = 1; col <= cols; ++col) {
            if (col < cols && colourOf(col) == colourOf(start))
                continue;
            const int right = col < cols ? lefts[static_cast<std::size_t>(col)] - 1 : end - 1;
            painter.fillRect(QRect(lefts[static_cast<std::size_t>(start)], y,
                                   right - lefts[static_cast<std::size_t>(start)], runHeight),
                             ColorToRGB(colourOf(start)));
            start = col;
        }
    };
    // Only the rows in view are looked at: the fixed ones, then those from the top row on.
    auto drawRow = [&](int row, int y) {
        if (y + pitch <= dirty.top() || y > dirty.bottom())
            return;
        if (cols > 0) {
            fillRuns(y, rowHeight, [&](int col) { return CellColour(col, row, focused); });
            fillRuns(y + rowHeight, 1, [&](int col) {
                return col < fixedCols || row < fixedRows ? clBlack : clGray;
            });
        }
        if (end < width)
            painter.fillRect(QRect(end, y, width - end, pitch), background);
        for (int col = 0; col < cols; ++col)
            DrawCell(
                painter, col, row,
                QRect(lefts[static_cast<std::size_t>(col)], y, geometry_.ColWidth(col), rowHeight),
                focused);
    };
    int y = 0;
    for (int row = 0; row < fixedRows && y < height; ++row, y += pitch)
        drawRow(row, y);
    const int fixedEnd = y;
    for (int row = geometry_.TopRow(); row < geometry_.RowCount() && y < height; ++row, y += pitch)
        drawRow(row, y);
    for (int col = 0; col < cols; ++col) {
        const int x = lefts[static_cast<std::size_t>(col)] + geometry_.ColWidth(col);
        if (fixedEnd > 0)
            painter.fillRect(QRect(x, 0, 1, fixedEnd), ColorToRGB(clBlack));
        if (y > fixedEnd)
            painter.fillRect(QRect(x, fixedEnd, 1, y - fixedEnd),
                             ColorToRGB(col < fixedCols ? clBlack : clGray));
    }
    if (y < height)
        painter.fillRect(QRect(0, y, width, height - y), background);
}

bool TGridPainter::Highlighted(int col, int row, bool focused) const noexcept {
    // As in the classic grid, the focused current cell keeps the plain colour and shows a
    // focus rectangle; every other selected cell is highlighted.
    const bool fixed = col < geometry_.FixedCols() || row < geometry_.FixedRows();
    const bool selected = !fixed && selection_.Holds(col, row);
    const bool current = col == selection_.Col() && row == selection_.Row() && focused;
    return selected && !current;
}

TColor TGridPainter::CellColour(int col, int row, bool focused) const noexcept {
    if (col < geometry_.FixedCols() || row < geometry_.FixedRows())
        return fixedColor_;
    return Highlighted(col, row, focused) ? clHighlight : color_;
}

void TGridPainter::DrawCell(QPainter& painter, int col, int row, const QRect& cell, bool focused) {
    const bool highlighted = Highlighted(col, row, focused);
    const bool current = col == selection_.Col() && row == selection_.Row() && focused;

    const std::string_view bytes = cells_.Get(col, order_.Stored(row));
    if (row < geometry_.FixedRows() && col == order_.Col())
        DrawSortMark(painter, cell);
    if (row == 0 && col == 0 && order_.Filtered())
        DrawFilterMark(painter, cell);
    if (!bytes.empty() && cell.width() > kTextInset && cell.height() > kTextInset) {
        // A cell shows only what fits, so a huge text is decoded no further than that.
        const auto limit = static_cast<std::size_t>(cell.width()) * 4 + 16;
        const QStaticText& text = Laid(painter, bytes.substr(0, limit));
        const QColor ink = ColorToRGB(highlighted ? clHighlightText : clWindowText);
        if (painter.pen().color() != ink || painter.pen().style() != Qt::SolidLine)
            painter.setPen(ink);
        // Clipped as a single line of drawText would be: to the text's area when it does
        // not fit, else to the cell; with room to spare no ink can leave the cell.
        const QRect area = cell.adjusted(kTextInset, kTextInset, 0, 0);
        const qreal textWidth = text.size().width();
        const bool fits = textWidth <= area.width() && lineHeight_ <= area.height();
        const bool roomy =
            textWidth + kInkOverhang <= area.width() && lineHeight_ + kInkOverhang <= area.height();
        if (!roomy)
            painter.setClipRect(fits ? cell : area);
        painter.drawStaticText(area.topLeft(), text);
        if (!roomy)
            painter.setClipping(false);
    }

    if (current) {
        QPen dotted(ColorToRGB(clWindowText), 0);
        dotted.setDashPattern({1.0, 1.0});
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

void TGridPainter::DrawSortMark(QPainter& painter, const QRect& cell) const {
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

void TGridPainter::DrawFilterMark(QPainter& painter, const QRect& cell) const {
    // A bowl narrowing row by row, then its spout: as tall as the sort's triangle and a spout
    // more, so that the two read alike.
    constexpr int kBowlRows = 4;
    constexpr int kSpoutRows = 3;
    constexpr int kRim = 2 * kBowlRows + 1;
    if (cell.width() < kRim + 2 || cell.height() < kBowlRows + kSpoutRows + 2)
        return;
    const int left = cell.left() + (cell.width() - kRim) / 2;
    const int top = cell.top() + (cell.height() - kBowlRows - kSpoutRows) / 2;
    const QColor ink = ColorToRGB(clWindowText);
    for (int i = 0; i < kBowlRows; ++i)
        painter.fillRect(QRect(left + i, top + i, kRim - 2 * i, 1), ink);
    painter.fillRect(QRect(left + kBowlRows, top + kBowlRows, 1, kSpoutRows), ink);
}

const QStaticText& TGridPainter::Laid(const QPainter& painter, std::string_view bytes) {
    const QByteArray key =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (const auto found = laidTexts_.constFind(key); found != laidTexts_.cend())
        return found.value();
    QString decoded = CodePageText::ToQString(bytes);
    // A single line of drawText shows CR, LF and tab as spaces.
    for (QChar& unit : decoded)
        if (unit == u'\r' || unit == u'\n' || unit == u'\t')
            unit = u' ';
    QStaticText text(decoded);
    text.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    text.setTextOption(option);
    text.prepare(QTransform(), painter.font());
    return laidTexts_.insert(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), text)
        .value();
}

} // namespace vcl
