#pragma once

#include "disk/FolderContents.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace disk {

// Reads folders on a thread of its own, so that a slow disk (an optical drive spinning up)
// never holds the window. Only the newest request counts: one that is given up or overtaken
// never delivers its result, and a long listing stops as soon as it is no longer wanted.
class FolderReader : public QObject {
    Q_OBJECT

public:
    explicit FolderReader(QObject* parent = nullptr);
    // Stops the thread and waits for it: a read the system still holds is waited for.
    ~FolderReader() override;
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // Starts reading the folder; whatever was being read before is given up.
    void Read(const QString& folder);
    // Gives up the read under way, if any.
    void Cancel();
    bool Reading() const noexcept { return reading_; }

    // Runs on this object's thread with what a read found.
    std::function<void(const FolderContents&)> OnRead;

    // The reading itself, on the caller's thread: the folder's items, sorted, with their
    // names checked against the code page, and its volume's label.
    static FolderContents ReadNow(const QString& folder, const std::function<bool()>& stopped);

private:
    void Run();
    void Deliver(unsigned generation, const FolderContents& contents);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<QString> pending_; // guarded by mutex_
    bool quit_ = false;              // guarded by mutex_
    // The request that counts; every Read and Cancel moves it on.
    std::atomic<unsigned> generation_{0};
    unsigned pendingGeneration_ = 0; // guarded by mutex_
    bool reading_ = false;
    std::thread thread_;
};

} // namespace disk
