#include "ScratchDirectory.h"

#include "textfile/ErrorNumber.h"
#include "textfile/TextFile.h"
#include "textfile/io/FaultPlan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace textfile_test {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "a\r\nb\r\nc\r\n";
const std::string kCtrlZ(1, '\x1a');

// How data.txt leads to the file that holds the catalogue.
struct LinkCase {
    const char* name;
    // The link's text, as given to symlink; "{abs}" stands for the scratch folder.
    std::vector<std::pair<std::string, std::string>> links; // link name, its target
    std::string file;                                       // where the catalogue really is
    bool fileExists;
};

std::string Expand(std::string text) {
    if (const auto at = text.find("{abs}"); at != std::string::npos)
        text.replace(at, 5, fs::current_path().string());
    return text;
}

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class ThroughALink : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override {
        fs::create_directory("store");
        for (const auto& [name, target] : GetParam().links)
            ASSERT_EQ(::symlink(Expand(target).c_str(), name.c_str()), 0) << name;
        if (GetParam().fileExists) {
            WriteBytes(GetParam().file, kOld + kCtrlZ + "tail");
            ASSERT_EQ(::chmod(GetParam().file.c_str(), 0640), 0);
        }
    }

    // Every link is still the link it was, the file holds bytes and no folder holds anything
    // else.
    void ExpectLinksKeptAndFile(const std::string& bytes) {
        for (const auto& [name, target] : GetParam().links) {
            ASSERT_TRUE(fs::is_symlink(name)) << name << " was replaced";
            EXPECT_EQ(fs::read_symlink(name).string(), Expand(target));
        }
        EXPECT_FALSE(fs::is_symlink(GetParam().file));
        EXPECT_EQ(ReadBytes(GetParam().file), bytes);
        std::vector<std::string> expected;
        for (const auto& [name, target] : GetParam().links)
            if (name.find('/') == std::string::npos)
                expected.push_back(name);
        expected.push_back("store");
        if (GetParam().file.find('/') == std::string::npos)
            expected.push_back(GetParam().file);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder_.Names(), expected);
        std::vector<std::string> stored;
        for (const auto& entry : fs::directory_iterator("store"))
            stored.push_back(entry.path().filename().string());
        std::sort(stored.begin(), stored.end());
        std::vector<std::string> expectedStored;
        for (const auto& [name, target] : GetParam().links)
            if (name.starts_with("store/"))
                expectedStored.push_back(name.substr(6));
        if (GetParam().file.starts_with("store/"))
            expectedStored.push_back(GetParam().file.substr(6));
        std::sort(expectedStored.begin(), expectedStored.end());
        EXPECT_EQ(stored, expectedStored);
    }

    ScratchDirectory folder_;
};

