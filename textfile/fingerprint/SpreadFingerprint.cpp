#include "textfile/fingerprint/SpreadFingerprint.h"

#include "textfile/fingerprint/Blake2b.h"
#include "textfile/io/Io.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace textfile {

namespace {

constexpr FileOffset kSegment = FileOffset{1} << 20;
// Read in pieces on the thread's stack: a buffer from the heap would stay in that thread's
// malloc arena once the thread is gone, a megabyte for each thread of each rewrite.
constexpr std::size_t kPiece = std::size_t{256} << 10;
// More threads than this only wait for the disk or the memory bus.
constexpr unsigned kMostThreads = 8;

// Segments are taken one after another by whichever thread is free.
class Segments {
public:
    Segments(NativeHandle fd, FileOffset size)
        : fd_(fd), size_(size),
          digests_(static_cast<std::size_t>((size + kSegment - 1) / kSegment)),
          lengths_(digests_.size()) {}

    [[nodiscard]] std::size_t Count() const noexcept { return digests_.size(); }

    // Hashes segments until none is left; the first failure stops every thread.
    void Work() noexcept {
        try {
            std::array<char, kPiece> piece;
            for (;;) {
                const std::size_t index = next_.fetch_add(1);
                if (index >= digests_.size() || failed_.load())
                    return;
                const FileOffset begin = static_cast<FileOffset>(index) * kSegment;
                const FileOffset end = std::min(begin + kSegment, size_);
                Blake2b hash;
                FileOffset at = begin;
                while (at < end) {
                    const std::size_t got = io::ReadAt(
                        fd_, piece.data(),
                        static_cast<std::size_t>(std::min(end - at, FileOffset{kPiece})), at);
                    if (got == 0)
                        break;
                    hash.Update(std::string_view(piece.data(), got));
                    at += static_cast<FileOffset>(got);
                }
                digests_[index] = hash.Final();
                lengths_[index] = at - begin;
            }
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            failed_.store(true);
        }
    }

    Fingerprint Result() const {
        if (failure_)
            std::rethrow_exception(failure_);
        // A file that ended early is only as long as its bytes up to the first short
        // segment; what came after that cannot have been read.
        Fingerprint print;
        Blake2b hash;
        for (std::size_t i = 0; i < digests_.size(); ++i) {
            hash.Update(std::string_view(reinterpret_cast<const char*>(digests_[i].data()),
                                         digests_[i].size()));
            print.size += lengths_[i];
            if (lengths_[i] < kSegment)
                break;
        }
        print.digest = hash.Final();
        return print;
    }

private:
    NativeHandle fd_;
    FileOffset size_;
    std::vector<Blake2b::Digest> digests_;
    std::vector<FileOffset> lengths_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::exception_ptr failure_;
};

unsigned ThreadsFor(std::size_t segments) {
    const unsigned cores = io::UsableCores();
    return static_cast<unsigned>(std::min<std::size_t>(segments, std::min(cores, kMostThreads)));
}

} // namespace

Fingerprint SpreadFingerprint::Of(NativeHandle fd, FileOffset size) {
    Segments segments(fd, size);
    {
        std::vector<std::jthread> helpers;
        try {
            for (unsigned i = 1; i < ThreadsFor(segments.Count()); ++i)
                helpers.emplace_back([&segments] { segments.Work(); });
        } catch (const std::system_error&) {
            // Fewer threads than hoped, or none but this one: only slower.
        }
        segments.Work();
    }
    return segments.Result();
}

Fingerprint SpreadFingerprint::While(NativeHandle fd, FileOffset size,
                                     const std::function<void()>& work,
                                     std::exception_ptr& workFailure) {
    const auto run = [&work, &workFailure] {
        try {
            work();
        } catch (...) {
            workFailure = std::current_exception();
        }
    };
    Segments segments(fd, size);
    {
        std::vector<std::jthread> helpers;
        try {
            for (unsigned i = 0; i < ThreadsFor(segments.Count()); ++i)
                helpers.emplace_back([&segments] { segments.Work(); });
        } catch (const std::system_error&) {
        }
        run();
        // Whatever no thread could take is hashed here once the work is done.
        segments.Work();
    }
    return segments.Result();
}

} // namespace textfile
