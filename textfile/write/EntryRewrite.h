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
    // fills it with the lines of whole entries (linesPerEntry lines each, one entry or many),
    // which stand where the entry stood. They are views, so that a million
    // entries cost no string each: into `lines`, or into texts the caller keeps until the
    // next call (or the end of Run); the rewrite takes their bytes before it calls again.
    using Decide = std::function<bool(std::size_t entry, std::span<const std::string_view> lines,
                                      std::vector<std::string_view>& replacement)>;
    // places: entry numbers counted from 1, strictly increasing. Returns the change for the
    // undo history, or std::nullopt (nothing written) when a Decide said false or a place
    // lies past the file's last entry, or the file is missing. An input/output failure
    // raises EInOutError and leaves the file as it was. No places write nothing either.
    // Places out of order, or a replacement that is not whole entries, raise
    // std::invalid_argument, and nothing is written.
    static std::optional<Change> Run(const std::string& name, int linesPerEntry,
                                     std::span<const std::size_t> places, const Decide& decide);

    // Called once for every entry of the data, in order, with its lines as Decide is.
    using Look = std::function<void(std::size_t entry, std::span<const std::string_view> lines)>;
    // Runs as above, and meanwhile shows look every entry of the file as it was before, at a
    // place or not: a caller that keeps the file's entries elsewhere (the rows of a grid)
    // learns in the same time whether they still are what the file holds, without reading
    // the file once more. look runs on a thread of its own where one can be had, beside
    // decide, so it must only read what decide does not change. Where the file fails to read
    // there, look sees no more entries (a count of those it saw tells), and the rewrite goes
    // on. It has ended when Run returns or raises.
    static std::optional<Change> Run(const std::string& name, int linesPerEntry,
                                     std::span<const std::size_t> places, const Decide& decide,
                                     const Look& look);

    // Called once for every entry of the data, in order, with its lines as Decide is; true
    // keeps the entry, false removes it.
    using Keep = std::function<bool(std::size_t entry, std::span<const std::string_view> lines)>;
    // One atomic, durable rewrite of the whole file as reading its entries and writing back
    // those that keep says to keep gives it: every line ends in CR LF, lone CRs are gone, a
    // text that begins with a Ctrl-Z gets a CR in front, an entry cut short by the end of the
    // data is completed with empty lines, and the bytes from a Ctrl-Z where an entry would
    // begin stay as they are. The entries kept as they stand are copied in bulk. Returns the
    // change for the undo history, std::nullopt when the file is missing (nothing is
    // written); an input/output failure raises EInOutError and leaves the file as it was.
    static std::optional<Change> Sift(const std::string& name, int linesPerEntry, const Keep& keep);
};

} // namespace textfile
