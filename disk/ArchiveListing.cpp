#include "disk/ArchiveListing.h"

#include "disk/FolderListing.h"

#include "textfile/ErrorNumber.h"
#include "textfile/io/FaultPlan.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#if defined(_WIN32)
#include <windows.h>
#else
#include <clocale>
#include <locale.h>
#endif

namespace disk {

namespace {

struct ArchiveFree {
    void operator()(archive* reading) const noexcept { (void)::archive_read_free(reading); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;

// How often a long listing asks whether it is still wanted.
constexpr int kEntriesBetweenAsks = 256;
// Large reads: a compressed tar is read through.
constexpr std::size_t kBlockSize = 64 * 1024;

#if defined(_WIN32)
// Names come as UTF-16 from libarchive on Windows, whatever the locale.
class NamesInUtf8 {};

std::wstring Wide(const std::string& text) {
    std::wstring wide;
    if (text.empty())
        return wide;
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0)
        return wide;
    wide.resize(static_cast<std::size_t>(length));
    (void)::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    // Beyond 260 characters the system takes a full path only in its long form.
    if (wide.size() >= 240 && wide.size() > 2 && wide[1] == L':') {
        for (wchar_t& character : wide)
            if (character == L'/')
                character = L'\\';
        wide = L"\\\\?\\" + wide;
    } else if (wide.size() >= 240 && wide.starts_with(L"\\\\") && !wide.starts_with(L"\\\\?\\")) {
        wide = L"\\\\?\\UNC\\" + wide.substr(2);
    }
    return wide;
}

std::string OemCodePage() {
    return "CP" + std::to_string(::GetOEMCP());
}

// libarchive on Windows speaks of failures by the C library's errno.
int WindowsNumber(int number) noexcept {
    switch (number) {
    case ENOENT:
        return textfile::ErrorNumber::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return textfile::ErrorNumber::PathNotFound;
    case EMFILE:
    case ENFILE:
        return textfile::ErrorNumber::TooManyOpenFiles;
    case EACCES:
    case EPERM:
        return textfile::ErrorNumber::AccessDenied;
    case ENOMEM:
        return textfile::ErrorNumber::NotEnoughMemory;
    default:
        return textfile::ErrorNumber::GeneralIo;
    }
}
#else
// libarchive gives names in the charset of the calling thread's locale: for this thread,
// while the archive is read, UTF-8 whatever the program's locale is.
class NamesInUtf8 {
public:
    NamesInUtf8() {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            utf8_ = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
            if (utf8_ != static_cast<locale_t>(nullptr))
                break;
        }
        if (utf8_ != static_cast<locale_t>(nullptr))
            before_ = ::uselocale(utf8_);
    }
    ~NamesInUtf8() {
        if (utf8_ == static_cast<locale_t>(nullptr))
            return;
        (void)::uselocale(before_);
        ::freelocale(utf8_);
    }
    NamesInUtf8(const NamesInUtf8&) = delete;
    NamesInUtf8& operator=(const NamesInUtf8&) = delete;

private:
    locale_t utf8_ = static_cast<locale_t>(nullptr);
    locale_t before_ = static_cast<locale_t>(nullptr);
};

// Here there is no OEM code page: the catalogue's texts are Russian, and so was the Windows
// that wrote a zip's names in its own.
std::string OemCodePage() {
    return "CP866";
}

int WindowsNumber(int number) noexcept {
    return textfile::FromErrno(number);
}
#endif

// A failure of the system, not of the archive's contents: libarchive speaks of those by
// numbers of its own.
bool SystemFailure(int number) noexcept {
    return number > 0 && number != EINVAL && number != EILSEQ
#if defined(EFTYPE)
           && number != EFTYPE
#endif
        ;
}

bool Says(const char* text, const char* word) noexcept {
    return text != nullptr && std::strstr(text, word) != nullptr;
}

ArchiveListing::Outcome Failed(archive* reading, bool opened) {
    const int number = ::archive_errno(reading);
    if (SystemFailure(number))
        return {ArchiveFault::Unreadable, WindowsNumber(number)};
    const char* text = ::archive_error_string(reading);
    // Asked only of an archive opened: after a failed opening libarchive's kind of archive
    // points past its table.
    if ((opened && ::archive_read_has_encrypted_entries(reading) > 0) || Says(text, "ncrypt") ||
        Says(text, "assphrase") || Says(text, "assword"))
        return {ArchiveFault::Encrypted, 0};
    // Nothing took it for one of its kinds; a file that a decompressor did take but that
    // broke off is damaged.
    if (!opened && ::archive_filter_count(reading) <= 1)
        return {ArchiveFault::UnknownKind, 0};
    return {ArchiveFault::Damaged, 0};
}

// The kinds read, and how their names are written.
bool Prepare(archive* reading) {
    using Support = int (*)(archive*);
    static constexpr std::array<Support, 13> kSupported = {
        ::archive_read_support_format_zip,   ::archive_read_support_format_7zip,
        ::archive_read_support_format_rar,   ::archive_read_support_format_rar5,
        ::archive_read_support_format_tar,   ::archive_read_support_format_gnutar,
        ::archive_read_support_format_cab,   ::archive_read_support_format_iso9660,
        ::archive_read_support_format_empty, ::archive_read_support_filter_gzip,
        ::archive_read_support_filter_bzip2, ::archive_read_support_filter_xz,
        ::archive_read_support_filter_lzma,
    };
    for (const Support support : kSupported)
        if (support(reading) < ARCHIVE_WARN)
            return false;
    // A zip says whether a name is UTF-8; without that flag, and in a rar's names that are not
    // Unicode, they are in the OEM code page. A plain tar's are as on the system that wrote
    // it: UTF-8 these days.
    const std::string oem = OemCodePage();
    std::string options =
        "zip:hdrcharset=" + oem + ",rar:hdrcharset=" + oem + ",tar:hdrcharset=UTF-8";
#if defined(_WIN32)
    // A disk image's names as Windows shows the disk: Joliet's, in UTF-16, not Rock Ridge's,
    // whose bytes libarchive would take for the program's locale here.
    options += ",iso9660:!rockridge";
#endif
    return ::archive_read_set_options(reading, options.c_str()) >= ARCHIVE_WARN;
}

// The path inside, as the list shows it: without a leading "./" or "/", with the system's
// separator.
QString NameOf(archive_entry* entry) {
    QString name;
#if defined(_WIN32)
    if (const wchar_t* wide = ::archive_entry_pathname_w(entry))
        name = QString::fromWCharArray(wide);
#else
    if (const char* utf8 = ::archive_entry_pathname(entry))
        name = QString::fromUtf8(utf8);
#endif
    if (name.isEmpty())
        if (const char* utf8 = ::archive_entry_pathname_utf8(entry))
            name = QString::fromUtf8(utf8);
    for (;;) {
        if (name.startsWith(QLatin1String("./")))
            name.remove(0, 2);
        else if (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        else
            break;
    }
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
#if defined(_WIN32)
    name.replace(QLatin1Char('/'), QLatin1Char(FolderListing::kSeparator));
#endif
    return name;
}

} // namespace

bool ArchiveListing::LooksLikeArchive(std::string_view name) noexcept {
    static constexpr std::array<std::string_view, 14> kEndings = {
        ".zip", ".7z",     ".rar",     ".tar",    ".tgz", ".tbz", ".tbz2",
        ".txz", ".tar.gz", ".tar.bz2", ".tar.xz", ".cab", ".iso", ".tlz"};
    for (const std::string_view ending : kEndings) {
        if (name.size() <= ending.size())
            continue;
        const std::string_view end = name.substr(name.size() - ending.size());
        bool same = true;
        for (std::size_t i = 0; i < end.size() && same; ++i) {
            const char c = end[i];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == ending[i];
        }
        if (same)
            return true;
    }
    return false;
}

ArchiveListing::Outcome ArchiveListing::Read(const std::string& path, const Each& each,
                                             const std::function<bool()>& stopped) {
    // The tests' way of making the archive's opening fail, or of holding it.
    if (textfile::FaultPlan::Fails(textfile::FaultPlan::Call::Open))
#if defined(_WIN32)
        return {ArchiveFault::Unreadable, textfile::FromSystemError(::GetLastError())};
#else
        return {ArchiveFault::Unreadable, textfile::FromErrno(errno)};
#endif
    [[maybe_unused]] const NamesInUtf8 names;
    const Archive reading(::archive_read_new());
    if (!reading)
        return {ArchiveFault::Unreadable, textfile::ErrorNumber::NotEnoughMemory};
    if (!Prepare(reading.get()))
        return Failed(reading.get(), false);
#if defined(_WIN32)
    const int opened =
        ::archive_read_open_filename_w(reading.get(), Wide(path).c_str(), kBlockSize);
#else
    const int opened = ::archive_read_open_filename(reading.get(), path.c_str(), kBlockSize);
#endif
    if (opened < ARCHIVE_WARN)
        return Failed(reading.get(), false);

    int sinceAsked = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int read = ::archive_read_next_header(reading.get(), &entry);
        if (read == ARCHIVE_EOF)
            return {};
        // A warning (a name that would not convert) still gives the entry.
        if (read < ARCHIVE_WARN)
            return Failed(reading.get(), true);
        if (++sinceAsked == kEntriesBetweenAsks) {
            sinceAsked = 0;
            if (stopped())
                return {};
        }
        if (::archive_entry_filetype(entry) == AE_IFDIR)
            continue;
        ArchiveItem item;
        item.name = NameOf(entry);
        if (item.name.isEmpty())
            continue;
        if (::archive_entry_size_is_set(entry) != 0 && ::archive_entry_size(entry) > 0)
            item.size = static_cast<std::uint64_t>(::archive_entry_size(entry));
        if (!each(std::move(item)))
            return {};
    }
}

} // namespace disk
