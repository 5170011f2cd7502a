#include "ScratchDirectory.h"

#include "textfile/TextFile.h"
#include "textfile/history/History.h"
#include "textfile/write/EntryRewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace textfile_test {
namespace {

using namespace std::string_literals;

// Random walks through every kind of change mixed with undos and redos. The test keeps its own
// model: the file's versions as byte strings, the one it stands at, and the entries that
// version reads as. After each step the file must be byte for byte the version the model
// says, and read as the model's entries.
struct Walk {
    const char* name;
    std::string start;
    std::uint32_t seed;
};

std::vector<Walk> Walks() {
    const std::vector<std::pair<const char*, std::string>> files = {
        {"crlf", "a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n"},
        {"lf_only", "a\n1\nx\nb\n2\ny\nc\n3\nz\n"},
        {"lone_crs", "a\r\r\n1\rq\nx\r\nb\n2\r\ny\r"},
        {"incomplete_last_entry", "a\r\n1\r\nx\r\nb\r\n2"},
        {"ctrl_z_tail", "a\r\n1\r\nx\r\nb\n2\ny\n\x1atail\r\nb\n\0"s},
        {"empty", ""},
    };
    std::vector<Walk> walks;
    for (const auto& [name, bytes] : files)
        for (const std::uint32_t seed : {1u, 7u, 42u, 2026u, 31337u})
            walks.push_back({name, bytes, seed});
    return walks;
}

class HistoryWalk : public ::testing::TestWithParam<Walk> {
protected:
    std::vector<Entry> Entries() {
        textfile::TextFile file(kDataFile);
        EXPECT_EQ(file.Reset(), 0);
        std::vector<Entry> entries = ReadEntries(file);
        file.Close();
        return entries;
    }

    Entry Fresh() {
        static const char* const kTexts[] = {"",
                                             "n",
                                             "\x1a"
                                             "z",
                                             "имя",
                                             "a",
                                             "2026"};
        Entry entry;
        for (std::string& text : entry)
            text = kTexts[random_() % std::size(kTexts)] + std::to_string(random_() % 3);
        return entry;
    }

    std::size_t Below(std::size_t n) { return n == 0 ? 0 : random_() % n; }

    // One change of a random kind; the model's entries follow it.
    textfile::Change Change(std::vector<Entry>& entries) {
        textfile::TextFile file(kDataFile);
        switch (random_() % 6) {
        case 0:
        case 1: {
            // An add, or an import of a few.
            const std::size_t count = random_() % 2 == 0 ? 1 : 1 + Below(4);
            file.Append(kLinesPerEntry);
            for (std::size_t i = 0; i < count; ++i) {
                const Entry entry = Fresh();
                for (const std::string& text : entry)
                    file.WriteLn(text);
                entries.push_back(entry);
            }
            return file.CloseKeepingChange();
        }
        case 2: {
            // The delete window: every entry read, the ones like the chosen one left out.
            if (entries.empty())
                return {};
            const Entry gone = entries[Below(entries.size())];
            EXPECT_EQ(file.Reset(), 0);
            EXPECT_EQ(ReadEntries(file), entries);
            file.Rewrite();
            for (const Entry& entry : entries)
                if (entry != gone)
                    for (const std::string& text : entry)
                        file.WriteLn(text);
            std::erase(entries, gone);
            return file.CloseKeepingChange();
        }
        case 3: {
            // The marked rewrite of one entry.
            if (entries.empty())
                return {};
            const std::size_t at = Below(entries.size());
            EXPECT_EQ(file.Reset(), 0);
            std::string line;
            for (std::size_t i = 0; i < at * kLinesPerEntry; ++i)
                file.ReadLn(line);
            file.Mark();
            for (int i = 0; i < kLinesPerEntry; ++i)
                file.ReadLn(line);
            file.RewriteMarked();
            entries[at] = Fresh();
            for (const std::string& text : entries[at])
                file.WriteLn(text);
            return file.CloseKeepingChange();
        }
        default: {
            // Entries removed or replaced at their places.
            if (entries.empty())
                return {};
            std::vector<std::size_t> places;
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (random_() % 3 == 0 || entries.size() == 1)
                    places.push_back(i + 1);
            if (places.empty())
                places.push_back(entries.size());
            std::vector<std::optional<Entry>> next(entries.begin(), entries.end());
            auto change = textfile::EntryRewrite::Run(
                kDataFile, kLinesPerEntry, places,
                [&](std::size_t entry, std::span<const std::string_view>,
                    std::vector<std::string_view>& replacement) {
                    if (random_() % 2 == 0) {
                        next[entry - 1].reset();
                        return true;
                    }
                    // The new lines are views: into the entry as it is kept.
                    const Entry& fresh = next[entry - 1].emplace(Fresh());
                    replacement.assign(fresh.begin(), fresh.end());
                    return true;
                });
            EXPECT_TRUE(change.has_value());
            entries.clear();
            for (const auto& entry : next)
                if (entry)
                    entries.push_back(*entry);
            return change ? std::move(*change) : textfile::Change();
        }
        }
    }

    // Another program's change, which the history must never write over.
    void Outside() {
        std::string bytes = ReadBytes(kDataFile);
        if (bytes.empty() || random_() % 2 == 0)
            bytes += "o\r\nu\r\nt\r\n";
        else
            bytes[Below(bytes.size())] ^= 0x01;
        WriteBytes(kDataFile, bytes);
    }

