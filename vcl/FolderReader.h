#pragma once

#include "vcl/FolderContents.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vcl {

// Reads folders on a thread of its own, so that a slow disk (an optical drive spinning up)
// never holds the window. Only the newest request counts: one that is given up or overtaken
// never delivers its result, and a long listing stops as soon as it is no longer wanted.
class TFolderReader : public QObject {
    Q_OBJECT

public:
    explicit TFolderReader(QObject* parent = nullptr);
    // Stops the thread and waits for it: a read the system still holds is waited for.
    ~TFolderReader() override;
    TFolderReader(const TFolderReader&) = delete;
    TFolderReader& operator=(const TFolderReader&) = delete;

    // Starts reading the folder; whatever was being read before is given up.
    void Read(const QString& folder);
    // Gives up the read under way, if any.
    void Cancel();
    bool Reading() const noexcept { return reading_; }

    // Runs on this object's thread with what a read found, through the application's
    // top-level handler, so that it may raise.
    std::function<void(const TFolderContents&)> OnRead;

    // The reading itself, on the caller's thread: the folder's items, sorted, with their
    // names checked against the code page, and its volume's label.
    static TFolderContents ReadNow(const QString& folder, const std::function<bool()>& stopped);

private:
    void Run();
    void Deliver(unsigned generation, const TFolderContents& contents);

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

} // namespace vcl
