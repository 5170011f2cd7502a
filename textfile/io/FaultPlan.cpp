/*
 * Counts the file layer's calls by kind and decides for each whether it fails. Fail and Before
 * store one rule per kind, so a second one for the same kind replaces the first; Next, reached
 * through Fails while a plan is active, counts the call and then applies that rule.
 */
#include "textfile/io/FaultPlan.h"

#include <cerrno>
#if defined(_WIN32)
#include <windows.h>
#endif
#include <cstdlib>
#include <utility>

namespace textfile {

std::atomic<FaultPlan*> FaultPlan::active_{nullptr};
std::atomic<std::uint64_t> FaultPlan::injectedEver_{0};

FaultPlan::FaultPlan() noexcept {
    FaultPlan* expected = nullptr;
    // Two plans at once would make each one's counts meaningless.
    if (!active_.compare_exchange_strong(expected, this))
        std::abort();
}

FaultPlan::~FaultPlan() {
    active_.store(nullptr);
}

void FaultPlan::Fail(Call call, std::uint64_t k, int error, Repeat repeat) noexcept {
    const auto kind = static_cast<std::size_t>(call);
    // The stored k is absolute: after 5 counted calls, k = 1 becomes 6, the number Next gives the
    // coming call.
    rules_[kind] = Rule{calls_[kind].load() + k, error, repeat, {}};
}

void FaultPlan::Before(Call call, std::uint64_t k, std::function<void()> action, Repeat repeat) {
    const auto kind = static_cast<std::size_t>(call);
    rules_[kind] = Rule{calls_[kind].load() + k, 0, repeat, std::move(action)};
}

std::uint64_t FaultPlan::Calls(Call call) const noexcept {
    return calls_[static_cast<std::size_t>(call)].load();
}

std::uint64_t FaultPlan::Injected() const noexcept {
    return injected_.load();
}

std::uint64_t FaultPlan::InjectedEver() noexcept {
    return injectedEver_.load();
}

bool FaultPlan::Next(Call call) noexcept {
    const auto kind = static_cast<std::size_t>(call);
    const std::uint64_t number = ++calls_[kind];
    const Rule& rule = rules_[kind];
    if (rule.k == 0)
        return false;
    if (rule.repeat == Repeat::AfterFirstFailure) {
        if (injected_.load() == 0)
            return false;
    } else if (number < rule.k || (number > rule.k && rule.repeat == Repeat::Once)) {
        return false;
    }
    // The real call still follows, and nothing counts as injected. An action that throws ends the
    // program, because Next is noexcept.
    if (rule.action) {
        rule.action();
        return false;
    }
    ++injected_;
    ++injectedEver_;
#if defined(_WIN32)
    ::SetLastError(static_cast<DWORD>(rule.error));
#else
    // Set last, so that nothing in here can overwrite errno before the caller reads it.
    errno = rule.error;
#endif
    return true;
}

} // namespace textfile
