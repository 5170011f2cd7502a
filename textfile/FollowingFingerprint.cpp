#include "textfile/FollowingFingerprint.h"

#include "textfile/Io.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace textfile {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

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
        const auto chunk = std::make_unique_for_overwrite<char[]>(kChunk);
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
                auto wanted = kChunk;
                if (!last)
                    wanted = static_cast<std::size_t>(
                        std::min(until - done, static_cast<FileOffset>(kChunk)));
                const std::size_t got = io::ReadAt(fd_, chunk.get(), wanted, done);
                if (got == 0)
                    break;
                hash.Update(std::string_view(chunk.get(), got));
                // The disk takes what is hashed while the writer goes on, so that the flush
                // at the end finds little left to write.
                io::StartWriteBack(fd_, done, static_cast<FileOffset>(got));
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
