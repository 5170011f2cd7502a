#include "ScratchDirectory.h"

#include "textfile/ErrorNumber.h"
#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <vector>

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
    {"append_short", Operation::Append, "A\r\nB\r\nC", 10},
    {"append_long", Operation::Append, "A\r\nB\r\nC\r\n", kMiB},
    {"append_before_a_ctrl_z", Operation::Append, "A\r\nB\r\nC\r\n" + Z + "tail\r\n", 10},
    {"append_long_before_a_ctrl_z", Operation::Append, "A\r\nB\r\nC\r\n" + Z + "tail", kMiB},
    {"rewrite_short", Operation::Rewrite, "A\r\nB\r\nC\r\n", 10},
    {"rewrite_long", Operation::Rewrite, "A\r\nB\r\nC\r\n", kMiB},
};

// Writes beyond RLIMIT_FSIZE fail with EFBIG instead of killing the process once SIGXFSZ is
// ignored; that stands in for a full disk.
class FileSizeLimit : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit_), 0);
    }
    void TearDown() override {
        Lift();
        std::signal(SIGXFSZ, previousHandler_);
    }

    void LimitTo(std::size_t bytes) {
        rlimit limit = previousLimit_;
        limit.rlim_cur = bytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void Lift() { ::setrlimit(RLIMIT_FSIZE, &previousLimit_); }

    ScratchDirectory folder_;
    rlimit previousLimit_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_P(FileSizeLimit, FailingWriteLeavesTheFileAsItWas) {
    const WriteCase& c = GetParam();
    WriteBytes(kDataFile, c.before);
    LimitTo(c.before.size() + 4);

    textfile::TextFile file(kDataFile);
    const int error = ErrorOf([&] {
        WriteEntry(file, c.operation, c.lineLength);
        file.Close();
    });
    Lift();

    EXPECT_EQ(error, textfile::ErrorNumber::DiskFull);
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

INSTANTIATE_TEST_SUITE_P(Writes, FileSizeLimit, ::testing::ValuesIn(kWriteCases),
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
