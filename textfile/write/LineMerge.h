#pragma once

#include "textfile/NativeHandle.h"
#include "textfile/bytes/ByteSource.h"
#include "textfile/history/ByteEdits.h"

#include <string>
#include <string_view>

namespace textfile {

// Finds, while a rewrite writes its lines, how they stand to the lines of the file it
// replaces, as ByteEdits: a line written again as it was read is the old line, kept as it
// stood (the same, or with its LF made CR LF, or, with a lone CR dropped, swapped), and old
// lines passed over went. Each written line is looked for from the last one found on, so a
// rewrite that keeps some of the old lines in their order and leaves the others out, as a
// delete does, is told in a few bytes whatever it leaves out; a line found nowhere ahead ends
// the looking, and the rest is new lines in place of the old ones left.
class LineMerge {
public:
    // The old lines are the bytes [begin, end) of fd, which must stay open and unchanged as
    // long as this object; the bytes before begin stay as they are.
    LineMerge(NativeHandle fd, FileOffset begin, FileOffset end);

    // The next line written, its bytes without the CR LF that ends it.
    void Line(std::string_view written);

    // No more lines: the old ones not found went, and the tail bytes from end on stay.
    ByteEdits Finish(FileOffset tail);

private:
    // The next old line with its line end, valid until the next call; false once none is left.
    bool NextOld(std::string_view& line);
    // An old line kept as it stood, or with its LF made CR LF: runs of them go to the edits
    // whole.
    void Kept(bool relined, FileOffset length);
    void EndRun();

    ByteSource old_;
    ByteEdits edits_;
    // The run of kept lines not yet in the edits: the same, or relined, never both.
    FileOffset same_ = 0;
    FileOffset relinedLength_ = 0;
    FileOffset relinedLines_ = 0;
    // An old line that lies across two blocks of the reading.
    std::string across_;
    // Old lines passed over since the last one found.
    std::string passed_;
    std::string fresh_;
    // A written line was found nowhere ahead.
    bool ended_ = false;
};

} // namespace textfile
