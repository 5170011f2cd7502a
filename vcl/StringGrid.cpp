#include "vcl/StringGrid.h"

#include "vcl/CodePageText.h"
#include "vcl/GridScrollBar.h"
#include "vcl/StringGridAccessible.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QTextOption>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vcl {

namespace {

constexpr int kDefaultCount = 5;
constexpr int kDefaultColWidth = 64;
constexpr int kTextInset = 2;
constexpr int kWheelRows = 3;
constexpr int kWheelNotch = 120;
// Ink may reach this far past a text's advance; a text with this much room needs no clip.
constexpr qreal kInkOverhang = 2;
// Laid-out texts kept for repainting, far more than a screen shows.
constexpr qsizetype kMaxLaidTexts = 1024;

} // namespace

TStringGrid::TStringGrid(QWidget* parent)
    : QAbstractScrollArea(parent), cells_(kDefaultCount, kDefaultCount),
      colWidths_(kDefaultCount, kDefaultColWidth) {
    TStringGridAccessible::Install();
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every pixel of the viewport is painted by paintEvent.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    MarkRangeDirty();
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetColCount(int count) {
    count = std::max(count, fixedCols_ + 1);
    if (count == ColCount())
        return;
    cells_.SetColCount(count);
    if (colWidths_.size() < static_cast<std::size_t>(count))
        colWidths_.resize(static_cast<std::size_t>(count), kDefaultColWidth);
    ClampToCells();
    RequestRepaint();
}

void TStringGrid::ResizeRows(int count) {
    count = std::max(count, fixedRows_ + 1);
    const int old = RowCount();
    if (count == old)
        return;
    cells_.SetRowCount(count);
    order_.Resize(count);
    if (count < old) {
        cutWhileSuspended_ = cutWhileSuspended_ || order_.Suspended();
        ClampToCells();
    }
    MarkRangeDirty();
    RequestRepaint();
}

void TStringGrid::SetFixedCols(int count) {
    count = std::clamp(count, 0, ColCount() - 1);
    if (count == fixedCols_)
        return;
    fixedCols_ = count;
    ClampToCells();
    RequestRepaint();
}

void TStringGrid::SetFixedRows(int count) {
    count = std::clamp(count, 0, RowCount() - 1);
    if (count == fixedRows_)
        return;
    fixedRows_ = count;
    topRow_ = fixedRows_;
    ClampToCells();
    MarkRangeDirty();
    RequestRepaint();
}

void TStringGrid::SetDefaultRowHeight(int pixels) {
    pixels = std::max(pixels, 1);
    if (pixels == rowHeight_)
        return;
    rowHeight_ = pixels;
    ClampToCells();
    MarkRangeDirty();
    RequestRepaint();
}

int TStringGrid::ColWidth(int col) const {
    if (col < 0 || col >= ColCount())
        return 0;
    return colWidths_[static_cast<std::size_t>(col)];
}

void TStringGrid::SetColWidth(int col, int pixels) {
    if (col < 0 || col >= ColCount())
        return;
    colWidths_[static_cast<std::size_t>(col)] = std::max(pixels, 0);
    RequestRepaint();
}

QString TStringGrid::ColWidthsText() const {
    QStringList widths;
    for (int col = 0; col < ColCount(); ++col)
        widths.append(QString::number(ColWidth(col)));
    return widths.join(',');
}

void TStringGrid::SetColWidthsText(const QString& widths) {
    // The description may give the widths before the column count, so widths past the last
    // column are kept for the columns still to come. A part that is not a number is skipped.
    const QStringList parts = widths.split(',');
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
    RequestRepaint();
}

void TStringGrid::SetColor(TColor color) {
    color_ = color;
    RequestRepaint();
}

void TStringGrid::SetFixedColor(TColor color) {
    fixedColor_ = color;
    RequestRepaint();
}

void TStringGrid::SetCurrent(int col, int row) {
    MoveCurrent(col, row, false);
}

void TStringGrid::SelectRow(int row) {
    row = std::clamp(row, fixedRows_, RowCount() - 1);
    // The far end of the row is the anchor, so Shift and a key go on from the whole row.
    anchor_ = {ColCount() - 1, row};
    MoveCurrent(fixedCols_, row, true);
}

void TStringGrid::SetTopRow(int row) {
    if (rangeDirty_)
        UpdateScrollRange();
    row = std::clamp(row, fixedRows_, MaxTopRow());
    if (row == topRow_)
        return;
    topRow_ = row;
    syncingScrollBar_ = true;
    verticalScrollBar()->setValue(topRow_ - fixedRows_);
    syncingScrollBar_ = false;
    RequestRepaint();
}

int TStringGrid::VisibleRowCount() const {
    return std::max(0, (ViewHeight() - fixedRows_ * RowPitch()) / RowPitch());
}

QRect TStringGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    long long y = 0;
    if (row < fixedRows_)
        y = static_cast<long long>(row) * RowPitch();
    else if (row >= topRow_)
        y = static_cast<long long>(fixedRows_ + row - topRow_) * RowPitch();
    else
        return {};
    const int x = ColLeft(col);
    if (y >= ViewHeight() || x >= ViewWidth())
        return {};
    return QRect(x, static_cast<int>(y), ColWidth(col), rowHeight_);
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = -1;
    row = -1;
    if (x < 0 || y < 0 || x >= ViewWidth() || y >= ViewHeight())
        return;
    const int band = y / RowPitch();
    const long long found =
        band < fixedRows_ ? band : static_cast<long long>(topRow_) + (band - fixedRows_);
    const int foundCol = ColAtX(x);
    if (found >= RowCount() || foundCol < 0)
        return;
    col = foundCol;
    row = static_cast<int>(found);
}

