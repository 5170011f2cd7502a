#include "textfile/WorkerPool.h"

#include <exception>

namespace textfile {

WorkerPool& WorkerPool::Process() {
    static WorkerPool pool;
    return pool;
}

// Serve leaves only on an empty queue, so tasks already queued still run before the joins return.
WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        posted_.notify_all();
    }
    for (std::thread& thread : threads_)
        thread.join();
}

bool WorkerPool::Post(std::span<const std::function<void()>> tasks) {
    const std::lock_guard lock(mutex_);
    if (busy_)
        return false;
    busy_ = true;
    // Every task must have a thread of its own: they may wait for each other.
    try {
        while (threads_.size() < tasks.size())
            threads_.emplace_back([this] { Serve(); });
        for (const std::function<void()>& task : tasks)
            queue_.push_back(&task);
    } catch (const std::exception&) {
        // No thread has taken a task yet: the lock is still held.
        queue_.clear();
        busy_ = false;
        return false;
    }
    running_ = tasks.size();
    posted_.notify_all();
    return true;
}

bool WorkerPool::Run(std::span<const std::function<void()>> tasks,
                     const std::function<void()>& here) {
    if (!Post(tasks))
        return false;
    here();
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0; });
    busy_ = false;
    return true;
}

bool WorkerPool::Offer(std::span<const std::function<void()>> tasks,
                       const std::function<void()>& here) {
    if (!Post(tasks))
        return false;
    here();
    std::unique_lock lock(mutex_);
    // The tasks still waiting for a thread are withdrawn; only those begun are waited for.
    running_ -= queue_.size();
    queue_.clear();
    ended_.wait(lock, [this] { return running_ == 0; });
    busy_ = false;
    return true;
}

void WorkerPool::Serve() noexcept {
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty())
            return;
        const std::function<void()>* const task = queue_.front();
        queue_.pop_front();
        lock.unlock();
        (*task)();
        lock.lock();
        if (--running_ == 0)
            ended_.notify_one();
    }
}

} // namespace textfile
