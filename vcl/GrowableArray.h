#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace vcl {

// An array of plain values that grows with realloc. The C library moves a large block by
// remapping its pages instead of copying them, so growing a list of millions never needs the
// old and the new block at once, as a vector's doubling does.
template <class T> class GrowableArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    [[nodiscard]] std::size_t Size() const noexcept { return size_; }
    [[nodiscard]] std::size_t Capacity() const noexcept { return capacity_; }
    [[nodiscard]] const T* Data() const noexcept { return data_.get(); }
    [[nodiscard]] const T& operator[](std::size_t index) const noexcept {
        return data_.get()[index];
    }

    void Append(const T* values, std::size_t count) {
        if (count == 0)
            return;
        Reserve(size_ + count);
        std::memcpy(data_.get() + size_, values, count * sizeof(T));
        size_ += count;
    }

    void Push(const T& value) { Append(&value, 1); }

    void Clear() noexcept { size_ = 0; }

    void Release() noexcept {
        data_.reset();
        size_ = 0;
        capacity_ = 0;
    }

private:
    struct Free {
        void operator()(T* block) const noexcept { std::free(block); }
    };

    void Reserve(std::size_t wanted) {
        if (wanted <= capacity_)
            return;
        std::size_t grown = capacity_ < 16 ? 16 : capacity_ + capacity_ / 2;
        if (grown < wanted)
            grown = wanted;
        T* moved = static_cast<T*>(std::realloc(data_.get(), grown * sizeof(T)));
        if (!moved)
            throw std::bad_alloc();
        (void)data_.release();
        data_.reset(moved);
        capacity_ = grown;
    }

    std::unique_ptr<T, Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace vcl
