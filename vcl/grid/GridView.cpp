#include "vcl/grid/GridView.h"

#include "vcl/Application.h"
#include "vcl/grid/GridScrollBar.h"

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

TGridView::TGridView(QWidget* parent)
    : QAbstractScrollArea(parent), cells_(kDefaultCount, kDefaultCount),
      geometry_(cells_, order_, kDefaultCount) {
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

TGridView::~TGridView() = default;

void TGridView::SetCurrent(int col, int row) {
    MoveCurrent(col, row, false);
}

void TGridView::SelectRow(int row) {
    row = std::clamp(row, FixedRows(), RowCount() - 1);
    // The far end of the row is the anchor, so Shift and a key go on from the whole row.
    selection_.SetAnchor(ColCount() - 1, row);
    MoveCurrent(FixedCols(), row, true);
}

void TGridView::SelectAll() {
    const TGridRect old = selection_.Rect();
    selection_.SelectAll(FixedCols(), ColCount() - 1, FixedRows(), RowCount() - 1);
    if (selection_.Rect() == old)
        return;
    RequestRepaint();
    selection_.NotifySelection(*this, ColCount(), old);
}

void TGridView::SetTopRow(int row) {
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

int TGridView::VisibleRowCount() const {
    return geometry_.VisibleRowCount(ViewHeight());
}

QRect TGridView::CellRect(int col, int row) const {
    return geometry_.CellRect(col, row, ViewSize());
}

void TGridView::MouseToCell(int x, int y, int& col, int& row) const {
    geometry_.CellAt(x, y, ViewSize(), col, row);
}

QSize TGridView::ViewSize() const {
    return {isVisible() ? viewport()->width() : contentsRect().width(), ViewHeight()};
}

int TGridView::ViewHeight() const {
    // There is never a horizontal scroll bar, so the viewport is as high as the frame's
    // inside, even before the first layout.
    return contentsRect().height();
}

void TGridView::MoveCurrent(int col, int row, bool extend) {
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

void TGridView::FollowRow(int dataRow, int offset) {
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

void TGridView::ScrollIntoView(int row) {
    const int visible = std::max(1, VisibleRowCount());
    if (row < TopRow())
        SetTopRow(row);
    else if (row >= TopRow() + visible)
        SetTopRow(row - visible + 1);
}

void TGridView::ClampToCells() {
    selection_.ClampTo(FixedCols(), ColCount() - 1, FixedRows(), RowCount() - 1);
    geometry_.SetTopRow(geometry_.ClampedTopRow(TopRow(), ViewHeight()));
}

void TGridView::RequestRepaint() {
    // One update per paint: a load of a million rows asks Qt once. A hidden grid ignores
    // the update, and showing it paints it anyway, which clears the request.
    if (repaintRequested_)
        return;
    repaintRequested_ = true;
    viewport()->update();
}

void TGridView::MarkRangeDirty() {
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

void TGridView::UpdateScrollRange() {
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

void TGridView::paintEvent(QPaintEvent* event) {
    repaintRequested_ = false;
    QPainter painter(viewport());
    painter_.Paint(painter, event->rect(), viewport()->size(), hasFocus());
}

void TGridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    ClampToCells();
    UpdateScrollRange();
}

void TGridView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (rangeDirty_)
        UpdateScrollRange();
}

void TGridView::keyPressEvent(QKeyEvent* event) {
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

void TGridView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (const std::optional<int> header =
            TGridInput::Header(event->position().toPoint(), geometry_, ViewSize())) {
        HeaderPressed(*header);
        return;
    }
    if (const std::optional<TGridMove> move =
            input_.Press(event->position().toPoint(), event->modifiers(), geometry_, ViewSize()))
        MoveCurrent(move->Col, move->Row, move->Extend);
}

void TGridView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (const std::optional<TGridMove> move =
            input_.Drag(event->position().toPoint(), event->buttons(), geometry_, ViewHeight()))
        MoveCurrent(move->Col, move->Row, move->Extend);
}

void TGridView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    input_.Release(event->button());
}

void TGridView::mouseDoubleClickEvent(QMouseEvent* event) {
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

void TGridView::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (const int rows = input_.Wheel(event->angleDelta().y()); rows != 0)
        SetTopRow(TopRow() + rows);
}

void TGridView::contextMenuEvent(QContextMenuEvent* event) {
    if (!OnContextPopup) {
        event->ignore();
        return;
    }
    event->accept();
    // From the keyboard the menu belongs to the current cell, wherever the mouse is.
    OnContextPopup(event->reason() == QContextMenuEvent::Mouse ? event->pos() : QPoint(-1, -1));
}

void TGridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    selection_.NotifyCurrentCell(*this, ColCount());
}

void TGridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    input_.StopDrag();
    viewport()->update();
}

void TGridView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    if (syncingScrollBar_)
        return;
    // The user moved the scroll bar: its value counts scrollable rows from the first.
    geometry_.SetTopRow(
        geometry_.ClampedTopRow(FixedRows() + verticalScrollBar()->value(), ViewHeight()));
    RequestRepaint();
}

} // namespace vcl