TEST_P(ThroughALink, RewriteReplacesTheFileItLeadsToAndKeepsTheLink) {
    textfile::TextFile file(kDataFile);
    file.Rewrite();
    file.WriteLn("new");
    file.Close();
    ExpectLinksKeptAndFile("new\r\n");
    if (GetParam().fileExists) {
        struct stat status {};
        ASSERT_EQ(::stat(GetParam().file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
}

TEST_P(ThroughALink, AppendInFrontOfACtrlZReplacesTheFileItLeadsTo) {
    if (!GetParam().fileExists)
        GTEST_SKIP() << "an append needs the file";
    textfile::TextFile file(kDataFile);
    AppendEntry(file, {"d", "e", "f"});
    ExpectLinksKeptAndFile(kOld + "d\r\ne\r\nf\r\n" + kCtrlZ + "tail");
}

INSTANTIATE_TEST_SUITE_P(
    Links, ThroughALink,
    ::testing::Values(
        LinkCase{"relative_in_the_same_folder", {{"data.txt", "real.txt"}}, "real.txt", true},
        LinkCase{"relative_into_another_folder",
                 {{"data.txt", "store/real.txt"}},
                 "store/real.txt",
                 true},
        LinkCase{"absolute", {{"data.txt", "{abs}/store/real.txt"}}, "store/real.txt", true},
        // The second link is relative to its own folder, not to the current one.
        LinkCase{"chain_of_two",
                 {{"data.txt", "store/link.txt"}, {"store/link.txt", "real.txt"}},
                 "store/real.txt",
                 true},
        LinkCase{"dangling", {{"data.txt", "store/real.txt"}}, "store/real.txt", false}),
    [](const auto& param) { return std::string(param.param.name); });

class LeftOvers : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(kDataFile, kOld);
        for (const std::string& name : kForeign)
            WriteBytes(name, "x");
        WriteBytes(".data.txt.Ab3dE9", "half a rewrite");
        WriteBytes(".data.txt.zzzzzz", "another");
    }

    // Names like ours that are not ours: other lengths, other characters, other files.
    const std::vector<std::string> kForeign = {".data.txt.abc", ".data.txt.Ab3dE9x",
                                               ".data.txt.Ab-dE9", ".other.txt.Ab3dE9",
                                               "data.txt.Ab3dE9"};

    std::vector<std::string> ForeignAndData() const {
        std::vector<std::string> names = kForeign;
        names.push_back(kDataFile);
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDirectory folder_;
};

TEST_F(LeftOvers, GoWithTheNextAppend) {
    textfile::TextFile file(kDataFile);
    AppendEntry(file, {"d", "e", "f"});
    EXPECT_EQ(folder_.Names(), ForeignAndData());
    EXPECT_EQ(ReadBytes(kDataFile), kOld + "d\r\ne\r\nf\r\n");
}

TEST_F(LeftOvers, GoWithTheNextRewrite) {
    textfile::TextFile file(kDataFile);
    file.Rewrite();
    file.Close();
    EXPECT_EQ(folder_.Names(), ForeignAndData());
}

TEST_F(LeftOvers, StayWhileOnlyReadingOrWhileTheFileIsHeld) {
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    textfile::TextFile other(kDataFile);
    // The reader's shared lock keeps the writer out before it looks at the folder.
    EXPECT_EQ(ErrorOf([&] { other.Rewrite(); }), 32);
    file.Close();
    EXPECT_EQ(folder_.Names().size(), ForeignAndData().size() + 2);
}

} // namespace
} // namespace textfile_test

namespace textfile_test {
namespace {

enum class Opening { Reset, Append, Rewrite };

class ReplacedBeforeTheLock : public ::testing::TestWithParam<Opening> {
protected:
    void SetUp() override { WriteBytes(kDataFile, kOld); }

    // What a rewrite by another process does: a complete new file renamed over the old.
    static void ReplaceByAnother() {
        WriteBytes("other.txt", "x\r\ny\r\nz\r\n");
        fs::rename("other.txt", kDataFile);
    }

    // Opens, and appends or rewrites one entry; returns the error number.
    static int OpenAndWork(textfile::TextFile& file, std::vector<Entry>& read) {
        switch (GetParam()) {
        case Opening::Reset:
            if (const int error = file.Reset(); error != 0)
                return error;
            read = ReadEntries(file);
            file.Close();
            return 0;
        case Opening::Append:
        case Opening::Rewrite:
            return ErrorOf([&] {
                if (GetParam() == Opening::Append)
                    file.Append(kLinesPerEntry);
                else
                    file.Rewrite();
                file.WriteLn("d");
                file.WriteLn("e");
                file.WriteLn("f");
                file.Close();
            });
        }
        return -1;
    }

