#include "textfile/write/EntryRewrite.h"

#include "textfile/AnsiString.h"
#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/bytes/ByteSink.h"
#include "textfile/bytes/ByteSource.h"
#include "textfile/fingerprint/FollowingFingerprint.h"
#include "textfile/fingerprint/SpreadFingerprint.h"
#include "textfile/io/Io.h"
#include "textfile/io/LockedFile.h"
#include "textfile/io/TemporaryFile.h"
#if defined(_WIN32)
#include "textfile/io/win32/NameLock.h"
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textfile {

namespace {

enum class Outcome : std::uint8_t { Written, Refused, PastEnd };

#if defined(__SSE2__)
// The bits set in a mask of sixteen; std::popcount is a library call where the target has no
// instruction for it.
int CountBits(unsigned mask) noexcept {
#if defined(__POPCNT__)
    return std::popcount(mask);
#else
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return static_cast<int>((mask + (mask >> 8)) & 0x1Fu);
#endif
}
#endif

// Where the wanted-th LF of bytes ends, or their end; found counts the LFs passed.
std::size_t PastLineEnds(std::string_view bytes, FileOffset wanted, FileOffset& found) noexcept {
    const char* const at = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i)), lf)));
        const int count = CountBits(mask);
        if (found + count < wanted) {
            found += count;
            continue;
        }
        for (;; mask &= mask - 1)
            if (++found == wanted)
                return i + static_cast<std::size_t>(std::countr_zero(mask)) + 1;
    }
#endif
    for (; i < size; ++i)
        if (at[i] == '\n' && ++found == wanted)
            return i + 1;
    return size;
}

// Where each of the first count lines of bytes ends, past its LF, into ends, and whether
// they hold a CR that no LF follows; false when bytes end before the count-th LF.
bool FindLineEnds(std::string_view bytes, int count, std::vector<std::size_t>& ends, bool& loneCr) {
    const char* const at = bytes.data();
    const std::size_t size = bytes.size();
    ends.clear();
    loneCr = false;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    // One byte more than the block is looked at: the one after its last.
    for (; i + 17 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + 1));
        auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        const auto lone = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(block, cr))));
        for (; lfs != 0; lfs &= lfs - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(lfs));
            ends.push_back(i + bit + 1);
            if (static_cast<int>(ends.size()) == count) {
                // Only the CRs before this LF belong to the lines.
                loneCr = loneCr || (lone & ((1u << bit) - 1)) != 0;
                return true;
            }
        }
        loneCr = loneCr || lone != 0;
    }
#endif
    for (; i < size; ++i) {
        if (at[i] == '\n') {
            ends.push_back(i + 1);
            if (static_cast<int>(ends.size()) == count)
                return true;
        } else if (at[i] == '\r' && (i + 1 == size || at[i + 1] != '\n')) {
            loneCr = true;
        }
    }
    return false;
}

// The one pass over the file: every byte goes on as it is, but the entries at the places.
class EntryPass {
public:
    EntryPass(ByteSource& in, ByteSink& out, int linesPerEntry)
        : in_(in), out_(out), linesPerEntry_(linesPerEntry) {}

    Outcome Run(std::span<const std::size_t> places, const EntryRewrite::Decide& decide) {
        for (const std::size_t place : places) {
            if (!PassLinesTo(static_cast<FileOffset>(place - 1) * linesPerEntry_))
                return Outcome::PastEnd;
            const std::string_view ahead = in_.Peek();
            if (ahead.empty() || ahead.front() == kCtrlZ)
                return Outcome::PastEnd;
            const FileOffset entryAt = in_.Offset();
            const std::string_view entry = ReadEntry();
            replacement_.clear();
            if (!decide(place, std::span<const std::string_view>(views_.data(), views_.size()),
                        replacement_))
                return Outcome::Refused;
            fresh_.clear();
            if (!replacement_.empty()) {
                if (replacement_.size() != static_cast<std::size_t>(linesPerEntry_))
                    throw std::invalid_argument("a replacement of another number of lines");
                for (const std::string_view text : replacement_) {
                    if (!text.empty() && text.front() == kCtrlZ)
                        fresh_ += '\r';
                    fresh_ += text;
                    fresh_ += "\r\n";
                }
            }
            out_.Put(fresh_);
            edits_.Same(entryAt - sameFrom_);
            edits_.Swap(entry, fresh_);
            sameFrom_ = in_.Offset();
            line_ += static_cast<FileOffset>(ends_.size());
        }
        for (std::string_view rest = in_.Peek(); !rest.empty(); rest = in_.Peek()) {
            out_.Put(rest);
            in_.Skip(rest.size());
        }
        edits_.Same(in_.Offset() - sameFrom_);
        out_.Flush();
        return Outcome::Written;
    }

