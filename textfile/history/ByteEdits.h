#pragma once

#include "textfile/NativeHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textfile {

// How a file's bytes before a change became its bytes after it, in the few bytes that say so:
// a stretch that stayed as it was by its length only, a run of lines whose LF became CR LF by
// its length and count, and where anything else changed the bytes that went and the bytes that
// came. Either side can be made from the other with it, in one pass over the other.
class ByteEdits {
public:
    enum class Way : std::uint8_t {
        Forward, // from the bytes before to those after
        Back,    // from the bytes after to those before
    };

    // The next bytes, in order from the file's start. Each merges with a step of its kind
    // just before it.
    void Same(FileOffset length);
    // Lines of beforeLength bytes in all, each ending in an LF before and in CR LF after.
    void Relined(FileOffset beforeLength, FileOffset lines);
    void Swap(std::string_view before, std::string_view after);

    [[nodiscard]] FileOffset SizeBefore() const noexcept { return sizeBefore_; }
    [[nodiscard]] FileOffset SizeAfter() const noexcept { return sizeAfter_; }
    // What it holds in memory.
    [[nodiscard]] std::size_t KeptBytes() const noexcept {
        return steps_.size() + before_.size() + after_.size();
    }
    // Nothing in the file changes.
    [[nodiscard]] bool Empty() const noexcept {
        return before_.empty() && after_.empty() && !relined_;
    }

    // Writes the other side to the current position of to, made from the bytes of from, which
    // must be exactly the side the way starts from. False when they are not (then part of the
    // other side may be written already); a failure to read or write raises EInOutError.
    [[nodiscard]] bool Apply(Way way, NativeHandle from, NativeHandle to) const;

private:
    enum class Kind : std::uint8_t { Same, Relined, Swap };
    void Add(Kind kind, FileOffset first, FileOffset second);
    // A swap of bytes that differ at both ends.
    void Differ(std::string_view before, std::string_view after);

    // Each step: its kind and length, and the count of lines or the length after.
    std::string steps_;
    // The bytes that went and the bytes that came, of every swap in order.
    std::string before_;
    std::string after_;
    FileOffset sizeBefore_ = 0;
    FileOffset sizeAfter_ = 0;
    bool relined_ = false;
    // The last step, which the next one of its kind merges with.
    std::size_t lastAt_ = 0;
    Kind lastKind_ = Kind::Same;
    FileOffset lastFirst_ = -1;
    FileOffset lastSecond_ = 0;
};

} // namespace textfile
