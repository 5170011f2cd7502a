#include "vcl/grid/PageMemory.h"

#include <cstdint>
#include <cstdlib>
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

PageMemory::PageMemory(std::size_t size) : size_(size) {
    if (size == 0)
        return;
#if defined(__linux__)
    if (size >= kHugePage) {
        data_ = MapAligned(size);
        mapped_ = data_ != nullptr;
    }
#endif
    if (data_ == nullptr)
        data_ = static_cast<char*>(std::calloc(size, 1));
    if (data_ == nullptr)
        throw std::bad_alloc();
}

PageMemory::~PageMemory() {
    Release();
}

PageMemory::PageMemory(PageMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

void PageMemory::Release() noexcept {
    if (data_ == nullptr)
        return;
#if defined(__linux__)
    if (mapped_) {
        ::munmap(data_, size_);
        data_ = nullptr;
        return;
    }
#endif
    std::free(data_);
    data_ = nullptr;
}

} // namespace vcl
