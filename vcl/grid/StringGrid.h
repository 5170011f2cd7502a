#pragma once

// The string grid and how its parts work together. TStringGrid is the control: its
// properties, its commands (sort, filter, delete) and the face the windows use. It is a
// TGridView (GridView.h), the view: that owns one of each part, shows the rows and turns the
// control's events into moves. The two are the only ones that change the parts; the parts
// never see the control, and calls go one way, from it down:
//   TCellStore      the cells as bytes (rows/CellStore.h), searched by TTextFinder;
//   TGridGeometry   rows and columns to rectangles, the top row, the scroll range;
//   TGridSelection  the current cell and the selected rectangle, and their notices;
//   TGridOrder      the order the rows are shown in, sorted by a column or as stored, and
//                   which of them a filter shows (the search is TRowFilter's);
//   TGridPainter    draws the view from the four above;
//   TGridInput      turns keys, mouse and wheel into moves, which the view carries out.
// Geometry and painter read the store (and the painter the selection) by reference, for as
// long as the control lives; GridScrollBar is the view's scroll bar. TStringGridAccessible
// presents the control to assistive technology through its public face, as a window would;
// the control only installs its factory.

#include "rows/CellFill.h"
#include "textfile/AnsiString.h"
#include "vcl/Colors.h"
#include "vcl/grid/GridView.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TRowFilter;
class TRowQuery;
class TTextFinder;

// A grid of text cells in the code page, addressed by column and row from 0, with fixed
// rows at the top and fixed columns at the left that stay in view. The cells are kept as
// bytes in compact storage and only the cells on screen are decoded and drawn, so millions
// of rows cost little more than their bytes. Cells are never edited in place by the user: a
// click makes a cell current, Shift+click, dragging and Shift+keys select a rectangle.
class TStringGrid : public TGridView {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(QString ColWidthsText READ ColWidthsText WRITE SetColWidthsText)
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TColor FixedColor READ FixedColor WRITE SetFixedColor)

