#pragma once

#include "vcl/Colors.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QStaticText>

#include <string_view>

class QPainter;

namespace vcl {

class TCellStore;
class TGridGeometry;
class TGridOrder;
class TGridSelection;

// Draws a grid's view: the fills and grid lines, each cell's text and the focus rectangle,
// in the grid's two colours, the sorted column's triangle and a filter's funnel. It reads the cells
// in the order they are shown, the geometry and the selection it is given and changes none of them;
// the texts it lays out are kept from one paint to the next.
class TGridPainter {
public:
    TGridPainter(const TCellStore& cells, const TGridOrder& order, const TGridGeometry& geometry,
                 const TGridSelection& selection) noexcept
        : cells_(cells), order_(order), geometry_(geometry), selection_(selection) {}

    TColor Color() const noexcept { return color_; }
    void SetColor(TColor color) noexcept { color_ = color; }
    TColor FixedColor() const noexcept { return fixedColor_; }
    void SetFixedColor(TColor color) noexcept { fixedColor_ = color; }

    // Paints every pixel of the view that the dirty rectangle touches. The focused grid
    // shows its current cell with a focus rectangle instead of the highlight.
    void Paint(QPainter& painter, const QRect& dirty, QSize view, bool focused);

private:
    bool Highlighted(int col, int row, bool focused) const noexcept;
    // The colour a cell is filled with.
    TColor CellColour(int col, int row, bool focused) const noexcept;
    // A cell's text and focus rectangle, over its fill.
    void DrawCell(QPainter& painter, int col, int row, const QRect& cell, bool focused);
    // The text of a cell as laid out for drawing, kept from one paint to the next.
    const QStaticText& Laid(const QPainter& painter, std::string_view bytes);
    // The small triangle in the sorted column's header cell, pointing the way of the order.
    void DrawSortMark(QPainter& painter, const QRect& cell) const;
    // The small funnel in the top left fixed cell while a filter shows only some rows.
    void DrawFilterMark(QPainter& painter, const QRect& cell) const;

    const TCellStore& cells_;
    const TGridOrder& order_;
    const TGridGeometry& geometry_;
    const TGridSelection& selection_;
    TColor color_ = clWindow;
    TColor fixedColor_ = clBtnFace;
    // Keyed by the bytes shown, so a cell that changed finds its new text laid out anew.
    QHash<QByteArray, QStaticText> laidTexts_;
    QFont laidFont_;
    qreal lineHeight_ = 0;
};

} // namespace vcl
