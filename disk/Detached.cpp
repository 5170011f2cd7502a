#include "disk/Detached.h"

#include <atomic>
#include <thread>
#include <utility>

namespace disk {

namespace {

std::atomic<int> running{0};
std::atomic<int> unstarted{0};

} // namespace

void Detached::Run(std::function<void()> work) {
    ++running;
    ++unstarted;
    try {
        std::thread([work = std::move(work)]() mutable {
            --unstarted;
            work();
            // What the work held goes before it counts as done.
            work = nullptr;
            --running;
        }).detach();
    } catch (...) {
        // No thread to count: the system would not start one.
        --unstarted;
        --running;
        throw;
    }
}

int Detached::Running() noexcept {
    return running.load();
}

int Detached::Unstarted() noexcept {
    return unstarted.load();
}

} // namespace disk
