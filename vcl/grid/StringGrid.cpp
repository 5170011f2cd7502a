#include "vcl/grid/StringGrid.h"

#include "rows/RowFilter.h"
#include "vcl/Application.h"
#include "vcl/grid/GridScrollBar.h"
#include "vcl/grid/StringGridAccessible.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace vcl {

namespace {

constexpr int kDefaultCount = 5;
// A filter's search gives way to the event loop this often, so that a key typed meanwhile is
// answered at once.
constexpr auto kFilterSlice = std::chrono::milliseconds(8);

} // namespace

TStringGrid::TStringGrid(QWidget* parent)
    : QAbstractScrollArea(parent), cells_(kDefaultCount, kDefaultCount),
      geometry_(cells_, order_, kDefaultCount) {
    filterTimer_.setSingleShot(true);
    filterTimer_.setInterval(0);
    connect(&filterTimer_, &QTimer::timeout, this, [this] { FilterSlice(); });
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
    count = std::max(count, FixedCols() + 1);
    if (count == ColCount())
        return;
    cells_.SetColCount(count);
    geometry_.GrowColWidths(count);
    ClampToCells();
    RequestRepaint();
}

void TStringGrid::ResizeRows(int count) {
    // The count is of stored rows, so every one of them is shown meanwhile.
    if (order_.Filtered())
        SuspendOrder();
    count = std::max(count, FixedRows() + 1);
    const int old = cells_.RowCount();
    if (count == old)
        return;
    cells_.SetRowCount(count);
    order_.Resize(count);
    if (count < old) {
        cutWhileSuspended_ = cutWhileSuspended_ || order_.Suspended();
        ClampToCells();
    }
    // A search under way looks at rows that may be gone: it starts again.
    if (scan_)
        FilterBy(std::string(scan_->Text()));
    MarkRangeDirty();
    RequestRepaint();
}

void TStringGrid::DeleteRows(std::span<const int> dataRows) {
    // A filter's rows are searched anew by a refill instead.
    if (dataRows.empty() || Filtered() || Filtering())
        return;
    const int kept = RowCount() - static_cast<int>(dataRows.size());
    if (dataRows.front() < FixedRows() || dataRows.back() >= RowCount() || kept <= FixedRows())
        return;
    cells_.RemoveRows(dataRows);
    order_.RemoveStored(dataRows);
    const TGridRect old = selection_.Rect();
    ClampToCells();
    MarkRangeDirty();
    RequestRepaint();
    if (selection_.Rect() != old)
        selection_.NotifySelection(*this, ColCount(), old);
}

void TStringGrid::RowsFilled(int oldCount) {
    if (DataRowCount() != oldCount) {
        order_.Resize(DataRowCount());
        MarkRangeDirty();
    }
    RequestRepaint();
}

void TStringGrid::SetFixedCols(int count) {
    count = std::clamp(count, 0, ColCount() - 1);
    if (count == FixedCols())
        return;
    geometry_.SetFixedCols(count);
    ClampToCells();
    RequestRepaint();
}

void TStringGrid::SetFixedRows(int count) {
    count = std::clamp(count, 0, RowCount() - 1);
    if (count == FixedRows())
        return;
    geometry_.SetFixedRows(count);
    geometry_.SetTopRow(count);
    ClampToCells();
    MarkRangeDirty();
    RequestRepaint();
}

void TStringGrid::SetDefaultRowHeight(int pixels) {
    pixels = std::max(pixels, 1);
    if (pixels == DefaultRowHeight())
        return;
    geometry_.SetRowHeight(pixels);
    ClampToCells();
    MarkRangeDirty();
    RequestRepaint();
}

int TStringGrid::ColWidth(int col) const {
    return geometry_.ColWidth(col);
}

void TStringGrid::SetColWidth(int col, int pixels) {
    if (col < 0 || col >= ColCount())
        return;
    geometry_.SetColWidth(col, pixels);
    RequestRepaint();
}