int TStringGrid::ViewHeight() const {
    // There is never a horizontal scroll bar, so the viewport is as high as the frame's
    // inside, even before the first layout.
    return contentsRect().height();
}

int TStringGrid::ViewWidth() const {
    return isVisible() ? viewport()->width() : contentsRect().width();
}

int TStringGrid::MaxTopRow() const {
    return std::max(fixedRows_, RowCount() - std::max(1, VisibleRowCount()));
}

int TStringGrid::ColLeft(int col) const {
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += ColWidth(c) + 1;
    return x;
}

int TStringGrid::ColAtX(int x) const {
    int right = 0;
    for (int col = 0; col < ColCount(); ++col) {
        right += ColWidth(col) + 1;
        if (x < right)
            return col;
    }
    return -1;
}

void TStringGrid::MoveCurrent(int col, int row, bool extend) {
    col = std::clamp(col, fixedCols_, ColCount() - 1);
    row = std::clamp(row, fixedRows_, RowCount() - 1);
    if (!extend)
        anchor_ = {col, row};
    const TGridRect selection{std::min(anchor_.col, col), std::min(anchor_.row, row),
                              std::max(anchor_.col, col), std::max(anchor_.row, row)};
    const bool moved = col != col_ || row != row_;
    const TGridRect old = selection_;
    if (moved || selection != selection_) {
        col_ = col;
        row_ = row;
        selection_ = selection;
        RequestRepaint();
    }
    ScrollIntoView(row);
    if (selection_ != old)
        NotifySelection(old);
    if (moved)
        NotifyCurrentCell();
}

void TStringGrid::ScrollIntoView(int row) {
    const int visible = std::max(1, VisibleRowCount());
    if (row < topRow_)
        SetTopRow(row);
    else if (row >= topRow_ + visible)
        SetTopRow(row - visible + 1);
}

void TStringGrid::ClampToCells() {
    const int lastCol = ColCount() - 1;
    const int lastRow = RowCount() - 1;
    auto clampCol = [&](int col) { return std::clamp(col, fixedCols_, lastCol); };
    auto clampRow = [&](int row) { return std::clamp(row, fixedRows_, lastRow); };
    col_ = clampCol(col_);
    row_ = clampRow(row_);
    anchor_ = {clampCol(anchor_.col), clampRow(anchor_.row)};
    selection_ = {clampCol(selection_.Left), clampRow(selection_.Top), clampCol(selection_.Right),
                  clampRow(selection_.Bottom)};
    topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
}

void TStringGrid::RequestRepaint() {
    // One update per paint: a load of a million rows asks Qt once. A hidden grid ignores
    // the update, and showing it paints it anyway, which clears the request.
    if (repaintRequested_)
        return;
    repaintRequested_ = true;
    viewport()->update();
}

void TStringGrid::MarkRangeDirty() {
    rangeDirty_ = true;
    if (rangeUpdatePosted_)
        return;
    rangeUpdatePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            rangeUpdatePosted_ = false;
            if (rangeDirty_)
                UpdateScrollRange();
            // Assistive technology hears about a changed table once per batch of changes.
            if (QAccessible::isActive()) {
                QAccessibleTableModelChangeEvent event(
                    this, QAccessibleTableModelChangeEvent::ModelReset);
                QAccessible::updateAccessibility(&event);
            }
        },
        Qt::QueuedConnection);
}

