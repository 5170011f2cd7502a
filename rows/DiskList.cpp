#include "rows/DiskList.h"

#include "rows/CellStore.h"
#include "rows/DateKey.h"
#include "rows/SortKey.h"
#include "rows/TextIndex.h"
#include "textfile/WorkerPool.h"
#include "textfile/io/Io.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <numeric>
#include <string>

namespace vcl {

namespace {

// A disk as the pass over the rows meets it; the views are into the store, which does not
// change meanwhile.
struct Tally {
    std::string_view disk;
    std::size_t entries = 0;
    bool dated = false;
    std::uint32_t newestKey = 0;
    std::string_view newest;
    // The text that sorts last, for a disk none of whose entries has a date.
    std::string_view lastText;
};

// Short texts, as disks and dates are, compared without a call.
bool Same(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    if (a.size() > 16)
        return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The four-digit year that ends a date ("12.03.2005", "2005"), or -1 when the text ends
// otherwise. A date whose year is before the newest one's cannot be newer, whatever its day.
int YearAtEnd(std::string_view text) noexcept {
    const std::size_t size = text.size();
    if (size < 4 ||
        (size > 4 && text[size - 5] != '.' && text[size - 5] != '/' && text[size - 5] != '-'))
        return -1;
    int year = 0;
    for (std::size_t i = size - 4; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        year = year * 10 + (text[i] - '0');
    }
    return year;
}

// Rows counted on one core; at least this many a core, so that a small catalogue is not split.
constexpr std::size_t kRowsPerCore = 65536;
constexpr std::size_t kMostCores = 8;

class Counter {
public:
    Counter(const TCellStore& cells, int diskCol, int dateCol)
        : cells_(cells), diskCol_(diskCol), dateCol_(dateCol) {}

    void Add(int row) {
        const std::string_view disk = cells_.Get(diskCol_, row);
        // A catalogue keeps a disk's entries together, so most rows have the last row's disk.
        if (last_ < 0 || !Same(tallies_[static_cast<std::size_t>(last_)].disk, disk)) {
            const auto [at, added] = index_.TryAdd(disk, static_cast<int>(tallies_.size()));
            if (added)
                tallies_.push_back(Tally{disk, 0, false, 0, {}, {}});
            last_ = at;
        }
        Tally& tally = tallies_[static_cast<std::size_t>(last_)];
        ++tally.entries;
        const std::string_view date = cells_.Get(dateCol_, row);
        if (date.empty() || Same(date, tally.newest))
            return;
        if (tally.dated) {
            const int year = YearAtEnd(date);
            if (year >= 0 && static_cast<std::uint32_t>(year) < tally.newestKey / 10000)
                return;
        }
        std::uint32_t key = 0;
        if (TDateKey::Parse(date, key)) {
            if (!tally.dated || key > tally.newestKey) {
                tally.dated = true;
                tally.newestKey = key;
                tally.newest = date;
            }
        } else if (!tally.dated &&
                   (tally.lastText.empty() || TSortKey::Compare(date, tally.lastText) > 0)) {
            tally.lastText = date;
        }
    }

    // Another part's tallies, of the rows after this one's: a disk met first there comes after
    // the ones met here, and a date as new as this one's keeps this one's text.
    void Merge(const Counter& later) {
        for (const Tally& theirs : later.tallies_) {
            const auto [at, added] = index_.TryAdd(theirs.disk, static_cast<int>(tallies_.size()));
            if (added) {
                tallies_.push_back(theirs);
                continue;
            }
            Tally& mine = tallies_[static_cast<std::size_t>(at)];
            mine.entries += theirs.entries;
            if (theirs.dated && (!mine.dated || theirs.newestKey > mine.newestKey)) {
                mine.dated = true;
                mine.newestKey = theirs.newestKey;
                mine.newest = theirs.newest;
            }
            if (!theirs.lastText.empty() &&
                (mine.lastText.empty() || TSortKey::Compare(theirs.lastText, mine.lastText) > 0))
                mine.lastText = theirs.lastText;
        }
        last_ = -1;
    }

    std::vector<TDiskRow> Rows() const {
        std::vector<std::size_t> order(tallies_.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Each disk's key made once, not once for every comparison.
        std::vector<std::string> keys(tallies_.size());
        for (std::size_t at = 0; at < tallies_.size(); ++at)
            TSortKey::Build(tallies_[at].disk, false, keys[at]);
        // The empty disk last; the others by the sort's keys, alike ones as they came.
        std::stable_sort(order.begin(), order.end(), [this, &keys](std::size_t a, std::size_t b) {
            const bool leftEmpty = tallies_[a].disk.empty();
            const bool rightEmpty = tallies_[b].disk.empty();
            if (leftEmpty || rightEmpty)
                return !leftEmpty && rightEmpty;
            return keys[a] < keys[b];
        });
        std::vector<TDiskRow> rows;
        rows.reserve(order.size());
        for (const std::size_t at : order) {
            const Tally& tally = tallies_[at];
            rows.push_back({std::string(tally.disk), tally.entries,
                            std::string(tally.dated ? tally.newest : tally.lastText)});
        }
        return rows;
    }

private:
    const TCellStore& cells_;
    int diskCol_;
    int dateCol_;
    std::vector<Tally> tallies_;
    TTextIndex index_;
    int last_ = -1;
};

// Counts count items, item i being row(i), in parts on several cores where there are many,
// and merges the parts in their order.
std::vector<TDiskRow> Count(const TCellStore& cells, int diskCol, int dateCol, std::size_t count,
                            const std::function<int(std::size_t)>& row) {
    const std::size_t cores = std::max<std::size_t>(1, textfile::io::UsableCores());
    const std::size_t parts =
        std::clamp<std::size_t>(count / kRowsPerCore, 1, std::min(cores, kMostCores));
    std::vector<std::unique_ptr<Counter>> counters;
    for (std::size_t part = 0; part < parts; ++part)
        counters.push_back(std::make_unique<Counter>(cells, diskCol, dateCol));
    std::vector<std::exception_ptr> failures(parts);
    const auto countPart = [&](std::size_t part) {
        try {
            const std::size_t from = count * part / parts;
            const std::size_t to = count * (part + 1) / parts;
            for (std::size_t i = from; i < to; ++i)
                counters[part]->Add(row(i));
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    bool counted = false;
    if (parts > 1) {
        std::vector<std::function<void()>> tasks;
        for (std::size_t part = 1; part < parts; ++part)
            tasks.emplace_back([&countPart, part] { countPart(part); });
        counted = textfile::WorkerPool::Process().Run(tasks, [&countPart] { countPart(0); });
    }
    if (!counted)
        for (std::size_t part = 0; part < parts; ++part)
            countPart(part);
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    for (std::size_t part = 1; part < parts; ++part)
        counters.front()->Merge(*counters[part]);
    return counters.front()->Rows();
}

} // namespace

std::vector<TDiskRow> TDiskList::Of(const TCellStore& cells, int diskCol, int dateCol, int firstRow,
                                    int endRow) {
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, cells.RowCount());
    if (endRow <= firstRow)
        return {};
    return Count(cells, diskCol, dateCol, static_cast<std::size_t>(endRow - firstRow),
                 [firstRow](std::size_t i) { return firstRow + static_cast<int>(i); });
}

std::vector<TDiskRow> TDiskList::Of(const TCellStore& cells, int diskCol, int dateCol,
                                    std::span<const int> rows) {
    std::vector<int> kept;
    kept.reserve(rows.size());
    for (const int row : rows)
        if (row >= 0 && row < cells.RowCount())
            kept.push_back(row);
    return Count(cells, diskCol, dateCol, kept.size(), [&kept](std::size_t i) { return kept[i]; });
}

std::size_t TDiskList::Entries(std::span<const TDiskRow> disks) noexcept {
    std::size_t entries = 0;
    for (const TDiskRow& disk : disks)
        entries += disk.Entries;
    return entries;
}

int TDiskList::Find(std::span<const TDiskRow> disks, std::string_view disk) noexcept {
    for (std::size_t at = 0; at < disks.size(); ++at)
        if (disks[at].Disk == disk)
            return static_cast<int>(at);
    return -1;
}

} // namespace vcl
