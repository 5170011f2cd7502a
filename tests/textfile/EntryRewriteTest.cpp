#include "OutsideOpening.h"
#include "ScratchDirectory.h"

#include "textfile/history/Change.h"
#include "textfile/io/FaultPlan.h"
#include "textfile/write/EntryRewrite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace textfile_test {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// What the rewrite does at one place: the lines it expects to find there, and the lines that
// take their place (none to remove the entry).
struct Step {
    std::size_t entry;
    Lines found;
    Lines replacement;
};

struct Rewrite {
    const char* name;
    std::string bytes;
    std::vector<Step> steps;
    // std::nullopt: nothing is written.
    std::optional<std::string> expected;
};

const Lines kRemove;
const Lines kNew = {"N", "M", "O"};

std::string Entries(int from, int to, const char* end = "\r\n") {
    std::string bytes;
    // Appended piece by piece: a chain of + here makes GCC 12's optimiser warn of an overlap
    // that cannot happen.
    for (int i = from; i <= to; ++i) {
        const std::string number = std::to_string(i);
        bytes.append("n").append(number).append(end).append("d").append(number).append(end);
        bytes.append("t").append(end);
    }
    return bytes;
}

std::vector<Rewrite> Rewrites() {
    const std::string three = Entries(1, 3);
    std::vector<Rewrite> rows = {
        {"replace_middle",
         three,
         {{2, {"n2", "d2", "t"}, kNew}},
         Entries(1, 1) + "N\r\nM\r\nO\r\n" + Entries(3, 3)},
        {"remove_first", three, {{1, {"n1", "d1", "t"}, kRemove}}, Entries(2, 3)},
        {"remove_last", three, {{3, {"n3", "d3", "t"}, kRemove}}, Entries(1, 2)},
        {"replace_first_and_last",
         three,
         {{1, {"n1", "d1", "t"}, kNew}, {3, {"n3", "d3", "t"}, {"P", "Q", "R"}}},
         "N\r\nM\r\nO\r\n" + Entries(2, 2) + "P\r\nQ\r\nR\r\n"},
        {"remove_all",
         three,
         {{1, {"n1", "d1", "t"}, kRemove},
          {2, {"n2", "d2", "t"}, kRemove},
          {3, {"n3", "d3", "t"}, kRemove}},
         ""},
        {"remove_and_replace_all",
         three,
         {{1, {"n1", "d1", "t"}, kRemove},
          {2, {"n2", "d2", "t"}, kNew},
          {3, {"n3", "d3", "t"}, kRemove}},
         "N\r\nM\r\nO\r\n"},
        // Only the new lines end in CR LF.
        {"lf_only_lines",
         Entries(1, 3, "\n"),
         {{2, {"n2", "d2", "t"}, kNew}},
         Entries(1, 1, "\n") + "N\r\nM\r\nO\r\n" + Entries(3, 3, "\n")},
        {"lf_only_remove",
         Entries(1, 2, "\n"),
         {{1, {"n1", "d1", "t"}, kRemove}},
         Entries(2, 2, "\n")},
        // Lone CRs read as nothing, and stay where the entry is not touched.
        {"lone_crs",
         "a\rz\n1\r\nx\nb\r\n2\ry\r\n\ry\n"s,
         {{2, {"b", "2y", "y"}, kNew}},
         "a\rz\n1\r\nx\nN\r\nM\r\nO\r\n"s},
        {"lone_crs_kept_around",
         "a\rz\n1\r\nx\nb\r\n2\ry\r\n\ry\n"s,
         {{1, {"az", "1", "x"}, kRemove}},
         "b\r\n2\ry\r\n\ry\n"s},
        // An entry cut short by the end of the file: its lines as they are, and the
        // replacement in full.
        {"incomplete_last_replaced",
         Entries(1, 1) + "b\r\n2",
         {{2, {"b", "2"}, kNew}},
         Entries(1, 1) + "N\r\nM\r\nO\r\n"},
        {"incomplete_last_removed",
         Entries(1, 1) + "b\r\n2",
         {{2, {"b", "2"}, kRemove}},
         Entries(1, 1)},
        {"incomplete_last_kept",
         Entries(1, 1) + "b\r\n2",
         {{1, {"n1", "d1", "t"}, kNew}},
         "N\r\nM\r\nO\r\nb\r\n2"},
        {"last_line_without_end",
         Entries(1, 1) + "b\n2\ny",
         {{2, {"b", "2", "y"}, kNew}},
         Entries(1, 1) + "N\r\nM\r\nO\r\n"},
        // Every byte from a Ctrl-Z where an entry would begin is kept, and holds no entry.
        {"ctrl_z_tail",
         Entries(1, 2) + "\x1atail\r\nx\0"s,
         {{2, {"n2", "d2", "t"}, kRemove}},
         Entries(1, 1) + "\x1atail\r\nx\0"s},
        {"ctrl_z_tail_replace_before",
         Entries(1, 2) + "\x1a"s,
         {{2, {"n2", "d2", "t"}, kNew}},
         Entries(1, 1) + "N\r\nM\r\nO\r\n\x1a"s},
        {"place_in_ctrl_z_tail",
         Entries(1, 2) + "\x1an3\r\nd3\r\nt\r\n"s,
         {{3, {}, kRemove}},
         std::nullopt},
        {"ctrl_z_at_start", "\x1a"s + Entries(1, 1), {{1, {}, kRemove}}, std::nullopt},
        // A Ctrl-Z that begins no entry is text.
        {"ctrl_z_inside_entry",
         "a\r\n\x1a"s + "1\r\nx\r\n" + Entries(2, 2),
         {{1, {"a", "\x1a"s + "1", "x"}, kRemove}, {2, {"n2", "d2", "t"}, kNew}},
         "N\r\nM\r\nO\r\n"s},
        // A new line that begins with a Ctrl-Z gets a CR in front, so that it stays text.
        {"replacement_begins_with_ctrl_z",
         three,
         {{1, {"n1", "d1", "t"}, {"\x1aN"s, "M", "O"}}},
         "\r\x1aN\r\nM\r\nO\r\n"s + Entries(2, 3)},
        {"replacement_of_empty_lines",
         three,
         {{2, {"n2", "d2", "t"}, {"", "", ""}}},
         Entries(1, 1) + "\r\n\r\n\r\n" + Entries(3, 3)},
        // The undo keeps only the bytes that differ; these rows are where what the old and
        // new bytes share at their ends is easy to get wrong.
        {"shared_start_across_a_line_end",
         three,
         {{2, {"n2", "d2", "t"}, {"n2", "d", "t"}}},
         Entries(1, 1) + "n2\r\nd\r\nt\r\n" + Entries(3, 3)},
        {"shared_end_longer_than_the_rest",
         three,
         {{2, {"n2", "d2", "t"}, {"n2", "d22", "t"}}},
         Entries(1, 1) + "n2\r\nd22\r\nt\r\n" + Entries(3, 3)},
        {"old_bytes_begin_the_new",
         Entries(1, 1) + "b\r\n2",
         {{2, {"b", "2"}, {"b", "2", "x"}}},
         Entries(1, 1) + "b\r\n2\r\nx\r\n"},
        {"new_bytes_begin_the_old",
         Entries(1, 1) + "b\r\n2\r\nx\r\r\n",
         {{2, {"b", "2", "x"}, {"b", "2", "x"}}},
         Entries(1, 1) + "b\r\n2\r\nx\r\n"},
        {"replaced_by_the_same_lines", three, {{2, {"n2", "d2", "t"}, {"n2", "d2", "t"}}}, three},
        {"lf_lines_replaced_by_the_same_texts",
         Entries(1, 2, "\n"),
         {{1, {"n1", "d1", "t"}, {"n1", "d1", "t"}}},
         Entries(1, 1) + Entries(2, 2, "\n")},
        {"neighbours_changed_alike",
         three,
         {{1, {"n1", "d1", "t"}, {"n1", "D1", "t"}}, {2, {"n2", "d2", "t"}, {"n2", "D2", "t"}}},
         "n1\r\nD1\r\nt\r\nn2\r\nD2\r\nt\r\n" + Entries(3, 3)},
        {"text_removed_at_the_end",
         three,
         {{3, {"n3", "d3", "t"}, {"n3", "d3", ""}}},
         Entries(1, 2) + "n3\r\nd3\r\n\r\n"},
        // Past the last entry nothing is written, even where an earlier place was fine.
        {"past_the_end", three, {{4, {}, kRemove}}, std::nullopt},
        {"past_the_end_after_one",
         three,
         {{1, {"n1", "d1", "t"}, kNew}, {7, {}, kRemove}},
         std::nullopt},
        {"empty_file", "", {{1, {}, kRemove}}, std::nullopt},
    };
    // Entries on both sides of the pass's blocks, in a file of mixed line ends.
    std::string large;
    std::vector<std::string> entries;
    for (int i = 1; i <= 120000; ++i) {
        const char* end = i % 7 == 0 ? "\n" : "\r\n";
        entries.push_back("name " + std::to_string(i) + end + "disk" + end + "2026" + end);
        large += entries.back();
    }
    std::string expected;
    std::vector<Step> steps;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t entry = i + 1;
        if (entry == 1 || entry % 9973 == 0 || entry == entries.size()) {
            const bool remove = entry % 2 == 0;
            steps.push_back({entry,
                             {"name " + std::to_string(entry), "disk", "2026"},
                             remove ? kRemove : kNew});
            if (!remove)
                expected += "N\r\nM\r\nO\r\n";
            continue;
        }
        expected += entries[i];
    }
    rows.push_back({"large", large, steps, expected});
    return rows;
}

