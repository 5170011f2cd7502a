// Any bytes as data.txt: read as the program reads, rewritten with every entry, read again,
// and appended to. Nothing may crash, hang or leak, the rewrite must give back the same
// entries, and an append must add exactly its entry after them.

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/TextFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLinesPerEntry = 3;
using Entry = std::array<std::string, kLinesPerEntry>;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "textfile_fuzz: %s\n", what);
    std::abort();
}

std::string& ScratchFolder() {
    static std::string folder;
    return folder;
}

void RemoveScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchFolder(), ignored);
}

// A folder of our own for the whole run, the current directory from the first input on, and
// gone when the run ends.
void EnterScratchFolder() {
    static bool entered = false;
    if (entered)
        return;
    // In memory where there is such a folder: every rewrite flushes to disk.
    std::string pattern = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/textfile_fuzz.XXXXXX"
                                                          : "/tmp/textfile_fuzz.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0)
        Fail("no scratch folder");
    ScratchFolder() = pattern;
    std::atexit(RemoveScratchFolder);
    entered = true;
}

void WriteBytes(std::string_view bytes) {
    const int fd = ::open("data.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail("cannot create data.txt");
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put <= 0)
            Fail("cannot write data.txt");
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    ::close(fd);
}

// The reader takes the file in chunks of this many bytes, the first of them at most.
constexpr std::size_t kReaderChunk = std::size_t{64} << 10;

// An odd first byte puts one long entry in front of the rest, so that the rest meets the end
// of the reader's first chunk somewhere in its first hundred bytes.
std::string Padding(std::uint8_t first) {
    const std::size_t length = kReaderChunk - 48 + (first >> 1) % 96;
    return std::string(length - 6, 'p') + "\r\n\r\n\r\n";
}

std::vector<Entry> ReadEntries() {
    textfile::TextFile file("data.txt");
    if (file.Reset() != 0)
        Fail("cannot open data.txt");
    std::vector<Entry> entries;
    while (!file.Eof()) {
        Entry entry;
        for (std::string& text : entry)
            file.ReadLn(text);
        entries.push_back(std::move(entry));
    }
    file.Close();
    return entries;
}

void WriteEntry(textfile::TextFile& file, const Entry& entry) {
    for (const std::string& text : entry)
        file.WriteLn(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnterScratchFolder();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool padded = size > 0 && (data[0] & 1) != 0;
    const std::string padding = padded ? Padding(data[0]) : std::string();
    WriteBytes(padded ? padding + std::string(input.substr(1)) : std::string(input));
    const Entry added = {"added", "", "last"};
    try {
        const std::vector<Entry> entries = ReadEntries();
        if (padded && (entries.empty() || entries.front()[0].size() != padding.size() - 6 ||
                       !entries.front()[1].empty() || !entries.front()[2].empty()))
            Fail("the long entry in front was not read whole");

        // An append to the file as it is adds the entry after the last one read.
        {
            textfile::TextFile file("data.txt");
            file.Append(kLinesPerEntry);
            WriteEntry(file, added);
            file.Close();
            std::vector<Entry> expected = entries;
            expected.push_back(added);
            if (ReadEntries() != expected)
                Fail("an append changed the entries before it");
        }

        // A rewrite with every entry gives back the same entries.
        {
            textfile::TextFile file("data.txt");
            file.Rewrite();
            for (const Entry& entry : entries)
                WriteEntry(file, entry);
            file.Close();
            if (ReadEntries() != entries)
                Fail("a rewrite changed the entries");
        }
    } catch (const textfile::EInOutError& failure) {
        std::fprintf(stderr, "textfile_fuzz: %s\n", failure.what());
        Fail("the file layer failed on a file it may use");
    }
    return 0;
}
