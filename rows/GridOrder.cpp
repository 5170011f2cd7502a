#include "rows/GridOrder.h"

#include "rows/CellStore.h"
#include "rows/RowFilter.h"
#include "rows/RowQuery.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace vcl {

namespace {

// Rows this close after the start are looked at one by one, so a common text is found
// without a pass over every row.
constexpr int kNearRows = 1024;

} // namespace

TSortKind TGridOrder::Kind(int col) const noexcept {
    return static_cast<std::size_t>(col) < kinds_.size() ? kinds_[static_cast<std::size_t>(col)]
                                                         : TSortKind::Text;
}

void TGridOrder::SetKind(int col, TSortKind kind) {
    if (col < 0)
        return;
    if (kinds_.size() <= static_cast<std::size_t>(col))
        kinds_.resize(static_cast<std::size_t>(col) + 1, TSortKind::Text);
    kinds_[static_cast<std::size_t>(col)] = kind;
}

void TGridOrder::Sort(const TCellStore& cells, int col, bool descending, int firstRow) {
    // Any sort, the stored order too, replaces the query's own order.
    ownOrder_ = false;
    if (suspended_ && (!filterText_.empty() || query_)) {
        // The filter is searched again on resuming, and the sort with it.
        col_ = col < 0 || col >= cells.ColCount() ? -1 : col;
        descending_ = col_ >= 0 && descending;
        return;
    }
    suspended_ = false;
    if (col < 0 || col >= cells.ColCount()) {
        col_ = -1;
        descending_ = false;
        stored_ = {};
        shown_ = {};
        Refilter();
        return;
    }
    col_ = col;
    descending_ = descending;
    const int rows = cells.RowCount();
    firstRow = std::clamp(firstRow, 0, rows);
    std::vector<int> stored(static_cast<std::size_t>(firstRow));
    for (int row = 0; row < firstRow; ++row)
        stored[static_cast<std::size_t>(row)] = row;
    const std::vector<int> sorted =
        TColumnSort::Rows(cells, col, firstRow, rows, Kind(col), descending);
    stored.insert(stored.end(), sorted.begin(), sorted.end());
    Map(std::move(stored));
    Refilter();
}

void TGridOrder::Suspend() noexcept {
    if (col_ < 0 && filterText_.empty() && !query_)
        return;
    suspended_ = true;
    stored_ = {};
    shown_ = {};
    view_ = {};
    viewFirstRow_ = 0;
}

void TGridOrder::Suspend(std::string_view filterText) {
    // A text searched for is the one filter from now on; without one a query stays.
    if (!filterText.empty())
        DropQuery();
    filterText_.assign(filterText);
    if (filterText_.empty() && !query_) {
        view_ = {};
        viewFirstRow_ = 0;
        // Nothing is left to resume.
        if (col_ < 0) {
            suspended_ = false;
            return;
        }
    }
    Suspend();
}

void TGridOrder::Resume(const TCellStore& cells, int firstRow, int firstCol, int lastCol) {
    suspended_ = false;
    if (col_ >= 0)
        Sort(cells, col_, descending_, firstRow);
    if (query_) {
        RunQuery(cells, firstRow);
        return;
    }
    if (filterText_.empty())
        return;
    TRowFilter filter(filterText_, firstCol, lastCol, firstRow, cells.RowCount());
    filter.Step(cells, TRowFilter::Clock::time_point::max());
    const std::string text = filterText_;
    ShowFound(text, filter.Found(), firstRow);
}

void TGridOrder::ShowFound(std::string_view text, const std::vector<std::uint64_t>& found,
                           int firstRow) {
    DropQuery();
    filterText_.assign(text);
    ShowRows(found, firstRow);
}

void TGridOrder::ShowQuery(std::shared_ptr<const TRowQuery> query, const TCellStore& cells,
                           int firstRow) {
    filterText_.clear();
    DropQuery();
    query_ = std::move(query);
    if (!query_) {
        ShowAll();
        return;
    }
    if (query_->Ordered()) {
        ownOrder_ = true;
        col_ = -1;
        descending_ = false;
        stored_ = {};
        shown_ = {};
    }
    if (!suspended_)
        RunQuery(cells, firstRow);
}

