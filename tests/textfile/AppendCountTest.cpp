#include "ScratchDirectory.h"

#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace textfile_test {
namespace {

const std::string Z = "\x1a"; // Ctrl-Z
const std::string kNew = "N\r\nD\r\nT\r\n";

struct CountCase {
    std::string name;
    std::string before;
    std::string after;
};

void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.name;
}

// The lines are counted many bytes at a time, in counters that are emptied before they can
// overflow, and the last bytes of the file one by one. A file of nothing but line ends fills
// every counter as fast as it can be filled.
CountCase OnlyLineEnds(std::size_t count) {
    std::string after(count, '\n');
    for (std::size_t lines = count; lines % kLinesPerEntry != 0; ++lines)
        after += "\r\n";
    return {"only_line_ends_" + std::to_string(count), std::string(count, '\n'), after + kNew};
}

// Whole entries, then a Ctrl-Z where the next one would begin and bytes after it: the new
// entry goes in front of the Ctrl-Z whether the many-bytes count or the one-by-one tail
// meets it.
CountCase CtrlZAfterEntries(std::size_t entries, std::size_t tail) {
    std::string lines;
    for (std::size_t i = 0; i < entries; ++i)
        lines += "A\r\nB\r\nC\r\n";
    const std::string rest = Z + std::string(tail, 'x');
    return {"ctrl_z_after_" + std::to_string(entries) + "_entries_then_" + std::to_string(tail),
            lines + rest, lines + kNew + rest};
}

std::vector<CountCase> CountCases() {
    std::vector<CountCase> cases;
    for (const std::size_t count : std::initializer_list<std::size_t>{
             1, 127, 128, 129, 8063, 8064, 8065, 262143, 262144, 262145, 300001})
        cases.push_back(OnlyLineEnds(count));
    for (const std::size_t tail : std::initializer_list<std::size_t>{0, 1, 200})
        cases.push_back(CtrlZAfterEntries(300, tail));
    return cases;
}

class AppendCount : public ::testing::TestWithParam<CountCase> {
protected:
    ScratchDirectory folder_;
};

TEST_P(AppendCount, CompletesTheLastEntry) {
    const CountCase& c = GetParam();
    WriteBytes(kDataFile, c.before);
    textfile::TextFile file(kDataFile);
    AppendEntry(file, {"N", "D", "T"});
    const std::string after = ReadBytes(kDataFile);
    EXPECT_TRUE(after == c.after) << "got " << after.size() << " bytes, want " << c.after.size();
}

INSTANTIATE_TEST_SUITE_P(Files, AppendCount, ::testing::ValuesIn(CountCases()),
                         [](const auto& row) { return row.param.name; });

} // namespace
} // namespace textfile_test
