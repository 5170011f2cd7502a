#include "ScratchDirectory.h"

#include "textfile/TextFile.h"
#include "textfile/WorkerPool.h"
#include "textfile/io/Io.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace textfile_test {
namespace {

// A file read in blocks, its reads cut at the places given, against the same file read one
// line at a time as the grid always read it: the same lines, and the data ending at the same
// place.
struct Cut {
    const char* name;
    std::string bytes;
    std::vector<std::size_t> parts;
    unsigned threads;
    // Threads of the pool that may fill parts of a block read at once.
    unsigned helpers = 0;
};

std::ostream& operator<<(std::ostream& out, const Cut& cut) {
    return out << cut.name;
}

struct Reading {
    std::vector<std::string> lines;
    bool ctrlZ = false;
};

// One line at a time, an entry's three lines after each Eof that said there is more.
Reading OneAtATime() {
    textfile::TextFile file(kDataFile);
    EXPECT_EQ(file.Reset(), 0);
    Reading reading;
    textfile::AnsiString line;
    while (!file.Eof())
        for (int i = 0; i < kLinesPerEntry; ++i) {
            file.ReadLn(line);
            reading.lines.push_back(line);
        }
    file.Close();
    return reading;
}

// With a room, the reading may read into rooms the test gives, and lines that are views of
// them must still read the same once the reading is done: nothing is written there after a
// block's lines were handed over.
Reading InBlocks(const textfile::LineBlocks::Plan& plan, bool withRooms = false) {
    textfile::TextFile file(kDataFile);
    EXPECT_EQ(file.Reset(), 0);
    std::mutex mutex;
    std::map<std::size_t, std::string> seen;
    std::vector<std::unique_ptr<char[]>> rooms;
    std::vector<std::pair<const char*, const char*>> roomSpans;
    std::vector<std::pair<std::string_view, std::string>> kept;
    std::size_t orderedUpTo = 0;
    const std::size_t lines = file.ReadInBlocks(
        kLinesPerEntry,
        [&](const textfile::LineBlocks::Block& block) {
            // In the file's order, one after another, each block holding lines.
            EXPECT_EQ(block.FirstLine(), orderedUpTo);
            EXPECT_NE(block.LineCount(), 0U);
            orderedUpTo = block.FirstLine() + block.LineCount();
        },
        [&](const textfile::LineBlocks::Block& block) {
            std::map<std::size_t, std::string> mine;
            std::vector<std::pair<std::string_view, std::string>> views;
            std::size_t expected = block.FirstLine();
            block.ForEachLine([&](std::size_t line, std::string_view text) {
                EXPECT_EQ(line, expected++);
                mine.emplace(line, text);
                for (const auto& [from, to] : roomSpans)
                    if (!text.empty() && !std::less<>()(text.data(), from) &&
                        std::less<>()(text.data(), to))
                        views.emplace_back(text, text);
            });
            EXPECT_EQ(expected, block.FirstLine() + block.LineCount());
            const std::lock_guard lock(mutex);
            for (auto& [line, text] : mine)
                EXPECT_TRUE(seen.emplace(line, std::move(text)).second) << "line " << line;
            kept.insert(kept.end(), views.begin(), views.end());
        },
        plan,
        withRooms ? textfile::LineBlocks::Room([&](std::size_t bytes) {
            rooms.push_back(std::make_unique<char[]>(bytes));
            roomSpans.emplace_back(rooms.back().get(), rooms.back().get() + bytes);
            return rooms.back().get();
        })
                  : textfile::LineBlocks::Room());
    EXPECT_EQ(lines, orderedUpTo);
    EXPECT_EQ(seen.size(), lines);
    for (const auto& [view, copy] : kept)
        EXPECT_EQ(view, copy);
    Reading reading;
    for (const auto& [line, text] : seen) {
        EXPECT_EQ(line, reading.lines.size());
        reading.lines.push_back(text);
    }
    // The entry cut short by the end of the data reads on as empty lines.
    while (reading.lines.size() % kLinesPerEntry != 0)
        reading.lines.emplace_back();
    EXPECT_TRUE(file.Eof());
    file.Close();
    return reading;
}

class CutFile : public ::testing::TestWithParam<Cut> {
protected:
    ScratchDirectory scratch_;
};

TEST_P(CutFile, ReadsTheLinesOneAtATimeReads) {
    const Cut& cut = GetParam();
    WriteBytes(kDataFile, cut.bytes);
    const Reading expected = OneAtATime();
    EXPECT_EQ(InBlocks({cut.threads, cut.parts, cut.helpers}).lines, expected.lines);
    // Read into the caller's room where it is read at once on one thread, the same.
    EXPECT_EQ(InBlocks({cut.threads, cut.parts, cut.helpers}, true).lines, expected.lines);
    // Reading changes nothing.
    EXPECT_EQ(ReadBytes(kDataFile), cut.bytes);
}

// After a reading in blocks a rewrite keeps what lies from a Ctrl-Z on, as after one that read
// the lines one at a time: the reading found the same place.
TEST_P(CutFile, LeavesTheDataEndWhereOneAtATimeDoes) {
    const Cut& cut = GetParam();
    auto rewritten = [&](bool blocks) {
        WriteBytes(kDataFile, cut.bytes);
        textfile::TextFile file(kDataFile);
        EXPECT_EQ(file.Reset(), 0);
        if (blocks) {
            file.ReadInBlocks(
                kLinesPerEntry, [](const textfile::LineBlocks::Block&) {},
                [](const textfile::LineBlocks::Block&) {},
                textfile::LineBlocks::Plan{cut.threads, cut.parts, cut.helpers});
        } else {
            textfile::AnsiString line;
            while (!file.Eof())
                for (int i = 0; i < kLinesPerEntry; ++i)
                    file.ReadLn(line);
        }
        file.Rewrite();
        file.WriteLn("new");
        file.Close();
        return ReadBytes(kDataFile);
    };
    EXPECT_EQ(rewritten(true), rewritten(false));
}

std::string Lines(std::size_t count, const std::string& ending) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += "line " + std::to_string(i) + ending;
    return bytes;
}

