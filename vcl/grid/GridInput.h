#pragma once

// How a grid answers keys, the mouse and the wheel.

#include <QPoint>
#include <QSize>

#include <optional>

namespace vcl {

class TGridGeometry;
class TGridSelection;

// A move of the current cell that the user asked for, before it is brought inside the grid.
struct TGridMove {
    int Col = 0;
    int Row = 0;
    // The selection reaches from the anchor to the new cell.
    bool Extend = false;
    // Rows the view scrolls by before the cell moves.
    int ScrollBy = 0;
};

// What keys, the mouse and the wheel ask of a grid: each event becomes a move of the current
// cell or a scroll, which the control carries out. It remembers only what lasts between
// events: a drag under way and the wheel's turn not yet a whole notch.
class TGridInput {
public:
    // The move a key asks for, or none when the key belongs to the form.
    static std::optional<TGridMove> Key(int key, Qt::KeyboardModifiers modifiers,
                                        const TGridGeometry& geometry,
                                        const TGridSelection& selection, int viewHeight);
    // A left-button press at a point: the cell to make current, which starts a drag, or none
    // for a point off the scrollable cells.
    std::optional<TGridMove> Press(QPoint point, Qt::KeyboardModifiers modifiers,
                                   const TGridGeometry& geometry, QSize view);
    // The column whose header cell a left-button press is on, or none.
    static std::optional<int> Header(QPoint point, const TGridGeometry& geometry, QSize view);
    // The mouse moved: while dragging with the left button, the cell the selection reaches to.
    std::optional<TGridMove> Drag(QPoint point, Qt::MouseButtons buttons,
                                  const TGridGeometry& geometry, int viewHeight) const;
    void Release(Qt::MouseButton button) noexcept;
    // The drag ends without a release, as when the focus leaves.
    void StopDrag() noexcept { dragging_ = false; }
    // The wheel turned by this many eighths of a degree: the rows the view scrolls by.
    int Wheel(int angleDelta) noexcept;

private:
    int wheelDelta_ = 0;
    bool dragging_ = false;
};

} // namespace vcl
