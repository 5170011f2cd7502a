#pragma once

#include "disk/FolderContents.h"
#include "disk/TreeWalk.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace disk {

class Mailbox;

// Reads folders on threads of their own, so that a slow disk (an optical drive spinning up)
// never holds the window, and nobody waits for a read the system holds up: not the window
// going back, not the next read, not the program's end. Only the newest request counts: one
// that is given up or overtaken never delivers its result, and stops as soon as it can.
class FolderReader : public QObject {
    Q_OBJECT

public:
    explicit FolderReader(QObject* parent = nullptr);
    // Gives up the read under way without waiting for it.
    ~FolderReader() override;
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // Starts reading the folder, its top level or its whole tree, with what is inside its
    // archives or without; whatever was being read before is given up.
    void Read(const QString& folder, bool wholeTree = false, bool archives = false);
    // Gives up the read under way, if any.
    void Cancel();
    bool Reading() const noexcept { return job_ != nullptr; }
    // The reading threads of every reader that are still at work, given up or not, so that a
    // test can wait for the ones that go through the file layer.
    static int Running() noexcept;
    // Of those, the ones still in the folder's walk, not yet handing over what they found.
    static int Walking() noexcept;

    // The order of names, used on the reading's thread: it must own what it uses.
    SortKey Order;
    // Runs on this object's thread with what a read found.
    std::function<void(const FolderContents&)> OnRead;
    // Runs on this object's thread now and then while a read is under way, with what it has
    // found so far.
    std::function<void(std::uint64_t)> OnProgress;

private:
    struct Job {
        std::atomic<bool> stopped{false};
        std::atomic<std::uint64_t> count{0};
    };

    void Deliver(const std::shared_ptr<Job>& job, const FolderContents& contents);

    std::shared_ptr<Mailbox> mailbox_;
    std::shared_ptr<Job> job_;
    QTimer progress_;
};

} // namespace disk
