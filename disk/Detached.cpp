#include "disk/Detached.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#if defined(_WIN32)
#include <cerrno>
#include <process.h>
#include <windows.h>
#endif

namespace disk {

namespace {

std::atomic<int> running{0};
std::atomic<int> unstarted{0};

void Work(std::function<void()>& work) noexcept {
    --unstarted;
    work();
    // What the work held goes before it counts as done.
    work = nullptr;
    --running;
}

#if defined(_WIN32)
// MinGW's pthreads recycle a thread's record once it is detached; a thread that ended before
// its detach still cleans that record up on its way out, and so may wipe out the next thread
// made with it, which then never runs its work. The system's own threads have no such record.
unsigned __stdcall Start(void* argument) {
    const std::unique_ptr<std::function<void()>> work(
        static_cast<std::function<void()>*>(argument));
    Work(*work);
    return 0;
}
#endif

} // namespace

void Detached::Run(std::function<void()> work) {
    ++running;
    ++unstarted;
#if defined(_WIN32)
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    const std::uintptr_t thread = ::_beginthreadex(nullptr, 0, &Start, owned.get(), 0, nullptr);
    if (thread == 0) {
        // No thread to count: the system would not start one.
        --unstarted;
        --running;
        throw std::system_error(errno, std::generic_category(), "_beginthreadex");
    }
    // The thread owns its work from now on; nobody waits for it.
    (void)owned.release();
    ::CloseHandle(reinterpret_cast<HANDLE>(thread));
#else
    try {
        std::thread([work = std::move(work)]() mutable { Work(work); }).detach();
    } catch (...) {
        // No thread to count: the system would not start one.
        --unstarted;
        --running;
        throw;
    }
#endif
}

int Detached::Running() noexcept {
    return running.load();
}

int Detached::Unstarted() noexcept {
    return unstarted.load();
}

} // namespace disk
