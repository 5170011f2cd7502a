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

    // Less than, equal to or greater than zero as the name comes before, with or after the
    // other, both of rows of this query.
    int CompareNames(const Name& a, const Name& b) const {
        if (a.high != b.high)
            return a.high < b.high ? -1 : 1;
        if (a.low != b.low)
            return a.low < b.low ? -1 : 1;
        std::string left;
        std::string right;
        Fold(FileName(a.first), left);
        Fold(FileName(b.first), right);
        if (!a.whole || !b.whole)
            if (const int order = TSortKey::Compare(left, right); order != 0)
                return order;
        // Texts such as "7" and "07" weigh alike: their bytes keep them apart.
        return left.compare(right);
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
        std::sort(kept.begin(), kept.end(),
                  [this](const Name& a, const Name& b) { return CompareNames(a, b) < 0; });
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
    for (;;) {
        int best = -1;
        for (unsigned share = 0; share < shares; ++share) {
            if (heads[share] >= kept[share].size())
                continue;
            if (best < 0 ||
                query.CompareNames(
                    kept[share][heads[share]],
                    kept[static_cast<unsigned>(best)][heads[static_cast<unsigned>(best)]]) < 0)
                best = static_cast<int>(share);
        }
        if (best < 0)
            break;
        const auto share = static_cast<unsigned>(best);
        const Name& name = kept[share][heads[share]++];
        const int* const first = members[share].data() + name.begin;
        result.insert(result.end(), first, first + name.count);
    }
    return result;
}

} // namespace vcl
