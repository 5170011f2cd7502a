#include "vcl/grid/StringGrid.h"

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

} // namespace

TStringGrid::TStringGrid(QWidget* parent)
    : QAbstractScrollArea(parent), cells_(kDefaultCount, kDefaultCount),
      geometry_(cells_, kDefaultCount) {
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
    count = std::max(count, FixedRows() + 1);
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

void TStringGrid::RowsFilled(int oldCount) {
    if (RowCount() != oldCount) {
        order_.Resize(RowCount());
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
    if (!order_.Mapped())
        return;
    resumeOffset_ = Row() - TopRow();
    const int current = order_.Stored(Row());
    order_.Suspend();
    cutWhileSuspended_ = false;
    selection_.MoveRow(current);
}

void TStringGrid::ResumeOrder() {
    if (order_.Col() < 0)
        return;
    const bool cut = cutWhileSuspended_;
    cutWhileSuspended_ = false;
    const int current = order_.Stored(Row());
    const int offset = order_.Suspended() ? resumeOffset_ : Row() - TopRow();
    order_.Resume(cells_, FixedRows());
    if (cut) {
        // As in the stored order after a cut-back: the first row, at the top.
        SetTopRow(FixedRows());
        MoveCurrent(Col(), FixedRows(), false);
        MarkRangeDirty();
        RequestRepaint();
        return;
    }
    FollowRow(current, offset);
}

void TStringGrid::FollowRow(int dataRow, int offset) {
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
