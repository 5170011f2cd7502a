#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace textfile {

// Makes the file layer's calls to the operating system fail on purpose, so that tests can
// prove what every failure leaves behind. Every such call asks Fails first; with no plan in
// force that is one load and one branch. Only tests make plans, one at a time.
class FaultPlan {
public:
    // The kinds of call, the same on every system.
    enum class Call : std::uint8_t {
        Open,        // opening a file or a folder, creating the new file of a rewrite
        Lock,        // taking the sharing lock
        Read,        // reading bytes
        Write,       // writing bytes
        Sync,        // flushing a file or a folder to disk
        Truncate,    // cutting a failed append back
        Rename,      // letting the new file take the old one's name
        Close,       // closing a file
        Status,      // asking a file's size, identity or link target
        Permissions, // giving the new file the old one's permission bits
        Remove,      // removing a new file that is not to be kept
        List,        // listing a folder
    };
    static constexpr std::size_t kCalls = 12;

    enum class Repeat : std::uint8_t {
        Once,
        FromThenOn,
        // Every call of the kind after the plan's first failure of any kind, as when a disk
        // has gone bad; k does not count.
        AfterFirstFailure,
    };

    // A plan that fails nothing yet; it counts the calls while it is in force.
    FaultPlan() noexcept;
    ~FaultPlan();
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;

    // The k-th call of that kind from now on (counted from 1) fails with error, the system's
    // own error value (errno here), and with FromThenOn every later call of the kind as well.
    void Fail(Call call, std::uint64_t k, int error, Repeat repeat = Repeat::Once) noexcept;

    // Runs action just before the k-th call of that kind instead of failing it, so that a
    // test can change the file system at that very moment, as another process might.
    void Before(Call call, std::uint64_t k, std::function<void()> action,
                Repeat repeat = Repeat::Once);

    // The calls of a kind made, and the failures made, since the plan came into force.
    [[nodiscard]] std::uint64_t Calls(Call call) const noexcept;
    [[nodiscard]] std::uint64_t Injected() const noexcept;

    // Every failure made by any plan of this process.
    [[nodiscard]] static std::uint64_t InjectedEver() noexcept;

    // True when the call is to fail; the system's error value is then set as the call itself
    // would have set it.
    [[nodiscard]] static bool Fails(Call call) noexcept {
        FaultPlan* const plan = active_.load(std::memory_order_relaxed);
        if (plan == nullptr) [[likely]]
            return false;
        return plan->Next(call);
    }

private:
    struct Rule {
        std::uint64_t k = 0; // 0: this kind never fails
        int error = 0;
        Repeat repeat = Repeat::Once;
        std::function<void()> action;
    };

    bool Next(Call call) noexcept;

    static std::atomic<FaultPlan*> active_;
    static std::atomic<std::uint64_t> injectedEver_;

    std::array<Rule, kCalls> rules_{};
    std::array<std::atomic<std::uint64_t>, kCalls> calls_{};
    std::atomic<std::uint64_t> injected_{0};
};

} // namespace textfile
