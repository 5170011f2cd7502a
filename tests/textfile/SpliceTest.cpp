#include "ScratchDirectory.h"

#include "textfile/TextFile.h"
#include "textfile/history/Change.h"
#include "textfile/io/FaultPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textfile_test {
namespace {

using namespace std::string_literals;

struct Splice {
    const char* name;
    std::string bytes;
    // The lines read before the mark and after it, until the rewrite.
    int skipped;
    int replaced;
    // What the file holds after the lines "N" and "M" took their place.
    std::string expected;
};

std::string Large(std::size_t size) {
    std::string bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += std::string("line ").append(std::to_string(i)) + (i % 7 == 0 ? "\n" : "\r\n");
    return bytes;
}

// Where each line of a large file begins, with its line end as it stands in it, and at last
// where the file ends: line i is the bytes from the i-th place to the next.
std::vector<std::size_t> LineStarts(const std::string& bytes) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < bytes.size();) {
        starts.push_back(at);
        const std::size_t lf = bytes.find('\n', at);
        at = lf == std::string::npos ? bytes.size() : lf + 1;
    }
    starts.push_back(bytes.size());
    return starts;
}

std::vector<Splice> Splices() {
    std::vector<Splice> splices = {
        {"first_lines", "a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n", 0, 3, "N\r\nM\r\nb\r\n2\r\ny\r\n"},
        {"last_lines_without_end", "a\n1\nx\nb\r2\n2\ny", 3, 3, "a\n1\nx\nN\r\nM\r\n"},
        {"past_the_end", "a\r\n1\r\nx\r\nb", 3, 3, "a\r\n1\r\nx\r\nN\r\nM\r\n"},
        {"before_a_ctrl_z", "a\r\n1\r\nx\r\n\x1atail\0"s, 0, 3, "N\r\nM\r\n\x1atail\0"s},
    };
    // Marks and ends on both sides of the reader's chunks, and of the chunks read ahead.
    for (const std::size_t size : {std::size_t{200} << 10, std::size_t{10} << 20}) {
        const std::string bytes = Large(size);
        // The table is made at every start of the program: the lines are places in the bytes.
        const std::vector<std::size_t> starts = LineStarts(bytes);
        const std::size_t lines = starts.size() - 1;
        for (const std::size_t skip : {lines / 3, lines / 2 + 1, lines - 3})
            splices.push_back(
                {size > (1 << 20) ? "read_ahead" : "chunks", bytes, static_cast<int>(skip), 3,
                 bytes.substr(0, starts[skip]) + "N\r\nM\r\n" + bytes.substr(starts[skip + 3])});
    }
    return splices;
}

class MarkedRewrite : public ::testing::TestWithParam<Splice> {
protected:
    ScratchDirectory folder_;
};

INSTANTIATE_TEST_SUITE_P(Files, MarkedRewrite, ::testing::ValuesIn(Splices()), [](const auto& row) {
    return std::string(row.param.name) + "_" + std::to_string(row.index);
});

TEST_P(MarkedRewrite, KeepsEveryOtherByteAndCanBeTakenBack) {
    const Splice& splice = GetParam();
    WriteBytes(kDataFile, splice.bytes);
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    std::string line;
    for (int i = 0; i < splice.skipped; ++i)
        file.ReadLn(line);
    file.Mark();
    for (int i = 0; i < splice.replaced; ++i)
        file.ReadLn(line);
    file.RewriteMarked();
    file.WriteLn("N");
    file.WriteLn("M");
    const textfile::Change change = file.CloseKeepingChange();
    EXPECT_TRUE(ReadBytes(kDataFile) == splice.expected);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});

    EXPECT_TRUE(change.TakeBack(kDataFile));
    EXPECT_TRUE(ReadBytes(kDataFile) == splice.bytes);
}

TEST(MarkedRewriteAfter, AnotherWriteIsASharingFailure) {
    ScratchDirectory folder;
    WriteBytes(kDataFile, "a\r\n1\r\nx\r\n");
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    file.Mark();
    std::string line;
    file.ReadLn(line);
    // Once the reading has let the file go, just before the rewrite holds it.
    textfile::FaultPlan plan;
    plan.Before(textfile::FaultPlan::Call::Lock, 1,
                [] { WriteBytes(kDataFile, "b\r\n1\r\nx\r\n"); });
    EXPECT_EQ(ErrorOf([&] { file.RewriteMarked(); }), 32);
    EXPECT_EQ(ReadBytes(kDataFile), "b\r\n1\r\nx\r\n");
}

TEST(MarkedRewriteAfter, NoMarkOrNoReadingIsNotOpenForInput) {
    ScratchDirectory folder;
    WriteBytes(kDataFile, "a\r\n");
    textfile::TextFile file(kDataFile);
    EXPECT_EQ(ErrorOf([&] { file.Mark(); }), 104);
    ASSERT_EQ(file.Reset(), 0);
    EXPECT_EQ(ErrorOf([&] { file.RewriteMarked(); }), 104);
    file.Mark();
    ASSERT_EQ(file.Reset(), 0);
    // A new reading forgets the old mark.
    EXPECT_EQ(ErrorOf([&] { file.RewriteMarked(); }), 104);
    EXPECT_EQ(ReadBytes(kDataFile), "a\r\n");
}

} // namespace
} // namespace textfile_test
