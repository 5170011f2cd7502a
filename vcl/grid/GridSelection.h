#pragma once

// Which cells of a grid are current and selected, and the notices of a change to them.

class QWidget;

namespace vcl {

// The rectangle of selected cells, inclusive on every side.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// A grid's current cell, the anchor a selection reaches from and the selected rectangle, and
// the notices assistive technology gets when they change. It holds cells, not pixels: what is
// in view is the geometry's business.
class TGridSelection {
public:
    int Col() const noexcept { return col_; }
    int Row() const noexcept { return row_; }
    const TGridRect& Rect() const noexcept { return rect_; }
    bool Holds(int col, int row) const noexcept {
        return col >= rect_.Left && col <= rect_.Right && row >= rect_.Top && row <= rect_.Bottom;
    }

    // Makes the cell current; with extend the selection reaches from the anchor to it, else
    // the cell becomes the anchor and the selection alone. Whether the current cell moved.
    bool MoveTo(int col, int row, bool extend) noexcept;
    void SetAnchor(int col, int row) noexcept { anchor_ = {col, row}; }
    // The current cell goes to another row, as when the rows are shown in another order: a
    // selection of one row comes along, a larger one, whose rows are scattered now, shrinks
    // to the cell.
    void MoveRow(int row) noexcept;
    // Selects every one of these cells; the current cell stays where it is, and is the anchor
    // a move with Shift goes on from.
    void SelectAll(int firstCol, int lastCol, int firstRow, int lastRow) noexcept;
    // Brings the current cell, the anchor and the selection inside these cells.
    void ClampTo(int firstCol, int lastCol, int firstRow, int lastRow) noexcept;

    // Tells assistive technology which cell is current, when the grid has the focus.
    void NotifyCurrentCell(QWidget& grid, int colCount) const;
    // Tells it that the selection changed from `old` to what it is now.
    void NotifySelection(QWidget& grid, int colCount, const TGridRect& old) const;

private:
    struct TCellPos {
        int col = 0;
        int row = 0;
    };

    int col_ = 1;
    int row_ = 1;
    TCellPos anchor_{1, 1};
    TGridRect rect_{1, 1, 1, 1};
};

} // namespace vcl