public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    void SetColCount(int count);
    // Never below FixedRows + 1. Growing by one row is amortised constant time and redraws
    // nothing until the event loop runs. While a filter shows only some rows, they are the
    // rows counted; setting the count then shows every row in the stored order first, as
    // SuspendOrder does.
    void SetRowCount(int count) {
        // A load grows the grid a row at a time: that only marks the view as behind.
        if (count == cells_.RowCount() + 1 && !order_.Filtered()) {
            cells_.AddRow();
            if (order_.Mapped())
                order_.Resize(RowCount());
            RowsAdded();
            return;
        }
        ResizeRows(count);
    }
    void SetFixedCols(int count);
    void SetFixedRows(int count);

    int DefaultRowHeight() const noexcept { return geometry_.RowHeight(); }
    void SetDefaultRowHeight(int pixels);
    int ColWidth(int col) const;
    void SetColWidth(int col, int pixels);
    // Column widths as "64,113,211,77", as the stored description gives them.
    QString ColWidthsText() const;
    void SetColWidthsText(const QString& widths);

    TColor Color() const noexcept { return painter_.Color(); }
    void SetColor(TColor color);
    TColor FixedColor() const noexcept { return painter_.FixedColor(); }
    void SetFixedColor(TColor color);

    // Cells outside the grid read as empty; writing one is ignored. Rows are counted as they
    // are shown, in whatever order that is; the one empty row of a filter that found nothing
    // reads as empty and takes no text. Writing a cell neither sorts nor filters again.
    textfile::AnsiString Cell(int col, int row) const {
        return textfile::AnsiString(cells_.Get(col, order_.Stored(row)));
    }
    // Valid until the grid is next changed.
    std::string_view CellView(int col, int row) const noexcept {
        return cells_.Get(col, order_.Stored(row));
    }
    void SetCell(int col, int row, std::string_view text) {
        cells_.Set(col, order_.Stored(row), text);
        if (!repaintRequested_)
            RequestRepaint();
    }

    // The same by stored row, whatever order the rows are shown in: a pass down the rows as
    // they are stored reads and writes them one after another.
    std::string_view DataCellView(int col, int dataRow) const noexcept {
        return cells_.Get(col, dataRow);
    }
    void SetDataCell(int col, int dataRow, std::string_view text) {
        cells_.Set(col, dataRow, text);
        if (!repaintRequested_)
            RequestRepaint();
    }

    // Rows filled in bulk, from several threads at once: fill is given the cells' filler (see
    // TCellFill), which writes rows as they are stored, whatever order is shown. The view
    // catches up once, afterwards.
    template <typename Fill> void FillRows(Fill&& fill) {
        const int old = DataRowCount();
        try {
            TCellFill cells(cells_);
            fill(cells);
        } catch (...) {
            RowsFilled(old);
            throw;
        }
        RowsFilled(old);
    }

    // Writes every stored data row's number, counted from 0, into the column.
    void SetNumbers(int col) {
        cells_.SetNumbers(col, FixedRows());
        if (!repaintRequested_)
            RequestRepaint();
    }

    // Removes these stored rows (increasing, never all the scrollable ones; not while a filter
    // is on); the rows after them move up, and the rest are shown in the order they were,
    // sorted or not. The current cell stays at its place in the view, or goes to the last row.
    void DeleteRows(std::span<const int> dataRows);

    // The first row from `from` up to, not including, `to` that holds the text in one of its
    // scrollable columns, or -1. The fixed columns are not searched. Rows are looked at in
    // the order they are shown.
    int FindRow(const TTextFinder& text, int from, int to) const noexcept {
        return order_.FindRow(cells_, text, geometry_.FixedCols(), ColCount() - 1,
                              geometry_.FixedRows(), from, to);
    }

    // The rows shown sorted by a scrollable column, or in the order they are stored (a
    // fixed column, or -1). The current cell stays on its row's texts and in view.
    void SortBy(int col, bool descending);
    // What a click on a column's header does: sorts by it, the second time the other way
    // round; a fixed column's header gives back the stored order.
    void SortByHeader(int col);
    // The column sorted by, or -1 in the stored order.
    int SortCol() const noexcept { return order_.Col(); }
    bool SortDescending() const noexcept { return order_.Descending(); }
    // Texts by default; a column of dates orders its dates by the day.
    void SetColSortKind(int col, TSortKind kind) { order_.SetKind(col, kind); }
    // While the rows are filled again: the stored order is shown, and the sort kept.
    void SuspendOrder();
    // Sorts the filled rows again as before. The current cell stays on the stored row it
    // was on, or goes to the first row when the rows were cut back meanwhile.
    void ResumeOrder();
    // The stored row of a shown row and the shown row of a stored one: the same in the
    // stored order. The empty row of a filter that found nothing shows no stored row (-1); a
    // stored row the filter hides has the shown row after the place it would have.
    int DataRow(int row) const noexcept { return order_.Stored(row); }
    int ShownRow(int dataRow) const noexcept { return order_.Shown(dataRow); }
    bool RowHidden(int dataRow) const noexcept { return order_.Hides(dataRow); }
    // The rows stored, fixed ones among them, shown or not (DataCellView reads their cells).
    int DataRowCount() const noexcept { return cells_.RowCount(); }
    // Called after the order has changed, by a click or by SortBy.
    std::function<void()> OnSort;

    // Shows only the rows one of whose scrollable cells holds the text, as FindRow finds it,
    // in the order chosen; the empty text shows every row. The search runs in slices from the
    // event loop, so that the user never waits: a search still running when the next text
    // comes is dropped for it. OnFilter is called once the rows are shown, which for a small
    // grid is before this returns. The filter lasts through SuspendOrder and ResumeOrder,
    // which searches anew, until another text is given.
    void FilterBy(std::string_view text);
    // The text last given, searched or still being searched; empty without a filter.
    std::string FilterText() const;
    // Whether a search is still running.
    bool Filtering() const noexcept { return scan_ != nullptr; }
    // Whether only the rows a filter found are shown now, and how many data rows they are.
    bool Filtered() const noexcept { return order_.Filtered(); }
    int FilteredRows() const noexcept { return order_.FilteredRows(); }
    // The text whose rows are shown.
    const std::string& ShownFilterText() const noexcept { return order_.FilterText(); }
    // Shows only the rows the query gives (TRowQuery), found at once, in its own order when it
    // has one, else in the order chosen; a search under way and a text's filter end, as one
    // filter replaces another, and FilterBy's next text or none ends it. OnFilter is called
    // before this returns. The query lasts through SuspendOrder and ResumeOrder, which asks
    // it anew.
    void FilterByQuery(std::shared_ptr<const TRowQuery> query);
    // The query whose rows are shown, or none.
    const TRowQuery* Query() const noexcept { return order_.Query(); }
    // Whether the rows are shown in the query's own order, no column sorted by since.
    bool QueryOrdered() const noexcept { return order_.QueryOrdered(); }
    // Called after the rows shown have changed by a filter, its end or a refill under it.
    std::function<void()> OnFilter;
    // The stored rows a filter shows, in the order shown; none without one.
    std::vector<int> FilteredDataRows() const { return order_.FilteredList(); }
    // The cells as they are stored, for the queries over them.
    const TCellStore& Cells() const noexcept { return cells_; }

protected:
    void HeaderPressed(int col) override { SortByHeader(col); }

private:
    void ResizeRows(int count);
    void RowsFilled(int oldCount);
    // The next slice of the running search, and the rows it found shown once it is done.
    void FilterSlice();
    void ShowFilterResult();
    void TellFiltered();

    // Set when the rows are cut back while the order is suspended, for ResumeOrder.
    bool cutWhileSuspended_ = false;
    int resumeOffset_ = 0;
    // The search of a filter under way, and what runs its next slice.
    std::unique_ptr<TRowFilter> scan_;
    QTimer filterTimer_;
};

} // namespace vcl