void TGridOrder::RunQuery(const TCellStore& cells, int firstRow) {
    const int rows = cells.RowCount();
    firstRow = std::clamp(firstRow, 0, rows);
    const std::vector<int> given = query_->Rows(cells, firstRow);
    std::vector<std::uint64_t> found((static_cast<std::size_t>(rows) + 63) / 64);
    for (const int row : given)
        if (row >= firstRow && row < rows)
            found[static_cast<std::size_t>(row) / 64] |= std::uint64_t{1}
                                                         << (static_cast<unsigned>(row) % 64);
    if (ownOrder_) {
        // As a sort by the query would place them: the fixed rows, those it hides in the
        // stored order, so that a hidden row's place is before all it shows, and then its
        // rows in its order.
        std::vector<int> stored;
        stored.reserve(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row)
            if (row < firstRow ||
                ((found[static_cast<std::size_t>(row) / 64] >> (row % 64)) & 1u) == 0)
                stored.push_back(row);
        for (const int row : given)
            if (row >= firstRow && row < rows)
                stored.push_back(row);
        // A query that gave a row twice is taken at its first place only.
        if (stored.size() == static_cast<std::size_t>(rows))
            Map(std::move(stored));
        else
            ownOrder_ = false;
    }
    ShowRows(found, firstRow);
}

void TGridOrder::DropQuery() noexcept {
    query_.reset();
    if (ownOrder_) {
        ownOrder_ = false;
        stored_ = {};
        shown_ = {};
    }
}

void TGridOrder::ShowRows(const std::vector<std::uint64_t>& found, int firstRow) {
    suspended_ = false;
    firstRow = std::max(firstRow, 0);
    // The rows found from firstRow on, counted from the bits, so that the list is made at its
    // size and written in place.
    const auto firstWord = static_cast<std::size_t>(firstRow) / 64;
    std::size_t shown = 0;
    for (std::size_t word = firstWord; word < found.size(); ++word) {
        const std::uint64_t bits =
            word == firstWord ? found[word] & (~std::uint64_t{0} << (firstRow % 64)) : found[word];
        shown += static_cast<std::size_t>(std::popcount(bits));
    }
    std::vector<int> view(static_cast<std::size_t>(firstRow) + shown);
    for (int row = 0; row < firstRow; ++row)
        view[static_cast<std::size_t>(row)] = row;
    int* to = view.data() + firstRow;
    if (Mapped()) {
        // The sorted order, skipping the rows not found.
        for (std::size_t at = static_cast<std::size_t>(firstRow); at < stored_.size(); ++at) {
            const auto row = static_cast<unsigned>(stored_[at]);
            const std::size_t word = row / 64;
            if (row >= static_cast<unsigned>(firstRow) && word < found.size() &&
                ((found[word] >> (row % 64)) & 1u) != 0)
                *to++ = static_cast<int>(row);
        }
    } else {
        // The stored order: the set bits one after another.
        for (std::size_t word = firstWord; word < found.size(); ++word) {
            std::uint64_t bits = word == firstWord
                                     ? found[word] & (~std::uint64_t{0} << (firstRow % 64))
                                     : found[word];
            for (; bits != 0; bits &= bits - 1)
                *to++ = static_cast<int>(word * 64) + std::countr_zero(bits);
        }
    }
    view.resize(static_cast<std::size_t>(to - view.data()));
    view_ = std::move(view);
    viewFirstRow_ = firstRow;
}

void TGridOrder::ShowAll() noexcept {
    filterText_.clear();
    DropQuery();
    view_ = {};
    viewFirstRow_ = 0;
    if (col_ < 0)
        suspended_ = false;
}

std::vector<int> TGridOrder::FilteredList() const {
    if (!Filtered())
        return {};
    return {view_.begin() + viewFirstRow_, view_.end()};
}

int TGridOrder::ViewPlace(int row) const noexcept {
    const int place = Place(row);
    // The places of the shown rows grow with them, the fixed rows' first.
    const auto at = std::partition_point(view_.begin(), view_.end(),
                                         [this, place](int shown) { return Place(shown) < place; });
    return static_cast<int>(at - view_.begin());
}