QString TStringGrid::ColWidthsText() const {
    return geometry_.ColWidthsText();
}

void TStringGrid::SetColWidthsText(const QString& widths) {
    geometry_.SetColWidthsText(widths);
    RequestRepaint();
}

void TStringGrid::SetColor(TColor color) {
    painter_.SetColor(color);
    RequestRepaint();
}

void TStringGrid::SetFixedColor(TColor color) {
    painter_.SetFixedColor(color);
    RequestRepaint();
}

void TStringGrid::SetCurrent(int col, int row) {
    MoveCurrent(col, row, false);
}

void TStringGrid::SelectRow(int row) {
    row = std::clamp(row, FixedRows(), RowCount() - 1);
    // The far end of the row is the anchor, so Shift and a key go on from the whole row.
    selection_.SetAnchor(ColCount() - 1, row);
    MoveCurrent(FixedCols(), row, true);
}

void TStringGrid::SelectAll() {
    const TGridRect old = selection_.Rect();
    selection_.SelectAll(FixedCols(), ColCount() - 1, FixedRows(), RowCount() - 1);
    if (selection_.Rect() == old)
        return;
    RequestRepaint();
    selection_.NotifySelection(*this, ColCount(), old);
}

void TStringGrid::SetTopRow(int row) {
    if (rangeDirty_)
        UpdateScrollRange();
    row = geometry_.ClampedTopRow(row, ViewHeight());
    if (row == TopRow())
        return;
    geometry_.SetTopRow(row);
    syncingScrollBar_ = true;
    verticalScrollBar()->setValue(row - FixedRows());
    syncingScrollBar_ = false;
    RequestRepaint();
}

int TStringGrid::VisibleRowCount() const {
    return geometry_.VisibleRowCount(ViewHeight());
}

QRect TStringGrid::CellRect(int col, int row) const {
    return geometry_.CellRect(col, row, ViewSize());
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    geometry_.CellAt(x, y, ViewSize(), col, row);
}

QSize TStringGrid::ViewSize() const {
    return {isVisible() ? viewport()->width() : contentsRect().width(), ViewHeight()};
}

int TStringGrid::ViewHeight() const {
    // There is never a horizontal scroll bar, so the viewport is as high as the frame's
    // inside, even before the first layout.
    return contentsRect().height();
}

void TStringGrid::MoveCurrent(int col, int row, bool extend) {
    col = std::clamp(col, FixedCols(), ColCount() - 1);
    row = std::clamp(row, FixedRows(), RowCount() - 1);
    const TGridRect old = selection_.Rect();
    const bool moved = selection_.MoveTo(col, row, extend);
    const bool reshaped = selection_.Rect() != old;
    if (moved || reshaped)
        RequestRepaint();
    ScrollIntoView(row);
    if (reshaped)
        selection_.NotifySelection(*this, ColCount(), old);
    if (moved)
        selection_.NotifyCurrentCell(*this, ColCount());
}

void TStringGrid::SortBy(int col, bool descending) {
    const int current = order_.Stored(Row());
    const int offset = Row() - TopRow();
    order_.Sort(cells_, col < FixedCols() ? -1 : col, descending, FixedRows());
    FollowRow(current, offset);
    if (OnSort)
        OnSort();
}

void TStringGrid::SortByHeader(int col) {
    if (col < FixedCols() || col >= ColCount())
        SortBy(-1, false);
    else
        SortBy(col, col == order_.Col() && !order_.Descending());
}

void TStringGrid::SuspendOrder() {
    // A search under way is dropped; its text is the filter's once the order resumes.
    const std::string filter = FilterText();
    filterTimer_.stop();
    scan_.reset();
    if (!order_.Mapped() && !order_.Filtered() && filter == order_.FilterText())
        return;
    resumeOffset_ = Row() - TopRow();
    const int current = order_.Stored(Row());
    const bool filtered = order_.Filtered();
    order_.Suspend(filter);
    cutWhileSuspended_ = false;
    selection_.MoveRow(std::max(current, FixedRows()));
    if (filtered) {
        ClampToCells();
        MarkRangeDirty();
        RequestRepaint();
    }
}

