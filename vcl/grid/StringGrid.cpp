/*
 * Carries out the grid's commands by changing the store, geometry and order first, and then having
 * the view clamp its cell, follow a row or mark itself for an update. Commands that reorder rows
 * note the current cell's stored row and its distance from the top row beforehand, since shown row
 * numbers mean other rows afterwards, and hand both to FollowRow. A text filter runs as a search
 * held in scan_, sliced by a timer; its rows replace those shown only when it is done. While the
 * order is suspended, a filter is merely kept for ResumeOrder.
 */
#include "vcl/grid/StringGrid.h"

#include "rows/RowFilter.h"
#include "vcl/Application.h"
#include "vcl/grid/StringGridAccessible.h"

#include <algorithm>

namespace vcl {

namespace {

// A filter's search gives way to the event loop this often, so that a key typed meanwhile is
// answered at once.
constexpr auto kFilterSlice = std::chrono::milliseconds(8);

} // namespace

TStringGrid::TStringGrid(QWidget* parent) : TGridView(parent) {
    filterTimer_.setSingleShot(true);
    filterTimer_.setInterval(0);
    connect(&filterTimer_, &QTimer::timeout, this, [this] { FilterSlice(); });
    TStringGridAccessible::Install();
}

// Defined here because scan_ can only destroy a TRowFilter where that class is complete; the
// header just declares it.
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

// Suspending a filter comes first, so that the count is compared with stored rows. A running
// search's text is copied for the restart, as FilterBy destroys the search that holds it.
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
        // Once set, this outlasts later growth: rows cut from 1000 to 2 and filled to 1000 again
        // still make ResumeOrder go to the first row.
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
    // The rows come in increasing order, so checking the first and last covers the range. With 10
    // rows and 1 fixed, deleting 9 would keep 1 and is refused; deleting 8 is allowed.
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

// Runs after a fill that threw as well, so that rows added before the failure are counted.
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
    // The top row is the first scrollable one, so it may not stay among the rows now fixed.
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

void TStringGrid::SortBy(int col, bool descending) {
    const int current = order_.Stored(Row());
    const int offset = Row() - TopRow();
    order_.Sort(cells_, col < FixedCols() ? -1 : col, descending, FixedRows());
    FollowRow(current, offset);
    if (OnSort)
        OnSort();
}

// Clicks on column 2 sort it ascending, then descending, then ascending again.
void TStringGrid::SortByHeader(int col) {
    if (col < FixedCols() || col >= ColCount())
        SortBy(-1, false);
    else
        SortBy(col, col == order_.Col() && !order_.Descending());
}

// With no sort and no filter shown, a search running for "ab" still gets past the early return:
// its text differs from the order's empty one and has to be kept.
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
    // Shown and stored numbers now agree, so the stored row becomes the current one. The empty row
    // of a filter without hits gives -1, which is raised to the first scrollable row.
    selection_.MoveRow(std::max(current, FixedRows()));
    if (filtered) {
        ClampToCells();
        MarkRangeDirty();
        RequestRepaint();
    }
}

void TStringGrid::ResumeOrder() {
    if (order_.Col() < 0 && order_.FilterText().empty() && !order_.Query())
        return;
    const bool cut = cutWhileSuspended_;
    cutWhileSuspended_ = false;
    const int current = order_.Stored(Row());
    // After a suspension the distance noted then counts, because SuspendOrder moved the current
    // row to its stored number without it.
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

// Any running search is dropped before the text is compared. With "ab" shown and "abc" being
// searched, going back to "ab" ends the search and leaves the rows alone.
void TStringGrid::FilterBy(std::string_view text) {
    filterTimer_.stop();
    scan_.reset();
    if (order_.Suspended()) {
        if (text.empty())
            order_.ShowAll();
        else
            order_.Suspend(text);
        return;
    }
    if (text.empty()) {
        if (order_.FilterText().empty() && !order_.Query())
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

// While suspended, neither FollowRow nor OnFilter is due yet: ResumeOrder sees to both.
void TStringGrid::FilterByQuery(std::shared_ptr<const TRowQuery> query) {
    filterTimer_.stop();
    scan_.reset();
    if (order_.Suspended()) {
        order_.ShowQuery(std::move(query), cells_, FixedRows());
        return;
    }
    const int current = order_.Stored(Row());
    const int offset = Row() - TopRow();
    order_.ShowQuery(std::move(query), cells_, FixedRows());
    FollowRow(current, offset);
    TellFiltered();
}

std::string TStringGrid::FilterText() const {
    return scan_ ? scan_->Text() : order_.FilterText();
}

// FilterBy calls this directly for the first slice; the timer is started again only while rows
// remain.
void TStringGrid::FilterSlice() {
    if (!scan_)
        return;
    if (!scan_->Step(cells_, TRowFilter::Clock::now() + kFilterSlice)) {
        filterTimer_.start();
        return;
    }
    ShowFilterResult();
}

// scan_ is emptied first, so Filtering() is already false when OnFilter is called, and a handler
// may start another search without destroying this one.
void TStringGrid::ShowFilterResult() {
    const std::unique_ptr<TRowFilter> scan = std::move(scan_);
    const int current = order_.Stored(Row());
    const int offset = Row() - TopRow();
    order_.ShowFound(scan->Text(), scan->Found(), FixedRows());
    FollowRow(current, offset);
    TellFiltered();
}

// The handler is copied so that it survives assigning OnFilter while it runs.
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

} // namespace vcl
