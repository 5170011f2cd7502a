#include "ScratchDirectory.h"

#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace textfile_test {
namespace {

using namespace std::string_literals;

class Rewriting : public ::testing::Test {
protected:
    ScratchDirectory folder_;
};

TEST_F(Rewriting, WritesTheBytesUnchangedAndReadsThemBack) {
    const std::vector<std::string> lines = {
        "\xC8\xEC\xFF",               // "Имя" in the code page
        "",                           // an empty disk
        "a\0b"s,                      // a NUL survives
        std::string(200000, 'x'),     // longer than any write buffer
        std::string(1, '\x1a') + "z", // so does a Ctrl-Z inside an entry
        "last",
    };
    WriteBytes(kDataFile, std::string(300000, 'o')); // an old, longer content

    textfile::TextFile file(kDataFile);
    file.Rewrite();
    for (const std::string& line : lines)
        file.WriteLn(line);
    file.Close();

    std::string expected;
    for (const std::string& line : lines)
        // A leading Ctrl-Z gets a CR in front, so that it can never end the data.
        expected += (line.starts_with('\x1a') ? "\r" : "") + line + "\r\n";
    EXPECT_EQ(ReadBytes(kDataFile), expected);

    ASSERT_EQ(file.Reset(), 0);
    EXPECT_EQ(ReadEntries(file),
              (std::vector<Entry>{{lines[0], lines[1], lines[2]}, {lines[3], lines[4], lines[5]}}));
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
}

TEST_F(Rewriting, WithoutLinesEmptiesTheFile) {
    WriteBytes(kDataFile, "A\r\nB\r\nC\r\n");
    textfile::TextFile file(kDataFile);
    file.Rewrite();
    file.Close();
    EXPECT_EQ(ReadBytes(kDataFile), "");
}

TEST_F(Rewriting, ReplacesTheFileOnlyAtClose) {
    WriteBytes(kDataFile, "old\r\n");
    textfile::TextFile file(kDataFile);
    file.Rewrite();
    file.WriteLn("new");
    EXPECT_EQ(ReadBytes(kDataFile), "old\r\n");
    file.Close();
    EXPECT_EQ(ReadBytes(kDataFile), "new\r\n");
}

TEST_F(Rewriting, WhileOpenForReadingClosesTheReadingFirst) {
    WriteBytes(kDataFile, "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\nI\r\n");
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    const std::vector<Entry> entries = ReadEntries(file);
    ASSERT_EQ(entries.size(), 3u);

    // The delete window's way: read everything, then write it anew without one entry.
    file.Rewrite();
    for (const Entry& entry : {entries[0], entries[2]})
        for (const std::string& text : entry)
            file.WriteLn(text);
    file.Close();

    EXPECT_EQ(ReadBytes(kDataFile), "A\r\nB\r\nC\r\nG\r\nH\r\nI\r\n");
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
}

// After a reading that ended at a Ctrl-Z, the bytes from it on were never read: a rewrite
// keeps them after its lines. The parameter is the length of the first entry's name, so that
// the Ctrl-Z lies in the first piece the reader takes, past it, or in a file read ahead.
class RewriteAfterCtrlZ : public ::testing::TestWithParam<std::size_t> {
protected:
    ScratchDirectory folder_;
};

TEST_P(RewriteAfterCtrlZ, KeepsTheBytesFromTheCtrlZOn) {
    const std::string tail = "\x1a"
                             "hidden\r\nby\x1a\nanother\rprogram";
    WriteBytes(kDataFile, std::string(GetParam(), 'x') + "\r\n\r\n\r\nA\r\nB\r\nC\r\n" + tail);
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    const std::vector<Entry> entries = ReadEntries(file);
    ASSERT_EQ(entries.size(), 2u);

    file.Rewrite();
    for (const std::string& text : entries[1])
        file.WriteLn(text);
    file.Close();
    EXPECT_EQ(ReadBytes(kDataFile), "A\r\nB\r\nC\r\n" + tail);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});

    // A rewrite that read nothing first starts from an empty file, as ever.
    file.Rewrite();
    file.WriteLn("new");
    file.Close();
    EXPECT_EQ(ReadBytes(kDataFile), "new\r\n");
}

INSTANTIATE_TEST_SUITE_P(Offsets, RewriteAfterCtrlZ,
                         ::testing::Values(std::size_t{0}, std::size_t{100000},
                                           std::size_t{9} << 20));

#if !defined(_WIN32)
mode_t PermissionsOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

class RewritePermissions : public ::testing::TestWithParam<mode_t> {
protected:
    ScratchDirectory folder_;
};

TEST_P(RewritePermissions, OfTheOldFileAreKept) {
    WriteBytes(kDataFile, "A\r\n");
    ASSERT_EQ(::chmod(kDataFile.c_str(), GetParam()), 0);
    textfile::TextFile file(kDataFile);
    file.Rewrite();
    file.WriteLn("B");
    file.Close();
    EXPECT_EQ(PermissionsOf(kDataFile), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, RewritePermissions,
                         ::testing::Values(0600, 0640, 0644, 0604, 0751));

class NewFilePermissions : public ::testing::TestWithParam<mode_t> {
protected:
    void SetUp() override { previous_ = ::umask(GetParam()); }
    void TearDown() override { ::umask(previous_); }

    ScratchDirectory folder_;
    mode_t previous_ = 0;
};

TEST_P(NewFilePermissions, FollowTheUmask) {
    textfile::TextFile file(kDataFile);
    file.Rewrite();
    file.Close();
    EXPECT_EQ(PermissionsOf(kDataFile), 0666 & ~GetParam());
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFilePermissions, ::testing::Values(0, 022, 027, 077));

#else
// A new file gets what the folder gives every new file there, with no bits of its own to keep.
TEST(RewritePermissions, AreUnixOnes) {
    GTEST_SKIP() << "Windows files have no permission bits or umask";
}
#endif

} // namespace
} // namespace textfile_test
