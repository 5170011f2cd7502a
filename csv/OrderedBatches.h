#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace csv {

// Bytes made in numbered batches on several threads at once and handed on, on the calling
// thread, in the batches' order, only a few batches ahead of what was handed on: the making
// runs on every core while the file takes what is made, and the memory in flight stays small.
class OrderedBatches {
public:
    // Where a batch's bytes are made; it keeps its room for the next batch.
    class Bytes {
    public:
        // Room for at least most more bytes after what is made so far.
        char* Room(std::size_t most) {
            if (capacity_ - size_ < most)
                Grow(most);
            return data_.get() + size_;
        }
        // What is made now ends at end, inside the room last given.
        void MadeTo(const char* end) noexcept {
            size_ = static_cast<std::size_t>(end - data_.get());
        }
        [[nodiscard]] std::string_view View() const noexcept { return {data_.get(), size_}; }
        void Clear() noexcept { size_ = 0; }

    private:
        void Grow(std::size_t most);

        std::unique_ptr<char[]> data_;
        std::size_t capacity_ = 0;
        std::size_t size_ = 0;
    };

    // Makes batch number `batch` into the bytes, which start empty.
    using Make = std::function<void(std::size_t batch, Bytes& bytes)>;
    // Takes a batch's bytes; may raise, which stops the rest.
    using Take = std::function<void(std::string_view bytes)>;

    // Makes batches 0 to count - 1 on up to `threads` threads (0: as many as suit the
    // machine), the calling one among them, and
    // takes each in turn on the calling thread. What make or take raise is raised again once
    // every thread has stopped; no batch after the one that failed is taken. With one thread,
    // or when the process's threads cannot be had, everything runs on the calling thread.
    static void Run(std::size_t count, unsigned threads, const Make& make, const Take& take);
};

} // namespace csv
