#include "ScratchDirectory.h"

#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace textfile_test {
namespace {

// Files no program of ours writes. Each one is read, rewritten with every entry it gave and
// appended to: the entries stay the same texts, whole, and the append adds its own.
struct HostileCase {
    const char* name;
    // Made only when the case runs: some are large.
    std::string (*bytes)();
    std::vector<Entry> (*entries)();
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;
const std::string kZ(1, '\x1a');

const HostileCase kCases[] = {
    {"a_100_MiB_single_line", [] { return std::string(100 * kMiB, 'x'); },
     [] {
         return std::vector<Entry>{{std::string(100 * kMiB, 'x'), "", ""}};
     }},
    {"only_CRs", [] { return std::string(kMiB, '\r'); },
     [] {
         return std::vector<Entry>{{"", "", ""}};
     }},
    {"only_Ctrl_Zs", [] { return std::string(kMiB, '\x1a'); }, [] { return std::vector<Entry>{}; }},
    {"only_NULs", [] { return std::string(kMiB, '\0'); },
     [] {
         return std::vector<Entry>{{std::string(kMiB, '\0'), "", ""}};
     }},
    // The CR is dropped, so the name begins with the Ctrl-Z; written as it is, that Ctrl-Z
    // would end the data and hide every entry from it on.
    {"CR_then_Ctrl_Z_begins_an_entry", [] { return "\r" + kZ + ")\r"; },
     [] {
         return std::vector<Entry>{{kZ + ")", "", ""}};
     }},
    {"CR_then_Ctrl_Z_begins_a_later_entry",
     [] { return "a\r\nb\r\nc\r\n\r" + kZ + "n\r\nd\r\nt\r\ne\r\nf\r\ng\r\n"; },
     [] {
         return std::vector<Entry>{{"a", "b", "c"}, {kZ + "n", "d", "t"}, {"e", "f", "g"}};
     }},
};

class HostileFile : public ::testing::TestWithParam<HostileCase> {
protected:
    ScratchDirectory folder_;
};

std::vector<Entry> Read() {
    textfile::TextFile file(kDataFile);
    EXPECT_EQ(file.Reset(), 0);
    std::vector<Entry> entries = ReadEntries(file);
    file.Close();
    return entries;
}

TEST_P(HostileFile, ReadRewriteAndAppendKeepEveryEntry) {
    WriteBytes(kDataFile, GetParam().bytes());
    ASSERT_EQ(Read(), GetParam().entries());

    textfile::TextFile file(kDataFile);
    file.Rewrite();
    for (const Entry& entry : GetParam().entries())
        for (const std::string& text : entry)
            file.WriteLn(text);
    file.Close();
    EXPECT_EQ(Read(), GetParam().entries());

    AppendEntry(file, {"added", "disk", "date"});
    std::vector<Entry> expected = GetParam().entries();
    expected.push_back({"added", "disk", "date"});
    EXPECT_EQ(Read(), expected);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
}

TEST_P(HostileFile, AppendToTheFileAsItIsAddsAfterTheLastEntry) {
    WriteBytes(kDataFile, GetParam().bytes());
    textfile::TextFile file(kDataFile);
    AppendEntry(file, {"added", "disk", "date"});
    std::vector<Entry> expected = GetParam().entries();
    expected.push_back({"added", "disk", "date"});
    EXPECT_EQ(Read(), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFile, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace textfile_test