void TStringGrid::UpdateScrollRange() {
    rangeDirty_ = false;
    const int top = std::clamp(topRow_, fixedRows_, MaxTopRow());
    QScrollBar* bar = verticalScrollBar();
    syncingScrollBar_ = true;
    bar->setRange(0, MaxTopRow() - fixedRows_);
    bar->setSingleStep(1);
    bar->setPageStep(std::max(1, VisibleRowCount()));
    bar->setValue(top - fixedRows_);
    syncingScrollBar_ = false;
    if (top != topRow_) {
        topRow_ = top;
        RequestRepaint();
    }
}

void TStringGrid::NotifyCurrentCell() {
    if (!QAccessible::isActive() || !hasFocus())
        return;
    const long long index = static_cast<long long>(row_) * ColCount() + col_;
    if (index > INT_MAX)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(static_cast<int>(index));
    QAccessible::updateAccessibility(&event);
}

void TStringGrid::NotifySelection(const TGridRect& old) {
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
    auto tell = [this, &inside](const TGridRect& from, const TGridRect& without,
                                QAccessible::Event kind) {
        for (int row = from.Top; row <= from.Bottom; ++row)
            for (int col = from.Left; col <= from.Right; ++col) {
                const long long index = static_cast<long long>(row) * ColCount() + col;
                if (inside(without, col, row) || index > INT_MAX)
                    continue;
                QAccessibleEvent event(this, kind);
                event.setChild(static_cast<int>(index));
                QAccessible::updateAccessibility(&event);
            }
    };
    constexpr long long kMaxTold = 1000;
    if (cells(old) + cells(selection_) <= kMaxTold) {
        tell(old, selection_, QAccessible::SelectionRemove);
        tell(selection_, old, QAccessible::SelectionAdd);
    }
    QAccessibleEvent event(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&event);
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    repaintRequested_ = false;
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int pitch = RowPitch();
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
    for (int col = 0, x = 0; col < ColCount() && x < width; ++col) {
        lefts.push_back(x);
        x += ColWidth(col) + 1;
    }
    const int cols = static_cast<int>(lefts.size());
    const int end = cols == 0 ? 0 : lefts.back() + ColWidth(cols - 1) + 1;

    // Cells of one colour side by side are filled at once, and so are the lines below them.
    // Lines and fills never overlap but at the corners, which the lines between columns,
    // drawn last, take.
    auto fillRuns = [&](int y, int rowHeight, auto colourOf) {
        int start = 0;
        for (int col = 1; col <= cols; ++col) {
            if (col < cols && colourOf(col) == colourOf(start))
                continue;
            const int right = col < cols ? lefts[static_cast<std::size_t>(col)] - 1 : end - 1;
            painter.fillRect(QRect(lefts[static_cast<std::size_t>(start)], y,
                                   right - lefts[static_cast<std::size_t>(start)], rowHeight),
                             ColorToRGB(colourOf(start)));
            start = col;
        }
    };
    // Only the rows in view are looked at: the fixed ones, then those from the top row on.
    auto drawRow = [&](int row, int y) {
        if (y + pitch <= dirty.top() || y > dirty.bottom())
            return;
        if (cols > 0) {
            fillRuns(y, rowHeight_, [&](int col) { return CellColour(col, row); });
            fillRuns(y + rowHeight_, 1, [&](int col) {
                return col < fixedCols_ || row < fixedRows_ ? clBlack : clGray;
            });
        }
        if (end < width)
            painter.fillRect(QRect(end, y, width - end, pitch), background);
        for (int col = 0; col < cols; ++col)
            DrawCell(painter, col, row,
                     QRect(lefts[static_cast<std::size_t>(col)], y, ColWidth(col), rowHeight_));
    };
    int y = 0;
    for (int row = 0; row < fixedRows_ && y < height; ++row, y += pitch)
        drawRow(row, y);
    const int fixedEnd = y;
    for (int row = topRow_; row < RowCount() && y < height; ++row, y += pitch)
        drawRow(row, y);
    for (int col = 0; col < cols; ++col) {
        const int x = lefts[static_cast<std::size_t>(col)] + ColWidth(col);
        if (fixedEnd > 0)
            painter.fillRect(QRect(x, 0, 1, fixedEnd), ColorToRGB(clBlack));
        if (y > fixedEnd)
            painter.fillRect(QRect(x, fixedEnd, 1, y - fixedEnd),
                             ColorToRGB(col < fixedCols_ ? clBlack : clGray));
    }
    if (y < height)
        painter.fillRect(QRect(0, y, width, height - y), background);
}

