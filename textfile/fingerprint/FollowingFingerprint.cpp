#include "textfile/fingerprint/FollowingFingerprint.h"

#include "textfile/io/Io.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace textfile {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
// What is written is read back in pieces on the thread's stack: a buffer from the heap would
// stay in this thread's malloc arena once the thread is gone, a megabyte for each rewrite.
constexpr std::size_t kPiece = std::size_t{256} << 10;

} // namespace

FollowingFingerprint::FollowingFingerprint(NativeHandle fd)
    : fd_(fd), thread_([this] { Follow(); }) {}

FollowingFingerprint::~FollowingFingerprint() {
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    more_.notify_all();
    thread_.join();
}

void FollowingFingerprint::Written(FileOffset end) noexcept {
    {
        const std::lock_guard lock(mutex_);
        written_ = end;
    }
    more_.notify_all();
}

Fingerprint FollowingFingerprint::Finish() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    more_.notify_all();
    thread_.join();
    if (failure_)
        std::rethrow_exception(failure_);
    return print_;
}

void FollowingFingerprint::Follow() noexcept {
    try {
        std::array<char, kPiece> piece;
        Blake2b hash;
        FileOffset done = 0;
        for (;;) {
            FileOffset until = 0;
            bool last = false;
            {
                std::unique_lock lock(mutex_);
                // A chunk's worth at a time, or whatever is left at the end.
                more_.wait(lock, [&] {
                    return stopping_ || finished_ ||
                           written_ - done >= static_cast<FileOffset>(kChunk);
                });
                if (stopping_)
                    return;
                until = written_;
                last = finished_;
            }
            // Once the writer is done, on to the end of the file, whatever it told.
            while (last || done < until) {
                auto wanted = kPiece;
                if (!last)
                    wanted = static_cast<std::size_t>(
                        std::min(until - done, static_cast<FileOffset>(kPiece)));
                const std::size_t got = io::ReadAt(fd_, piece.data(), wanted, done);
                if (got == 0)
                    break;
                hash.Update(std::string_view(piece.data(), got));
                done += static_cast<FileOffset>(got);
            }
            if (last) {
                print_ = Fingerprint{done, hash.Final()};
                return;
            }
        }
    } catch (...) {
        failure_ = std::current_exception();
    }
}

} // namespace textfile
