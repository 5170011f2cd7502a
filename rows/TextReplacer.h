#pragma once

#include "rows/TextFinder.h"

#include <string>
#include <string_view>

namespace vcl {

// A text replaced by another within a cell's text, taken literally: every occurrence, from the
// left and never overlapping, or only a cell that is the text as a whole. Letters are compared
// without regard to case (CaseFolding, Ё among them) unless the case must match.
class TTextReplacer {
public:
    TTextReplacer(std::string_view found, std::string_view replacement, bool matchCase,
                  bool wholeCell);

    // The empty text is in no cell, so it replaces nothing.
    bool Empty() const noexcept { return found_.empty(); }

    // Writes the cell's text with the replacements into `result` and says whether that differs
    // from the cell's text; when it does not, `result` is left as it was, and a cell without
    // the text costs one search of it.
    bool Replace(std::string_view cell, std::string& result) const;
    // The same, but appends the new text to `to`, so that one buffer serves many cells; when
    // the cell does not change, `to` is left as it was.
    bool AppendReplaced(std::string_view cell, std::string& to) const;
    // Whether Replace would change the cell, without making the new text.
    bool Changes(std::string_view cell) const noexcept;

private:
    // Whether the text stands in the cell at `at`, whose bytes from there are enough for it.
    bool At(std::string_view cell, std::size_t at) const noexcept;
    // The next place from `from` on where the text stands, or npos.
    std::size_t Next(std::string_view cell, std::size_t from) const noexcept;

    std::string found_; // folded to lower case unless the case must match
    std::string replacement_;
    bool matchCase_;
    bool wholeCell_;
    TTextFinder finder_; // a quick no for most cells, sixteen bytes at a time
};

} // namespace vcl
