#include "disk/FolderReader.h"

#include "disk/Detached.h"
#include "disk/Mailbox.h"

#include <atomic>
#include <utility>

namespace disk {

namespace {

// How often the count so far is shown.
constexpr int kProgressMilliseconds = 100;

std::atomic<int> running{0};
std::atomic<int> walking{0};

// Counted while the thread is in the walk, whatever way it leaves it.
struct InWalk {
    InWalk() noexcept { ++walking; }
    ~InWalk() { --walking; }
    InWalk(const InWalk&) = delete;
    InWalk& operator=(const InWalk&) = delete;
};

} // namespace

FolderReader::FolderReader(QObject* parent)
    : QObject(parent), mailbox_(std::make_shared<Mailbox>(this)) {
    // Until the window gives its order: by the names' UTF-8 bytes.
    Order = [](const QString& name, std::string& key) { key = name.toStdString(); };
    progress_.setInterval(kProgressMilliseconds);
    connect(&progress_, &QTimer::timeout, this, [this] {
        if (job_ && OnProgress)
            OnProgress(job_->count.load(std::memory_order_relaxed));
    });
}

FolderReader::~FolderReader() {
    mailbox_->Close();
    Cancel();
}

void FolderReader::Read(const QString& folder, bool wholeTree, bool archives) {
    Cancel();
    auto job = std::make_shared<Job>();
    job_ = job;
    progress_.start();
    // The thread owns all it uses: the job, the mailbox, the folder's name and the order. It
    // meets this reader again only on the reader's own thread, through the mailbox, which
    // runs nothing once the reader has gone.
    ++running;
    try {
        Detached::Run([reader = this, job, mailbox = mailbox_, folder, wholeTree, archives,
                       order = Order] {
            // Counted until the walk is over, whatever way it ends.
            const struct Done {
                ~Done() { --running; }
            } done;
            const TreeWalk::Progress progress{[&job] { return job->stopped.load(); }, &job->count};
            std::shared_ptr<FolderContents> contents;
            {
                const InWalk walk;
                contents = std::make_shared<FolderContents>(
                    wholeTree ? TreeWalk::Whole(folder, order, progress, FolderContents::kMostFiles,
                                                archives)
                              : TreeWalk::Top(folder, order, progress));
            }
            if (job->stopped.load())
                return;
            // A result that is overtaken on the way is dropped there.
            mailbox->Post([reader, job, contents] { reader->Deliver(job, *contents); });
        });
    } catch (...) {
        // No thread reads it: the window must not wait for a result that never comes.
        --running;
        Cancel();
        throw;
    }
}

int FolderReader::Running() noexcept {
    return running.load();
}

int FolderReader::Walking() noexcept {
    return walking.load();
}

void FolderReader::Cancel() {
    if (job_)
        job_->stopped.store(true);
    job_.reset();
    progress_.stop();
}

void FolderReader::Deliver(const std::shared_ptr<Job>& job, const FolderContents& contents) {
    if (job != job_)
        return;
    Cancel();
    if (OnRead)
        OnRead(contents);
}

} // namespace disk
