/*
 * Records a change to a file as a compact list of steps, and rebuilds either side of the change
 * from the other in one pass. The recording calls work out the bytes to keep and pass each step to
 * Add, which packs its numbers into steps_, while replaced text collects in before_ and after_.
 * Apply decodes the steps in the same order, reading from one file and writing to another, and
 * checks the input as it goes. Steps hold no offsets, so their order alone says where each
 * belongs.
 */
#include "textfile/history/ByteEdits.h"

#include "textfile/bytes/ByteSink.h"
#include "textfile/bytes/ByteSource.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace textfile {

namespace {

// Seven bits go in each byte, lowest group first, and a set high bit says that more follow. 300
// becomes 0xAC 0x02: its low seven bits are 0x2C, marked with 0x80, and 300 >> 7 leaves 2.
void PutNumber(std::string& to, std::uint64_t value) {
    while (value >= 0x80) {
        to.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    to.push_back(static_cast<char>(value));
}

// Leaves at just past the number, so that calls in a row read what PutNumber wrote in a row.
std::uint64_t TakeNumber(const std::string& from, std::size_t& at) noexcept {
    std::uint64_t value = 0;
    for (int shift = 0; at < from.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(from[at++]);
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (byte < 0x80)
            break;
    }
    return value;
}

// The next length bytes of in, whatever block they lie in, each piece handed to use; false
// when the file ends before, or when use says so.
template <typename Use> bool Pass(ByteSource& in, FileOffset length, Use&& use) {
    while (length > 0) {
        std::string_view piece = in.Peek();
        if (piece.empty())
            return false;
        piece = piece.substr(
            0, static_cast<std::size_t>(std::min(length, static_cast<FileOffset>(piece.size()))));
        if (!use(piece))
            return false;
        in.Skip(piece.size());
        length -= static_cast<FileOffset>(piece.size());
    }
    return true;
}

bool Copy(ByteSource& in, ByteSink& out, FileOffset length) {
    return Pass(in, length, [&out](std::string_view piece) {
        out.Put(piece);
        return true;
    });
}

// The capture is by reference because bytes shrinks with each piece: what remains is what the next
// piece must begin with, wherever the blocks happen to split.
bool Expect(ByteSource& in, std::string_view bytes) {
    return Pass(in, static_cast<FileOffset>(bytes.size()), [&bytes](std::string_view piece) {
        if (bytes.substr(0, piece.size()) != piece)
            return false;
        bytes.remove_prefix(piece.size());
        return true;
    });
}

// Lines that end in an LF, each written with CR LF.
bool AddCrs(ByteSource& in, ByteSink& out, FileOffset length, FileOffset lines) {
    FileOffset seen = 0;
    // Kept across pieces, since only the last byte of the whole run matters; it starts as an LF so
    // that a run of no bytes passes.
    char last = '\n';
    const bool whole = Pass(in, length, [&](std::string_view piece) {
        const char* at = piece.data();
        const char* const end = at + piece.size();
        while (at < end) {
            const auto* lf =
                static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            if (lf == nullptr) {
                out.Put(std::string_view(at, static_cast<std::size_t>(end - at)));
                break;
            }
            out.Put(std::string_view(at, static_cast<std::size_t>(lf - at)));
            out.Put("\r\n");
            ++seen;
            at = lf + 1;
        }
        // Pass hands over no empty piece, so there is a last byte to take.
        last = piece.back();
        return true;
    });
    return whole && seen == lines && last == '\n';
}

// Lines that end in CR LF and hold no other CR nor LF, each written with an LF alone.
bool DropCrs(ByteSource& in, ByteSink& out, FileOffset length, FileOffset lines) {
    FileOffset seen = 0;
    // A CR at the end of one block whose LF begins the next.
    bool held = false;
    const bool whole = Pass(in, length, [&](std::string_view piece) {
        const char* at = piece.data();
        const char* const end = at + piece.size();
        while (at < end) {
            if (held) {
                if (*at != '\n')
                    return false;
                out.Put("\n");
                ++seen;
                ++at;
                held = false;
                continue;
            }
            const auto* cr =
                static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
            const char* const stop = cr != nullptr ? cr : end;
            // An LF before the next CR has no CR of its own. Dropping CRs from "a\nb\r\n" would
            // give the same bytes as from "a\r\nb\r\n", so the run is refused.
            if (std::memchr(at, '\n', static_cast<std::size_t>(stop - at)) != nullptr)
                return false;
            out.Put(std::string_view(at, static_cast<std::size_t>(stop - at)));
            if (cr == nullptr)
                break;
            at = cr + 1;
            held = true;
        }
        return true;
    });
    // A CR still held means that the run stopped between a CR and its LF.
    return whole && !held && seen == lines;
}

// How many of the first most bytes of a and b are the same; eight at a time, where the
// first differing byte is the lowest of a word.
std::size_t SameHead(std::string_view a, std::string_view b, std::size_t most) noexcept {
    std::size_t same = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; same + 8 <= most; same += 8) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a.data() + same, 8);
            std::memcpy(&y, b.data() + same, 8);
            // The count is of equal low bits, and dividing by 8 rounds down to whole bytes: a
            // lowest differing bit of 19 means that two bytes are the same.
            if (x != y)
                return same + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
        }
    }
    // Finishes the last few bytes, fewer than eight, or does the whole comparison where the byte
    // order is not little-endian.
    while (same < most && a[same] == b[same])
        ++same;
    return same;
}

