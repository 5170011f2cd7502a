#pragma once

#include <cstddef>

namespace vcl {

// A block of memory for the grid's bulk storage, zeroed where that is asked for. Large blocks come
// straight from the system in huge pages where it offers them: a fresh small page costs a fault on
// its first write, and a store of a million rows writes tens of thousands of them. Blocks that go
// are kept for the next ones, up to 4 MiB of small and 64 MiB of large ones, so that a grid
// filled again finds most of its pages there instead of having the system zero them anew.
class PageMemory {
public:
    PageMemory() noexcept = default;
    // Zeroed unless the caller writes every byte it reads: a block the system gives is zero
    // anyway, but one kept from before or from the heap is zeroed only when asked.
    enum class Fill { Zeroes, Any };
    explicit PageMemory(std::size_t size, Fill fill = Fill::Zeroes);
    ~PageMemory();
    PageMemory(PageMemory&& other) noexcept;
    PageMemory& operator=(PageMemory&& other) noexcept;
    PageMemory(const PageMemory&) = delete;
    PageMemory& operator=(const PageMemory&) = delete;

    [[nodiscard]] char* Data() const noexcept { return data_; }
    [[nodiscard]] std::size_t Size() const noexcept { return size_; }

    // Keeps only the first size bytes, and gives the whole pages past them back to the system
    // where it can.
    void Shrink(std::size_t size) noexcept;

private:
    void Release() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    // Whether data_ is a mapping of its own rather than a heap block, and its length.
    bool mapped_ = false;
    std::size_t mappedSize_ = 0;
};

} // namespace vcl
