#include "rows/PageMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vcl {

namespace {

#if defined(__linux__)
// The size of a huge page on the machines we run on; a mapping at least this large is aligned
// to it, so that every whole huge page of it can be one.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From this size a block is mapped on its own with all its pages at once, which costs less
// than the heap's fault a page.
constexpr std::size_t kMapFrom = std::size_t{64} << 10;
constexpr std::size_t kPage = std::size_t{4} << 10;

std::size_t WholePages(std::size_t size) noexcept {
    return (size + kPage - 1) & ~(kPage - 1);
}

// Mappings freed last, kept for the next blocks: a grid filled again, or a second grid, then
// takes pages that are already there, which costs at most a memset instead of the system's work
// for every page (zeroing and mapping them cost about as much as filling the cells). A block
// takes the smallest kept mapping that fits it, with nearSize only one at most twice its size.
// Kept only up to mostBytes, the ones kept longest given back first.
template <std::size_t kSlots, std::size_t kMostBytes, bool kNearSize> class SpareMappings {
public:
    // The smallest kept mapping of at least size bytes, zeroed if asked, or nullptr.
    char* Take(std::size_t size, std::size_t& mappedSize, bool zeroed) noexcept {
        char* data = nullptr;
        {
            const std::lock_guard lock(mutex_);
            std::size_t best = count_;
            for (std::size_t i = 0; i < count_; ++i)
                if (kept_[i].size >= size && (!kNearSize || kept_[i].size / 2 <= size) &&
                    (best == count_ || kept_[i].size < kept_[best].size))
                    best = i;
            if (best == count_)
                return nullptr;
            data = kept_[best].data;
            mappedSize = kept_[best].size;
            bytes_ -= mappedSize;
            for (std::size_t i = best + 1; i < count_; ++i)
                kept_[i - 1] = kept_[i];
            --count_;
        }
        if (zeroed)
            std::memset(data, 0, size);
        return data;
    }

    // Keeps the mapping; the ones kept longest go to make room for it. One larger than all
    // that may be kept goes back at once, and the others stay.
    void Keep(char* data, std::size_t size) noexcept {
        if (size > kMostBytes) {
            ::munmap(data, size);
            return;
        }
        Mapping dropped[kSlots] = {};
        std::size_t drops = 0;
        {
            const std::lock_guard lock(mutex_);
            while (count_ != 0 && (count_ == kSlots || bytes_ + size > kMostBytes)) {
                dropped[drops++] = kept_[0];
                bytes_ -= kept_[0].size;
                for (std::size_t i = 1; i < count_; ++i)
                    kept_[i - 1] = kept_[i];
                --count_;
            }
            kept_[count_++] = {data, size};
            bytes_ += size;
        }
        for (std::size_t i = 0; i < drops; ++i)
            ::munmap(dropped[i].data, dropped[i].size);
    }

private:
    struct Mapping {
        char* data;
        std::size_t size;
    };
    std::mutex mutex_;
    Mapping kept_[kSlots] = {};
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

// Small blocks' mappings, a few MiB of them.
using SmallMappings = SpareMappings<8, std::size_t{4} << 20, false>;
SmallMappings& SmallSpares() noexcept {
    static SmallMappings spare;
    return spare;
}

// Mappings of huge pages: a large block kept whole would hold too much for a small one.
constexpr std::size_t kMostLargeSpares = std::size_t{64} << 20;
using LargeMappings = SpareMappings<kMostLargeSpares / kHugePage, kMostLargeSpares, true>;
LargeMappings& LargeSpares() noexcept {
    static LargeMappings spare;
    return spare;
}

char* MapSmall(std::size_t size, std::size_t& mappedSize, bool zeroed) noexcept {
    if (char* const kept = SmallSpares().Take(WholePages(size), mappedSize, zeroed))
        return kept;
    mappedSize = WholePages(size);
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#if defined(MAP_POPULATE)
    flags |= MAP_POPULATE;
#endif
    void* const mapped = ::mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, flags, -1, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
}

char* MapAligned(std::size_t size) noexcept {
    // Map a huge page more than asked for, then give back the ends that are out of line.
    const std::size_t span = size + kHugePage;
    void* const mapped =
        ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + span;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    auto* const data = reinterpret_cast<char*>(aligned);
    ::madvise(data, size, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    // All pages in one call instead of one fault each; a kernel without it faults as usual.
    ::madvise(data, size, MADV_POPULATE_WRITE);
#endif
    return data;
}
#endif

} // namespace

PageMemory::PageMemory(std::size_t size, Fill fill) : size_(size) {
    const bool zeroed = fill == Fill::Zeroes;
    if (size == 0)
        return;
#if defined(__linux__)
    if (size >= kHugePage) {
        data_ = LargeSpares().Take(WholePages(size), mappedSize_, zeroed);
        if (data_ == nullptr) {
            data_ = MapAligned(size);
            mappedSize_ = WholePages(size);
        }
    } else if (size >= kMapFrom) {
        data_ = MapSmall(size, mappedSize_, zeroed);
    }
    mapped_ = data_ != nullptr;
    if (!mapped_)
        mappedSize_ = 0;
#endif
    if (data_ == nullptr)
        data_ = static_cast<char*>(zeroed ? std::calloc(size, 1) : std::malloc(size));
    if (data_ == nullptr)
        throw std::bad_alloc();
}

PageMemory::~PageMemory() {
    Release();
}

PageMemory::PageMemory(PageMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)),
      mappedSize_(std::exchange(other.mappedSize_, 0)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
        mappedSize_ = std::exchange(other.mappedSize_, 0);
    }
    return *this;
}

void PageMemory::Shrink(std::size_t size) noexcept {
    if (size >= size_)
        return;
#if defined(__linux__)
    // A small mapping stays whole, to be kept for the next block when this one goes. A large
    // one gives the pages past the size back but keeps their addresses: cut short, it would
    // come back too small for the next grid's blocks, which would then map a fresh one, and on
    // a virtual machine that hands free memory back to its host a fresh huge page costs 2 to
    // 3.5 ms instead of 0.2, with every thread filling the grid waiting for it. The pages
    // given back come again as zeroes when the block is used again; until then they are no
    // huge page's, or the system's background merging of huge pages would fill them again.
    if (mapped_ && mappedSize_ >= kHugePage) {
        const std::size_t kept = WholePages(size);
        if (kept < mappedSize_) {
            ::madvise(data_ + kept, mappedSize_ - kept, MADV_NOHUGEPAGE);
            ::madvise(data_ + kept, mappedSize_ - kept, MADV_DONTNEED);
        }
        size_ = size;
        return;
    }
#endif
    // A heap block keeps its room: the heap would give little of it back.
    size_ = size;
}

void PageMemory::Release() noexcept {
    if (data_ == nullptr)
        return;
#if defined(__linux__)
    if (mapped_) {
        if (mappedSize_ >= kHugePage)
            LargeSpares().Keep(data_, mappedSize_);
        else
            SmallSpares().Keep(data_, mappedSize_);
        data_ = nullptr;
        return;
    }
#endif
    std::free(data_);
    data_ = nullptr;
}

} // namespace vcl
