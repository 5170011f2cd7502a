#include "textfile/io/Io.h"

#include <algorithm>
#include <memory>

// What the system calls of every system build up to.
namespace textfile::io {

namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

} // namespace

void CopyRange(NativeHandle from, FileOffset begin, FileOffset end, NativeHandle to) {
    if (begin >= end)
        return;
    const auto chunk = std::make_unique_for_overwrite<char[]>(kCopyChunk);
    while (begin < end) {
        const auto wanted =
            static_cast<std::size_t>(std::min(end - begin, static_cast<FileOffset>(kCopyChunk)));
        const std::size_t got = ReadAt(from, chunk.get(), wanted, begin);
        // The file is held against writers, so it cannot shrink under us; if it did anyway,
        // stopping keeps what is there.
        if (got == 0)
            return;
        WriteAll(to, std::string_view(chunk.get(), got));
        begin += static_cast<FileOffset>(got);
    }
}

} // namespace textfile::io