// Lines of every length up to a few vector widths, each with a CR at every place in it and
// with none, ending in LF, CR LF and CR CR LF: the line ends are found sixteen bytes at a time
// from wherever a line starts, and a CR at any place of those sixteen, or just before one,
// must go.
std::string CrsAtEveryPlace() {
    std::string bytes;
    for (std::size_t length = 0; length <= 40; ++length)
        for (std::size_t cr = 0; cr <= length; ++cr)
            for (const char* ending : {"\n", "\r\n", "\r\r\n"}) {
                std::string line(length, 'x');
                if (cr < length)
                    line[cr] = '\r';
                bytes += line + ending;
            }
    return bytes;
}

std::vector<Cut> Cuts() {
    const std::string crLf = "ab\r\ncd\r\nef\r\ngh\r\nij\r\nkl\r\n";
    std::vector<Cut> cuts = {
        {"CrLfAcrossAPart", crLf, {3, 2, 3, 1}, 3},
        {"CrLfAcrossAPartOneThread", crLf, {3, 2, 3, 1}, 1},
        {"LoneCrEndsAPart", "a\rb\ncd\n\re\nf\r\r\ng\n", {2, 5, 2, 3}, 2},
        {"LoneCrBeginsAPart", "a\rb\ncd\n\re\nf\r\r\ng\n", {1, 6, 3, 4}, 3},
        {"LoneCrAtTheEnd", "a\nb\nc\nd\r", {7, 1}, 2},
        {"CtrlZBeginsAnEntry",
         "a\r\nb\r\nc\r\n\x1A"
         "d\r\ne\r\nf\r\n",
         {4},
         3},
        {"CtrlZBeginsAPart",
         "a\r\nb\r\nc\r\n\x1A"
         "d\r\ne\r\nf\r\n",
         {9, 5},
         2},
        {"CtrlZEndsAPart",
         "a\nb\nc\n\x1A"
         "d\ne\nf\n",
         {7, 5},
         2},
        {"CtrlZInsideAnEntry",
         "a\n\x1A"
         "b\nc\nd\n\x1A\n",
         {3, 1},
         3},
        {"CtrlZInsideALine", "a\nb\nc\nd\x1A\ne\nf\n", {5}, 2},
        {"CtrlZInALaterBlock", Lines(30, "\n") + "\x1A" + Lines(30, "\n"), {16}, 4},
        {"IncompleteLastEntry", "a\nb\nc\nd\ne\n", {3}, 2},
        {"NoFinalLineEnd", "a\r\nb\r\nc\r\nd", {8, 1, 1}, 3},
        {"PartsOfOneByte", Lines(20, "\r\n"), {1}, 4},
        {"PartsOfOneByteOneThread", Lines(20, "\r\n"), {1}, 1},
        {"MorePartsThanLines", "first line, a long one\nsecond\nthird", {1, 2, 1}, 8},
        {"LineLongerThanAPart", std::string(5000, 'x') + "\r\n" + std::string(3000, 'y'), {100}, 3},
        {"EmptyFile", "", {1}, 3},
        {"OnlyLineEnds", "\n\r\n\n\r\n", {1}, 2},
        {"OnlyACtrlZ", "\x1A", {1}, 2},
        {"ManyBlocks", Lines(5000, "\r\n"), {777, 1, 3000}, 4},
        {"CrsAtEveryPlace", CrsAtEveryPlace(), {100000}, 1},
        {"LinesAfterTheFirstPartOneThread", Lines(50, "\r\n"), {100, 7, 30}, 1},
        {"CrsAtEveryPlaceInParts", CrsAtEveryPlace(), {333, 17, 1000}, 3},
        // Many fillers, most of them still waking while the reading, done in tiny reads, has
        // long run out of free slots and fills blocks itself.
        {"ManyFillersTinyParts", Lines(3000, "\r\n"), {5, 1, 2}, 12},
        {"ManyFillersCtrlZLate", Lines(600, "\r\n") + "\x1A" + Lines(600, "\r\n"), {3}, 9},
    };
    // Read at once and filled in parts beside helpers: the parts end at line ends anywhere in
    // a window of the line search, after CRs of every kind, and a line may be longer than a
    // part.
    const std::string crs = CrsAtEveryPlace();
    const std::string longLine = std::string(100000, 'x') + "\r" + std::string(50, 'y') + "\r\n";
    const std::vector<Cut> helped = {
        {"HelpedCrsAtEveryPlace", crs + crs + crs, {1 << 20}, 1, 3},
        {"HelpedCrsAtEveryPlaceNoFinalLineEnd", crs + crs + "last\r", {1 << 20}, 1, 3},
        {"HelpedLinesLongerThanAPart",
         Lines(3000, "\r\n") + longLine + Lines(3000, "\n") + longLine,
         {1 << 20},
         1,
         2},
        {"HelpedCtrlZ", Lines(6000, "\r\n") + "\x1A" + Lines(6000, "\r\n"), {1 << 20}, 1, 3},
        {"HelpedRestAfterTheLastLineEnd",
         Lines(8000, "\r\n") + "no line end",
         {100000, 1 << 20},
         1,
         3},
        {"HelpedManyMoreHelpersThanParts", Lines(7001, "\r\n"), {1 << 20}, 1, 12},
    };
    cuts.insert(cuts.end(), helped.begin(), helped.end());
    // Every cut of a small file into two parts, CR LF, lone CR and Ctrl-Z among its bytes.
    const std::string small = "ab\r\nc\rd\n\r\n\x1A"
                              "e\nf\r\n\x1A\ng";
    for (std::size_t at = 1; at < small.size(); ++at) {
        cuts.push_back({"TwoParts", small, {at, small.size()}, 2});
        cuts.push_back({"TwoPartsOneThread", small, {at, small.size()}, 1});
    }
    return cuts;
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutFile, ::testing::ValuesIn(Cuts()),
                         [](const ::testing::TestParamInfo<Cut>& param) {
                             return std::string(param.param.name) + "_" +
                                    std::to_string(param.index);
                         });

