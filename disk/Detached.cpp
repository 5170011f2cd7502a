#include "disk/Detached.h"

#include <atomic>
#include <thread>
#include <utility>

namespace disk {

namespace {

std::atomic<int> running{0};

} // namespace

void Detached::Run(std::function<void()> work) {
    ++running;
    try {
        std::thread([work = std::move(work)]() mutable {
            work();
            // What the work held goes before it counts as done.
            work = nullptr;
            --running;
        }).detach();
    } catch (...) {
        // No thread to count: the system would not start one.
        --running;
        throw;
    }
}

int Detached::Running() noexcept {
    return running.load();
}

} // namespace disk
