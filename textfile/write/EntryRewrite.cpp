#include "textfile/write/EntryRewrite.h"

#include "textfile/AnsiString.h"
#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/bytes/ByteSink.h"
#include "textfile/bytes/ByteSource.h"
#include "textfile/fingerprint/FollowingFingerprint.h"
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
#include <stop_token>
#include <system_error>
#include <thread>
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

// Reads a file's entries one after another: their bytes as they stand, and their texts as
// reading gives them.
class EntryReader {
public:
    EntryReader(ByteSource& in, int linesPerEntry) : in_(in), linesPerEntry_(linesPerEntry) {}

    // Every entry of the data, in order, shown to look with its texts; the bytes from a
    // Ctrl-Z where an entry would begin hold none.
    void LookAtAll(const EntryRewrite::Look& look, const std::stop_token& stop = {}) {
        for (std::size_t entry = 1; !stop.stop_requested(); ++entry) {
            const std::string_view ahead = in_.Peek();
            if (ahead.empty() || ahead.front() == kCtrlZ)
                return;
            ReadEntry();
            look(entry, std::span<const std::string_view>(views_.data(), views_.size()));
        }
    }

protected:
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

    // Whether the entry's bytes, whose linesPerEntry lines end at ends_ and hold no lone CR,
    // are what writing their texts gives: each line ends in CR LF, and none after the first
    // begins with a Ctrl-Z. Its texts go into views_ then.
    bool Standing(std::string_view bytes) {
        views_.clear();
        std::size_t from = 0;
        for (const std::size_t end : ends_) {
            if (end - from < 2 || bytes[end - 2] != '\r' || (from > 0 && bytes[from] == kCtrlZ))
                return false;
            views_.push_back(bytes.substr(from, end - 2 - from));
            from = end;
        }
        return true;
    }

    ByteSource& in_;
    const int linesPerEntry_;
    // An entry that lies across two blocks, or cut short by the end of the file.
    std::string entry_;
    // Where each of the entry's lines ends in its bytes.
    std::vector<std::size_t> ends_;
    std::vector<std::string> texts_;
    std::vector<std::string_view> views_;
};

