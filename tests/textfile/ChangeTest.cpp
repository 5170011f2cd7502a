#include "ScratchDirectory.h"

#include "textfile/TextFile.h"
#include "textfile/history/Change.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace textfile_test {
namespace {

using namespace std::string_literals;

// A file as it stood before an append.
struct Before {
    const char* name;
    std::string bytes;
};

std::string ManySegments() {
    // More than a few of the segments the fingerprint is spread over, and not a whole number.
    std::string bytes;
    for (int i = 0; bytes.size() < (std::size_t{5} << 20) + 333; ++i)
        bytes += std::string("entry ").append(std::to_string(i)) + "\r\ndisk\r\n2026\r\n";
    return bytes;
}

class AppendTakenBack : public ::testing::TestWithParam<Before> {
protected:
    // Appends entries as the add window (one) or an import (several) does.
    textfile::Change Append(int entries) {
        textfile::TextFile file(kDataFile);
        file.Append(kLinesPerEntry);
        for (int i = 0; i < entries; ++i) {
            // Built up rather than by "n" + to_string: g++ 12's optimiser reports a false
            // overlap in that operator+ (its bug 105329), and warnings are errors.
            std::string name = "n";
            name += std::to_string(i);
            file.WriteLn(name);
            file.WriteLn("d");
            file.WriteLn("t");
        }
        return file.CloseKeepingChange();
    }

