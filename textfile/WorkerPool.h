#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace textfile {

// Threads started when first needed and kept for the rest of the process, so that work split
// over several cores does not pay each time for starting threads and for their first run on
// fresh stacks. One caller uses them at a time.
class WorkerPool {
public:
    // The process's pool, made at the first call; its threads wait for work until the
    // process ends.
    static WorkerPool& Process();

    WorkerPool() = default;
    // Stops the threads once they have ended their work.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs each task on a thread of its own and here on the calling thread, all at once, and
    // returns once every one has ended. None may throw. Returns false, having run nothing,
    // when another caller is using the pool or not enough threads can be started.
    bool Run(std::span<const std::function<void()>> tasks, const std::function<void()>& here);
    // As Run, but the tasks that no thread has begun once here has ended are not run at all:
    // a thread that wakes late then costs the caller nothing.
    bool Offer(std::span<const std::function<void()>> tasks, const std::function<void()>& here);

private:
    bool Post(std::span<const std::function<void()>> tasks);
    void Serve() noexcept;

    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable ended_;
    std::vector<std::thread> threads_;
    std::deque<const std::function<void()>*> queue_;
    std::size_t running_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
};

} // namespace textfile