    ByteEdits TakeEdits() noexcept { return std::move(edits_); }

private:
    // Copies the lines up to the start of line target on; false when the data ends before,
    // at the end of the file or at a Ctrl-Z where an entry would begin.
    bool PassLinesTo(FileOffset target) {
        while (line_ < target) {
            const std::string_view ahead = in_.Peek();
            if (ahead.empty())
                return false;
            if (lineStart_ && line_ % linesPerEntry_ == 0 && ahead.front() == kCtrlZ)
                return false;
            // The lines before the next Ctrl-Z go by in bulk; a Ctrl-Z that begins no entry
            // is an ordinary byte.
            const auto* ctrlZ =
                static_cast<const char*>(std::memchr(ahead.data(), kCtrlZ, ahead.size()));
            std::size_t upTo =
                ctrlZ != nullptr ? static_cast<std::size_t>(ctrlZ - ahead.data()) : ahead.size();
            if (upTo == 0)
                upTo = 1;
            FileOffset found = 0;
            const std::size_t took = PastLineEnds(ahead.substr(0, upTo), target - line_, found);
            out_.Put(ahead.substr(0, took));
            lineStart_ = ahead[took - 1] == '\n';
            in_.Skip(took);
            line_ += found;
        }
        return true;
    }

    // Reads the entry's lines as they stand, and their texts as reading gives them, without
    // their CRs, into views_; ends_ says where each line ends. The bytes are a view into the
    // source's block where they lie within it, which holds until the next Peek; else a copy.
    std::string_view ReadEntry() {
        const std::string_view ahead = in_.Peek();
        bool loneCr = false;
        if (FindLineEnds(ahead, linesPerEntry_, ends_, loneCr)) {
            const std::string_view bytes = ahead.substr(0, ends_.back());
            in_.Skip(bytes.size());
            if (loneCr) {
                MakeViews(bytes);
                return bytes;
            }
            // Each line ends in CR LF or an LF alone: its text is the bytes before.
            views_.clear();
            std::size_t from = 0;
            for (const std::size_t end : ends_) {
                std::string_view line = bytes.substr(from, end - 1 - from);
                from = end;
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                views_.push_back(line);
            }
            return bytes;
        }
        entry_.clear();
        ends_.clear();
        for (int i = 0; i < linesPerEntry_; ++i) {
            std::string_view rest = in_.Peek();
            if (rest.empty())
                break;
            for (; !rest.empty(); rest = in_.Peek()) {
                const auto* lf =
                    static_cast<const char*>(std::memchr(rest.data(), '\n', rest.size()));
                const std::size_t take =
                    lf != nullptr ? static_cast<std::size_t>(lf - rest.data()) + 1 : rest.size();
                entry_.append(rest.substr(0, take));
                in_.Skip(take);
                if (lf != nullptr)
                    break;
            }
            ends_.push_back(entry_.size());
        }
        MakeViews(entry_);
        return entry_;
    }

