/*
 * Matches written lines against the old file in one forward pass and records the outcome as edits
 * in file order. Line pulls old lines through NextOld, collecting mismatches in passed_ until one
 * matches; Kept then lengthens a run of unchanged lines, which EndRun moves into edits_ before a
 * Swap is added. Finish adds the leftovers and the tail, then moves edits_ out, so it must come
 * last and only once.
 */
#include "textfile/write/LineMerge.h"

#include <cstring>
#include <utility>

namespace textfile {

namespace {

// Whether the old line, without its line end, reads as the written one: every CR in either
// is dropped when it is read.
bool ReadsAs(std::string_view old, std::string_view written) noexcept {
    if (!old.empty() && old.back() == '\n')
        old.remove_suffix(1);
    std::size_t i = 0;
    std::size_t j = 0;
    // CRs are skipped on both sides before each comparison, so old "a\rb\r\n" and written "ab" run
    // out together and match.
    for (;;) {
        while (i < old.size() && old[i] == '\r')
            ++i;
        while (j < written.size() && written[j] == '\r')
            ++j;
        if (i == old.size() || j == written.size())
            return i == old.size() && j == written.size();
        if (old[i++] != written[j++])
            return false;
    }
}

} // namespace

LineMerge::LineMerge(NativeHandle fd, FileOffset begin, FileOffset end) : old_(fd, end, begin) {
    edits_.Same(begin);
}

bool LineMerge::NextOld(std::string_view& line) {
    std::string_view ahead = old_.Peek();
    if (ahead.empty())
        return false;
    const auto* lf = static_cast<const char*>(std::memchr(ahead.data(), '\n', ahead.size()));
    if (lf != nullptr) {
        line = ahead.substr(0, static_cast<std::size_t>(lf - ahead.data()) + 1);
        old_.Skip(line.size());
        return true;
    }
    // No LF in this block, so its bytes are copied before the next Peek; a last line without an LF
    // is returned this way too.
    across_.assign(ahead);
    old_.Skip(ahead.size());
    for (ahead = old_.Peek(); !ahead.empty(); ahead = old_.Peek()) {
        lf = static_cast<const char*>(std::memchr(ahead.data(), '\n', ahead.size()));
        const std::size_t take =
            lf != nullptr ? static_cast<std::size_t>(lf - ahead.data()) + 1 : ahead.size();
        across_.append(ahead.substr(0, take));
        old_.Skip(take);
        if (lf != nullptr)
            break;
    }
    line = across_;
    return true;
}

void LineMerge::Line(std::string_view written) {
    std::string_view old;
    while (!ended_ && NextOld(old)) {
        // The common lines first, compared as they stand.
        const bool same =
            old.size() == written.size() + 2 && old.ends_with("\r\n") && old.starts_with(written);
        const bool relined = !same && old.size() == written.size() + 1 && old.back() == '\n' &&
                             old.starts_with(written) &&
                             written.find('\r') == std::string_view::npos;
        if (!same && !relined && !ReadsAs(old, written)) {
            passed_.append(old);
            continue;
        }
        // With old lines A, B, C and only A, C written, B waits here when C is found: EndRun
        // records A's 3 bytes as the same, then B's 3 go as a removal.
        if (!passed_.empty()) {
            EndRun();
            edits_.Swap(passed_, {});
            passed_.clear();
        }
        if (same || relined) {
            Kept(relined, static_cast<FileOffset>(old.size()));
        } else {
            EndRun();
            fresh_.assign(written).append("\r\n");
            edits_.Swap(old, fresh_);
        }
        return;
    }
    // Found nowhere ahead: every old line left is in passed_, and goes with the Finish.
    EndRun();
    ended_ = true;
    fresh_.assign(written).append("\r\n");
    edits_.Swap({}, fresh_);
}

void LineMerge::Kept(bool relined, FileOffset length) {
    if (relined) {
        // EndRun puts same before relined, so a run of the other kind is closed first, or their
        // order would be lost.
        if (same_ > 0)
            EndRun();
        relinedLength_ += length;
        ++relinedLines_;
        return;
    }
    if (relinedLines_ > 0)
        EndRun();
    same_ += length;
}

void LineMerge::EndRun() {
    edits_.Same(same_);
    edits_.Relined(relinedLength_, relinedLines_);
    same_ = 0;
    relinedLength_ = 0;
    relinedLines_ = 0;
}

ByteEdits LineMerge::Finish(FileOffset tail) {
    EndRun();
    // After a failed search this loop ends at once, as passed_ already holds the rest.
    for (std::string_view old; NextOld(old);)
        passed_.append(old);
    edits_.Swap(passed_, {});
    passed_.clear();
    edits_.Same(tail);
    return std::move(edits_);
}

} // namespace textfile