    ScratchDirectory folder_;
};

INSTANTIATE_TEST_SUITE_P(Files, AppendTakenBack,
                         ::testing::Values(Before{"empty", ""}, Before{"whole", "a\r\n1\r\nx\r\n"},
                                           Before{"lf_only_and_lone_cr", "a\n1\rb\nx\n"},
                                           Before{"unterminated_last_line", "a\r\n1\r\nx"},
                                           Before{"lone_cr_at_the_end", "a\r\n1\r\nx\r"},
                                           Before{"incomplete_entry", "a\r\n1\r\nx\r\nb"},
                                           Before{"ctrl_z_tail", "a\r\n1\r\nx\r\n\x1atail\0more"s},
                                           Before{"many_segments", ManySegments()}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_P(AppendTakenBack, GivesTheFileBackByteForByteOnce) {
    for (const int entries : {1, 4000}) {
        WriteBytes(kDataFile, GetParam().bytes);
        const textfile::Change change = Append(entries);
        ASSERT_TRUE(change.IsKept());
        const std::string after = ReadBytes(kDataFile);
        ASSERT_NE(after, GetParam().bytes);
        // Before it was taken back, the file is not what the append found.
        EXPECT_FALSE(change.PutForward(kDataFile));
        EXPECT_TRUE(change.TakeBack(kDataFile));
        EXPECT_EQ(ReadBytes(kDataFile), GetParam().bytes);
        EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
        // Taken back, the file is no longer what the append left.
        EXPECT_FALSE(change.TakeBack(kDataFile));
        EXPECT_EQ(ReadBytes(kDataFile), GetParam().bytes);
        // Put forward, it is that again, byte for byte, as often as it goes back and forth.
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(change.PutForward(kDataFile));
            EXPECT_EQ(ReadBytes(kDataFile), after);
            EXPECT_TRUE(change.TakeBack(kDataFile));
            EXPECT_EQ(ReadBytes(kDataFile), GetParam().bytes);
        }
        EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
    }
}

// Any byte else, before the new lines or among them, with the size kept: nothing is written.
TEST_P(AppendTakenBack, WritesNothingOnceAnyByteHasChanged) {
    const std::string& before = GetParam().bytes;
    WriteBytes(kDataFile, before);
    const textfile::Change change = Append(2);
    const std::string after = ReadBytes(kDataFile);
    std::vector<std::size_t> places = {0, after.size() - 1, before.size() / 2};
    if (!before.empty())
        places.push_back(before.size() - 1);
    for (const std::size_t at : places) {
        std::string changed = after;
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        WriteBytes(kDataFile, changed);
        EXPECT_FALSE(change.TakeBack(kDataFile)) << "byte " << at;
        EXPECT_EQ(ReadBytes(kDataFile), changed) << "byte " << at;
    }
    // Longer or shorter.
    WriteBytes(kDataFile, after + "z\r\n");
    EXPECT_FALSE(change.TakeBack(kDataFile));
    WriteBytes(kDataFile, after.substr(0, after.size() - 1));
    EXPECT_FALSE(change.TakeBack(kDataFile));
    std::remove(kDataFile.c_str());
    EXPECT_FALSE(change.TakeBack(kDataFile));
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{});

    // As the append left it again, byte for byte: the bytes are what count.
    WriteBytes(kDataFile, after);
    EXPECT_TRUE(change.TakeBack(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), before);

    // Forward again only onto the very bytes the append found.
    if (!before.empty()) {
        std::string changed = before;
        changed[before.size() / 2] = static_cast<char>(changed[before.size() / 2] ^ 0x20);
        WriteBytes(kDataFile, changed);
        EXPECT_FALSE(change.PutForward(kDataFile));
        EXPECT_EQ(ReadBytes(kDataFile), changed);
    }
    WriteBytes(kDataFile, before + "z");
    EXPECT_FALSE(change.PutForward(kDataFile));
    WriteBytes(kDataFile, before);
    EXPECT_TRUE(change.PutForward(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), after);
}

TEST(ChangeKept, ByARewriteTakesItBack) {
    ScratchDirectory folder;
    const std::string old = "a\n1\nx\rb\r\n\x1atail"s;
    WriteBytes(kDataFile, old);
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    while (!file.Eof()) {
        std::string line;
        file.ReadLn(line);
    }
    file.Rewrite();
    file.WriteLn("b");
    const textfile::Change change = file.CloseKeepingChange();
    ASSERT_TRUE(change.IsKept());
    EXPECT_TRUE(change.TakeBack(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), old);
    EXPECT_FALSE(change.TakeBack(kDataFile));
    EXPECT_TRUE(change.PutForward(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), "b\r\n\x1atail"s);
}

// A file that was not there is made by the change; taking it back leaves it empty, which reads
// as no entries, as a missing file does.
TEST(ChangeKept, OfAFileThatWasNotThereEmptiesIt) {
    ScratchDirectory folder;
    textfile::TextFile file(kDataFile);
    file.Rewrite();
    file.WriteLn("new");
    const textfile::Change change = file.CloseKeepingChange();
    ASSERT_TRUE(change.IsKept());
    EXPECT_TRUE(change.TakeBack(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), "");
    EXPECT_FALSE(change.TakeBack(kDataFile));
    EXPECT_TRUE(change.PutForward(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), "new\r\n");
}

TEST(ChangeKept, NothingForAReadingOrAnAppendThatAddedNothing) {
    ScratchDirectory folder;
    WriteBytes(kDataFile, "a\r\nb");
    textfile::TextFile file(kDataFile);
    file.Append(kLinesPerEntry);
    EXPECT_FALSE(file.CloseKeepingChange().IsKept());
    ASSERT_EQ(file.Reset(), 0);
    EXPECT_FALSE(file.CloseKeepingChange().IsKept());
    EXPECT_FALSE(textfile::Change().IsKept());
    EXPECT_FALSE(textfile::Change().TakeBack(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), "a\r\nb");
}

TEST(ChangeKept, HeldFileFailsAndCanBeTriedAgain) {
    ScratchDirectory folder;
    WriteBytes(kDataFile, "a\r\n1\r\nx\r\n");
    textfile::TextFile file(kDataFile);
    AppendEntry(file, {"b", "2", "y"});
    file.Append(kLinesPerEntry);
    file.WriteLn("c");
    const textfile::Change change = file.CloseKeepingChange();
    {
        textfile::TextFile holder(kDataFile);
        holder.Append(kLinesPerEntry);
        EXPECT_EQ(ErrorOf([&] { (void)change.TakeBack(kDataFile); }), 32);
    }
    EXPECT_EQ(ReadBytes(kDataFile), "a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nc\r\n");
    EXPECT_TRUE(change.TakeBack(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), "a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
}

} // namespace
} // namespace textfile_test
