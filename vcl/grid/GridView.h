#pragma once

#include "rows/CellStore.h"
#include "rows/GridOrder.h"
#include "vcl/grid/GridGeometry.h"
#include "vcl/grid/GridInput.h"
#include "vcl/grid/GridPainter.h"
#include "vcl/grid/GridSelection.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

namespace vcl {

// The grid as a view of its rows, as TStringGrid (StringGrid.h) builds on it: it owns the
// parts, shows the rows from its top row, keeps the current cell and the selection in view,
// catches up with changes once the event loop runs, and turns keys, mouse and wheel into moves
// of the current cell. What a click on a column's header does is the control's.
class TGridView : public QAbstractScrollArea {
    Q_OBJECT

public:
    ~TGridView() override;

    int ColCount() const noexcept { return cells_.ColCount(); }
    // The rows shown: while a filter shows only some rows, they are the rows counted.
    int RowCount() const noexcept { return order_.ShownRows(cells_.RowCount()); }
    int FixedCols() const noexcept { return geometry_.FixedCols(); }
    int FixedRows() const noexcept { return geometry_.FixedRows(); }

    // The current cell and the selected rectangle (which holds the current cell).
    int Col() const noexcept { return selection_.Col(); }
    int Row() const noexcept { return selection_.Row(); }
    void SetCurrent(int col, int row);
    TGridRect Selection() const noexcept { return selection_.Rect(); }
    // Makes the row's first scrollable cell current and selects that row alone, scrolling
    // the least it must to show it, as a move by the keyboard does.
    void SelectRow(int row);
    // Selects every scrollable cell of every scrollable row; the current cell stays.
    void SelectAll();

    // The first scrollable row in view, and how many scrollable rows fit wholly.
    int TopRow() const noexcept { return geometry_.TopRow(); }
    void SetTopRow(int row);
    int VisibleRowCount() const;

    // Where a cell is drawn, in viewport coordinates; empty when it is out of view.
    QRect CellRect(int col, int row) const;
    // The cell drawn at a viewport point, or -1 and -1 when there is none. A cell owns the
    // grid lines to its right and below it.
    void MouseToCell(int x, int y, int& col, int& row) const;

    // A double click on a data cell, which it has made current.
    std::function<void()> OnDblClick;
    // Asks for the context menu: a right click gives its viewport point, the keyboard -1, -1.
    std::function<void(const QPoint& mousePos)> OnContextPopup;

protected:
    explicit TGridView(QWidget* parent);

    // A left-button press on a column's header cell.
    virtual void HeaderPressed(int col) = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // The viewport's size as the geometry reckons with it, even before the first layout.
    QSize ViewSize() const;
    int ViewHeight() const;
    int MaxTopRow() const { return geometry_.MaxTopRow(ViewHeight()); }
    void RowsAdded() {
        if (!rangeDirty_ || !rangeUpdatePosted_)
            MarkRangeDirty();
        if (!repaintRequested_)
            RequestRepaint();
    }
    void MoveCurrent(int col, int row, bool extend);
    void ScrollIntoView(int row);
    void ClampToCells();
    void RequestRepaint();
    void MarkRangeDirty();
    void UpdateScrollRange();
    // Puts the current cell back on its stored row after the order changed: where the view
    // shows it still, or the same distance from the top as before.
    void FollowRow(int dataRow, int offset);

    TCellStore cells_;
    // Changes only mark these; the view catches up once, when the event loop runs. They sit
    // beside the cells, which a load writes with them row after row.
    bool repaintRequested_ = false;
    bool rangeDirty_ = false;
    bool rangeUpdatePosted_ = false;
    bool syncingScrollBar_ = false;
    TGridGeometry geometry_;
    TGridSelection selection_;
    TGridOrder order_;
    TGridPainter painter_{cells_, order_, geometry_, selection_};
    TGridInput input_;
};

} // namespace vcl
