#include "rows/Repeats.h"

#include "rows/CaseFolding.h"
#include "rows/CellStore.h"
#include "rows/SortKey.h"
#include "textfile/WorkerPool.h"
#include "textfile/io/Io.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace vcl {

namespace {

// Past a few cores the work waits for memory: the hashes and the names are read at random.
constexpr unsigned kMostThreads = 4;
// Fewer rows a thread than this cost more to hand out than to go through on one.
constexpr int kLeastRowsPerThread = 1 << 16;

const std::array<unsigned char, 256>& Lower() noexcept {
    return CaseFolding::Lower();
}

// The hash of a text as the find compares it: the same for texts that differ only in case.
// Never 0, which marks a row without a file name.
std::uint64_t FoldedHash(std::string_view text) noexcept {
    const std::array<unsigned char, 256>& lower = Lower();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ text.size();
    std::size_t at = 0;
    // Eight folded bytes to a word, so that the multiplications do not wait on each byte.
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < 8; ++i)
            word |= std::uint64_t{lower[bytes[at + i]]} << (8 * i);
        hash = std::rotl((hash ^ word) * 0x9FB21C651E98DF25ULL, 29);
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; at + i < text.size(); ++i)
        word |= std::uint64_t{lower[bytes[at + i]]} << (8 * i);
    hash = (hash ^ word) * 0x9FB21C651E98DF25ULL;
    hash ^= hash >> 32;
    hash *= 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 29;
    return hash == 0 ? 1 : hash;
}