void TStringGrid::ResumeOrder() {
    if (order_.Col() < 0 && order_.FilterText().empty())
        return;
    const bool cut = cutWhileSuspended_;
    cutWhileSuspended_ = false;
    const int current = order_.Stored(Row());
    const int offset = order_.Suspended() ? resumeOffset_ : Row() - TopRow();
    order_.Resume(cells_, FixedRows(), FixedCols(), ColCount() - 1);
    if (cut) {
        // As in the stored order after a cut-back: the first row, at the top.
        ClampToCells();
        SetTopRow(FixedRows());
        MoveCurrent(Col(), FixedRows(), false);
        MarkRangeDirty();
        RequestRepaint();
    } else {
        FollowRow(current, offset);
    }
    if (order_.Filtered())
        TellFiltered();
}

void TStringGrid::FilterBy(std::string_view text) {
    filterTimer_.stop();
    scan_.reset();
    if (order_.Suspended()) {
        order_.Suspend(text);
        return;
    }
    if (text.empty()) {
        if (order_.FilterText().empty())
            return;
        const int current = order_.Stored(Row());
        const int offset = Row() - TopRow();
        order_.ShowAll();
        FollowRow(current, offset);
        TellFiltered();
        return;
    }
    if (order_.Filtered() && text == order_.FilterText())
        return;
    // A longer text is looked for only among the rows a text in it found.
    if (order_.Filtered() && TRowFilter::Narrows(order_.FilterText(), text))
        scan_ = std::make_unique<TRowFilter>(text, FixedCols(), ColCount() - 1, cells_.RowCount(),
                                             order_.FilteredList());
    else
        scan_ = std::make_unique<TRowFilter>(text, FixedCols(), ColCount() - 1, FixedRows(),
                                             cells_.RowCount());
    FilterSlice();
}

std::string TStringGrid::FilterText() const {
    return scan_ ? scan_->Text() : order_.FilterText();
}

void TStringGrid::FilterSlice() {
    if (!scan_)
        return;
    if (!scan_->Step(cells_, TRowFilter::Clock::now() + kFilterSlice)) {
        filterTimer_.start();
        return;
    }
    ShowFilterResult();
}

void TStringGrid::ShowFilterResult() {
    const std::unique_ptr<TRowFilter> scan = std::move(scan_);
    const int current = order_.Stored(Row());
    const int offset = Row() - TopRow();
    order_.ShowFound(scan->Text(), scan->Found(), FixedRows());
    FollowRow(current, offset);
    TellFiltered();
}

void TStringGrid::TellFiltered() {
    if (!OnFilter)
        return;
    // From the event loop too, where a failure must not escape into Qt.
    const std::function<void()> handler = OnFilter;
    if (Application)
        Application->Dispatch(handler);
    else
        handler();
}

void TStringGrid::FollowRow(int dataRow, int offset) {
    // Fewer rows may be shown now: the view keeps within them.
    geometry_.SetTopRow(geometry_.ClampedTopRow(TopRow(), ViewHeight()));
    const int row = std::clamp(order_.Shown(dataRow), FixedRows(), RowCount() - 1);
    const TGridRect old = selection_.Rect();
    const bool moved = row != Row();
    selection_.MoveRow(row);
    // The view stays where it is while it shows the row, so a short list keeps its top.
    const int visible = std::max(1, VisibleRowCount());
    const bool inView = row >= TopRow() && row < TopRow() + visible;
    if (!inView && offset >= 0 && offset < visible)
        SetTopRow(row - offset);
    ScrollIntoView(row);
    // Every row may show another entry now.
    MarkRangeDirty();
    RequestRepaint();
    if (selection_.Rect() != old)
        selection_.NotifySelection(*this, ColCount(), old);
    if (moved)
        selection_.NotifyCurrentCell(*this, ColCount());
}

