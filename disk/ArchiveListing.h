#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace disk {

// What kept an archive's contents, or the rest of them, from being listed.
enum class ArchiveFault {
    None,
    Damaged,     // not what its kind says it must be, or cut short
    Encrypted,   // its list of files needs a password
    UnknownKind, // no kind that is read here
    Unreadable,  // the system's failure, by its number
};

// One file inside an archive.
struct ArchiveItem {
    // Its path inside the archive, with the system's separator.
    QString name;
    std::uint64_t size = 0;
};

// The files inside an archive (zip, 7z, rar, tar plain or compressed with gzip, bzip2 or xz,
// cab, ISO 9660 images), read with libarchive.
class ArchiveListing {
public:
    struct Outcome {
        ArchiveFault fault = ArchiveFault::None;
        // The system's failure, as a Windows number, when the fault is Unreadable.
        int error = 0;
    };
    // Called with each file; false ends the listing there.
    using Each = std::function<bool(ArchiveItem&& item)>;

    // Whether a file of this name is looked into. By its name: reading every file of a disk to
    // see what it is would cost the time of reading the disk, and documents and programs that
    // are zip files inside (.docx, .jar) are no archives to their users. What kind an archive
    // is goes by its contents alone.
    static bool LooksLikeArchive(std::string_view name) noexcept;

    // Lists the files inside the archive at path (in the form of FolderListing's names), in
    // the archive's own order; folders are no items. Only the headers are read where the kind
    // allows it (a compressed tar must be read through). Names are UTF-8 where the archive
    // says so; a zip's or a rar's other names are in the system's OEM code page, as Windows
    // wrote them (on Linux that of a Russian system, 866). stopped is asked now and then; once
    // it says so, the listing ends early. A failure ends the listing with what it found.
    static Outcome Read(const std::string& path, const Each& each,
                        const std::function<bool()>& stopped);
};

} // namespace disk
