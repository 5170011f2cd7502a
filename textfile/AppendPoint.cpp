/*
 * Finds where new entries can be added to a text file whose entries have a fixed number of lines.
 * It reads the file from the start in chunks, carrying the line count and the entry-start flag
 * from one chunk to the next. A Ctrl-Z at an entry start ends the search there; otherwise the
 * point is the end of what was read, with the line ends that complete the last entry.
 */
#include "textfile/AppendPoint.h"

#include "textfile/ByteScan.h"
#include "textfile/Io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace textfile {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr char kCtrlZ = 26;

} // namespace

AppendPoint AppendPoint::Find(int fd, off_t size, int linesPerEntry) {
    const auto perEntry = static_cast<std::uint64_t>(std::max(linesPerEntry, 1));
    AppendPoint point;
    if (size <= 0)
        return point;

    const auto chunkSize = std::min(static_cast<std::size_t>(size), kChunk);
    const auto chunk = std::make_unique_for_overwrite<char[]>(chunkSize);
    std::uint64_t lineEnds = 0;
    // Offset 0 is where the first entry begins.
    bool atEntryStart = true;
    // Starts as LF so that a first read returning nothing asks for no mending.
    char last = '\n';
    off_t offset = 0;
    while (offset < size) {
        const auto wanted =
            static_cast<std::size_t>(std::min(size - offset, static_cast<off_t>(chunkSize)));
        const std::size_t got = io::ReadAt(fd, chunk.get(), wanted, offset);
        if (got == 0)
            break;
        const char* const begin = chunk.get();
        const char* const end = begin + got;
        if (std::memchr(begin, kCtrlZ, got) == nullptr) {
            // The usual chunk: no Ctrl-Z, so only the number of lines matters.
            lineEnds += ByteScan::CountLf(begin, got);
            atEntryStart = end[-1] == '\n' && lineEnds % perEntry == 0;
        } else {
            const char* p = begin;
            for (;;) {
                // When an LF is the chunk's last byte, p equals end and the flag stays set for the
                // next chunk's first byte.
                if (atEntryStart && p < end) {
                    if (*p == kCtrlZ) {
                        point.offset_ = offset + (p - begin);
                        point.insideFile_ = true;
                        return point;
                    }
                    // Past its first byte, an entry may hold Ctrl-Z as plain data.
                    atEntryStart = false;
                }
                const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
                if (lf == nullptr)
                    break;
                p = static_cast<const char*>(lf) + 1;
                ++lineEnds;
                atEntryStart = lineEnds % perEntry == 0;
            }
        }
        last = end[-1];
        offset += static_cast<off_t>(got);
    }

    point.offset_ = offset;
    std::uint64_t lines = lineEnds;
    if (last != '\n') {
        // A lone CR at the very end only needs its LF.
        point.mend_ = last == '\r' ? "\n" : "\r\n";
        ++lines;
    }
    // With 3 lines per entry, "a\r\nb" has one LF; the unfinished line makes 2, so mend_ becomes
    // two CRLFs.
    for (; lines % perEntry != 0; ++lines)
        point.mend_ += "\r\n";
    return point;
}

} // namespace textfile