    ScratchDirectory folder_;
    std::mt19937 random_;
};

INSTANTIATE_TEST_SUITE_P(Seeds, HistoryWalk, ::testing::ValuesIn(Walks()), [](const auto& row) {
    return std::string(row.param.name) + "_" + std::to_string(row.param.seed);
});

TEST_P(HistoryWalk, EveryStepIsTheModelsVersionByteForByte) {
    const Walk& walk = GetParam();
    random_.seed(walk.seed);
    WriteBytes(kDataFile, walk.start);
    textfile::History history;
    // The versions of the file, oldest first, and the one it stands at, with its entries.
    std::vector<std::string> versions{walk.start};
    std::vector<std::vector<Entry>> read{Entries()};
    std::size_t at = 0;
    const std::size_t outsideAt = 20 + Below(40);

    for (std::size_t step = 0; step < 80; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const auto roll = random_() % 10;
        if (step == outsideAt) {
            Outside();
            const std::string changed = ReadBytes(kDataFile);
            // The step tried writes nothing, and the whole history goes.
            if (history.CanUndo() && (!history.CanRedo() || random_() % 2 == 0)) {
                EXPECT_FALSE(history.Undo(kDataFile).has_value());
            } else if (history.CanRedo()) {
                EXPECT_FALSE(history.Redo(kDataFile).has_value());
            }
            EXPECT_TRUE(ReadBytes(kDataFile) == changed);
            EXPECT_FALSE(history.CanUndo());
            EXPECT_FALSE(history.CanRedo());
            versions = {changed};
            read = {Entries()};
            at = 0;
        } else if (roll < 3) {
            const std::optional<int> mark = history.Undo(kDataFile);
            EXPECT_EQ(mark.has_value(), at > 0);
            if (mark)
                --at;
        } else if (roll < 5) {
            const std::optional<int> mark = history.Redo(kDataFile);
            EXPECT_EQ(mark.has_value(), at + 1 < versions.size());
            if (mark)
                ++at;
        } else {
            std::vector<Entry> entries = read[at];
            textfile::Change change = Change(entries);
            if (change.IsKept()) {
                history.Keep(std::move(change), static_cast<int>(step));
                versions.resize(at + 1);
                read.resize(at + 1);
                versions.push_back(ReadBytes(kDataFile));
                read.push_back(entries);
                ++at;
            }
        }
        ASSERT_TRUE(ReadBytes(kDataFile) == versions[at]);
        ASSERT_EQ(Entries(), read[at]);
        EXPECT_EQ(history.CanUndo(), at > 0);
        EXPECT_EQ(history.CanRedo(), at + 1 < versions.size());
        ASSERT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
    }
    // All the way back to the start of the walk, or of the outside change, and forward again.
    while (history.Undo(kDataFile))
        --at;
    EXPECT_EQ(at, 0u);
    EXPECT_TRUE(ReadBytes(kDataFile) == versions.front());
    while (history.Redo(kDataFile))
        ++at;
    EXPECT_EQ(at + 1, versions.size());
    EXPECT_TRUE(ReadBytes(kDataFile) == versions.back());
}

// The oldest steps go first once there are too many, or they keep too much; a step too large
// to share the history is held alone.
TEST(HistoryLimits, DropsTheOldestAndHoldsALargeStepAlone) {
    ScratchDirectory folder;
    WriteBytes(kDataFile, "");
    constexpr std::size_t kSteps = 40;
    constexpr std::size_t kLarge = std::size_t{64} << 10;
    textfile::History history(kSteps, std::size_t{256} << 10, kLarge);
    const auto append = [](const std::string& line) {
        textfile::TextFile file(kDataFile);
        file.Append(kLinesPerEntry);
        file.WriteLn(line);
        return file.CloseKeepingChange();
    };
    for (std::size_t i = 0; i < kSteps + 5; ++i)
        history.Keep(append(std::to_string(i)), 0);
    EXPECT_EQ(history.Steps(), kSteps);
    std::size_t undone = 0;
    while (history.Undo(kDataFile))
        ++undone;
    EXPECT_EQ(undone, kSteps);
    // The five oldest adds stay in the file.
    EXPECT_EQ(ReadBytes(kDataFile), "0\r\n\r\n\r\n1\r\n\r\n\r\n2\r\n\r\n\r\n3\r\n\r\n\r\n4\r\n");

    // Too many bytes: the oldest go until the rest fit, the newest always stays.
    history.Clear();
    for (int i = 0; i < 8; ++i)
        history.Keep(append(std::string(kLarge - 1024, 'b')), 0);
    EXPECT_LE(history.KeptBytes(), std::size_t{256} << 10);
    ASSERT_LT(history.Steps(), 8u);
    // As many as fit: one more would not.
    EXPECT_GT(history.KeptBytes() + history.KeptBytes() / history.Steps(), std::size_t{256} << 10);

    history.Keep(append(std::string(kLarge + 1, 'L')), 0);
    EXPECT_EQ(history.Steps(), 1u);
    EXPECT_GT(history.KeptBytes(), kLarge);
    const std::string large = ReadBytes(kDataFile);
    history.Keep(append("after"), 0);
    EXPECT_EQ(history.Steps(), 1u);
    EXPECT_LT(history.KeptBytes(), std::size_t{4096});
    EXPECT_TRUE(history.Undo(kDataFile).has_value());
    EXPECT_TRUE(ReadBytes(kDataFile) == large);
    EXPECT_FALSE(history.Undo(kDataFile).has_value());
}

} // namespace
} // namespace textfile_test
