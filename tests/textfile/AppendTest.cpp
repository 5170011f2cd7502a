/*
 * Appends entries to files that end in many ways and compares what is left byte for byte. Each row
 * of kMendCases goes through the same steps: write the starting bytes, note the file's identity,
 * append one entry, then check the bytes, the identity, the folder's names and, outside Windows,
 * the mode. Two plain tests cover an append that writes no line and entries appended one after
 * another.
 */
#include "ScratchDirectory.h"

#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace textfile_test {
namespace {

// These must stay above kMendCases, whose rows are built from them at start-up in order of
// definition.
const std::string Z = "\x1a"; // Ctrl-Z
const std::string kNew = "N\r\nD\r\nT\r\n";

struct MendCase {
    const char* name;
    std::string before;
    std::string after;
    // Only an append in front of a Ctrl-Z replaces the file; every other one only adds bytes.
    bool replaced;
};

void PrintTo(const MendCase& c, std::ostream* out) {
    *out << c.name;
}

// One entry of exactly a MiB, so that what follows it starts a new read of the file.
std::string MibEntry(const std::string& insideFirstLine = "") {
    // The three line ends take 6 bytes, so a plain entry has 1048576 - 6 = 1048570 letters, and
    // one with two bytes put inside has 1048568. Those bytes must hold no line end, or the entry
    // would have more than three lines.
    const std::size_t mib = std::size_t{1} << 20;
    return insideFirstLine + std::string(mib - 6 - insideFirstLine.size(), 'a') + "\r\n\r\n\r\n";
}

// An entry is three lines, and an unfinished one is filled up first: after four lines, 4 % 3 = 1,
// so two empty lines come before kNew. A Ctrl-Z ends the text only where an entry would begin;
// elsewhere it is an ordinary byte of its line.
const MendCase kMendCases[] = {
    {"empty_file", "", kNew, false},
    {"whole_file", "A\r\nB\r\nC\r\n", "A\r\nB\r\nC\r\n" + kNew, false},
    {"whole_file_with_lf_only", "A\nB\nC\n", "A\nB\nC\n" + kNew, false},
    {"no_final_line_end", "A\r\nB\r\nC", "A\r\nB\r\nC\r\n" + kNew, false},
    {"one_line", "A\r\n", "A\r\n\r\n\r\n" + kNew, false},
    {"one_line_without_line_end", "A", "A\r\n\r\n\r\n" + kNew, false},
    {"two_lines", "A\r\nB\r\n", "A\r\nB\r\n\r\n" + kNew, false},
    {"four_lines", "A\r\nB\r\nC\r\nD\r\n", "A\r\nB\r\nC\r\nD\r\n\r\n\r\n" + kNew, false},
    {"five_lines", "A\r\nB\r\nC\r\nD\r\nE\n", "A\r\nB\r\nC\r\nD\r\nE\n\r\n" + kNew, false},
    {"last_byte_a_lone_cr", "A\r\nB\r\nC\r", "A\r\nB\r\nC\r\n" + kNew, false},
    {"lone_cr_does_not_end_a_line", "A\rB\r\nC\r\n", "A\rB\r\nC\r\n\r\n" + kNew, false},
    {"ctrl_z_at_file_start", Z, kNew + Z, true},
    {"ctrl_z_ends_the_file_at_an_entry_start", "A\r\nB\r\nC\r\n" + Z, "A\r\nB\r\nC\r\n" + kNew + Z,
     true},
    {"ctrl_z_at_an_entry_start_with_bytes_after_it",
     "A\r\nB\r\nC\r\n" + Z + "X\r\nY\r" + Z + "\r\n",
     "A\r\nB\r\nC\r\n" + kNew + Z + "X\r\nY\r" + Z + "\r\n", true},
    {"first_ctrl_z_inside_a_line_second_at_an_entry_start", "A" + Z + "\r\nB\r\nC\r\n" + Z + "Q",
     "A" + Z + "\r\nB\r\nC\r\n" + kNew + Z + "Q", true},
    {"ctrl_z_starting_a_second_line", "A\r\n" + Z + "\r\n", "A\r\n" + Z + "\r\n\r\n" + kNew, false},
    {"ctrl_z_at_the_end_of_a_second_line", "A\r\nB\r\n" + Z, "A\r\nB\r\n" + Z + "\r\n" + kNew,
     false},
    {"ctrl_z_inside_the_last_line", "A\r\nB\r\nC" + Z, "A\r\nB\r\nC" + Z + "\r\n" + kNew, false},
    {"ctrl_z_at_an_entry_start_a_mib_in", MibEntry() + Z + "tail", MibEntry() + kNew + Z + "tail",
     true},
    {"ctrl_z_at_an_entry_start_after_one_inside_a_line", MibEntry("x" + Z) + Z + "tail",
     MibEntry("x" + Z) + kNew + Z + "tail", true},
    {"ctrl_z_a_mib_in_not_at_an_entry_start", MibEntry("x" + Z) + "b\r\n" + Z,
     MibEntry("x" + Z) + "b\r\n" + Z + "\r\n\r\n" + kNew, false},
    {"lines_counted_past_a_mib", MibEntry() + "b\r\nc\r\nd\r\ne\r\n",
     MibEntry() + "b\r\nc\r\nd\r\ne\r\n\r\n\r\n" + kNew, false},
};

class AppendMend : public ::testing::TestWithParam<MendCase> {
protected:
    ScratchDirectory folder_;
};

TEST_P(AppendMend, GivesTheExactBytes) {
    const MendCase& c = GetParam();
    WriteBytes(kDataFile, c.before);
#if !defined(_WIN32)
    // Where the append replaces the file, this mode has to reappear on the new one.
    ASSERT_EQ(::chmod(kDataFile.c_str(), 0640), 0);
#endif
    const FileIdentity before = IdentityOf(kDataFile);

    textfile::TextFile file(kDataFile);
    AppendEntry(file, {"N", "D", "T"});

    // Compared inside EXPECT_TRUE, so a failing row of a MiB does not print all its bytes.
    EXPECT_TRUE(ReadBytes(kDataFile) == c.after);
    EXPECT_EQ(IdentityOf(kDataFile) != before, c.replaced);
#if !defined(_WIN32)
    struct stat after {};
    ASSERT_EQ(::stat(kDataFile.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
#endif
    // A second name here would be a helper file left behind by the append.
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
}

INSTANTIATE_TEST_SUITE_P(Files, AppendMend, ::testing::ValuesIn(kMendCases),
                         [](const auto& row) { return std::string(row.param.name); });

class Appending : public ::testing::Test {
protected:
    ScratchDirectory folder_;
};

// The last line is only ended for a line that follows it.
TEST_F(Appending, WithoutLinesChangesNothing) {
    // The first text lacks its final line end and the second has a Ctrl-Z at an entry start, so
    // writing even one line would alter what is already there.
    for (const std::string& before : {std::string("A\r\nB"), "A\r\nB\r\nC\r\n" + Z + "X"}) {
        WriteBytes(kDataFile, before);
        textfile::TextFile file(kDataFile);
        file.Append(kLinesPerEntry);
        file.Close();
        EXPECT_EQ(ReadBytes(kDataFile), before);
        EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
    }
}

TEST_F(Appending, EntriesReadBackInOrder) {
    WriteBytes(kDataFile, "");
    // Each round opens the file anew, so an append has only the bytes on disk to go by.
    for (const std::string name : {"first", "second", "third"}) {
        textfile::TextFile file(kDataFile);
        AppendEntry(file, {name, "disk " + name, ""});
    }
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    EXPECT_EQ(ReadEntries(file), (std::vector<Entry>{{"first", "disk first", ""},
                                                     {"second", "disk second", ""},
                                                     {"third", "disk third", ""}}));
}

} // namespace
} // namespace textfile_test
