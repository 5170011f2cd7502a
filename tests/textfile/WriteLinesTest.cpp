#include "ScratchDirectory.h"

#include "textfile/TextFile.h"
#include "textfile/history/Change.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace textfile_test {
namespace {

using namespace std::string_literals;

// Lines handed over many at once are written as one WriteLn after another writes them,
// whatever the opening: an append at the end, one in front of a Ctrl-Z (a rewrite), a new file.
struct Lines {
    const char* name;
    std::string before;
    bool missing;
    std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& out, const Lines& lines) {
    return out << lines.name;
}

class WriteLinesAsWriteLn : public ::testing::TestWithParam<Lines> {
protected:
    std::string Written(bool atOnce) {
        const Lines& row = GetParam();
        std::remove(kDataFile.c_str());
        if (!row.missing)
            WriteBytes(kDataFile, row.before);
        textfile::TextFile file(kDataFile);
        if (row.missing)
            file.Rewrite();
        else
            file.Append(kLinesPerEntry);
        if (atOnce) {
            const std::vector<std::string_view> views(row.lines.begin(), row.lines.end());
            // Room asked for first, less than the lines take, as an import may.
            file.Reserve(2);
            // In two calls, the second one empty, as an import's last block may be.
            file.WriteLines(views);
            file.WriteLines({});
        } else {
            for (const std::string& line : row.lines)
                file.WriteLn(line);
        }
        file.Close();
        return ReadBytes(kDataFile);
    }

    ScratchDirectory folder_;
};

TEST_P(WriteLinesAsWriteLn, GivesTheSameBytes) {
    EXPECT_EQ(Written(true), Written(false));
}

INSTANTIATE_TEST_SUITE_P(
    Openings, WriteLinesAsWriteLn,
    ::testing::Values(
        Lines{"Append", "a\r\nb\r\nc\r\n", false, {"d", "", "f", "g", "h", "i"}},
        Lines{"CtrlZBeginsALine",
              "a\r\nb\r\nc\r\n",
              false,
              {"\x1a"
               "d",
               "e", "\x1a", "x", "y", "z"}},
        Lines{"IncompleteEntryMended", "a\r\nb", false, {"d", "e", "f"}},
        Lines{"InFrontOfACtrlZ", "a\r\nb\r\nc\r\n\x1atail\0more"s, false, {"d", "\x1a", "f"}},
        Lines{"NewFile", "", true, {"\x1a", "b", "c"}},
        Lines{"NoLines", "a\r\nb\r\nc\r\n", false, {}}),
    [](const ::testing::TestParamInfo<Lines>& param) { return std::string(param.param.name); });

// An append of several MiB is hashed by a thread of its own that reads it back behind the
// writes: its change still takes it back, and only while every byte is what was appended.
TEST(LongAppend, IsTakenBackOnlyWhileItsBytesStand) {
    ScratchDirectory folder;
    const std::string before = "a\r\n1\r\nx\r\n";
    WriteBytes(kDataFile, before);
    std::vector<std::string> lines;
    for (int i = 0; i < 300000; ++i)
        lines.push_back("entry number " + std::to_string(i));
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    textfile::TextFile file(kDataFile);
    file.Append(kLinesPerEntry);
    file.WriteLines(views);
    const textfile::Change change = file.CloseKeepingChange();
    const std::string after = ReadBytes(kDataFile);
    ASSERT_GT(after.size(), std::size_t{4} << 20);
    for (const std::size_t at : {before.size(), after.size() / 2, after.size() - 3}) {
        std::string changed = after;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        WriteBytes(kDataFile, changed);
        EXPECT_FALSE(change.TakeBack(kDataFile)) << "byte " << at;
        EXPECT_EQ(ReadBytes(kDataFile), changed);
    }
    WriteBytes(kDataFile, after);
    EXPECT_TRUE(change.TakeBack(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), before);
}

} // namespace
} // namespace textfile_test
