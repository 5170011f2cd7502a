#include "OutsideOpening.h"
#include "ScratchDirectory.h"

#include "textfile/ErrorNumber.h"
#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#endif

namespace textfile_test {
namespace {

const std::string Z = "\x1a"; // Ctrl-Z
constexpr std::size_t kMiB = std::size_t{1} << 20;

enum class Operation { Append, Rewrite };

struct WriteCase {
    const char* name;
    Operation operation;
    std::string before;
    std::size_t lineLength;
    // The new content goes to a new file that replaces the old one.
    bool replaces;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

// Three lines that differ, so that a piece in the wrong place shows.
std::vector<std::string> LinesOf(std::size_t length) {
    return {std::string(length, 'n'), std::string(length, 'd'), std::string(length, 't')};
}

void Open(textfile::TextFile& file, Operation operation) {
    if (operation == Operation::Append)
        file.Append(kLinesPerEntry);
    else
        file.Rewrite();
}

void WriteEntry(textfile::TextFile& file, Operation operation, std::size_t lineLength) {
    Open(file, operation);
    for (const std::string& line : LinesOf(lineLength))
        file.WriteLn(line);
}

// Small lines stay in memory until Close; long ones reach the file before it.
const WriteCase kWriteCases[] = {
    {"append_short", Operation::Append, "A\r\nB\r\nC", 10, false},
    {"append_long", Operation::Append, "A\r\nB\r\nC\r\n", kMiB, false},
    {"append_before_a_ctrl_z", Operation::Append, "A\r\nB\r\nC\r\n" + Z + "tail\r\n", 10, true},
    {"append_long_before_a_ctrl_z", Operation::Append, "A\r\nB\r\nC\r\n" + Z + "tail", kMiB, true},
    {"rewrite_short", Operation::Rewrite, "A\r\nB\r\nC\r\n", 10, true},
    {"rewrite_long", Operation::Rewrite, "A\r\nB\r\nC\r\n", kMiB, true},
};

// Makes the commit fail the way the system would. On Linux, writes beyond RLIMIT_FSIZE fail
// with EFBIG instead of killing the process once SIGXFSZ is ignored; that stands in for a full
// disk. On Windows, a program that holds the file and lets others write it but not rename it
// over makes the rename that replaces the file fail; an append in place only fails on a full
// disk, which nothing here can make.
class FailingCommit : public ::testing::TestWithParam<WriteCase> {
protected:
#if defined(_WIN32)
    // The system's own number for a rename over a file held without FILE_SHARE_DELETE: the
    // sharing violation, or access denied, which is what wine says.
    static bool IsTheFailure(int error) {
        return error == textfile::ErrorNumber::SharingViolation ||
               error == textfile::ErrorNumber::AccessDenied;
    }

    bool Obstruct(const WriteCase& c) {
        if (!c.replaces)
            return false;
        watcher_ = std::make_unique<OutsideOpening>(kDataFile, OutsideOpening::Kind::Watcher);
        return true;
    }
    void Lift() {
        watcher_.reset();
    }

    std::unique_ptr<OutsideOpening> watcher_;
#else
    static bool IsTheFailure(int error) {
        return error == textfile::ErrorNumber::DiskFull;
    }

    void SetUp() override {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit_), 0);
    }
    void TearDown() override {
        Lift();
        std::signal(SIGXFSZ, previousHandler_);
    }

    bool Obstruct(const WriteCase& c) {
        rlimit limit = previousLimit_;
        limit.rlim_cur = c.before.size() + 4;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        return true;
    }
    void Lift() {
        ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
    }

    rlimit previousLimit_{};
    void (*previousHandler_)(int) = nullptr;
#endif

    ScratchDirectory folder_;
};

TEST_P(FailingCommit, LeavesTheFileAsItWas) {
    const WriteCase& c = GetParam();
    WriteBytes(kDataFile, c.before);
    if (!Obstruct(c))
        GTEST_SKIP() << "only a full disk fails an append in place here";

    textfile::TextFile file(kDataFile);
    const int error = ErrorOf([&] {
        WriteEntry(file, c.operation, c.lineLength);
        file.Close();
    });
    Lift();

    EXPECT_TRUE(IsTheFailure(error)) << "error " << error;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(ReadBytes(kDataFile) == c.before);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});

    // The same TextFile works normally again once there is room.
    WriteEntry(file, c.operation, c.lineLength);
    file.Close();
    ASSERT_EQ(file.Reset(), 0);
    const std::vector<Entry> entries = ReadEntries(file);
    ASSERT_FALSE(entries.empty());
    const std::vector<std::string> lines = LinesOf(c.lineLength);
    EXPECT_TRUE((entries.back() == Entry{lines[0], lines[1], lines[2]}));
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
}

INSTANTIATE_TEST_SUITE_P(Writes, FailingCommit, ::testing::ValuesIn(kWriteCases),
                         [](const auto& row) { return std::string(row.param.name); });

class Abandoning : public ::testing::TestWithParam<WriteCase> {
protected:
    ScratchDirectory folder_;
};

TEST_P(Abandoning, WithoutCloseLeavesTheFileAsItWas) {
    const WriteCase& c = GetParam();
    WriteBytes(kDataFile, c.before);
    {
        textfile::TextFile file(kDataFile);
        WriteEntry(file, c.operation, c.lineLength);
    }
    EXPECT_TRUE(ReadBytes(kDataFile) == c.before);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
}

TEST_P(Abandoning, ForAnotherOpeningLeavesTheFileAsItWas) {
    const WriteCase& c = GetParam();
    WriteBytes(kDataFile, c.before);
    textfile::TextFile file(kDataFile);
    WriteEntry(file, c.operation, c.lineLength);
    ASSERT_EQ(file.Reset(), 0);
    EXPECT_TRUE(ReadBytes(kDataFile) == c.before);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
    EXPECT_EQ(ReadEntries(file), (std::vector<Entry>{{"A", "B", "C"}}));
}

INSTANTIATE_TEST_SUITE_P(Writes, Abandoning, ::testing::ValuesIn(kWriteCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace textfile_test
