// Batches made on several threads and taken in their order.

#include "csv/OrderedBatches.h"

#include "textfile/WorkerPool.h"
#include "textfile/io/Io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace csv_test {
namespace {

using csv::OrderedBatches;

// Batch n is n's number and a run of bytes whose length varies, so that a batch taken out of
// turn or cut short shows in the whole.
std::string Expected(std::size_t batch) {
    return std::to_string(batch) +
           std::string(batch * 7919 % 3000, static_cast<char>('a' + batch % 26)) + "|";
}

void MakeBatch(std::size_t batch, OrderedBatches::Bytes& bytes) {
    const std::string text = Expected(batch);
    // In two pieces, the second after the room has grown.
    const std::size_t half = text.size() / 2;
    char* out = bytes.Room(half);
    text.copy(out, half);
    bytes.MadeTo(out + half);
    out = bytes.Room(text.size() - half);
    text.copy(out, text.size() - half, half);
    bytes.MadeTo(out + text.size() - half);
}

struct OrderCase {
    std::size_t batches;
    unsigned threads;
};

std::ostream& operator<<(std::ostream& out, const OrderCase& c) {
    return out << c.batches << " batches on " << c.threads << " threads";
}

class Order : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Order, EveryBatchIsTakenOnceInTurnOnTheCallingThread) {
    const auto [count, threads] = GetParam();
    const std::thread::id caller = std::this_thread::get_id();
    std::string taken;
    std::string expected;
    for (std::size_t batch = 0; batch < count; ++batch)
        expected += Expected(batch);
    bool elsewhere = false;
    OrderedBatches::Run(count, threads, MakeBatch, [&](std::string_view bytes) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        taken += bytes;
    });
    EXPECT_TRUE(taken == expected);
    EXPECT_FALSE(elsewhere);
}

INSTANTIATE_TEST_SUITE_P(Batches, Order,
                         ::testing::Values(OrderCase{0, 4}, OrderCase{1, 4}, OrderCase{3, 1},
                                           OrderCase{3, 8}, OrderCase{1000, 2},
                                           OrderCase{1000, 4}));

struct FailureCase {
    const char* title;
    // The batch whose making or taking raises.
    std::size_t failing;
    bool inTake;
    unsigned threads;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.title;
}

class Failure : public ::testing::TestWithParam<FailureCase> {};

// What raises is raised again; no batch after it is taken, and what was taken is the batches
// before it in turn: all of them where the taking raised or one thread made them.
TEST_P(Failure, StopsTheRestAndIsRaisedAgain) {
    const FailureCase c = GetParam();
    std::vector<std::size_t> taken;
    std::string takenBytes;
    const auto make = [&c](std::size_t batch, OrderedBatches::Bytes& bytes) {
        if (!c.inTake && batch == c.failing)
            throw std::runtime_error("make");
        MakeBatch(batch, bytes);
    };
    try {
        OrderedBatches::Run(200, c.threads, make, [&](std::string_view bytes) {
            if (c.inTake && taken.size() == c.failing)
                throw std::runtime_error("take");
            takenBytes += bytes;
            taken.push_back(taken.size());
        });
        FAIL() << "nothing was raised";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), c.inTake ? "take" : "make");
    }
    ASSERT_LE(taken.size(), c.failing);
    if (c.inTake || c.threads == 1) {
        EXPECT_EQ(taken.size(), c.failing);
    }
    std::string expected;
    for (std::size_t batch = 0; batch < taken.size(); ++batch)
        expected += Expected(batch);
    EXPECT_TRUE(takenBytes == expected);
}

INSTANTIATE_TEST_SUITE_P(Batches, Failure,
                         ::testing::Values(FailureCase{"make first", 0, false, 4},
                                           FailureCase{"make middle", 57, false, 4},
                                           FailureCase{"make last", 199, false, 3},
                                           FailureCase{"take first", 0, true, 4},
                                           FailureCase{"take middle", 101, true, 2},
                                           FailureCase{"make on one thread", 9, false, 1}));

// Asked for no number of threads, it takes as many as the process's cores allow: the first
// batch waits until another thread has made one, which one thread alone never would.
TEST(Batches, NoneAskedForMeansTheCoresThereAre) {
    if (textfile::io::UsableCores() < 2)
        GTEST_SKIP() << "one core";
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id first;
    bool firstStarted = false;
    bool madeElsewhere = false;
    std::string taken;
    OrderedBatches::Run(
        20, 0,
        [&](std::size_t batch, OrderedBatches::Bytes& bytes) {
            std::unique_lock lock(mutex);
            if (batch == 0) {
                first = std::this_thread::get_id();
                firstStarted = true;
                changed.notify_all();
                changed.wait_for(lock, std::chrono::seconds(20), [&] { return madeElsewhere; });
            } else {
                changed.wait(lock, [&] { return firstStarted; });
                if (std::this_thread::get_id() != first) {
                    madeElsewhere = true;
                    changed.notify_all();
                }
            }
            lock.unlock();
            MakeBatch(batch, bytes);
        },
        [&](std::string_view bytes) { taken += bytes; });
    EXPECT_TRUE(madeElsewhere);
    std::string expected;
    for (std::size_t batch = 0; batch < 20; ++batch)
        expected += Expected(batch);
    EXPECT_TRUE(taken == expected);
}

// While another caller holds the process's threads, everything runs on the calling thread.
TEST(Batches, PoolInUseMakesThemAllHere) {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    std::thread holder([&] {
        const std::vector<std::function<void()>> none;
        textfile::WorkerPool::Process().Run(none, [&] {
            std::unique_lock lock(mutex);
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    std::string taken;
    OrderedBatches::Run(
        50, 4,
        [&](std::size_t batch, OrderedBatches::Bytes& bytes) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            MakeBatch(batch, bytes);
        },
        [&](std::string_view bytes) { taken += bytes; });
    {
        const std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    holder.join();
    std::string expected;
    for (std::size_t batch = 0; batch < 50; ++batch)
        expected += Expected(batch);
    EXPECT_TRUE(taken == expected);
    EXPECT_FALSE(elsewhere);
}

} // namespace
} // namespace csv_test
