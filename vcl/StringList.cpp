#include "vcl/StringList.h"

namespace vcl {

namespace {
// Below this a cleared list keeps its buffers for the next filling.
constexpr std::size_t KeptCapacity = 64 * 1024;
} // namespace

void TStringList::Add(std::string_view text) {
    bytes_.append(text);
    ends_.push_back(bytes_.size());
}

void TStringList::Clear() noexcept {
    if (bytes_.capacity() > KeptCapacity ||
        ends_.capacity() * sizeof(std::uint64_t) > KeptCapacity) {
        std::string().swap(bytes_);
        std::vector<std::uint64_t>().swap(ends_);
    } else {
        bytes_.clear();
        ends_.clear();
    }
}

std::string_view TStringList::Get(std::size_t index) const noexcept {
    if (index >= ends_.size())
        return {};
    const std::size_t begin = index == 0 ? 0 : static_cast<std::size_t>(ends_[index - 1]);
    const std::size_t end = static_cast<std::size_t>(ends_[index]);
    return std::string_view(bytes_).substr(begin, end - begin);
}

std::string TStringList::Text() const {
    std::string text;
    text.reserve(bytes_.size() + ends_.size());
    for (std::size_t i = 0; i < ends_.size(); ++i) {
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
