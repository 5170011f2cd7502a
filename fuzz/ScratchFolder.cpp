/*
 * Makes a uniquely named folder, moves the process into it and removes it at normal exit; the
 * stored path also marks that this is done.
 */
#include "ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
}

} // namespace

void EnterScratchFolder(const char* target) {
    if (!Folder().empty())
        return;
    const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
    std::string pattern = base + target + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
        std::fprintf(stderr, "%s: no scratch folder\n", target);
        std::abort();
    }
    Folder() = pattern;
    // Folder() was first called above, so its string is destroyed only after this handler has run.
    std::atexit(RemoveFolder);
}
