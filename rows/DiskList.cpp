#include "rows/DiskList.h"

#include "rows/CellStore.h"
#include "rows/DateKey.h"
#include "rows/SortKey.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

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

class Counter {
public:
    Counter(const TCellStore& cells, int diskCol, int dateCol)
        : cells_(cells), diskCol_(diskCol), dateCol_(dateCol) {}

    void Add(int row) {
        const std::string_view disk = cells_.Get(diskCol_, row);
        // A catalogue keeps a disk's entries together, so most rows have the last row's disk.
        if (last_ < 0 || tallies_[static_cast<std::size_t>(last_)].disk != disk) {
            const auto [at, added] = index_.try_emplace(disk, static_cast<int>(tallies_.size()));
            if (added)
                tallies_.push_back(Tally{disk, 0, false, 0, {}, {}});
            last_ = at->second;
        }
        Tally& tally = tallies_[static_cast<std::size_t>(last_)];
        ++tally.entries;
        const std::string_view date = cells_.Get(dateCol_, row);
        if (date.empty() || date == tally.newest)
            return;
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

    std::vector<TDiskRow> Rows() const {
        std::vector<std::size_t> order(tallies_.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // The empty disk last; the others by the sort's keys, alike ones as they came.
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            const std::string_view left = tallies_[a].disk;
            const std::string_view right = tallies_[b].disk;
            if (left.empty() || right.empty())
                return !left.empty() && right.empty();
            return TSortKey::Compare(left, right) < 0;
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
    std::unordered_map<std::string_view, int> index_;
    int last_ = -1;
};

} // namespace

std::vector<TDiskRow> TDiskList::Of(const TCellStore& cells, int diskCol, int dateCol, int firstRow,
                                    int endRow) {
    Counter counter(cells, diskCol, dateCol);
    endRow = std::min(endRow, cells.RowCount());
    for (int row = std::max(firstRow, 0); row < endRow; ++row)
        counter.Add(row);
    return counter.Rows();
}

std::vector<TDiskRow> TDiskList::Of(const TCellStore& cells, int diskCol, int dateCol,
                                    std::span<const int> rows) {
    Counter counter(cells, diskCol, dateCol);
    for (const int row : rows)
        if (row >= 0 && row < cells.RowCount())
            counter.Add(row);
    return counter.Rows();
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
