/*
 * Searches a run of rows in up to four parts at once and joins their hits in part order. Each part
 * writes from its own first row's offset in one shared array, so the parts need no lock provided
 * none returns more hits than it has rows.
 */
#include "rows/RowSearch.h"

#include "textfile/WorkerPool.h"
#include "textfile/io/Io.h"

#include <algorithm>
#include <vector>

namespace vcl {

namespace {

// Fewer rows are searched faster on one core than the others are woken.
constexpr std::size_t kRowsPerPart = 65536;
constexpr unsigned kMostParts = 4;

} // namespace

TRowSearch TRowSearch::InParts(int first, std::size_t count, const Part& part) {
    TRowSearch search;
    search.hits_ = std::make_unique_for_overwrite<TRowHit[]>(count);
    const unsigned parts =
        count < kRowsPerPart ? 1 : std::clamp(textfile::io::UsableCores(), 1u, kMostParts);
    std::vector<std::size_t> foundIn(parts);
    const auto partFrom = [&](unsigned index) {
        // 100000 rows in 3 parts split at 0, 33333, 66666 and 100000, leaving no gap or overlap.
        return static_cast<std::size_t>(static_cast<unsigned long long>(count) * index / parts);
    };
    TRowHit* const hits = search.hits_.get();
    const auto searchPart = [&](unsigned index) {
        foundIn[index] =
            part(first + static_cast<int>(partFrom(index)),
                 first + static_cast<int>(partFrom(index + 1)), hits + partFrom(index));
    };
    {
        std::vector<std::function<void()>> tasks;
        for (unsigned index = 1; index < parts; ++index)
            tasks.emplace_back([&searchPart, index] { searchPart(index); });
        if (!textfile::WorkerPool::Process().Run(tasks, [&searchPart] { searchPart(0); }))
            for (unsigned index = 0; index < parts; ++index)
                searchPart(index);
    }
    // Closes the gaps between parts: if part 0 found 10 hits, part 1's move down to start at 10.
    for (unsigned index = 0; index < parts; ++index) {
        std::copy_n(hits + partFrom(index), foundIn[index], hits + search.count_);
        search.count_ += foundIn[index];
    }
    return search;
}

} // namespace vcl
