#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace disk {

class Mailbox;

// Asks for the mounted disks on a thread of its own: an optical drive spinning up or a dead
// network mount answers when it likes, and nobody waits for it.
class VolumeQuery : public QObject {
    Q_OBJECT

public:
    explicit VolumeQuery(QObject* parent = nullptr);
    ~VolumeQuery() override;
    VolumeQuery(const VolumeQuery&) = delete;
    VolumeQuery& operator=(const VolumeQuery&) = delete;

    // Asks again, unless a question is still open.
    void Ask();
    bool Asking() const noexcept { return asking_; }
    // Whether any answer has come, and the last one.
    bool Known() const noexcept { return known_; }
    const QStringList& Roots() const noexcept { return roots_; }

    // What is asked, on the question's thread (Volumes::RemovableRoots unless a test says
    // otherwise); it must own what it uses.
    std::function<QStringList()> Source;
    // Runs on this object's thread when an answer has come.
    std::function<void()> OnAnswer;

private:
    std::shared_ptr<Mailbox> mailbox_;
    bool asking_ = false;
    bool known_ = false;
    QStringList roots_;
};

} // namespace disk
