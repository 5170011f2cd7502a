#pragma once

#include "textfile/AnsiString.h"
#include "textfile/NativeHandle.h"
#include "textfile/read/LineChunk.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textfile {

// A file's data read once, in order, in blocks of whole lines, and the blocks handed to
// several threads at once, each with the number of its first line: what is done with the
// lines then runs on several cores, and still in the file's order where it must be. The lines
// are the ones a one-line-at-a-time reading gives: they end at LF, every CR in them is
// dropped, a last line may lack its LF, and the data ends at a Ctrl-Z where an entry begins.
class LineBlocks {
public:
    // Whole lines of the data, the first of them the file's line FirstLine (counted from 0).
    class Block {
    public:
        // The lines begin at byte start of the chunk, which follows an LF there or is its
        // first.
        Block(const LineChunk& chunk, std::size_t firstLine, std::size_t lines, std::size_t bytes,
              std::size_t start = 0) noexcept
            : chunk_(&chunk), firstLine_(firstLine), lines_(lines), bytes_(bytes), start_(start) {}

        [[nodiscard]] std::size_t FirstLine() const noexcept { return firstLine_; }
        [[nodiscard]] std::size_t LineCount() const noexcept { return lines_; }
        // The bytes the lines take in the file, line ends and CRs included.
        [[nodiscard]] std::size_t Bytes() const noexcept { return bytes_; }

        // Calls visit(line, text) for each line in turn, line counted from 0 in the file, the
        // text without its CRs and valid only during the call.
        template <typename Visit> void ForEachLine(Visit&& visit) const {
            const char* const bytes = chunk_->Bytes();
            std::string scratch;
            // The LFs and CRs of one window of the bytes at a time; those of the lines handed
            // over already are cleared. The LF after the bytes ends the last line.
            std::size_t base = start_;
            LineChunk::Marks marks = LineChunk::MarksAt(bytes + base);
            // A CR of the line in the windows before this one, other than its last byte, and a
            // CR as that last byte.
            bool crEarlier = false;
            std::uint64_t crAtEdge = 0;
            std::size_t start = start_;
            for (std::size_t i = 0; i < lines_; ++i) {
                while (marks.lfs == 0) {
                    crEarlier = crEarlier || crAtEdge != 0 || (marks.crs << 1) != 0;
                    crAtEdge = marks.crs >> 63;
                    base += LineChunk::kMarksWidth;
                    marks = LineChunk::MarksAt(bytes + base);
                }
                const int lfAt = std::countr_zero(marks.lfs);
                const std::size_t end = base + static_cast<std::size_t>(lfAt);
                // Bit j: a CR at the byte before the window's byte j.
                const std::uint64_t crBefore = (marks.crs << 1) | crAtEdge;
                const std::uint64_t upToLf = marks.lfs ^ (marks.lfs - 1);
                // Most lines end in CR LF, and the CR goes with the LF.
                const std::uint64_t crBeforeLf = (crBefore >> lfAt) & 1;
                const bool crInside = crEarlier || (crBefore & (upToLf >> 1)) != 0;
                if (!crInside) {
                    visit(firstLine_ + i,
                          std::string_view(bytes + start, end - start - crBeforeLf));
                } else {
                    // A line that holds a CR of its own: every CR in it goes.
                    scratch.clear();
                    for (std::size_t at = start; at < end; ++at)
                        if (bytes[at] != '\r')
                            scratch.push_back(bytes[at]);
                    visit(firstLine_ + i, std::string_view(scratch));
                }
                marks.lfs &= marks.lfs - 1;
                marks.crs &= ~upToLf;
                crEarlier = false;
                crAtEdge = 0;
                start = end + 1;
            }
        }

    private:
        const LineChunk* chunk_ = nullptr;
        std::size_t firstLine_ = 0;
        std::size_t lines_ = 0;
        std::size_t bytes_ = 0;
        std::size_t start_ = 0;
    };

    using Visit = std::function<void(const Block&)>;
    // Where a file read at once may be read to: the caller's room for at least the given
    // bytes, which stays the caller's and whose bytes the caller may keep where they are, or
    // nullptr for the reading's own.
    using Room = std::function<char*(std::size_t bytes)>;

    // How a reading is split up.
    struct Plan {
        // The threads that handle blocks. With 1 everything runs on the calling thread and no
        // thread is started; with more, that many fill blocks while the calling thread reads,
        // and it fills too where it would otherwise wait for them.
        unsigned threads = 1;
        // The sizes of the reads, in turn, the last one for all the rest.
        std::vector<std::size_t> parts;
        // With 1 thread: up to this many threads of the process's pool may fill parts of a
        // block beside the calling thread, each part that none has begun when the calling
        // thread comes to it filled there; they are never waited for to come.
        unsigned helpers = 0;

        // What suits a file of this size on this machine: a small file is read at once on the
        // calling thread, a large one in parts on several.
        static Plan ForSize(FileOffset size);
    };

    struct Result {
        // The lines of the data, and where it ended: at the end of the file, or at a Ctrl-Z.
        std::size_t lines = 0;
        FileOffset end = 0;
        bool ctrlZ = false;
    };

    // Reads fd from its current position, which must be the start of the file, to its end or
    // to a Ctrl-Z that begins an entry of linesPerEntry lines. ordered is called for each
    // block with lines, in the file's order on the calling thread, and may use only its place
    // and its counts, not its lines; each is called for it after that, on any of the threads
    // and beside the other blocks, and may read its lines. A read's failure raises
    // EInOutError; what ordered or each raise is raised again. Either way every thread has
    // stopped by then. With room, a file read at once on the calling thread is read into the
    // room it gives, and the blocks' lines are views of it: nothing is written there once a
    // block's lines have been handed over.
    static Result Read(NativeHandle fd, int linesPerEntry, const Plan& plan, const Visit& ordered,
                       const Visit& each, const Room& room = {});
};

} // namespace textfile
