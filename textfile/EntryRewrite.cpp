#include "textfile/EntryRewrite.h"

#include "textfile/ByteSink.h"
#include "textfile/ByteSource.h"
#include "textfile/ErrorNumber.h"
#include "textfile/FollowingFingerprint.h"
#include "textfile/InOutError.h"
#include "textfile/Io.h"
#include "textfile/LockedFile.h"
#include "textfile/SpreadFingerprint.h"
#include "textfile/TemporaryFile.h"
#if defined(_WIN32)
#include "textfile/win32/NameLock.h"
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
        const int count = std::popcount(mask);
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
            const int lines = ReadEntry();
            replacement_.clear();
            if (!decide(place, std::span<const std::string_view>(views_.data(), views_.size()),
                        replacement_))
                return Outcome::Refused;
            fresh_.clear();
            if (!replacement_.empty()) {
                if (replacement_.size() != static_cast<std::size_t>(linesPerEntry_))
                    throw std::invalid_argument("a replacement of another number of lines");
                for (const AnsiString& text : replacement_) {
                    if (!text.empty() && text.front() == kCtrlZ)
                        fresh_ += '\r';
                    fresh_ += text;
                    fresh_ += "\r\n";
                }
            }
            out_.Put(fresh_);
            edits_.Same(entryAt - sameFrom_);
            edits_.Swap(entry_, fresh_);
            sameFrom_ = in_.Offset();
            line_ += lines;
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

    // Reads the entry's lines as they stand into entry_, and their texts as reading gives
    // them, without their CRs, into views_. Returns how many lines it has.
    int ReadEntry() {
        entry_.clear();
        std::vector<std::size_t>& ends = ends_;
        ends.clear();
        for (int i = 0; i < linesPerEntry_; ++i) {
            std::string_view ahead = in_.Peek();
            if (ahead.empty())
                break;
            for (; !ahead.empty(); ahead = in_.Peek()) {
                const auto* lf =
                    static_cast<const char*>(std::memchr(ahead.data(), '\n', ahead.size()));
                const std::size_t take =
                    lf != nullptr ? static_cast<std::size_t>(lf - ahead.data()) + 1 : ahead.size();
                entry_.append(ahead.substr(0, take));
                in_.Skip(take);
                if (lf != nullptr)
                    break;
            }
            ends.push_back(entry_.size());
        }
        texts_.resize(ends.size());
        views_.clear();
        const std::string_view bytes = entry_;
        std::size_t from = 0;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            std::string_view line = bytes.substr(from, ends[i] - from);
            from = ends[i];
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
        return static_cast<int>(ends.size());
    }

    ByteSource& in_;
    ByteSink& out_;
    const int linesPerEntry_;
    FileOffset line_ = 0;
    bool lineStart_ = true;
    // Where the stretch that stays the same began.
    FileOffset sameFrom_ = 0;
    ByteEdits edits_;
    std::string entry_;
    // Where each of the entry's lines ends in entry_.
    std::vector<std::size_t> ends_;
    std::vector<std::string> texts_;
    std::vector<std::string_view> views_;
    std::vector<AnsiString> replacement_;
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
