#pragma once

#include "textfile/NativeHandle.h"
#include "textfile/read/LineChunk.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace textfile {

// Reads a large file's chunks, and finds their line ends, on a thread of its own a few chunks
// ahead of the reader, so that reading and copying lines out never waits for the system.
class ReadAhead {
public:
    // Starts reading fd, which must stay open as long as this object. Raises std::system_error
    // when no thread can be started.
    ReadAhead(NativeHandle fd, std::size_t chunkSize);
    // Stops the thread, even in the middle of a file.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next chunk; the one returned before is given back and must no longer be used. A
    // chunk of size 0 is the end of the file. Raises EInOutError when the read failed.
    const LineChunk& Next();

private:
    void Run() noexcept;

    NativeHandle fd_;
    // The chunk the reader holds, the ones read and waiting for it, and room for the thread to
    // read the next.
    static constexpr std::size_t kSlots = 4;
    struct Slot {
        LineChunk chunk;
        // The number of the read's failure, or 0.
        int error = 0;
    };
    std::vector<Slot> slots_;
    LineChunk ended_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Chunks read by the thread, and handed to the reader.
    std::size_t read_ = 0;
    std::size_t handed_ = 0;
    // The thread has read its last chunk: the end, or a failure.
    bool finished_ = false;
    bool stopping_ = false;

    // Last, so that it starts once everything above is in place.
    std::thread thread_;
};

} // namespace textfile