// The one pass over the file: every byte goes on as it is, but the entries at the places.
class EntryPass : private EntryReader {
public:
    EntryPass(ByteSource& in, ByteSink& out, int linesPerEntry)
        : EntryReader(in, linesPerEntry), out_(out) {}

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
                if (replacement_.size() % static_cast<std::size_t>(linesPerEntry_) != 0)
                    throw std::invalid_argument("a replacement of part of an entry");
                // Sized first and then copied into: a million entries make no appends.
                std::size_t size = 0;
                for (const std::string_view text : replacement_)
                    size += text.size() + 2 + (!text.empty() && text.front() == kCtrlZ ? 1 : 0);
                fresh_.resize(size);
                char* at = fresh_.data();
                for (const std::string_view text : replacement_) {
                    if (!text.empty() && text.front() == kCtrlZ)
                        *at++ = '\r';
                    if (!text.empty())
                        std::memcpy(at, text.data(), text.size());
                    at += text.size();
                    *at++ = '\r';
                    *at++ = '\n';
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

    // Every entry of the data, written anew as reading gives it or left out.
    void Sift(const EntryRewrite::Keep& keep) {
        std::size_t entry = 0;
        // Entries kept as they stand, one after another in the source's block, not yet put.
        const char* runAt = nullptr;
        std::size_t runLength = 0;
        const auto putRun = [&] {
            if (runLength > 0)
                out_.Put(std::string_view(runAt, runLength));
            runLength = 0;
        };
        for (;;) {
            // A new block goes where the run's bytes lie.
            if (in_.BlockUsedUp())
                putRun();
            const std::string_view ahead = in_.Peek();
            if (ahead.empty() || ahead.front() == kCtrlZ)
                break;
            ++entry;
            const FileOffset entryAt = in_.Offset();
            bool loneCr = false;
            std::string_view bytes;
            bool standing = false;
            if (FindLineEnds(ahead, linesPerEntry_, ends_, loneCr)) {
                bytes = ahead.substr(0, ends_.back());
                in_.Skip(bytes.size());
                standing = !loneCr && Standing(bytes);
                if (!standing)
                    MakeViews(bytes);
            } else {
                putRun();
                bytes = ReadEntry();
            }
            const bool kept =
                keep(entry, std::span<const std::string_view>(views_.data(), views_.size()));
            if (kept && standing) {
                if (runLength > 0 && runAt + runLength == bytes.data()) {
                    runLength += bytes.size();
                } else {
                    putRun();
                    runAt = bytes.data();
                    runLength = bytes.size();
                }
                continue;
            }
            putRun();
            edits_.Same(entryAt - sameFrom_);
            if (kept)
                WriteAnew(bytes);
            else
                edits_.Swap(bytes, {});
            sameFrom_ = in_.Offset();
        }
        putRun();
        for (std::string_view rest = in_.Peek(); !rest.empty(); rest = in_.Peek()) {
            out_.Put(rest);
            in_.Skip(rest.size());
        }
        edits_.Same(in_.Offset() - sameFrom_);
        out_.Flush();
    }

    ByteEdits TakeEdits() noexcept { return std::move(edits_); }

private:
    // Writes the entry's lines, whose texts are in views_, as WriteLn writes them, with as
    // many empty lines as it lacks; and tells the edits how each line stands to the old one.
    void WriteAnew(std::string_view bytes) {
        std::size_t from = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(linesPerEntry_); ++i) {
            std::string_view old;
            std::string_view text;
            if (i < ends_.size()) {
                old = bytes.substr(from, ends_[i] - from);
                from = ends_[i];
                text = views_[i];
            }
            const bool guard = !text.empty() && text.front() == kCtrlZ;
            fresh_.clear();
            if (guard)
                fresh_ += '\r';
            fresh_.append(text).append("\r\n");
            out_.Put(fresh_);
            if (old == fresh_)
                edits_.Same(static_cast<FileOffset>(old.size()));
            else if (!guard && old.size() == text.size() + 1 && old.back() == '\n' &&
                     old.starts_with(text))
                edits_.Relined(static_cast<FileOffset>(old.size()), 1);
            else
                edits_.Swap(old, fresh_);
        }
    }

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
            std::size_t upTo = NextCtrlZ(ahead);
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

    // Where in ahead, the source's bytes from its offset on, the next Ctrl-Z lies, or its size.
    // Each byte is searched once, so that many places in one block cost one search of it, not
    // one each.
    std::size_t NextCtrlZ(std::string_view ahead) noexcept {
        const FileOffset at = in_.Offset();
        const FileOffset end = at + static_cast<FileOffset>(ahead.size());
        if (ctrlZAt_ < at) {
            const FileOffset from = std::max(at, searchedTo_);
            if (from >= end)
                return ahead.size();
            const char* const start = ahead.data() + (from - at);
            const auto* found = static_cast<const char*>(
                std::memchr(start, kCtrlZ, static_cast<std::size_t>(end - from)));
            if (found == nullptr) {
                searchedTo_ = end;
                return ahead.size();
            }
            ctrlZAt_ = at + (found - ahead.data());
            searchedTo_ = ctrlZAt_ + 1;
        }
        return static_cast<std::size_t>(std::min(ctrlZAt_, end) - at);
    }

    ByteSink& out_;
    FileOffset line_ = 0;
    bool lineStart_ = true;
    // The next Ctrl-Z found, and how far the bytes were searched for one.
    FileOffset ctrlZAt_ = -1;
    FileOffset searchedTo_ = 0;
    // Where the stretch that stays the same began.
    FileOffset sameFrom_ = 0;
    ByteEdits edits_;
    std::vector<std::string_view> replacement_;
    std::string fresh_;
};