    ScratchDirectory folder_;
};

TEST_P(ReplacedBeforeTheLock, OpeningNoticesAndTakesTheNewFile) {
    textfile::TextFile file(kDataFile);
    std::vector<Entry> read;
    textfile::FaultPlan plan;
    plan.Before(textfile::FaultPlan::Call::Lock, 1, ReplaceByAnother);
    ASSERT_EQ(OpenAndWork(file, read), 0);
    // The lock taken on the replaced file was let go and taken again on the new one.
    EXPECT_EQ(plan.Calls(textfile::FaultPlan::Call::Lock), 2u);
    switch (GetParam()) {
    case Opening::Reset:
        EXPECT_EQ(read, (std::vector<Entry>{{"x", "y", "z"}}));
        break;
    case Opening::Append:
        // Not into the old file, which no name leads to any more.
        EXPECT_EQ(ReadBytes(kDataFile), "x\r\ny\r\nz\r\nd\r\ne\r\nf\r\n");
        break;
    case Opening::Rewrite:
        EXPECT_EQ(ReadBytes(kDataFile), "d\r\ne\r\nf\r\n");
        break;
    }
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
}

TEST_P(ReplacedBeforeTheLock, EveryTimeIsASharingFailure) {
    textfile::TextFile file(kDataFile);
    std::vector<Entry> read;
    textfile::FaultPlan plan;
    plan.Before(textfile::FaultPlan::Call::Lock, 1, ReplaceByAnother,
                textfile::FaultPlan::Repeat::FromThenOn);
    EXPECT_EQ(OpenAndWork(file, read), textfile::ErrorNumber::SharingViolation);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(kDataFile), "x\r\ny\r\nz\r\n");
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
}

INSTANTIATE_TEST_SUITE_P(Openings, ReplacedBeforeTheLock,
                         ::testing::Values(Opening::Reset, Opening::Append, Opening::Rewrite),
                         [](const auto& param) {
                             switch (param.param) {
                             case Opening::Reset:
                                 return std::string("Reset");
                             case Opening::Append:
                                 return std::string("Append");
                             case Opening::Rewrite:
                                 return std::string("Rewrite");
                             }
                             return std::string("?");
                         });

} // namespace
} // namespace textfile_test

namespace textfile_test {
namespace {

class CreatedMeanwhile : public ::testing::Test {
protected:
    ScratchDirectory folder_;
};

// Two openings that both find no file: the second to finish must not overwrite what the
// first one created.
TEST_F(CreatedMeanwhile, CreatingRewriteKeepsTheOtherFileAndIsASharingFailure) {
    textfile::TextFile file(kDataFile);
    {
        textfile::FaultPlan plan;
        plan.Before(textfile::FaultPlan::Call::Rename, 1,
                    [] { WriteBytes(kDataFile, "theirs\r\nd\r\nt\r\n"); });
        file.Rewrite();
        file.WriteLn("ours");
        EXPECT_EQ(ErrorOf([&] { file.Close(); }), textfile::ErrorNumber::SharingViolation);
    }
    EXPECT_EQ(ReadBytes(kDataFile), "theirs\r\nd\r\nt\r\n");
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});

    // Tried again, it finds the file and replaces it as any rewrite does.
    file.Rewrite();
    file.WriteLn("ours");
    file.Close();
    EXPECT_EQ(ReadBytes(kDataFile), "ours\r\n");
}

} // namespace
} // namespace textfile_test

namespace textfile_test {
namespace {

// What another process does to the file between a delete's read and its rewrite.
struct MeanwhileCase {
    const char* name;
    void (*change)();
    std::string after; // empty: no file
};

void PrintTo(const MeanwhileCase& c, std::ostream* out) {
    *out << c.name;
}

class WrittenBetweenReadAndRewrite : public ::testing::TestWithParam<MeanwhileCase> {
protected:
    ScratchDirectory folder_;
};

TEST_P(WrittenBetweenReadAndRewrite, RewriteIsASharingFailureAndLosesNothing) {
    WriteBytes(kDataFile, kOld);
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    ASSERT_EQ(ReadEntries(file).size(), 1u);
    {
        textfile::FaultPlan plan;
        plan.Before(textfile::FaultPlan::Call::Lock, 1, GetParam().change);
        EXPECT_EQ(ErrorOf([&] { file.Rewrite(); }), textfile::ErrorNumber::SharingViolation);
    }
    EXPECT_FALSE(file.IsOpen());
    if (GetParam().after.empty()) {
        // Nothing is made up in its place either.
        EXPECT_TRUE(folder_.Names().empty());
        return;
    }
    EXPECT_EQ(ReadBytes(kDataFile), GetParam().after);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});

    // Read again, the rewrite goes through.
    ASSERT_EQ(file.Reset(), 0);
    ReadEntries(file);
    file.Rewrite();
    file.Close();
    EXPECT_EQ(ReadBytes(kDataFile), "");
}

