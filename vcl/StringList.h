#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// A list of byte strings kept compactly: all texts in one buffer, one offset per entry.
// Adding is amortised constant time; a line is never split, whatever its length.
class TStringList {
public:
    void Add(std::string_view text);
    void Clear() noexcept;
    std::size_t Count() const noexcept { return ends_.size(); }
    // Valid until the list is next changed.
    std::string_view Get(std::size_t index) const noexcept;
    // The lines joined by LF, for showing.
    std::string Text() const;
    void SetText(std::string_view linesByLf);

private:
    std::string bytes_;
    std::vector<std::uint64_t> ends_;
};

} // namespace vcl