class EntryRewriteTest : public ::testing::TestWithParam<Rewrite> {
protected:
    // Runs the row's rewrite and checks what the file showed at each place.
    std::optional<textfile::Change> Run(const Rewrite& row) {
        std::vector<std::size_t> places;
        for (const Step& step : row.steps)
            places.push_back(step.entry);
        std::size_t next = 0;
        return textfile::EntryRewrite::Run(
            kDataFile, kLinesPerEntry, places,
            [&](std::size_t entry, std::span<const std::string_view> lines,
                std::vector<std::string_view>& replacement) {
                EXPECT_LT(next, row.steps.size());
                if (next >= row.steps.size())
                    return false;
                const Step& step = row.steps[next++];
                EXPECT_EQ(entry, step.entry);
                EXPECT_EQ(Lines(lines.begin(), lines.end()), step.found);
                EXPECT_TRUE(replacement.empty());
                replacement.assign(step.replacement.begin(), step.replacement.end());
                return true;
            });
    }

    ScratchDirectory folder_;
};

INSTANTIATE_TEST_SUITE_P(Files, EntryRewriteTest, ::testing::ValuesIn(Rewrites()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_P(EntryRewriteTest, ChangesOnlyTheEntriesAndCanBeTakenBack) {
    const Rewrite& row = GetParam();
    WriteBytes(kDataFile, row.bytes);
    const std::optional<textfile::Change> change = Run(row);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
    if (!row.expected) {
        EXPECT_FALSE(change.has_value());
        EXPECT_TRUE(ReadBytes(kDataFile) == row.bytes);
        return;
    }
    ASSERT_TRUE(change.has_value());
    EXPECT_TRUE(ReadBytes(kDataFile) == *row.expected);

    EXPECT_TRUE(change->TakeBack(kDataFile));
    EXPECT_TRUE(ReadBytes(kDataFile) == row.bytes);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
    // Once back, the file is no longer what the rewrite left, unless it left the same bytes.
    EXPECT_EQ(change->TakeBack(kDataFile), *row.expected == row.bytes);
    EXPECT_TRUE(ReadBytes(kDataFile) == row.bytes);
    // The redo makes it again byte for byte, and the undo after it takes it back again.
    EXPECT_TRUE(change->PutForward(kDataFile));
    EXPECT_TRUE(ReadBytes(kDataFile) == *row.expected);
    EXPECT_TRUE(change->TakeBack(kDataFile));
    EXPECT_TRUE(ReadBytes(kDataFile) == row.bytes);
}

// A word changed in every entry of a long file costs the undo about that word, not the entries.
TEST(EntryRewriteChecks, UndoKeepsOnlyWhatDiffers) {
    ScratchDirectory scratch;
    std::string bytes;
    std::vector<std::size_t> places;
    for (std::size_t i = 1; i <= 2000; ++i) {
        bytes +=
            "a long name of the film number " + std::to_string(i) + "\r\nCD-7\r\n01.01.2026\r\n";
        places.push_back(i);
    }
    WriteBytes(kDataFile, bytes);
    const std::optional<textfile::Change> change =
        textfile::EntryRewrite::Run(kDataFile, kLinesPerEntry, places,
                                    [](std::size_t, std::span<const std::string_view> lines,
                                       std::vector<std::string_view>& replacement) {
                                        replacement.assign(lines.begin(), lines.end());
                                        replacement[1] = "DVD-7";
                                        return true;
                                    });
    ASSERT_TRUE(change.has_value());
    EXPECT_LT(change->KeptBytes(), bytes.size() / 4);
    std::string replaced = bytes;
    for (std::size_t at = replaced.find("CD-7"); at != std::string::npos;
         at = replaced.find("CD-7", at + 5))
        replaced.replace(at, 4, "DVD-7");
    EXPECT_TRUE(ReadBytes(kDataFile) == replaced);
    EXPECT_TRUE(change->TakeBack(kDataFile));
    EXPECT_TRUE(ReadBytes(kDataFile) == bytes);
    EXPECT_TRUE(change->PutForward(kDataFile));
    EXPECT_TRUE(ReadBytes(kDataFile) == replaced);
}

// The pass reads the file a mebibyte at a time. Small entries after a long first one are
// changed, with every byte of an entry in turn the last of the block: their lines must read
// as they stand, and the new lines, views into one buffer the caller fills anew for each
// entry, must land in their own entry.
TEST(EntryRewriteChecks, EntriesAcrossTheBlockEnd) {
    ScratchDirectory folder;
    // Each kind of line as it stands and as reading gives it: CR LF, an LF alone, lone CRs.
    const std::pair<std::string, std::string> kinds[] = {
        {"name\r\n", "name"}, {"disk\n", "disk"}, {"d\ra\rte\r\n", "date"}, {"x\r\r\n", "x"}};
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    for (std::size_t shift = 0; shift < 32; ++shift) {
        const std::string first(kBlock - 200 + shift, 'p');
        std::string bytes = first + "\r\n1\r\n2\r\n";
        std::vector<Lines> texts = {{first, "1", "2"}};
        std::vector<std::size_t> places;
        std::string expected = bytes;
        for (std::size_t entry = 2; entry <= 16; ++entry) {
            Lines lines;
            std::string stands;
            for (std::size_t line = 0; line < kLinesPerEntry; ++line) {
                const auto& [bytesOfLine, text] = kinds[(entry + line * (entry / 4)) % 4];
                stands += std::to_string(entry) + bytesOfLine;
                lines.push_back(std::to_string(entry) + text);
            }
            bytes += stands;
            places.push_back(entry);
            // Every fifth is removed; of the others the first line stays as the file gives
            // it, and the others are new.
            if (entry % 5 != 0)
                expected += lines[0] + "\r\nN" + std::to_string(entry) + "\r\nO" +
                            std::to_string(entry) + "\r\n";
            texts.push_back(std::move(lines));
        }
        bytes += "tail";
        expected += "tail";
        WriteBytes(kDataFile, bytes);

        std::string fresh;
        std::size_t next = 0;
        const std::optional<textfile::Change> change = textfile::EntryRewrite::Run(
            kDataFile, kLinesPerEntry, places,
            [&](std::size_t entry, std::span<const std::string_view> lines,
                std::vector<std::string_view>& replacement) {
                EXPECT_EQ(entry, places.at(next++));
                EXPECT_EQ(Lines(lines.begin(), lines.end()), texts.at(entry - 1)) << entry;
                if (entry % 5 == 0)
                    return true;
                fresh = "N" + std::to_string(entry) + "O" + std::to_string(entry);
                const std::size_t half = fresh.find('O');
                replacement = {lines[0], std::string_view(fresh).substr(0, half),
                               std::string_view(fresh).substr(half)};
                return true;
            });
        ASSERT_TRUE(change.has_value()) << shift;
        EXPECT_EQ(next, places.size());
        EXPECT_TRUE(ReadBytes(kDataFile) == expected) << shift;
        EXPECT_TRUE(change->TakeBack(kDataFile)) << shift;
        EXPECT_TRUE(ReadBytes(kDataFile) == bytes) << shift;
    }
}

// A decision that the lines are not what was expected writes nothing, also after other
// places were decided.
TEST(EntryRewriteChecks, StaleEntryWritesNothing) {
    ScratchDirectory folder;
    const std::string bytes = "a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nc\r\n3\r\nz\r\n";
    WriteBytes(kDataFile, bytes);
    const std::vector<std::size_t> places = {1, 2, 3};
    std::vector<std::size_t> asked;
    const auto change =
        textfile::EntryRewrite::Run(kDataFile, kLinesPerEntry, places,
                                    [&](std::size_t entry, std::span<const std::string_view> lines,
                                        std::vector<std::string_view>& replacement) {
                                        asked.push_back(entry);
                                        replacement = {"N", "M", "O"};
                                        return lines[0] != "b";
                                    });
    EXPECT_FALSE(change.has_value());
    EXPECT_EQ(asked, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(ReadBytes(kDataFile), bytes);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{kDataFile});
}

TEST(EntryRewriteChecks, MissingFileIsNotCreated) {
    ScratchDirectory folder;
    const std::vector<std::size_t> places = {1};
    bool asked = false;
    const auto change = textfile::EntryRewrite::Run(
        kDataFile, kLinesPerEntry, places,
        [&](std::size_t, std::span<const std::string_view>, std::vector<std::string_view>&) {
            asked = true;
            return true;
        });
    EXPECT_FALSE(change.has_value());
    EXPECT_FALSE(asked);
    EXPECT_TRUE(folder.Names().empty());
}

// Wrong arguments are the caller's fault, and nothing is written.
TEST(EntryRewriteChecks, PlacesOutOfOrderOrWrongReplacementRaise) {
    ScratchDirectory folder;
    const std::string bytes = "a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n";
    WriteBytes(kDataFile, bytes);
    const auto keep = [](std::size_t, std::span<const std::string_view>,
                         std::vector<std::string_view>& replacement) {
        replacement = {"N", "M", "O"};
        return true;
    };
    for (const std::vector<std::size_t>& places :
         {std::vector<std::size_t>{0}, std::vector<std::size_t>{2, 1},
          std::vector<std::size_t>{1, 1}})
        EXPECT_THROW((void)textfile::EntryRewrite::Run(kDataFile, kLinesPerEntry, places, keep),
                     std::invalid_argument);
    const std::vector<std::size_t> first = {1};
    EXPECT_THROW(
        (void)textfile::EntryRewrite::Run(kDataFile, kLinesPerEntry, first,
                                          [](std::size_t, std::span<const std::string_view>,
                                             std::vector<std::string_view>& replacement) {
                                              replacement = {"only one"};
                                              return true;
                                          }),
        std::invalid_argument);
    EXPECT_EQ(ReadBytes(kDataFile), bytes);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{kDataFile});
}

TEST(EntryRewriteChecks, HeldFileIsASharingFailure) {
    ScratchDirectory folder;
    const std::string bytes = "a\r\n1\r\nx\r\n";
    WriteBytes(kDataFile, bytes);
    const std::vector<std::size_t> places = {1};
    OutsideOpening reader(kDataFile, OutsideOpening::Kind::Reader);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(ErrorOf([&] {
                  (void)textfile::EntryRewrite::Run(
                      kDataFile, kLinesPerEntry, places,
                      [](std::size_t, std::span<const std::string_view>,
                         std::vector<std::string_view>&) { return true; });
              }),
              32);
    EXPECT_EQ(ReadBytes(kDataFile), bytes);
}

// Every call of the file layer that the rewrite makes, failed in turn: the file stays as it
// was and nothing is left beside it; once nothing fails, the rewrite is whole.
TEST(EntryRewriteChecks, EveryFailureLeavesTheFileAsItWas) {
    ScratchDirectory folder;
    const std::string bytes = Entries(1, 3) + "\x1atail"s;
    WriteBytes(kDataFile, bytes);
    const std::vector<std::size_t> places = {1, 3};
    const auto replace = [](std::size_t, std::span<const std::string_view>,
                            std::vector<std::string_view>& replacement) {
        replacement = {"N", "M", "O"};
        return true;
    };
    const std::string expected = "N\r\nM\r\nO\r\n" + Entries(2, 2) + "N\r\nM\r\nO\r\n\x1atail"s;
    using Call = textfile::FaultPlan::Call;
    for (const Call call : {Call::Open, Call::Lock, Call::Read, Call::Write, Call::Sync,
                            Call::Rename, Call::Close, Call::Status, Call::Permissions}) {
        for (std::uint64_t k = 1;; ++k) {
            WriteBytes(kDataFile, bytes);
            textfile::FaultPlan plan;
            plan.Fail(call, k, EIO);
            std::optional<textfile::Change> change;
            const int error = ErrorOf([&] {
                change = textfile::EntryRewrite::Run(kDataFile, kLinesPerEntry, places, replace);
            });
            const bool injected = plan.Injected() > 0;
            if (error != 0) {
                EXPECT_TRUE(injected);
                EXPECT_EQ(ReadBytes(kDataFile), bytes) << static_cast<int>(call) << " " << k;
                EXPECT_EQ(folder.Names(), std::vector<std::string>{kDataFile});
                continue;
            }
            // A failure that the rewrite could do without (the folder's flush after the
            // rename) changes nothing of the outcome.
            ASSERT_TRUE(change.has_value()) << static_cast<int>(call) << " " << k;
            EXPECT_EQ(ReadBytes(kDataFile), expected);
            EXPECT_EQ(folder.Names(), std::vector<std::string>{kDataFile});
            if (!injected)
                break;
        }
    }
}

} // namespace
} // namespace textfile_test
