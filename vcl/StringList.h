#pragma once

#include "vcl/GrowableArray.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vcl {

// A list of byte strings kept compactly: all texts in one buffer, each behind its length in
// a variable number of bytes (one for a line shorter than 128), and the position of every
// sixteenth. A million short lines so cost little more than their bytes. Adding is amortised
// constant time, reading one line looks at most at sixteen lengths, and a line is never split,
// whatever its length or bytes.
class TStringList {
public:
    void Add(std::string_view text);
    // Empties the list; a large list also gives its memory back.
    void Clear() noexcept;
    std::size_t Count() const noexcept { return count_; }
    // Valid until the list is next changed. An index past the end reads as the empty text.
    std::string_view Get(std::size_t index) const noexcept;
    // Every line followed by LF, so that SetText(Text()) gives back the very same lines.
    std::string Text() const;
    // Splits at LF; a final LF does not begin another line, and "" is no line at all.
    void SetText(std::string_view linesByLf);

private:
    GrowableArray<unsigned char> bytes_;
    GrowableArray<std::uint64_t> groupStarts_;
    std::size_t count_ = 0;
};

} // namespace vcl
