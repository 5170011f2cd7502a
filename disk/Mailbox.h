#pragma once

#include <QObject>

#include <functional>
#include <mutex>

namespace disk {

// Where a detached thread leaves its result for an object on the window's thread. The
// object closes the mailbox as it goes; whatever is posted after that is dropped, and what
// was posted but not yet run goes with the object's events.
class Mailbox {
public:
    explicit Mailbox(QObject* receiver) noexcept : receiver_(receiver) {}

    // Runs deliver on the receiver's thread, if the receiver is still there.
    void Post(std::function<void()> deliver);
    void Close() noexcept;

private:
    std::mutex mutex_;
    QObject* receiver_; // guarded by mutex_; not owned
};

} // namespace disk