// The plan for a large file reads it on several threads, a small one at once on this thread;
// either way every line comes.
TEST(LineBlocks, LargeFileOnSeveralThreads) {
    ScratchDirectory scratch;
    WriteBytes(kDataFile, Lines(300000, "\r\n"));
    const textfile::LineBlocks::Plan plan = textfile::LineBlocks::Plan::ForSize(
        static_cast<textfile::FileOffset>(ReadBytes(kDataFile).size()));
    EXPECT_GT(plan.threads, textfile::io::UsableCores() > 1 ? 1U : 0U);
    EXPECT_EQ(InBlocks(plan).lines, OneAtATime().lines);
    EXPECT_EQ(textfile::LineBlocks::Plan::ForSize(1000).threads, 1U);
}

// A process held to a few cores of a large machine splits a large file's reading over those
// cores, not the machine's: as many threads as the machine has cores would only take turns.
// Narrowed on a thread of its own, which then ends, so that nothing else is held.
TEST(LineBlocks, PlanCountsTheCoresThisProcessMayUse) {
#if defined(__linux__)
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<std::size_t> cores;
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all))
            cores.push_back(cpu);
    constexpr textfile::FileOffset kLarge = textfile::FileOffset{64} << 20;
    // Up to the most the reading ever uses.
    for (const std::size_t allowed : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (allowed > cores.size())
            break;
        unsigned threads = 0;
        std::thread narrowed([&] {
            cpu_set_t few;
            CPU_ZERO(&few);
            for (std::size_t i = 0; i < allowed; ++i)
                CPU_SET(cores[i], &few);
            ASSERT_EQ(sched_setaffinity(0, sizeof few, &few), 0);
            threads = textfile::LineBlocks::Plan::ForSize(kLarge).threads;
        });
        narrowed.join();
        EXPECT_EQ(threads, allowed) << allowed << " cores allowed";
    }
