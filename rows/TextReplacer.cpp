/*
 * Replaces a text inside cells and tells beforehand whether that would change anything. The
 * constructor folds the text unless case must match, and At and Next compare by the same choice.
 * Changes and AppendReplaced walk the occurrences with Next from left to right, while Replace
 * wraps AppendReplaced.
 */
#include "rows/TextReplacer.h"

#include "rows/CaseFolding.h"

#include <utility>

namespace vcl {

TTextReplacer::TTextReplacer(std::string_view found, std::string_view replacement, bool matchCase,
                             bool wholeCell)
    : found_(found), replacement_(replacement), matchCase_(matchCase), wholeCell_(wholeCell),
      finder_(found) {
    if (matchCase_)
        return;
    const std::array<unsigned char, 256>& lower = CaseFolding::Lower();
    for (char& byte : found_)
        byte = static_cast<char>(lower[static_cast<unsigned char>(byte)]);
}

// With case ignored only the cell's byte is folded here, since found_ was folded by the
// constructor.
bool TTextReplacer::At(std::string_view cell, std::size_t at) const noexcept {
    if (matchCase_)
        return cell.compare(at, found_.size(), found_) == 0;
    const std::array<unsigned char, 256>& lower = CaseFolding::Lower();
    for (std::size_t i = 0; i < found_.size(); ++i)
        if (lower[static_cast<unsigned char>(cell[at + i])] !=
            static_cast<unsigned char>(found_[i]))
            return false;
    return true;
}

// The text must not be empty, as front() needs a byte; Changes and AppendReplaced return before
// that can happen.
std::size_t TTextReplacer::Next(std::string_view cell, std::size_t from) const noexcept {
    if (matchCase_)
        return cell.find(found_, from);
    const std::array<unsigned char, 256>& lower = CaseFolding::Lower();
    const auto first = static_cast<unsigned char>(found_.front());
    for (std::size_t at = from; at + found_.size() <= cell.size(); ++at)
        if (lower[static_cast<unsigned char>(cell[at])] == first && At(cell, at))
            return at;
    return std::string_view::npos;
}

bool TTextReplacer::Changes(std::string_view cell) const noexcept {
    if (found_.empty() || cell.size() < found_.size())
        return false;
    if (wholeCell_)
        return cell.size() == found_.size() && At(cell, 0) && cell != replacement_;
    if (!matchCase_ && !finder_.In(cell))
        return false;
    std::size_t at = Next(cell, 0);
    // Each occurrence is replaced by itself only when the replacement is its very bytes.
    for (; at != std::string_view::npos; at = Next(cell, at + found_.size()))
        if (cell.substr(at, found_.size()) != replacement_)
            return true;
    return false;
}

bool TTextReplacer::Replace(std::string_view cell, std::string& result) const {
    // A string of its own keeps `result` untouched when nothing changes, and lets the cell be a
    // view of `result` itself.
    std::string replaced;
    if (!AppendReplaced(cell, replaced))
        return false;
    result = std::move(replaced);
    return true;
}

bool TTextReplacer::AppendReplaced(std::string_view cell, std::string& to) const {
    if (found_.empty() || cell.size() < found_.size())
        return false;
    if (wholeCell_) {
        if (cell.size() != found_.size() || !At(cell, 0) || cell == replacement_)
            return false;
        to += replacement_;
        return true;
    }
    // Most cells hold no such text at all: one vector search says so.
    if (!matchCase_ && !finder_.In(cell))
        return false;
    std::size_t at = Next(cell, 0);
    if (at == std::string_view::npos)
        return false;
    // What `to` held before belongs to earlier cells, so comparing and taking back begin here.
    const std::size_t start = to.size();
    std::size_t kept = 0;
    do {
        to.append(cell.substr(kept, at - kept));
        to.append(replacement_);
        // The search goes on behind the occurrence in the cell, so replaced text is never searched
        // again: "ab" to "abc" in "abab" finds places 0 and 2 and gives "abcabc".
        kept = at + found_.size();
        at = Next(cell, kept);
    } while (at != std::string_view::npos);
    to.append(cell.substr(kept));
    // A text replaced by itself, as the case it already had, changes nothing.
    if (std::string_view(to).substr(start) == cell) {
        // Only this cell's text is taken off again.
        to.resize(start);
        return false;
    }
    return true;
}

} // namespace vcl
