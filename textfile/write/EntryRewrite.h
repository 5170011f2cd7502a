#pragma once

#include "textfile/history/Change.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace textfile {

// One atomic, durable rewrite of a file of entries of linesPerEntry lines each in which only
// the entries at the given places change; every other byte of the file stays as it was
// (LF-only lines, lone CRs, an incomplete last entry, the bytes from a Ctrl-Z on). New lines
// end in CR LF (a text beginning with Ctrl-Z gets a CR in front, as WriteLn does).
class EntryRewrite {
public:
    // Called once for each place, in increasing order, with the lines the file holds there
    // (fewer than linesPerEntry for an entry cut short by the end of the data). Returns
    // false when they are not what the caller expects: then nothing at all is written.
    // Otherwise it leaves `replacement`, which arrives empty, empty to remove the entry, or
    // fills it with exactly linesPerEntry new lines. They are views, so that a million
    // entries cost no string each: into `lines`, or into texts the caller keeps until the
    // next call (or the end of Run); the rewrite takes their bytes before it calls again.
    using Decide = std::function<bool(std::size_t entry, std::span<const std::string_view> lines,
                                      std::vector<std::string_view>& replacement)>;
    // places: entry numbers counted from 1, strictly increasing. Returns the change for the
    // undo history, or std::nullopt (nothing written) when a Decide said false or a place
    // lies past the file's last entry, or the file is missing. An input/output failure
    // raises EInOutError and leaves the file as it was. No places write nothing either.
    // Places out of order, or a replacement of another number of lines, raise
    // std::invalid_argument, and nothing is written.
    static std::optional<Change> Run(const std::string& name, int linesPerEntry,
                                     std::span<const std::size_t> places, const Decide& decide);
};

} // namespace textfile