// Opens the file with the exclusive lock, runs the pass from it into a new file, and lets the
// new file take the name: nothing when the file is missing or the pass wrote nothing.
// Shows look every entry of the old file; a failure to read ends the looking, not the rewrite.
void LookAtOld(NativeHandle fd, FileOffset size, int linesPerEntry, const EntryRewrite::Look& look,
               const std::stop_token& stop = {}) noexcept {
    try {
        ByteSource in(fd, size);
        EntryReader(in, linesPerEntry).LookAtAll(look, stop);
    } catch (...) {
        // The caller counts the entries it saw.
    }
}

template <typename Pass>
std::optional<Change> Rewrite(const std::string& name, int linesPerEntry, Pass&& pass,
                              const EntryRewrite::Look* look = nullptr) {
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
    // an offset, so there the file is read back while it goes to disk instead. The old file
    // is hashed only once the change is taken back (see Change::Rewritten).
    std::unique_ptr<FollowingFingerprint> following;
#if !defined(_WIN32)
    try {
        following = std::make_unique<FollowingFingerprint>(temporary.Fd());
    } catch (const std::system_error&) {
        // No thread to be had: read back before the rename, which is only slower.
    }
#endif

    // The old file's entries are looked at beside the pass, reading the file on their own;
    // declared after the old file, so that the looking stops before that closes.
    std::jthread looking;
    if (look != nullptr) {
        try {
            looking = std::jthread([&old, linesPerEntry, look](const std::stop_token& stop) {
                LookAtOld(old.Fd(), old.Size(), linesPerEntry, *look, stop);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the looking follows the pass, which is only slower.
        }
    }

    ByteEdits edits;
    {
        ByteSource in(old.Fd(), old.Size());
        ByteSink out(temporary.Fd(), following.get());
        EntryPass entries(in, out, linesPerEntry);
        if (!pass(entries))
            return std::nullopt;
        edits = entries.TakeEdits();
    }
    if (look != nullptr && !looking.joinable())
        LookAtOld(old.Fd(), old.Size(), linesPerEntry, *look);

    Change::Fingerprint after;
    if (following) {
        // The last bytes are hashed while the new file goes to disk.
        io::Sync(temporary.Fd());
        after = following->Finish();
    } else {
        std::exception_ptr syncFailure;
        after = Fingerprint::While(
            temporary.Fd(), [&temporary] { io::Sync(temporary.Fd()); }, syncFailure);
        if (syncFailure)
            std::rethrow_exception(syncFailure);
    }
    if (looking.joinable())
        looking.join();
#if defined(_WIN32)
    // Windows renames over no file that is still open: the old one is let go first, and the
    // name's lock keeps our other openings off it until the new file has the name.
    win32::NameLock nameLock;
    if (const int error = win32::NameLock::Take(folder.Get(), base, nameLock); error != 0)
        throw EInOutError(error);
    old = LockedFile();
#endif
    temporary.Replace(base);
    return Change::Rewritten(after, std::move(edits));
}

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
    return Rewrite(name, linesPerEntry,
                   [&](EntryPass& pass) { return pass.Run(places, decide) == Outcome::Written; });
}

std::optional<Change> EntryRewrite::Run(const std::string& name, int linesPerEntry,
                                        std::span<const std::size_t> places, const Decide& decide,
                                        const Look& look) {
    if (linesPerEntry <= 0)
        throw std::invalid_argument("an entry has lines");
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i] == 0 || (i > 0 && places[i] <= places[i - 1]))
            throw std::invalid_argument("places count from 1 and increase");
    if (places.empty())
        return std::nullopt;
    return Rewrite(
        name, linesPerEntry,
        [&](EntryPass& pass) { return pass.Run(places, decide) == Outcome::Written; }, &look);
}

std::optional<Change> EntryRewrite::Sift(const std::string& name, int linesPerEntry,
                                         const Keep& keep) {
    if (linesPerEntry <= 0)
        throw std::invalid_argument("an entry has lines");
    return Rewrite(name, linesPerEntry, [&](EntryPass& pass) {
        pass.Sift(keep);
        return true;
    });
}

} // namespace textfile
