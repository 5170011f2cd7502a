/*
 * Checks reading through textfile::TextFile: where a line ends, which bytes are dropped and where
 * the data ends. The table-driven test writes the bytes of one case to kDataFile, calls Reset,
 * collects entries of three lines with ReadEntries and compares them with the expected ones. The
 * separate tests call Eof and ReadLn by hand, since the order of those two decides whether a
 * Ctrl-Z ends the data.
 */
#include "ScratchDirectory.h"

#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace textfile_test {
namespace {

using namespace std::string_literals;

// A string of its own, joined with +, because a hex escape takes in the hex digits after it:
// "\x1aB" would not be Ctrl-Z and a B.
const std::string Z = "\x1a"; // Ctrl-Z

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<Entry> entries;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of bytes that
// can run to megabytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

// A line of the given length whose bytes vary, so that a piece lost or doubled shows.
std::string Pattern(std::size_t length) {
    std::string text(length, '\0');
    // The period 23 shares no factor with a power of two, so text shifted by a whole chunk does
    // not match: the byte at 1 MiB is 'g', since 1048576 % 23 is 6, while the first is 'a'.
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + i % 23);
    return text;
}

// The line as written to the file: lone CRs spread over it, and two around each MiB mark.
std::string WithLoneCrs(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR goes in front of text byte i: before bytes 0, 7, 100007 and so on, and before
        // both 1048575 and 1048576.
        if (i % 100000 == 7 || (i + 1) % (std::size_t{1} << 20) == 0 ||
            i % (std::size_t{1} << 20) == 0)
            bytes += '\r';
        bytes += text[i];
    }
    return bytes;
}

// Short entries past the first MiB, then one with a lone CR: every chunk is looked at anew.
ReadCase LoneCrAfterAMib() {
    ReadCase c{"lone_cr_after_a_mib", "", {}};
    // 120000 entries of 9 bytes make 1080000 bytes, just over the 1048576 of a MiB.
    for (int i = 0; i < 120000; ++i) {
        c.bytes += "x\r\ny\r\nz\r\n";
        c.entries.push_back({"x", "y", "z"});
    }
    c.bytes += "A\rB\r\nC\r\nD\r\n";
    c.entries.push_back({"AB", "C", "D"});
    return c;
}

std::vector<ReadCase> ReadCases() {
    const std::size_t mib = std::size_t{1} << 20;
    const std::string long1 = Pattern(mib);
    const std::string long3 = Pattern(3 * mib + 7);
    // The CR of this line's CR LF is the last byte of the first MiB, its LF the first of the next.
    const std::string split = Pattern(mib - 1);
    // ReadEntries asks Eof once per three lines, so a Ctrl-Z ends the data only at the start of an
    // entry; on a second or third line it is text. An entry cut short by the end of the file is
    // filled up with empty lines.
    return {
        {"empty_file", "", {}},
        {"lf_only", "A\nB\nC\n", {{"A", "B", "C"}}},
        {"cr_lf", "A\r\nB\r\nC\r\n", {{"A", "B", "C"}}},
        {"cr_lf_and_lf_mixed", "A\r\nB\nC\r\nD\nE\r\nF\n", {{"A", "B", "C"}, {"D", "E", "F"}}},
        {"empty_lines", "\r\n\n\r\n", {{"", "", ""}}},
        {"lone_cr_dropped_and_does_not_end_the_line", "A\rB\r\n\rC\r\r\nD\r", {{"AB", "C", "D"}}},
        {"unterminated_last_line", "A\r\nB\r\nC", {{"A", "B", "C"}}},
        {"unterminated_line_completes_an_entry", "A\r\nB", {{"A", "B", ""}}},
        {"reading_past_the_end_gives_empty_text", "A\r\n", {{"A", "", ""}}},
        {"seven_lines",
         "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
         {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "", ""}}},
        {"ctrl_z_at_file_start_hides_all", Z + "A\r\nB\r\nC\r\n", {}},
        {"ctrl_z_at_entry_start_hides_the_rest",
         "A\r\nB\r\nC\r\n" + Z + "D\r\nE\r\nF\r\n",
         {{"A", "B", "C"}}},
        {"ctrl_z_inside_lines_is_text",
         "A" + Z + "B\r\n" + Z + "D\r\nE" + Z + "\r\n" + Z + Z + "\r\n",
         {{"A" + Z + "B", Z + "D", "E" + Z}}},
        {"ctrl_z_alone_on_a_second_line", "A\r\n" + Z + "\r\nC\r\n", {{"A", Z, "C"}}},
        {"nul_bytes", "A\0B\r\n\0\r\n\0\0\r\n"s, {{"A\0B"s, "\0"s, "\0\0"s}}},
        {"all_bytes_but_lf_and_cr",
         [] {
             // The line starts with NUL, so the Ctrl-Z at value 26 lies inside it and is read as
             // text.
             std::string bytes;
             for (int b = 0; b < 256; ++b)
                 if (b != '\n' && b != '\r')
                     bytes += static_cast<char>(b);
             return bytes + "\r\n\r\n\r\n";
         }(),
         {{[] {
               std::string text;
               for (int b = 0; b < 256; ++b)
                   if (b != '\n' && b != '\r')
                       text += static_cast<char>(b);
               return text;
           }(),
           "", ""}}},
        {"one_mib_line", long1 + "\r\nB\r\nC\r\n", {{long1, "B", "C"}}},
        {"cr_lf_split_at_a_mib", split + "\r\nB\r\nC", {{split, "B", "C"}}},
        {"line_over_three_mib_with_lone_crs",
         WithLoneCrs(long3) + "\r\nB\nC\r\n",
         {{long3, "B", "C"}}},
        LoneCrAfterAMib(),
    };
}