INSTANTIATE_TEST_SUITE_P(Changes, WrittenBetweenReadAndRewrite,
                         ::testing::Values(MeanwhileCase{"appended",
                                                         [] {
                                                             textfile::TextFile other(kDataFile);
                                                             other.Append(kLinesPerEntry);
                                                             other.WriteLn("d");
                                                             other.WriteLn("e");
                                                             other.WriteLn("f");
                                                             other.Close();
                                                         },
                                                         kOld + "d\r\ne\r\nf\r\n"},
                                           MeanwhileCase{"replaced",
                                                         [] {
                                                             WriteBytes("other.txt",
                                                                        "x\r\ny\r\nz\r\n");
                                                             fs::rename("other.txt", kDataFile);
                                                         },
                                                         "x\r\ny\r\nz\r\n"},
                                           MeanwhileCase{"removed", [] { fs::remove(kDataFile); },
                                                         ""}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace textfile_test

namespace textfile_test {
namespace {

class FailedAppend : public ::testing::Test {
protected:
    ScratchDirectory folder_;
};

// The lines are written, the flush to disk fails, and cutting them back is interrupted by a
// signal the first time: they must go all the same.
TEST_F(FailedAppend, IsCutBackEvenWhenTheCutIsInterrupted) {
    WriteBytes(kDataFile, kOld);
    textfile::TextFile file(kDataFile);
    {
        textfile::FaultPlan plan;
        plan.Fail(textfile::FaultPlan::Call::Sync, 1, EIO);
        plan.Fail(textfile::FaultPlan::Call::Truncate, 1, EINTR);
        file.Append(kLinesPerEntry);
        for (const char* text : {"d", "e", "f"})
            file.WriteLn(text);
        EXPECT_EQ(ErrorOf([&] { file.Close(); }), textfile::ErrorNumber::GeneralIo);
        EXPECT_EQ(plan.Calls(textfile::FaultPlan::Call::Truncate), 2u);
    }
    EXPECT_EQ(ReadBytes(kDataFile), kOld);
}

// A large file is read ahead on a thread of its own. A read that fails there reaches the
// reader where the lines read before it run out: each of those as written, then the failure's
// number, and the file is closed. The failing read is the first, one in the middle, or the
// one that would have met the end.
class ReadAheadFailure : public ::testing::TestWithParam<std::uint64_t> {
protected:
    ScratchDirectory folder_;
};

std::string EntryName(std::size_t entry) {
    return "name of entry " + std::to_string(entry);
}

TEST_P(ReadAheadFailure, ReachesTheReaderAfterTheLinesBeforeIt) {
    constexpr std::size_t kEntries = 250000;
    std::string bytes;
    for (std::size_t entry = 0; entry < kEntries; ++entry)
        bytes += EntryName(entry) + "\r\nDVD\r\n22.12.2026\r\n";
    ASSERT_GT(bytes.size(), std::size_t{8} << 20) << "too small to be read ahead";
    WriteBytes(kDataFile, bytes);

    textfile::FaultPlan plan;
    plan.Fail(textfile::FaultPlan::Call::Read, GetParam(), EIO);
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    std::size_t entries = 0;
    std::string text;
    const int error = ErrorOf([&] {
        while (!file.Eof()) {
            file.ReadLn(text);
            ASSERT_EQ(text, EntryName(entries));
            file.ReadLn(text);
            file.ReadLn(text);
            ASSERT_EQ(text, "22.12.2026");
            ++entries;
        }
    });
    // Even when only the end was still to be found, the failure is not passed over as the end.
    EXPECT_EQ(error, textfile::ErrorNumber::GeneralIo);
    EXPECT_LE(entries, kEntries);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(plan.Injected(), 1u);
}

// The file is 9.2 MiB, read in chunks of 256 KiB: 37 reads with bytes, and a 38th that finds
// the end.
INSTANTIATE_TEST_SUITE_P(Reads, ReadAheadFailure, ::testing::Values(1, 2, 20, 37, 38));

} // namespace
} // namespace textfile_test
