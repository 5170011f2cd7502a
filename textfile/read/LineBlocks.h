#pragma once

#include "textfile/AnsiString.h"
#include "textfile/NativeHandle.h"
#include "textfile/read/LineChunk.h"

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
        Block(const LineChunk& chunk, std::size_t firstLine, std::size_t lines,
              std::size_t bytes) noexcept
            : chunk_(&chunk), firstLine_(firstLine), lines_(lines), bytes_(bytes) {}

        [[nodiscard]] std::size_t FirstLine() const noexcept { return firstLine_; }
        [[nodiscard]] std::size_t LineCount() const noexcept { return lines_; }
        // The bytes the lines take in the file, line ends and CRs included.
        [[nodiscard]] std::size_t Bytes() const noexcept { return bytes_; }

        // Calls visit(line, text) for each line in turn, line counted from 0 in the file, the
        // text without its CRs and valid only during the call.
        template <typename Visit> void ForEachLine(Visit&& visit) const {
            const char* const bytes = chunk_->Bytes();
            std::string scratch;
            std::size_t start = 0;
            for (std::size_t i = 0; i < lines_; ++i) {
                LineChunk::Crs crs = LineChunk::Crs::None;
                const std::size_t end = chunk_->NextLineEnd(start, crs);
                if (crs != LineChunk::Crs::Inside) {
                    // Most lines end in CR LF, and the CR goes with the LF.
                    const std::size_t length =
                        end - start - (crs == LineChunk::Crs::BeforeLf ? 1 : 0);
                    visit(firstLine_ + i, std::string_view(bytes + start, length));
                } else {
                    // A line that holds a CR of its own: every CR in it goes.
                    scratch.clear();
                    for (std::size_t at = start; at < end; ++at)
                        if (bytes[at] != '\r')
                            scratch.push_back(bytes[at]);
                    visit(firstLine_ + i, std::string_view(scratch));
                }
                start = end + 1;
            }
        }

    private:
        const LineChunk* chunk_ = nullptr;
        std::size_t firstLine_ = 0;
        std::size_t lines_ = 0;
        std::size_t bytes_ = 0;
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
