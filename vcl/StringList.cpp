/*
 * Stores lines as one run of records, each a length in seven-bit groups followed by the text. Add
 * appends a record and notes where each group of sixteen begins; Get jumps to the group and steps
 * over records to reach its line. Text and SetText convert to and from LF-separated text through
 * these two.
 */
#include "vcl/StringList.h"

namespace vcl {

namespace {
// Below this a cleared list keeps its buffers for the next filling.
constexpr std::size_t KeptCapacity = 64 * 1024;
// One position is kept for every 2^GroupBits lines.
constexpr unsigned GroupBits = 4;
constexpr std::size_t GroupMask = (std::size_t{1} << GroupBits) - 1;

// Reads a length written by Add and moves past it.
std::size_t ReadLength(const unsigned char*& at) noexcept {
    // The lowest seven bits come first, and a set high bit means more follow: 0xAC 0x02 reads as
    // 44 + (2 << 7) = 300.
    std::size_t length = 0;
    unsigned shift = 0;
    while (*at & 0x80u) {
        length |= std::size_t{*at++ & 0x7Fu} << shift;
        shift += 7;
    }
    return length | (std::size_t{*at++} << shift);
}
} // namespace

void TStringList::Add(std::string_view text) {
    // Must run before the length is appended, so that the position is that of the record's first
    // byte.
    if ((count_ & GroupMask) == 0)
        groupStarts_.Push(bytes_.Size());
    // Ten groups of seven bits are enough for a 64-bit size.
    unsigned char length[10];
    std::size_t used = 0;
    std::size_t rest = text.size();
    while (rest >= 0x80u) {
        length[used++] = static_cast<unsigned char>(rest | 0x80u);
        rest >>= 7;
    }
    length[used++] = static_cast<unsigned char>(rest);
    bytes_.Append(length, used);
    bytes_.Append(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    ++count_;
}

void TStringList::Clear() noexcept {
    count_ = 0;
    if (bytes_.Capacity() > KeptCapacity ||
        groupStarts_.Capacity() * sizeof(std::uint64_t) > KeptCapacity) {
        bytes_.Release();
        groupStarts_.Release();
    } else {
        bytes_.Clear();
        groupStarts_.Clear();
    }
}

std::string_view TStringList::Get(std::size_t index) const noexcept {
    if (index >= count_)
        return {};
    const unsigned char* at = bytes_.Data() + groupStarts_[index >> GroupBits];
    // Index 35 starts at group 2 and skips three records. ReadLength moves past the length first,
    // then the text's size is added.
    for (std::size_t skipped = index & GroupMask; skipped > 0; --skipped)
        at += ReadLength(at);
    const std::size_t length = ReadLength(at);
    return std::string_view(reinterpret_cast<const char*>(at), length);
}

std::string TStringList::Text() const {
    std::string text;
    // Enough without regrowth, as every record's length takes at least one byte.
    text.reserve(bytes_.Size() + count_);
    for (std::size_t i = 0; i < count_; ++i) {
        text.append(Get(i));
        text.push_back('\n');
    }
    return text;
}

void TStringList::SetText(std::string_view linesByLf) {
    Clear();
    while (!linesByLf.empty()) {
        const std::size_t end = linesByLf.find('\n');
        if (end == std::string_view::npos) {
            Add(linesByLf);
            break;
        }
        Add(linesByLf.substr(0, end));
        linesByLf.remove_prefix(end + 1);
    }
}

} // namespace vcl
