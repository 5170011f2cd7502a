#pragma once

#include "textfile/NativeHandle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace textfile {

// One chunk of a file read into memory, with the offsets of its line ends found in one vector
// pass, so that reading its lines afterwards costs little more than copying them out.
class LineChunk {
public:
    // Room for capacity bytes; offsets in a chunk are 32 bits.
    explicit LineChunk(std::size_t capacity);

    // Reads the next bytes of the file into the chunk and finds their line ends. Size 0 means
    // the end of the file. Raises EInOutError when the read fails.
    void Load(NativeHandle fd);
    // Holds no bytes, as before the first Load.
    void Clear() noexcept;

    // For bytes put in from elsewhere: the room for them, at least capacity bytes of it (the
    // first keep bytes stay), and then the first size of them taken as the chunk's bytes, with
    // their line ends found.
    [[nodiscard]] char* Room() noexcept { return bytes_.get(); }
    [[nodiscard]] std::size_t Capacity() const noexcept { return capacity_; }
    void Grow(std::size_t capacity, std::size_t keep);
    void Index(std::size_t size);

    [[nodiscard]] const char* Bytes() const noexcept { return bytes_.get(); }
    [[nodiscard]] std::size_t Size() const noexcept { return size_; }
    // The offsets of the LFs, in order, and how many there are.
    [[nodiscard]] const std::uint32_t* LineEnds() const noexcept { return lineEnds_.get(); }
    [[nodiscard]] std::size_t LineEndCount() const noexcept { return lineEndCount_; }
    // The offsets of the CRs that do not stand right before an LF, in order.
    [[nodiscard]] const std::vector<std::uint32_t>& LoneCrs() const noexcept { return loneCrs_; }

private:
    std::size_t capacity_;
    // The bytes, an LF after them that stops every search, and room for reading past that LF
    // in whole blocks; zeroed, so that nothing read there is uninitialised.
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::unique_ptr<std::uint32_t[]> lineEnds_;
    std::size_t lineEndCount_ = 0;
    std::vector<std::uint32_t> loneCrs_;
};

} // namespace textfile
