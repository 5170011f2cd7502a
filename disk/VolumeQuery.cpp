/*
 * Runs Source on a detached thread and posts its answer back through the mailbox. The state
 * changes only on this object's thread, so it needs no lock.
 */
#include "disk/VolumeQuery.h"

#include "disk/Detached.h"
#include "disk/Mailbox.h"
#include "disk/Volumes.h"

namespace disk {

VolumeQuery::VolumeQuery(QObject* parent)
    : QObject(parent), Source(&Volumes::RemovableRoots), mailbox_(std::make_shared<Mailbox>(this)) {
}

VolumeQuery::~VolumeQuery() {
    mailbox_->Close();
}

void VolumeQuery::Ask() {
    if (asking_)
        return;
    asking_ = true;
    // Source is copied, so replacing it affects the next question, not the open one.
    Detached::Run([query = this, mailbox = mailbox_, source = Source] {
        const QStringList roots = source();
        mailbox->Post([query, roots] {
            query->asking_ = false;
            query->known_ = true;
            query->roots_ = roots;
            if (query->OnAnswer)
                query->OnAnswer();
        });
    });
}

} // namespace disk
