#pragma once

#include "textfile/NativeHandle.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    [[nodiscard]] char* Room() noexcept { return data_; }
    [[nodiscard]] std::size_t Capacity() const noexcept { return capacity_; }
    void Grow(std::size_t capacity, std::size_t keep);
    // The bytes that follow lie in the caller's room instead, which holds capacity bytes and
    // kPadding more and stays the caller's; Grow and LeaveRoom go back to the chunk's own.
    static constexpr std::size_t kPadding = 64;
    void UseRoom(char* room, std::size_t capacity) noexcept;
    // Whatever follows goes into room of the chunk's own for capacity bytes: what lies in the
    // caller's room is left as it is.
    void LeaveRoom(std::size_t capacity);
    void Index(std::size_t size);
    // The first size bytes of the room taken as the chunk's bytes, their line ends not found:
    // for a reading that finds them with MarksAt as it goes. Up to kMarksWidth bytes past
    // them may be read then.
    void Take(std::size_t size) noexcept;
    // The LFs and the CRs among the 64 bytes at at, one bit a byte, lowest bit first: a reading
    // that finds its lines with these goes through the bytes once, 64 at a time, whatever the
    // lengths of its lines.
    struct Marks {
        std::uint64_t lfs;
        std::uint64_t crs;
    };
    static constexpr std::size_t kMarksWidth = 64;
    [[nodiscard]] static Marks MarksAt(const char* at) noexcept {
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        Marks marks{0, 0};
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
            marks.lfs |= std::uint64_t{static_cast<std::uint16_t>(
                             _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))}
                         << (16 * part);
            marks.crs |= std::uint64_t{static_cast<std::uint16_t>(
                             _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)))}
                         << (16 * part);
        }
        return marks;
#else
        Marks marks{0, 0};
        for (std::size_t i = 0; i < kMarksWidth; ++i) {
            marks.lfs |= std::uint64_t{at[i] == '\n'} << i;
            marks.crs |= std::uint64_t{at[i] == '\r'} << i;
        }
        return marks;
#endif
    }
    static_assert(kMarksWidth <= kPadding, "a window read past the bytes stays in their padding");
    // How many LFs the bytes of the room from `from` up to `to` hold, in a vector pass that
    // writes nothing: far cheaper than Index, for a reading that only needs to number the
    // lines. ctrlZ says whether a Ctrl-Z lies among them too.
    [[nodiscard]] std::size_t CountLineEnds(std::size_t from, std::size_t to,
                                            bool& ctrlZ) const noexcept;

    [[nodiscard]] const char* Bytes() const noexcept {
        return data_;
    }
    [[nodiscard]] std::size_t Size() const noexcept {
        return size_;
    }
    // The offsets of the LFs, in order, and how many there are.
    [[nodiscard]] const std::uint32_t* LineEnds() const noexcept {
        return lineEnds_.get();
    }
    [[nodiscard]] std::size_t LineEndCount() const noexcept {
        return lineEndCount_;
    }
    // The offsets of the CRs that do not stand right before an LF, in order.
    [[nodiscard]] const std::vector<std::uint32_t>& LoneCrs() const noexcept {
        return loneCrs_;
    }

private:
    // Takes the first size bytes as the chunk's, with the LF and the zeroes after them.
    void EndBytes(std::size_t size) noexcept;

    std::size_t capacity_;
    // The bytes, an LF after them that stops every search, and room for reading past that LF
    // in whole blocks; zeroed, so that nothing read there is uninitialised.
    std::unique_ptr<char[]> bytes_;
    // The bytes in use: the chunk's own, or the caller's room.
    char* data_;
    std::size_t size_ = 0;
    std::unique_ptr<std::uint32_t[]> lineEnds_;
    std::size_t lineEndsCapacity_;
    std::size_t lineEndCount_ = 0;
    std::vector<std::uint32_t> loneCrs_;
};

} // namespace textfile