#else
    GTEST_SKIP() << "the affinity of a thread alone is Linux's";
#endif
}

// With the process's threads taken by other work, the reading starts fillers of its own and
// gives the same lines.
TEST(LineBlocks, ReadsBesideOtherWorkOfThePool) {
    ScratchDirectory scratch;
    WriteBytes(kDataFile, Lines(20000, "\r\n"));
    const Reading expected = OneAtATime();
    Reading got;
    const std::vector<std::function<void()>> other(2, [] {});
    ASSERT_TRUE(textfile::WorkerPool::Process().Run(other, [&] {
        got = InBlocks(textfile::LineBlocks::Plan{3, {4096}});
    }));
    EXPECT_EQ(got.lines, expected.lines);
}

// Fillers that have come and then stop in a block, as a thread the system does not run for a
// while: the reading does not wait for them for ever but fills the blocks it has read itself,
// and the lines are all there once they go on. Every filler is held in its first block (their
// count known by the block after theirs is ordered), and let go only when the calling thread
// has filled one while the reading still went on: without that the reading waits until the
// test gives up.
TEST(LineBlocks, ReaderFillsWhileEveryFillerIsHeld) {
    ScratchDirectory scratch;
    WriteBytes(kDataFile, Lines(3000, "\r\n"));
    const Reading expected = OneAtATime();
    constexpr unsigned kFillers = 3;
    constexpr auto kGiveUp = std::chrono::seconds(20);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    unsigned held = 0;
    bool release = false;
    bool filledHereWhileReading = false;
    bool allHeld = false;
    std::size_t orderedBlocks = 0;
    std::size_t orderedUpTo = 0;
    std::map<std::size_t, std::string> seen;

    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    const std::size_t lines = file.ReadInBlocks(
        kLinesPerEntry,
        [&](const textfile::LineBlocks::Block& block) {
            std::unique_lock lock(mutex);
            orderedUpTo = block.FirstLine() + block.LineCount();
            // The blocks before this one are the fillers' to take.
            if (++orderedBlocks != kFillers + 1)
                return;
            allHeld = changed.wait_for(lock, kGiveUp, [&] { return held == kFillers; });
        },
        [&](const textfile::LineBlocks::Block& block) {
            std::map<std::size_t, std::string> mine;
            block.ForEachLine(
                [&](std::size_t line, std::string_view text) { mine.emplace(line, text); });
            std::unique_lock lock(mutex);
            if (std::this_thread::get_id() == caller) {
                // Lines are still to come: the reading has not ended.
                if (orderedUpTo < expected.lines.size() && held == kFillers)
                    filledHereWhileReading = true;
                release = true;
                changed.notify_all();
            } else if (!release) {
                ++held;
                changed.notify_all();
                if (!changed.wait_for(lock, kGiveUp, [&] { return release; })) {
                    // Given up: the test has failed, and the others go on at once.
                    release = true;
                    changed.notify_all();
                }
            }
            seen.merge(mine);
        },
        textfile::LineBlocks::Plan{kFillers, {64}});
    file.Close();
    EXPECT_TRUE(allHeld);
    EXPECT_TRUE(filledHereWhileReading);
    ASSERT_EQ(lines, expected.lines.size());
    ASSERT_EQ(seen.size(), lines);
    for (const auto& [line, text] : seen)
        EXPECT_EQ(text, expected.lines[line]) << "line " << line;
}

// A block's work that fails ends the reading: every thread stops, the failure comes out, and
// the file is closed.
TEST(LineBlocks, FailureOfABlockEndsTheReading) {
    ScratchDirectory scratch;
    WriteBytes(kDataFile, Lines(20000, "\r\n"));
    for (const unsigned threads : {1U, 4U}) {
        textfile::TextFile file(kDataFile);
        ASSERT_EQ(file.Reset(), 0);
        std::mutex mutex;
        int blocks = 0;
        EXPECT_THROW(file.ReadInBlocks(
                         kLinesPerEntry, [](const textfile::LineBlocks::Block&) {},
                         [&](const textfile::LineBlocks::Block&) {
                             const std::lock_guard lock(mutex);
                             if (++blocks == 3)
                                 throw std::runtime_error("no room");
                         },
                         textfile::LineBlocks::Plan{threads, {4096}}),
                     std::runtime_error);
        EXPECT_FALSE(file.IsOpen());
    }
}

} // namespace
} // namespace textfile_test
