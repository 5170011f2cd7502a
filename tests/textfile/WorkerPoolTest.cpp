#include "textfile/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace textfile_test {
namespace {

// Tasks that each wait until all of them and the caller's have begun: they end only if they
// run at once.
struct Meeting {
    explicit Meeting(int count) : expected(count) {}
    void Arrive() {
        std::unique_lock lock(mutex);
        ++arrived;
        all.notify_all();
        all.wait(lock, [this] { return arrived == expected; });
        threads.insert(std::this_thread::get_id());
    }
    const int expected;
    std::mutex mutex;
    std::condition_variable all;
    int arrived = 0;
    std::set<std::thread::id> threads;
};

TEST(WorkerPool, RunsEveryTaskAtOnceBesideTheCaller) {
    textfile::WorkerPool pool;
    for (const std::size_t count : {1U, 3U, 2U}) {
        Meeting meeting(static_cast<int>(count) + 1);
        const std::vector<std::function<void()>> tasks(count, [&] { meeting.Arrive(); });
        ASSERT_TRUE(pool.Run(tasks, [&] { meeting.Arrive(); }));
        EXPECT_EQ(meeting.threads.size(), count + 1);
        EXPECT_EQ(meeting.threads.count(std::this_thread::get_id()), 1U);
    }
}

TEST(WorkerPool, KeepsItsThreadsForTheNextRun) {
    textfile::WorkerPool pool;
    std::set<std::thread::id> first;
    std::set<std::thread::id> second;
    std::mutex mutex;
    for (std::set<std::thread::id>* seen : {&first, &second}) {
        Meeting meeting(3);
        const std::vector<std::function<void()>> tasks(2, [&] {
            meeting.Arrive();
            const std::lock_guard lock(mutex);
            seen->insert(std::this_thread::get_id());
        });
        ASSERT_TRUE(pool.Run(tasks, [&] { meeting.Arrive(); }));
    }
    EXPECT_EQ(first, second);
}

// A second caller while the pool is at work runs nothing there and is told so, so that it can
// do its work otherwise; once the first has ended the pool serves again.
TEST(WorkerPool, RefusesASecondCallerWhileBusy) {
    textfile::WorkerPool pool;
    std::atomic<bool> inside = false;
    std::atomic<bool> release = false;
    const std::vector<std::function<void()>> holding(1, [&] {
        inside = true;
        while (!release)
            std::this_thread::yield();
    });
    std::thread first([&] { EXPECT_TRUE(pool.Run(holding, [] {})); });
    while (!inside)
        std::this_thread::yield();
    bool ran = false;
    const std::vector<std::function<void()>> other(1, [&] { ran = true; });
    EXPECT_FALSE(pool.Run(other, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    release = true;
    first.join();
    EXPECT_TRUE(pool.Run(other, [] {}));
    EXPECT_TRUE(ran);
}

// An offer runs its tasks beside the caller as far as threads take them while the caller is
// at work; what none has begun by then is withdrawn, and the caller does not wait for it.
TEST(WorkerPool, OfferRunsOnlyWhatThreadsBeganWhileTheCallerWorked) {
    textfile::WorkerPool pool;
    // Tasks that meet the caller are each begun while it waits for them.
    Meeting meeting(3);
    const std::vector<std::function<void()>> meet(2, [&] { meeting.Arrive(); });
    ASSERT_TRUE(pool.Offer(meet, [&] { meeting.Arrive(); }));
    EXPECT_EQ(meeting.threads.size(), 3U);
    // A caller that ends at once may leave every task untaken: whatever was begun ended
    // before the offer returned, and nothing runs after it.
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> ran = 0;
        const std::vector<std::function<void()>> tasks(3, [&] { ++ran; });
        ASSERT_TRUE(pool.Offer(tasks, [] {}));
        const int seen = ran;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(ran, seen);
        EXPECT_LE(seen, 3);
    }
    // The pool serves again afterwards, every task of a Run included.
    Meeting again(3);
    const std::vector<std::function<void()>> all(2, [&] { again.Arrive(); });
    ASSERT_TRUE(pool.Run(all, [&] { again.Arrive(); }));
    EXPECT_EQ(again.threads.size(), 3U);
}

} // namespace
} // namespace textfile_test