class Reading : public ::testing::TestWithParam<ReadCase> {
protected:
    // Made before the test body runs and removed after the body's TextFile is gone; kDataFile is a
    // relative name and lands in this folder.
    ScratchDirectory folder_;
};

TEST_P(Reading, YieldsTheEntries) {
    const ReadCase& c = GetParam();
    WriteBytes(kDataFile, c.bytes);
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    const std::vector<Entry> entries = ReadEntries(file);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t line = 0; line < entries[i].size(); ++line)
            EXPECT_TRUE(entries[i][line] == c.entries[i][line])
                << "entry " << i + 1 << ", line " << line + 1 << ": got " << entries[i][line].size()
                << " bytes, want " << c.entries[i][line].size();

    // Past the end the file stays ended, and reading on is no failure.
    std::string text = "stale";
    // ReadLn has to clear the old text even when nothing is left to read.
    file.ReadLn(text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(file.Eof());
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Lines, Reading, ::testing::ValuesIn(ReadCases()),
                         [](const auto& row) { return std::string(row.param.name); });

class ReadingFile : public ::testing::Test {
protected:
    ScratchDirectory folder_;
};

// Eof is asked right at the Ctrl-Z and remembers the answer, so the later ReadLn gives empty text
// instead of "B".
TEST_F(ReadingFile, CtrlZMetByTheEndTestEndsTheDataForGood) {
    WriteBytes(kDataFile, "A\r\n" + Z + "B\r\nC\r\n");
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    std::string text;
    file.ReadLn(text);
    EXPECT_EQ(text, "A");
    EXPECT_TRUE(file.Eof());
    EXPECT_TRUE(file.Eof());
    text = "stale";
    file.ReadLn(text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(file.Eof());
}

// The same byte at a line start, but with no Eof before it, is read as part of the line.
TEST_F(ReadingFile, CtrlZMetByReadLnAtALineStartIsText) {
    WriteBytes(kDataFile, Z + "B\r\n" + Z + "\r\n");
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    std::string text;
    file.ReadLn(text);
    EXPECT_EQ(text, Z + "B");
    file.ReadLn(text);
    EXPECT_EQ(text, Z);
    EXPECT_TRUE(file.Eof());
}

// Resets a file that is still open with one line read; going on from the old place would give "B",
// "C" and an empty line.
TEST_F(ReadingFile, ResetStartsAgainFromTheFirstByte) {
    WriteBytes(kDataFile, "A\r\nB\r\nC\r\n");
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    std::string text;
    file.ReadLn(text);
    ASSERT_EQ(file.Reset(), 0);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ReadEntries(file), (std::vector<Entry>{{"A", "B", "C"}}));
}

} // namespace
} // namespace textfile_test
