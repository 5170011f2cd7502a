#include "ScratchDirectory.h"

#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace textfile_test {
namespace {

// Reads take the file in chunks whose size is a power of two, at least 4 KiB. This file puts
// a line end of every kind at, just before and just after each multiple of 4 KiB, taking the
// kinds in turn, so that whatever the chunk size, every kind meets a chunk's end.
constexpr std::size_t kStep = std::size_t{4} << 10;
constexpr std::size_t kSteps = 520;

enum class Kind {
    CrLfEndingTheRead,  // the LF is the last byte of a read
    CrLfSplit,          // the CR ends one read, the LF begins the next
    CrLfBeginningARead, // the CR is the first byte of a read
    LfEndingTheRead,
    LfBeginningARead,
    LoneCrEndingTheRead, // a CR inside a line, dropped
    LoneCrBeginningARead,
};
constexpr int kKinds = 7;

struct Expected {
    std::string text;
    std::size_t boundary;
    Kind kind;
};

class BoundaryFile {
public:
    void Filler(std::size_t length) { Line(std::string(length, 'f'), "\r\n"); }

    // A line whose LF is at the given offset of the file.
    void LineEndingAt(std::size_t lf, const std::string& ending, std::size_t boundary, Kind kind) {
        const std::size_t length = lf + 1 - bytes_.size() - ending.size();
        lines_.push_back({Pattern(length), boundary, kind});
        bytes_ += lines_.back().text + ending;
    }

    // A line with a lone CR at the given offset.
    void LoneCrAt(std::size_t cr, std::size_t boundary, Kind kind) {
        const std::string before = Pattern(cr - bytes_.size());
        const std::string after = "after the lone CR";
        lines_.push_back({before + after, boundary, kind});
        bytes_ += before + "\r" + after + "\r\n";
    }

    [[nodiscard]] std::size_t Size() const { return bytes_.size(); }
    [[nodiscard]] const std::string& Bytes() const { return bytes_; }
    [[nodiscard]] const std::vector<Expected>& Lines() const { return lines_; }

private:
    void Line(const std::string& text, const std::string& ending) {
        lines_.push_back({text, 0, Kind::CrLfEndingTheRead});
        bytes_ += text + ending;
    }

    // Bytes that vary along the line, so that a piece lost or doubled shows.
    std::string Pattern(std::size_t length) const {
        std::string text(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>('a' + (bytes_.size() + i) % 26);
        return text;
    }

    std::string bytes_;
    std::vector<Expected> lines_;
};

BoundaryFile MakeFile() {
    BoundaryFile file;
    for (std::size_t step = 1; step <= kSteps; ++step) {
        const std::size_t boundary = step * kStep;
        // Filler lines of changing lengths up to a little before the boundary.
        for (std::size_t length = step % 50; boundary - file.Size() > 200;
             length = (length + 7) % 61)
            file.Filler(length);
        const auto kind = static_cast<Kind>(step % kKinds);
        switch (kind) {
        case Kind::CrLfEndingTheRead:
            file.LineEndingAt(boundary - 1, "\r\n", boundary, kind);
            break;
        case Kind::CrLfSplit:
            file.LineEndingAt(boundary, "\r\n", boundary, kind);
            break;
        case Kind::CrLfBeginningARead:
            file.LineEndingAt(boundary + 1, "\r\n", boundary, kind);
            break;
        case Kind::LfEndingTheRead:
            file.LineEndingAt(boundary - 1, "\n", boundary, kind);
            break;
        case Kind::LfBeginningARead:
            file.LineEndingAt(boundary, "\n", boundary, kind);
            break;
        case Kind::LoneCrEndingTheRead:
            file.LoneCrAt(boundary - 1, boundary, kind);
            break;
        case Kind::LoneCrBeginningARead:
            file.LoneCrAt(boundary, boundary, kind);
            break;
        }
    }
    return file;
}

class ReadBoundary : public ::testing::Test {
protected:
    ScratchDirectory folder_;
};

TEST_F(ReadBoundary, EveryLineEndAtAChunkEndReadsAsWritten) {
    const BoundaryFile made = MakeFile();
    WriteBytes(kDataFile, made.Bytes());
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    std::string text = "stale";
    for (const Expected& line : made.Lines()) {
        ASSERT_FALSE(file.Eof()) << "ended before the line at " << line.boundary;
        file.ReadLn(text);
        ASSERT_TRUE(text == line.text)
            << "line near " << line.boundary << ", kind " << static_cast<int>(line.kind) << ": got "
            << text.size() << " bytes, want " << line.text.size();
    }
    EXPECT_TRUE(file.Eof());
    file.Close();
}

} // namespace
} // namespace textfile_test