    // The texts of the lines of bytes that end at ends_, as reading gives them, into views_.
    void MakeViews(std::string_view bytes) {
        texts_.resize(ends_.size());
        views_.clear();
        std::size_t from = 0;
        for (std::size_t i = 0; i < ends_.size(); ++i) {
            std::string_view line = bytes.substr(from, ends_[i] - from);
            from = ends_[i];
            if (!line.empty() && line.back() == '\n')
                line.remove_suffix(1);
            // Most lines end in CR LF or an LF alone, and read as the bytes before: a view.
            const std::size_t cr = line.find('\r');
            if (cr == std::string_view::npos || cr + 1 == line.size()) {
                views_.push_back(line.substr(0, cr));
                continue;
            }
            // A lone CR reads as nothing.
            std::string& text = texts_[i];
            text.clear();
            for (std::size_t at = 0; at < line.size();) {
                const std::size_t next = std::min(line.find('\r', at), line.size());
                text.append(line.substr(at, next - at));
                at = next + 1;
            }
            views_.emplace_back(text);
        }
    }

    ByteSource& in_;
    ByteSink& out_;
    const int linesPerEntry_;
    FileOffset line_ = 0;
    bool lineStart_ = true;
    // Where the stretch that stays the same began.
    FileOffset sameFrom_ = 0;
    ByteEdits edits_;
    // An entry that lies across two blocks, or cut short by the end of the file.
    std::string entry_;
    // Where each of the entry's lines ends in its bytes.
    std::vector<std::size_t> ends_;
    std::vector<std::string> texts_;
    std::vector<std::string_view> views_;
    std::vector<std::string_view> replacement_;
    std::string fresh_;
};

} // namespace

std::optional<Change> EntryRewrite::Run(const std::string& name, int linesPerEntry,
                                        std::span<const std::size_t> places, const Decide& decide) {
    if (linesPerEntry <= 0)
        throw std::invalid_argument("an entry has lines");
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i] == 0 || (i > 0 && places[i] <= places[i - 1]))
            throw std::invalid_argument("places count from 1 and increase");
    if (places.empty())
        return std::nullopt;

    std::string base;
    const FileDescriptor folder = io::OpenFolderOf(name, base);
    LockedFile old;
    if (const int error =
            LockedFile::Open(folder.Get(), base, O_RDWR, LockedFile::Lock::Exclusive, old);
        error != 0) {
        if (error == ErrorNumber::FileNotFound)
            return std::nullopt;
        throw EInOutError(error);
    }
    TemporaryFile::RemoveLeftOvers(folder.Get(), base);
    TemporaryFile temporary = TemporaryFile::Create(folder.Get(), base, old.Permissions());
    // What the new file holds is hashed behind the writing; declared after the new file, so
    // that it stops before that closes. A Windows handle's position moves with every read at
    // an offset, so there the file is read back while it goes to disk instead.
    std::unique_ptr<FollowingFingerprint> following;
#if !defined(_WIN32)
    try {
        following = std::make_unique<FollowingFingerprint>(temporary.Fd());
    } catch (const std::system_error&) {
        // No thread to be had: read back before the rename, which is only slower.
    }
#endif

    // The old file is hashed on other threads while the pass reads it.
    Outcome outcome = Outcome::Refused;
    ByteEdits edits;
    std::exception_ptr failure;
    const Change::Fingerprint before = SpreadFingerprint::While(
        old.Fd(), old.Size(),
        [&] {
            ByteSource in(old.Fd(), old.Size());
            ByteSink out(temporary.Fd(), following.get());
            EntryPass pass(in, out, linesPerEntry);
            outcome = pass.Run(places, decide);
            edits = pass.TakeEdits();
        },
        failure);
    if (failure)
        std::rethrow_exception(failure);
    if (outcome != Outcome::Written)
        return std::nullopt;

    Change::Fingerprint after;
    if (following) {
        after = following->Finish();
    } else {
        std::exception_ptr syncFailure;
        after = Fingerprint::While(
            temporary.Fd(), [&temporary] { io::Sync(temporary.Fd()); }, syncFailure);
        if (syncFailure)
            std::rethrow_exception(syncFailure);
    }
#if defined(_WIN32)
    // Windows renames over no file that is still open: the old one is let go first, and the
    // name's lock keeps our other openings off it until the new file has the name.
    win32::NameLock nameLock;
    if (const int error = win32::NameLock::Take(folder.Get(), base, nameLock); error != 0)
        throw EInOutError(error);
    old = LockedFile();
#endif
    temporary.Replace(base);
    return Change::Rewritten(before, after, std::move(edits));
}

} // namespace textfile