void TStringGrid::ScrollIntoView(int row) {
    const int visible = std::max(1, VisibleRowCount());
    if (row < TopRow())
        SetTopRow(row);
    else if (row >= TopRow() + visible)
        SetTopRow(row - visible + 1);
}

void TStringGrid::ClampToCells() {
    selection_.ClampTo(FixedCols(), ColCount() - 1, FixedRows(), RowCount() - 1);
    geometry_.SetTopRow(geometry_.ClampedTopRow(TopRow(), ViewHeight()));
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
    const int top = geometry_.ClampedTopRow(TopRow(), ViewHeight());
    QScrollBar* bar = verticalScrollBar();
    syncingScrollBar_ = true;
    bar->setRange(0, MaxTopRow() - FixedRows());
    bar->setSingleStep(1);
    bar->setPageStep(std::max(1, VisibleRowCount()));
    bar->setValue(top - FixedRows());
    syncingScrollBar_ = false;
    if (top != TopRow()) {
        geometry_.SetTopRow(top);
        RequestRepaint();
    }
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    repaintRequested_ = false;
    QPainter painter(viewport());
    painter_.Paint(painter, event->rect(), viewport()->size(), hasFocus());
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
    const std::optional<TGridMove> move =
        TGridInput::Key(event->key(), event->modifiers(), geometry_, selection_, ViewHeight());
    if (!move) {
        event->ignore();
        return;
    }
    if (move->ScrollBy != 0)
        SetTopRow(TopRow() + move->ScrollBy);
    MoveCurrent(move->Col, move->Row, move->Extend);
    event->accept();
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (const std::optional<int> header =
            TGridInput::Header(event->position().toPoint(), geometry_, ViewSize())) {
        SortByHeader(*header);
        return;
    }
    if (const std::optional<TGridMove> move =
            input_.Press(event->position().toPoint(), event->modifiers(), geometry_, ViewSize()))
        MoveCurrent(move->Col, move->Row, move->Extend);
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (const std::optional<TGridMove> move =
            input_.Drag(event->position().toPoint(), event->buttons(), geometry_, ViewHeight()))
        MoveCurrent(move->Col, move->Row, move->Extend);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    input_.Release(event->button());
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    const QPoint point = event->position().toPoint();
    int col = -1;
    int row = -1;
    MouseToCell(point.x(), point.y(), col, row);
    if (event->button() != Qt::LeftButton || col < FixedCols() || row < FixedRows())
        return;
    // Where the system sends no press before it, the double click makes the cell current.
    MoveCurrent(col, row, false);
    if (!OnDblClick)
        return;
    // A copy, so that a handler that replaces OnDblClick is safe.
    const std::function<void()> handler = OnDblClick;
    if (Application)
        Application->Dispatch(handler);
    else
        handler();
}

void TStringGrid::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (const int rows = input_.Wheel(event->angleDelta().y()); rows != 0)
        SetTopRow(TopRow() + rows);
}

void TStringGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (!OnContextPopup) {
        event->ignore();
        return;
    }
    event->accept();
    // From the keyboard the menu belongs to the current cell, wherever the mouse is.
    OnContextPopup(event->reason() == QContextMenuEvent::Mouse ? event->pos() : QPoint(-1, -1));
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    selection_.NotifyCurrentCell(*this, ColCount());
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    input_.StopDrag();
    viewport()->update();
}

void TStringGrid::scrollContentsBy(int /*dx*/, int /*dy*/) {
    if (syncingScrollBar_)
        return;
    // The user moved the scroll bar: its value counts scrollable rows from the first.
    geometry_.SetTopRow(
        geometry_.ClampedTopRow(FixedRows() + verticalScrollBar()->value(), ViewHeight()));
    RequestRepaint();
}

} // namespace vcl
