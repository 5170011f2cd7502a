/*
 * Works out target cells from the geometry and the selection and changes neither. A target may lie
 * outside the grid, such as a row of -1, so whoever carries out the move has to bring it inside.
 * Press starts a drag, Drag answers while one is on, and Release or StopDrag ends it. The wheel's
 * remainder is kept apart from the drag.
 */
#include "vcl/grid/GridInput.h"

#include "vcl/grid/GridGeometry.h"
#include "vcl/grid/GridSelection.h"

#include <algorithm>

namespace vcl {

namespace {

constexpr int kWheelRows = 3;
constexpr int kWheelNotch = 120;

} // namespace

std::optional<TGridMove> TGridInput::Key(int key, Qt::KeyboardModifiers modifiers,
                                         const TGridGeometry& geometry,
                                         const TGridSelection& selection, int viewHeight) {
    modifiers &= ~Qt::KeypadModifier;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Ctrl only goes with Home and End, to the first and the last cell.
    if ((modifiers & (Qt::AltModifier | Qt::MetaModifier)) ||
        (ctrl && key != Qt::Key_Home && key != Qt::Key_End))
        return std::nullopt;
    // At least one row, so the page keys still move in a view too low for a whole row.
    const int page = std::max(1, geometry.VisibleRowCount(viewHeight));
    TGridMove move{selection.Col(), selection.Row(), shift, 0};
    switch (key) {
    case Qt::Key_Up:
        --move.Row;
        break;
    case Qt::Key_Down:
        ++move.Row;
        break;
    case Qt::Key_Left:
        --move.Col;
        break;
    case Qt::Key_Right:
        ++move.Col;
        break;
    case Qt::Key_PageUp:
        move.Row -= page;
        // The view scrolls by as much as the cell moves, so away from the ends the cell can keep
        // its place on the screen.
        move.ScrollBy = -page;
        break;
    case Qt::Key_PageDown:
        move.Row += page;
        move.ScrollBy = page;
        break;
    case Qt::Key_Home:
        move.Col = geometry.FixedCols();
        if (ctrl)
            move.Row = geometry.FixedRows();
        break;
    case Qt::Key_End:
        move.Col = geometry.ColCount() - 1;
        if (ctrl)
            move.Row = geometry.RowCount() - 1;
        break;
    default:
        // Enter, Escape and the rest belong to the form: the grid never edits.
        return std::nullopt;
    }
    return move;
}

std::optional<TGridMove> TGridInput::Press(QPoint point, Qt::KeyboardModifiers modifiers,
                                           const TGridGeometry& geometry, QSize view) {
    int col = -1;
    int row = -1;
    geometry.CellAt(point.x(), point.y(), view, col, row);
    // One test turns away both fixed cells and points off the cells, as -1 is below even a count
    // of 0.
    if (col < geometry.FixedCols() || row < geometry.FixedRows())
        return std::nullopt;
    dragging_ = true;
    return TGridMove{col, row, modifiers.testFlag(Qt::ShiftModifier), 0};
}

std::optional<int> TGridInput::Header(QPoint point, const TGridGeometry& geometry, QSize view) {
    int col = -1;
    int row = -1;
    geometry.CellAt(point.x(), point.y(), view, col, row);
    // The fixed columns are not excluded, so their header cells answer too.
    if (col < 0 || row < 0 || row >= geometry.FixedRows())
        return std::nullopt;
    return col;
}

std::optional<TGridMove> TGridInput::Drag(QPoint point, Qt::MouseButtons buttons,
                                          const TGridGeometry& geometry, int viewHeight) const {
    // The button is checked as well as the flag, so a move without it extends nothing even if no
    // release was seen.
    if (!dragging_ || !buttons.testFlag(Qt::LeftButton))
        return std::nullopt;
    const int top = geometry.TopRow();
    const int fixedHeight = geometry.FixedRows() * geometry.RowPitch();
    // Dragging past the data rows reaches the row beyond the view, which scrolls it in.
    int row = top - 1;
    // With top row 10 and 3 rows wholly visible, a point below the view gives row 13.
    if (point.y() >= viewHeight)
        row = top + geometry.VisibleRowCount(viewHeight);
    else if (point.y() >= fixedHeight)
        row = top + (point.y() - fixedHeight) / geometry.RowPitch();
    // A point left of the view counts as x 0 and one past the last column as that column, so the
    // drag goes on outside the cells.
    int col = geometry.ColAtX(std::max(point.x(), 0));
    if (col < 0)
        col = geometry.ColCount() - 1;
    return TGridMove{col, row, true, 0};
}

void TGridInput::Release(Qt::MouseButton button) noexcept {
    if (button == Qt::LeftButton)
        dragging_ = false;
}

int TGridInput::Wheel(int angleDelta) noexcept {
    wheelDelta_ += angleDelta;
    // Division drops the fraction towards zero, so the remainder keeps its sign: three turns of 50
    // give 0, 0 and then -3 rows, with 30 left over.
    const int notches = wheelDelta_ / kWheelNotch;
    wheelDelta_ -= notches * kWheelNotch;
    return -notches * kWheelRows;
}

} // namespace vcl