// How many of the last bytes of a and b are the same, at most most of them.
std::size_t SameTail(std::string_view a, std::string_view b, std::size_t most) noexcept {
    const char* const aEnd = a.data() + a.size();
    const char* const bEnd = b.data() + b.size();
    std::size_t same = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; same + 8 <= most; same += 8) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, aEnd - same - 8, 8);
            std::memcpy(&y, bEnd - same - 8, 8);
            // The last byte in memory is the highest of a little-endian word, so equal bytes at
            // the end show as leading zeros.
            if (x != y)
                return same + static_cast<std::size_t>(std::countl_zero(x ^ y) / 8);
        }
    }
    while (same < most && aEnd[-1 - static_cast<std::ptrdiff_t>(same)] ==
                              bEnd[-1 - static_cast<std::ptrdiff_t>(same)])
        ++same;
    return same;
}

} // namespace

// A lastFirst_ below zero means that there is no step yet. To merge, the last step is cut off and
// written again with the sums, as a larger number may need more bytes: Same 20 and then Same 30
// leave a single Same 50.
void ByteEdits::Add(Kind kind, FileOffset first, FileOffset second) {
    if (lastFirst_ >= 0 && kind == lastKind_) {
        first += lastFirst_;
        second += lastSecond_;
        steps_.resize(lastAt_);
    }
    lastAt_ = steps_.size();
    lastKind_ = kind;
    lastFirst_ = first;
    lastSecond_ = second;
    // The kind takes the two lowest bits, which hold its three values, and the length sits above
    // them: a Swap of 5 bytes starts with 5 * 4 + 2 = 22.
    PutNumber(steps_, (static_cast<std::uint64_t>(first) << 2) | static_cast<std::uint64_t>(kind));
    if (kind != Kind::Same)
        PutNumber(steps_, static_cast<std::uint64_t>(second));
}

// A length of zero leaves no step, so Swap can pass an empty head or tail, and the steps on either
// side can still merge.
void ByteEdits::Same(FileOffset length) {
    if (length <= 0)
        return;
    Add(Kind::Same, length, 0);
    sizeBefore_ += length;
    sizeAfter_ += length;
}

void ByteEdits::Relined(FileOffset beforeLength, FileOffset lines) {
    if (lines <= 0)
        return;
    Add(Kind::Relined, beforeLength, lines);
    sizeBefore_ += beforeLength;
    // Each line gains one CR: three lines of 30 bytes in all take 33 afterwards.
    sizeAfter_ += beforeLength + lines;
    relined_ = true;
}

void ByteEdits::Swap(std::string_view before, std::string_view after) {
    // Only the bytes that differ are kept: what both sides begin and end with stays the same,
    // so that a word changed in a long entry costs that word, not the entry twice.
    const std::size_t shorter = std::min(before.size(), after.size());
    const std::size_t head = SameHead(before, after, shorter);
    // Limited to what the head left over, so that the two never overlap. From "aa" to "aaa" the
    // head is 2 and the tail 0, which leaves one "a" added.
    const std::size_t tail = SameTail(before, after, shorter - head);
    Same(static_cast<FileOffset>(head));
    before = before.substr(head, before.size() - head - tail);
    after = after.substr(head, after.size() - head - tail);
    if (!before.empty() || !after.empty())
        Differ(before, after);
    Same(static_cast<FileOffset>(tail));
}

// The text is appended in step order, and Apply finds it again by adding up the lengths. That is
// also why two swaps in a row can merge by their lengths alone.
void ByteEdits::Differ(std::string_view before, std::string_view after) {
    before_.append(before);
    after_.append(after);
    Add(Kind::Swap, static_cast<FileOffset>(before.size()), static_cast<FileOffset>(after.size()));
    sizeBefore_ += static_cast<FileOffset>(before.size());
    sizeAfter_ += static_cast<FileOffset>(after.size());
}

bool ByteEdits::Apply(Way way, NativeHandle from, NativeHandle to) const {
    const bool forward = way == Way::Forward;
    // One byte more than the side holds, so that a longer file shows.
    ByteSource in(from, (forward ? sizeBefore_ : sizeAfter_) + 1);
    ByteSink out(to);
    std::size_t beforeAt = 0;
    std::size_t afterAt = 0;
    std::size_t at = 0;
    while (at < steps_.size()) {
        const std::uint64_t head = TakeNumber(steps_, at);
        const auto kind = static_cast<Kind>(head & 3);
        const auto first = static_cast<FileOffset>(head >> 2);
        const auto second =
            kind == Kind::Same ? 0 : static_cast<FileOffset>(TakeNumber(steps_, at));
        bool fits = false;
        switch (kind) {
        case Kind::Same:
            fits = Copy(in, out, first);
            break;
        case Kind::Relined:
            // The first number is the length before, with LFs alone; going back, the run to read
            // is longer by one CR for each line.
            fits =
                forward ? AddCrs(in, out, first, second) : DropCrs(in, out, first + second, second);
            break;
        case Kind::Swap: {
            const std::string_view before =
                std::string_view(before_).substr(beforeAt, static_cast<std::size_t>(first));
            const std::string_view after =
                std::string_view(after_).substr(afterAt, static_cast<std::size_t>(second));
            // Both move on whichever way is taken, as each swap has its text in both strings.
            beforeAt += before.size();
            afterAt += after.size();
            fits = Expect(in, forward ? before : after);
            if (fits)
                out.Put(forward ? after : before);
            break;
        }
        }
        if (!fits)
            return false;
    }
    // The steps are used up, so a byte still to be read means that the file is longer than the
    // side expected.
    if (!in.Peek().empty())
        return false;
    out.Flush();
    return true;
}

} // namespace textfile