bool TStringGrid::Highlighted(int col, int row) const {
    // As in the classic grid, the focused current cell keeps the plain colour and shows a
    // focus rectangle; every other selected cell is highlighted.
    const bool fixed = col < fixedCols_ || row < fixedRows_;
    const bool selected = !fixed && col >= selection_.Left && col <= selection_.Right &&
                          row >= selection_.Top && row <= selection_.Bottom;
    const bool focused = col == col_ && row == row_ && hasFocus();
    return selected && !focused;
}

TColor TStringGrid::CellColour(int col, int row) const {
    if (col < fixedCols_ || row < fixedRows_)
        return fixedColor_;
    return Highlighted(col, row) ? clHighlight : color_;
}

void TStringGrid::DrawCell(QPainter& painter, int col, int row, const QRect& cell) {
    const bool highlighted = Highlighted(col, row);
    const bool focused = col == col_ && row == row_ && hasFocus();

    const std::string_view bytes = cells_.Get(col, order_.Stored(row));
    if (row < fixedRows_ && col == order_.Col())
        DrawSortMark(painter, cell);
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

    if (focused) {
        QPen dotted(ColorToRGB(clWindowText), 0);
        dotted.setDashPattern({1.0, 1.0});
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

const QStaticText& TStringGrid::Laid(const QPainter& painter, std::string_view bytes) {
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

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    ClampToCells();
    UpdateScrollRange();
}

void TStringGrid::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (rangeDirty_)
        UpdateScrollRange();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const int key = event->key();
    // Ctrl only goes with Home and End, to the first and the last cell.
    if ((modifiers & (Qt::AltModifier | Qt::MetaModifier)) ||
        (ctrl && key != Qt::Key_Home && key != Qt::Key_End)) {
        event->ignore();
        return;
    }
    const int page = std::max(1, VisibleRowCount());
    int col = col_;
    int row = row_;
    switch (key) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Left:
        --col;
        break;
    case Qt::Key_Right:
        ++col;
        break;
    case Qt::Key_PageUp:
        row -= page;
        SetTopRow(topRow_ - page);
        break;
    case Qt::Key_PageDown:
        row += page;
        SetTopRow(topRow_ + page);
        break;
    case Qt::Key_Home:
        col = fixedCols_;
        if (ctrl)
            row = fixedRows_;
        break;
    case Qt::Key_End:
        col = ColCount() - 1;
        if (ctrl)
            row = RowCount() - 1;
        break;
    default:
        // Enter, Escape and the rest belong to the form: the grid never edits.
        event->ignore();
        return;
    }
    MoveCurrent(col, row, shift);
    event->accept();
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    int col = -1;
    int row = -1;
    MouseToCell(point.x(), point.y(), col, row);
    if (col >= 0 && row >= 0 && row < fixedRows_) {
        SortByHeader(col);
        return;
    }
    if (col < fixedCols_ || row < fixedRows_)
        return;
    MoveCurrent(col, row, event->modifiers().testFlag(Qt::ShiftModifier));
    dragging_ = true;
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!dragging_ || !event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    const int fixedHeight = fixedRows_ * RowPitch();
    // Dragging past the data rows reaches the row beyond the view, which scrolls it in.
    int row = topRow_ - 1;
    if (point.y() >= ViewHeight())
        row = topRow_ + VisibleRowCount();
    else if (point.y() >= fixedHeight)
        row = topRow_ + (point.y() - fixedHeight) / RowPitch();
    int col = ColAtX(std::max(point.x(), 0));
    if (col < 0)
        col = ColCount() - 1;
    MoveCurrent(col, row, true);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}

void TStringGrid::wheelEvent(QWheelEvent* event) {
    event->accept();
    wheelDelta_ += event->angleDelta().y();
    const int notches = wheelDelta_ / kWheelNotch;
    wheelDelta_ -= notches * kWheelNotch;
    if (notches != 0)
        SetTopRow(topRow_ - notches * kWheelRows);
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    NotifyCurrentCell();
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    dragging_ = false;
    viewport()->update();
}

void TStringGrid::scrollContentsBy(int /*dx*/, int /*dy*/) {
    if (syncingScrollBar_)
        return;
    // The user moved the scroll bar: its value counts scrollable rows from the first.
    topRow_ = std::clamp(fixedRows_ + verticalScrollBar()->value(), fixedRows_, MaxTopRow());
    RequestRepaint();
}

} // namespace vcl
