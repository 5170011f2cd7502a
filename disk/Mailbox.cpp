#include "disk/Mailbox.h"

#include <utility>

namespace disk {

void Mailbox::Post(std::function<void()> deliver) {
    // Held while posting, so that the receiver cannot go halfway through.
    const std::lock_guard lock(mutex_);
    if (receiver_ != nullptr)
        QMetaObject::invokeMethod(receiver_, std::move(deliver), Qt::QueuedConnection);
}

void Mailbox::Close() noexcept {
    const std::lock_guard lock(mutex_);
    receiver_ = nullptr;
}

} // namespace disk