void TGridOrder::Refilter() {
    if (view_.empty() || suspended_)
        return;
    int rows = 0;
    for (const int row : view_)
        rows = std::max(rows, row + 1);
    std::vector<std::uint64_t> found((static_cast<std::size_t>(rows) + 63) / 64);
    for (std::size_t at = static_cast<std::size_t>(viewFirstRow_); at < view_.size(); ++at)
        found[static_cast<std::size_t>(view_[at]) / 64] |=
            std::uint64_t{1} << (static_cast<unsigned>(view_[at]) % 64);
    const int firstRow = viewFirstRow_;
    view_ = {};
    ShowRows(found, firstRow);
}

void TGridOrder::Resize(int rows) {
    if (!view_.empty())
        std::erase_if(view_, [rows, this](int row) { return row >= rows && row >= viewFirstRow_; });
    if (!Mapped())
        return;
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    if (count < stored_.size()) {
        std::erase_if(stored_, [rows](int row) { return row >= rows; });
        shown_.resize(count);
        for (std::size_t at = 0; at < count; ++at)
            shown_[static_cast<std::size_t>(stored_[at])] = static_cast<int>(at);
        return;
    }
    for (std::size_t row = stored_.size(); row < count; ++row) {
        stored_.push_back(static_cast<int>(row));
        shown_.push_back(static_cast<int>(row));
    }
}

void TGridOrder::RemoveStored(std::span<const int> rows) {
    if (!Mapped() || rows.empty())
        return;
    // Each stored row's new number: less by the removed ones before it, -1 for a removed one.
    std::vector<int> moved(stored_.size());
    std::size_t next = 0;
    for (std::size_t row = 0; row < moved.size(); ++row) {
        if (next < rows.size() && static_cast<std::size_t>(rows[next]) == row) {
            ++next;
            moved[row] = -1;
            continue;
        }
        moved[row] = static_cast<int>(row - next);
    }
    std::vector<int> stored;
    stored.reserve(stored_.size() - next);
    for (const int row : stored_)
        if (moved[static_cast<std::size_t>(row)] >= 0)
            stored.push_back(moved[static_cast<std::size_t>(row)]);
    stored_ = std::move(stored);
    shown_.resize(stored_.size());
    for (std::size_t at = 0; at < stored_.size(); ++at)
        shown_[static_cast<std::size_t>(stored_[at])] = static_cast<int>(at);
}

int TGridOrder::FindRow(const TCellStore& cells, const TTextFinder& text, int firstCol, int lastCol,
                        int firstRow, int from, int to) const noexcept {
    if (!Mapped() && !Filtered())
        return cells.FindRow(text, firstCol, lastCol, from, to);
    from = std::max(from, 0);
    to = std::min(to, ShownRows(cells.RowCount()));
    // A filter's rows are looked at one by one: they are what is shown, and no more than the
    // store holds.
    const int near = Filtered() ? to : std::min(to, from + kNearRows);
    for (int row = from; row < near; ++row) {
        const int stored = Stored(row);
        if (stored >= 0 && cells.FindRow(text, firstCol, lastCol, stored, stored + 1) >= 0)
            return row;
    }
    if (near >= to)
        return -1;
    // Farther off, every stored row that holds the text, for the first of them shown.
    const int rows = cells.RowCount();
    int best = -1;
    for (int stored = cells.FindRow(text, firstCol, lastCol, firstRow, rows); stored >= 0;
         stored = cells.FindRow(text, firstCol, lastCol, stored + 1, rows)) {
        const int row = Shown(stored);
        if (row >= near && row < to && (best < 0 || row < best))
            best = row;
    }
    return best;
}

void TGridOrder::Map(std::vector<int> stored) {
    shown_.assign(stored.size(), 0);
    for (std::size_t at = 0; at < stored.size(); ++at)
        shown_[static_cast<std::size_t>(stored[at])] = static_cast<int>(at);
    stored_ = std::move(stored);
}

} // namespace vcl
