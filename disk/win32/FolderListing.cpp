/*
 * Lists one folder on Windows through a find search, either with a count for each subfolder or as
 * one level of a tree walk. Both ways turn the UTF-8 path into UTF-16, start the search, skip
 * hidden and system items, and turn what is left into items with UTF-8 names and times in seconds
 * since 1970. Starting the search already yields the first item, so the loops handle an item
 * before they fetch the next. The thread's last error tells the end of a listing from a failure,
 * so it is read before another system call can change it.
 */
#include "disk/FolderListing.h"

#include "textfile/ErrorNumber.h"
#include "textfile/io/FaultPlan.h"
#include "textfile/io/Io.h"

#include <memory>
#include <string_view>
#include <utility>
#include <windows.h>

namespace disk {

namespace {

struct SearchCloser {
    void operator()(HANDLE search) const noexcept { ::FindClose(search); }
};
using Search = std::unique_ptr<void, SearchCloser>;

constexpr int kItemsBetweenAsks = 256;
// From the start of 1601 to the start of 1970, in the 100 ns steps of a FILETIME.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;

std::wstring FromUtf8(const std::string& text) {
    // The conversion reports an error for a length of zero, so empty text is answered before it.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call only measures. The length passed in leaves out a terminator, so the result
    // counts none either.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0)
        textfile::io::Raise(static_cast<int>(::GetLastError()));
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    (void)::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

// A name that is no valid UTF-16 (a lone surrogate) keeps a replacement character there.
std::string ToUtf8(std::wstring_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    // A failed measurement gives an empty name here instead of raising, unlike FromUtf8.
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    (void)::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr,
                                nullptr);
    return narrow;
}

// Goes by attributes, not by a leading dot: ".git" without the hidden attribute is listed.
bool Hidden(const WIN32_FIND_DATAW& found) noexcept {
    const std::wstring_view name = found.cFileName;
    return name == L"." || name == L".." ||
           (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

// A drive's path or a share's, as the system takes it beyond 260 characters too.
std::wstring LongPath(const std::wstring& folder) {
    // Below the limit the system's own handling of the name (".." in it) stays.
    if (folder.size() < 240)
        return folder;
    std::wstring path = folder;
    for (wchar_t& character : path)
        if (character == L'/')
            character = L'\\';
    if (path.starts_with(L"\\\\?\\"))
        return path;
    // A share swaps its two leading backslashes for the longer prefix: \\server\share becomes
    // \\?\UNC\server\share.
    if (path.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + path.substr(2);
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\')
        return L"\\\\?\\" + path;
    // A relative path cannot bear the prefix, so it goes back as it came.
    return folder;
}

// The search over a folder's items; empty when the folder has none at all (a drive's root).
Search StartSearch(const std::wstring& folder, WIN32_FIND_DATAW& found, DWORD& error) {
    std::wstring pattern = LongPath(folder);
    // "D:\data" becomes "D:\data\*", while "D:\" gains only the star.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/')
        pattern += L'\\';
    pattern += L'*';
    const HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_LARGE_FETCH);
    error = search == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    // The system's invalid handle is not null. Mapping it to null lets callers test the search as
    // a pointer and keeps the closer from running on it.
    return Search(search == INVALID_HANDLE_VALUE ? nullptr : search);
}

// Gives -1 instead of raising, so that one unreadable subfolder does not end the listing of its
// parent.
std::int64_t CountItems(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    DWORD error = ERROR_SUCCESS;
    const Search search = StartSearch(folder, found, error);
    if (!search)
        return error == ERROR_FILE_NOT_FOUND ? 0 : -1;
    std::int64_t count = 0;
    do {
        // As the folder's own listing will show it.
        if (!Hidden(found) && !((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                                FolderListing::SystemFolder(ToUtf8(found.cFileName))))
            ++count;
    } while (::FindNextFileW(search.get(), &found));
    // The result is worked out before the search closes, so closing cannot disturb the last error.
    // A count broken off halfway is given up as -1.
    return ::GetLastError() == ERROR_NO_MORE_FILES ? count : -1;
}

} // namespace

std::vector<FolderItem> FolderListing::Read(const std::string& path,
                                            const std::function<bool()>& stopped) {
    const std::wstring folder = FromUtf8(path);
    WIN32_FIND_DATAW found{};
    DWORD error = ERROR_SUCCESS;
    Search search;
    // A planned failure leaves the search null and so takes the same path as a real one.
    if (textfile::FaultPlan::Fails(textfile::FaultPlan::Call::List))
        error = ::GetLastError();
    else
        search = StartSearch(folder, found, error);
    std::vector<FolderItem> items;
    if (!search) {
        // Only a drive's empty root has not even "." in it.
        if (error == ERROR_FILE_NOT_FOUND)
            return items;
        textfile::io::Raise(static_cast<int>(error));
    }

    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/')
        base += L'\\';
    int sinceAsked = 0;
    do {
        // In a do loop, continue goes to the condition, so a skipped item still fetches the next
        // one.
        if (Hidden(found))
            continue;
        // Only visible items count, so the question comes at the 256th, the 512th and so on. A
        // stop returns the items gathered so far without an error.
        if (++sinceAsked == kItemsBetweenAsks) {
            sinceAsked = 0;
            if (stopped())
                return items;
        }
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        std::string name = ToUtf8(found.cFileName);
        if (isFolder && SystemFolder(name))
            continue;
        FolderItem& item = items.emplace_back();
        item.name = std::move(name);
        item.isFolder = isFolder;
        // The two halves form one 64-bit count of 100 ns steps. 116444736010000000 less the epoch
        // difference is 10000000, which is 1 second after the start of 1970.
        const std::int64_t written = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
            found.ftLastWriteTime.dwLowDateTime);
        item.modified = (written - kEpochDifference) / 10000000;
        if (item.isFolder)
            item.itemCount = CountItems(base + found.cFileName);
        else
            item.size =
                (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (::FindNextFileW(search.get(), &found));
    if (const DWORD last = ::GetLastError(); last != ERROR_NO_MORE_FILES)
        textfile::io::Raise(static_cast<int>(last));
    return items;
}

std::vector<FolderItem> FolderListing::ReadLevel(const std::string& path,
                                                 const std::function<bool()>& stopped,
                                                 std::uint64_t& device) {
    const std::wstring folder = FromUtf8(path);
    WIN32_FIND_DATAW found{};
    DWORD error = ERROR_SUCCESS;
    Search search;
    if (textfile::FaultPlan::Fails(textfile::FaultPlan::Call::List))
        error = ::GetLastError();
    else
        search = StartSearch(folder, found, error);
    std::vector<FolderItem> items;
    if (!search && error != ERROR_FILE_NOT_FOUND)
        textfile::io::Raise(static_cast<int>(error));
    // A volume mounted in a folder is a reparse point, which the walk never enters; the
    // tests' mount below a folder comes through the seam.
    device = 0;
    // Real folders all report device 0, so the walk finds them on one file system. The all-ones
    // value differs from that and makes the walk note the subfolder instead of listing it.
    if (textfile::FaultPlan::Fails(textfile::FaultPlan::Call::Status)) {
        if (::GetLastError() != ERROR_NOT_SAME_DEVICE)
            textfile::io::Raise(static_cast<int>(::GetLastError()));
        device = ~std::uint64_t{0};
    }
    // An empty drive root returns only here, after device has been set for the caller.
    if (!search)
        return items;
    int sinceAsked = 0;
    do {
        if (Hidden(found))
            continue;
        if (++sinceAsked == kItemsBetweenAsks) {
            sinceAsked = 0;
            if (stopped())
                return items;
        }
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A junction or a link to a folder is not followed, so that a loop cannot hold the
        // walk.
        const bool link = isFolder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        std::string name = ToUtf8(found.cFileName);
        // A link is kept even under a system folder's name, since it is listed and not entered.
        if (isFolder && !link && SystemFolder(name))
            continue;
        FolderItem& item = items.emplace_back();
        item.name = std::move(name);
        // A link to a folder is marked as no folder, so the walk sorts it among the files and
        // never descends into it.
        item.isFolder = isFolder && !link;
        item.isLink = link;
        const std::int64_t written = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
            found.ftLastWriteTime.dwLowDateTime);
        item.modified = (written - kEpochDifference) / 10000000;
        // Tests the attribute, not item.isFolder, so a link to a folder gets no size from the
        // search either.
        if (!isFolder)
            item.size =
                (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (::FindNextFileW(search.get(), &found));
    if (const DWORD last = ::GetLastError(); last != ERROR_NO_MORE_FILES)
        textfile::io::Raise(static_cast<int>(last));
    return items;
}

} // namespace disk