bool SameFolded(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    const std::array<unsigned char, 256>& lower = Lower();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower[static_cast<unsigned char>(a[i])] != lower[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

// Less than, equal to or greater than zero as the texts' folded bytes compare.
int FoldedCompare(std::string_view a, std::string_view b) noexcept {
    const std::array<unsigned char, 256>& lower = Lower();
    const std::size_t size = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char left = lower[static_cast<unsigned char>(a[i])];
        const unsigned char right = lower[static_cast<unsigned char>(b[i])];
        if (left != right)
            return left < right ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Slices of the keys this deep are taken for names that tie; past them the whole keys are
// built, so that a tie between two long names costs their length once, not once a slice.
constexpr std::size_t kMostSlices = 4;

void Fold(std::string_view text, std::string& folded) {
    const std::array<unsigned char, 256>& lower = Lower();
    folded.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        folded[i] = static_cast<char>(lower[static_cast<unsigned char>(text[i])]);
}

// One distinct file name of a share.
struct Name {
    std::uint64_t hash;
    // The first sixteen bytes of its sort key, and whether that is all of it.
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool whole = false;
    // On two disks or more.
    bool several = false;
    int first;
    int count = 1;
    // Where its rows begin in the share's list of them.
    int begin = 0;
};

// A name as the sort orders it: a slice of its key, from some byte on.
struct Slice {
    std::uint64_t high;
    std::uint64_t low;
    bool whole;
    std::uint32_t name;
};

bool SliceBefore(const Slice& a, const Slice& b) noexcept {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

bool SameSlice(const Slice& a, const Slice& b) noexcept {
    return a.high == b.high && a.low == b.low;
}

// A row of a name on several disks, as its disk orders it.
struct Copy {
    std::uint64_t high;
    std::uint64_t low;
    bool whole;
    bool empty;
    int row;
};

class Query {
public:
    Query(const TCellStore& cells, int nameCol, int diskCol, TRepeats::TKind kind)
        : cells_(cells), nameCol_(nameCol), diskCol_(diskCol), kind_(kind) {}

    std::string_view FileName(int row) const noexcept {
        return TRepeats::FileName(cells_.Get(nameCol_, row));
    }
    std::string_view Disk(int row) const noexcept { return cells_.Get(diskCol_, row); }

    // The names in order, as TColumnSort orders texts: by the first sixteen bytes of their
    // keys; only the names that tie there and go on, by the next sixteen, and so on; past a
    // few slices by their whole keys; names whose keys are equal ("7" and "07") by their
    // folded bytes.
    void SortNames(std::vector<Name>& names) const {
        std::vector<Slice> slices(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            slices[i] = {names[i].high, names[i].low, names[i].whole,
                         static_cast<std::uint32_t>(i)};
        SortSlices(names, slices.data(), slices.size(), 0);
        std::vector<Name> sorted;
        sorted.reserve(names.size());
        for (const Slice& slice : slices)
            sorted.push_back(names[slice.name]);
        names = std::move(sorted);
    }

    void SortSlices(const std::vector<Name>& names, Slice* slices, std::size_t count,
                    std::size_t skip) const {
        std::sort(slices, slices + count, SliceBefore);
        std::string folded;
        for (std::size_t first = 0; first < count;) {
            std::size_t end = first + 1;
            bool whole = slices[first].whole;
            while (end < count && SameSlice(slices[end], slices[first])) {
                whole = whole && slices[end].whole;
                ++end;
            }
            Slice* const run = slices + first;
            const std::size_t size = end - first;
            first = end;
            if (size < 2)
                continue;
            if (whole) {
                std::sort(run, run + size, [&](const Slice& a, const Slice& b) {
                    return FoldedCompare(FileName(names[a.name].first),
                                         FileName(names[b.name].first)) < 0;
                });
                continue;
            }
            const std::size_t next = skip + TSortKey::kPrefixBytes;
            if (next < kMostSlices * TSortKey::kPrefixBytes) {
                for (Slice* slice = run; slice != run + size; ++slice) {
                    Fold(FileName(names[slice->name].first), folded);
                    slice->whole = TSortKey::Slice(folded, false, next, slice->high, slice->low);
                }
                SortSlices(names, run, size, next);
                continue;
            }
            struct Whole {
                std::string key;
                std::string folded;
                std::uint32_t name;
            };
            std::vector<Whole> keys(size);
            for (std::size_t i = 0; i < size; ++i) {
                keys[i].name = run[i].name;
                Fold(FileName(names[run[i].name].first), keys[i].folded);
                TSortKey::Build(keys[i].folded, false, keys[i].key);
            }
            std::sort(keys.begin(), keys.end(), [](const Whole& a, const Whole& b) {
                const int order = a.key.compare(b.key);
                return order != 0 ? order < 0 : a.folded < b.folded;
            });
            for (std::size_t i = 0; i < size; ++i)
                run[i].name = keys[i].name;
        }
    }

    bool CopyBefore(const Copy& a, const Copy& b) const {
        // An empty disk comes last, as the sort puts empty texts.
        if (a.empty != b.empty)
            return b.empty;
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        const std::string_view left = Disk(a.row);
        const std::string_view right = Disk(b.row);
        if (left != right) {
            if (!a.whole || !b.whole)
                if (const int order = TSortKey::Compare(left, right); order != 0)
                    return order < 0;
            return left < right;
        }
        return a.row < b.row;
    }

    // The names of the share's rows (increasing) and the rows of those the kind keeps,
    // each name's rows ordered by disk, the names in order.
    void Gather(const std::vector<int>& rows, const std::vector<std::uint64_t>& hashes,
                int firstRow, std::vector<Name>& kept, std::vector<int>& members) const {
        std::vector<Name> names;
        names.reserve(rows.size() / 2 + 1);
        std::vector<int> nameOf(rows.size());
        const std::size_t tableSize = std::bit_ceil(rows.size() * 2 + 2);
        const std::size_t mask = tableSize - 1;
        std::vector<std::uint32_t> table(tableSize, 0);
        for (std::size_t at = 0; at < rows.size(); ++at) {
            const int row = rows[at];
            const std::uint64_t hash = hashes[static_cast<std::size_t>(row - firstRow)];
            std::size_t slot = static_cast<std::size_t>(hash) & mask;
            for (;;) {
                const std::uint32_t held = table[slot];
                if (held == 0) {
                    table[slot] = static_cast<std::uint32_t>(names.size() + 1);
                    nameOf[at] = static_cast<int>(names.size());
                    Name name;
                    name.hash = hash;
                    name.first = row;
                    names.push_back(name);
                    break;
                }
                Name& name = names[held - 1];
                if (name.hash == hash && SameFolded(FileName(name.first), FileName(row))) {
                    nameOf[at] = static_cast<int>(held - 1);
                    ++name.count;
                    if (!name.several && Disk(name.first) != Disk(row))
                        name.several = true;
                    break;
                }
                slot = (slot + 1) & mask;
            }
        }
        const bool several = kind_ == TRepeats::TKind::SeveralDisks;
        // Each kept name's place in the list of rows, counted up from the names' sizes.
        int next = 0;
        for (Name& name : names) {
            if (name.several != several) {
                name.begin = -1;
                continue;
            }
            name.begin = next;
            next += name.count;
        }
        members.assign(static_cast<std::size_t>(next), 0);
        {
            std::vector<int> filled(names.size(), 0);
            for (std::size_t at = 0; at < rows.size(); ++at) {
                const auto index = static_cast<std::size_t>(nameOf[at]);
                const Name& name = names[index];
                if (name.begin >= 0)
                    members[static_cast<std::size_t>(name.begin + filled[index]++)] = rows[at];
            }
        }
        kept.clear();
        kept.reserve(names.size());
        std::string folded;
        std::vector<Copy> copies;
        for (const Name& name : names) {
            if (name.begin < 0)
                continue;
            Name& put = kept.emplace_back(name);
            Fold(FileName(name.first), folded);
            put.whole = TSortKey::Slice(folded, false, 0, put.high, put.low);
            if (!name.several)
                continue;
            // The copies by disk; on one disk they are in the store's order already.
            int* const first = members.data() + name.begin;
            copies.resize(static_cast<std::size_t>(name.count));
            for (std::size_t i = 0; i < copies.size(); ++i) {
                Copy& copy = copies[i];
                copy.row = first[i];
                copy.empty = Disk(copy.row).empty();
                copy.whole = TSortKey::Slice(Disk(copy.row), false, 0, copy.high, copy.low);
            }
            std::sort(copies.begin(), copies.end(),
                      [this](const Copy& a, const Copy& b) { return CopyBefore(a, b); });
            for (std::size_t i = 0; i < copies.size(); ++i)
                first[i] = copies[i].row;
        }
        SortNames(kept);
    }

private:
    const TCellStore& cells_;
    int nameCol_;
    int diskCol_;
    TRepeats::TKind kind_;
};

// Runs work(0) to work(count - 1) at once, on the process's threads where it can have them,
// else one after another here.
void OnThreads(unsigned count, const std::function<void(unsigned)>& work) {
    if (count > 1) {
        std::vector<std::function<void()>> tasks;
        tasks.reserve(count - 1);
        for (unsigned index = 1; index < count; ++index)
            tasks.emplace_back([&work, index] { work(index); });
        if (textfile::WorkerPool::Process().Run(tasks, [&work] { work(0); }))
            return;
    }
    for (unsigned index = 0; index < count; ++index)
        work(index);
}

} // namespace

std::string_view TRepeats::FileName(std::string_view name) noexcept {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::vector<int> TRepeats::Rows(const TCellStore& cells, int firstRow) const {
    return Rows(cells, firstRow, 0);
}

std::vector<int> TRepeats::Rows(const TCellStore& cells, int firstRow, unsigned threads) const {
    firstRow = std::max(firstRow, 0);
    const int endRow = cells.RowCount();
    if (endRow <= firstRow)
        return {};
    const int rows = endRow - firstRow;
    if (threads == 0)
        threads = std::clamp(std::min(textfile::io::UsableCores(),
                                      static_cast<unsigned>(rows / kLeastRowsPerThread)),
                             1U, kMostThreads);
    const Query query(cells, nameCol_, diskCol_, kind_);

    // Each thread hashes a stretch of the rows and counts what goes to each share.
    const unsigned shares = threads;
    const auto shareOf = [shares](std::uint64_t hash) {
        return static_cast<unsigned>(((hash >> 32) * shares) >> 32);
    };
    std::vector<std::uint64_t> hashes(static_cast<std::size_t>(rows));
    std::vector<std::vector<std::size_t>> counts(threads, std::vector<std::size_t>(shares, 0));
    const auto stretch = [&](unsigned thread, int& from, int& to) {
        from = firstRow + static_cast<int>(static_cast<long long>(rows) * thread / threads);
        to = firstRow + static_cast<int>(static_cast<long long>(rows) * (thread + 1) / threads);
    };
    OnThreads(threads, [&](unsigned thread) {
        int from = 0;
        int to = 0;
        stretch(thread, from, to);
        std::vector<std::size_t>& count = counts[thread];
        for (int row = from; row < to; ++row) {
            const std::string_view name = query.FileName(row);
            const std::uint64_t hash = name.empty() ? 0 : FoldedHash(name);
            hashes[static_cast<std::size_t>(row - firstRow)] = hash;
            if (hash != 0)
                ++count[shareOf(hash)];
        }
    });
    // The shares' rows, each stretch's after the stretches before it, so in increasing order.
    std::vector<std::vector<int>> shareRows(shares);
    std::vector<std::vector<std::size_t>> starts(threads, std::vector<std::size_t>(shares, 0));
    for (unsigned share = 0; share < shares; ++share) {
        std::size_t total = 0;
        for (unsigned thread = 0; thread < threads; ++thread) {
            starts[thread][share] = total;
            total += counts[thread][share];
        }
        shareRows[share].resize(total);
    }
    std::vector<std::vector<Name>> kept(shares);
    std::vector<std::vector<int>> members(shares);
    OnThreads(threads, [&](unsigned thread) {
        int from = 0;
        int to = 0;
        stretch(thread, from, to);
        std::vector<std::size_t> next = starts[thread];
        for (int row = from; row < to; ++row) {
            const std::uint64_t hash = hashes[static_cast<std::size_t>(row - firstRow)];
            if (hash == 0)
                continue;
            const unsigned share = shareOf(hash);
            shareRows[share][next[share]++] = row;
        }
    });
    OnThreads(shares, [&](unsigned share) {
        query.Gather(shareRows[share], hashes, firstRow, kept[share], members[share]);
    });

    // The shares' names merged in order, each with its rows.
    std::size_t total = 0;
    for (const std::vector<int>& list : members)
        total += list.size();
    std::vector<int> result;
    result.reserve(total);
    std::vector<std::size_t> heads(shares, 0);
    // Each share's first name's whole key, built only when two first names tie on their
    // first slices and go on, and once for each name.
    std::vector<std::string> keys(shares);
    std::vector<bool> built(shares, false);
    std::string folded;
    const auto key = [&](unsigned share) -> const std::string& {
        if (!built[share]) {
            Fold(query.FileName(kept[share][heads[share]].first), folded);
            TSortKey::Build(folded, false, keys[share]);
            built[share] = true;
        }
        return keys[share];
    };
    const auto before = [&](unsigned a, unsigned b) {
        const Name& left = kept[a][heads[a]];
        const Name& right = kept[b][heads[b]];
        if (left.high != right.high)
            return left.high < right.high;
        if (left.low != right.low)
            return left.low < right.low;
        if (!left.whole || !right.whole)
            if (const int order = key(a).compare(key(b)); order != 0)
                return order < 0;
        return FoldedCompare(query.FileName(left.first), query.FileName(right.first)) < 0;
    };
    for (;;) {
        int best = -1;
        for (unsigned share = 0; share < shares; ++share)
            if (heads[share] < kept[share].size() &&
                (best < 0 || before(share, static_cast<unsigned>(best))))
                best = static_cast<int>(share);
        if (best < 0)
            break;
        const auto share = static_cast<unsigned>(best);
        const Name& name = kept[share][heads[share]++];
        built[share] = false;
        const int* const first = members[share].data() + name.begin;
        result.insert(result.end(), first, first + name.count);
    }
    return result;
}

} // namespace vcl
