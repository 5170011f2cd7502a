#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// A list of byte strings kept compactly: all texts in one buffer, one offset per entry.
// Adding is amortised constant time; a line is never split, whatever its length or bytes.
class TStringList {
public:
    void Add(std::string_view text);
    // Empties the list; a large list also gives its memory back.
    void Clear() noexcept;
    std::size_t Count() const noexcept { return ends_.size(); }
    // Valid until the list is next changed. An index past the end reads as the empty text.
    std::string_view Get(std::size_t index) const noexcept;
    // Every line followed by LF, so that SetText(Text()) gives back the very same lines.
    std::string Text() const;
    // Splits at LF; a final LF does not begin another line, and "" is no line at all.
    void SetText(std::string_view linesByLf);

private:
    std::string bytes_;
    std::vector<std::uint64_t> ends_;
};

} // namespace vcl
