// Any bytes as data.txt: read as the program reads (one line at a time, and in blocks on
// several threads, which must give the same entries), appended to, and then read and rewritten
// without the appended entry, as the delete window does; then a history of changes, undos and
// redos on the same bytes, against a model of the file's versions. Nothing may crash, hang or
// leak, an append must add exactly its entry after the others, and the rewrite must give back the
// same entries and keep every byte from a Ctrl-Z at an entry start on.

#include "ScratchFolder.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/TextFile.h"
#include "textfile/history/Change.h"
#include "textfile/history/History.h"
#include "textfile/write/EntryRewrite.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <span>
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

// Opens the file and reads it as the program does; the file stays open.
std::vector<Entry> ReadEntries(textfile::TextFile& file) {
    if (file.Reset() != 0)
        Fail("cannot open data.txt");
    std::vector<Entry> entries;
    while (!file.Eof()) {
        Entry entry;
        for (std::string& text : entry)
            file.ReadLn(text);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<Entry> ReadEntries() {
    textfile::TextFile file("data.txt");
    std::vector<Entry> entries = ReadEntries(file);
    file.Close();
    return entries;
}

// Where the data ends: at the first Ctrl-Z that begins an entry's first line, or at the end.
std::size_t DataEnd(std::string_view bytes) {
    std::size_t at = 0;
    for (std::size_t line = 0; at < bytes.size(); ++line) {
        if (line % kLinesPerEntry == 0 && bytes[at] == '\x1a')
            return at;
        const std::size_t lf = bytes.find('\n', at);
        if (lf == std::string_view::npos)
            return bytes.size();
        at = lf + 1;
    }
    return at;
}

// What a rewrite writes for the entries: every text and CR LF, and a CR in front of a text
// that begins with a Ctrl-Z.
std::string Written(const std::vector<Entry>& entries) {
    std::string bytes;
    for (const Entry& entry : entries)
        for (const std::string& text : entry)
            bytes += (text.starts_with('\x1a') ? "\r" : "") + text + "\r\n";
    return bytes;
}

std::string ReadBytes() {
    std::string bytes;
    const int fd = ::open("data.txt", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail("cannot open data.txt");
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    if (got < 0)
        Fail("cannot read data.txt");
    return bytes;
}

// Where line n (from 0) begins: after n LFs, or at the end of the bytes.
std::size_t LineStart(std::string_view bytes, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t line = 0; line < n && at < bytes.size(); ++line) {
        const std::size_t lf = bytes.find('\n', at);
        at = lf == std::string_view::npos ? bytes.size() : lf + 1;
    }
    return at;
}

// The same file read in blocks on several threads, its reads cut where the input's bytes say:
// the same entries as one line at a time.
std::vector<Entry> ReadInBlocks(std::string_view input) {
    textfile::LineBlocks::Plan plan;
    plan.threads = input.size() > 1 ? 1 + static_cast<unsigned char>(input[1]) % 4 : 1;
    for (std::size_t i = 2; i < std::min<std::size_t>(input.size(), 10); ++i)
        plan.parts.push_back(1 + static_cast<unsigned char>(input[i]) % 23);
    plan.parts.push_back(input.size() > 10 ? 1 + static_cast<unsigned char>(input[10]) % 4096 : 7);
    textfile::TextFile file("data.txt");
    if (file.Reset() != 0)
        Fail("cannot open data.txt");
    std::mutex mutex;
    std::map<std::size_t, std::string> lines;
    std::size_t next = 0;
    // Read at once on one thread, the bytes go to rooms the caller gives, as the grid's arena.
    std::vector<std::unique_ptr<char[]>> rooms;
    const std::size_t count = file.ReadInBlocks(
        kLinesPerEntry,
        [&](const textfile::LineBlocks::Block& block) {
            if (block.FirstLine() != next)
                Fail("the blocks came out of order");
            next += block.LineCount();
        },
        [&](const textfile::LineBlocks::Block& block) {
            std::map<std::size_t, std::string> mine;
            block.ForEachLine(
                [&](std::size_t line, std::string_view text) { mine.emplace(line, text); });
            const std::lock_guard lock(mutex);
            lines.merge(mine);
        },
        plan,
        [&rooms](std::size_t bytes) {
            rooms.push_back(std::make_unique<char[]>(bytes));
            return rooms.back().get();
        });
    file.Close();
    if (count != next || lines.size() != count)
        Fail("the blocks lost lines");
    std::vector<Entry> entries((count + kLinesPerEntry - 1) / kLinesPerEntry);
    for (auto& [line, text] : lines)
        entries[line / kLinesPerEntry][line % kLinesPerEntry] = std::move(text);
    return entries;
}

void WriteEntry(textfile::TextFile& file, const Entry& entry) {
    for (const std::string& text : entry)
        file.WriteLn(text);
}

// Changes, undos and redos chosen by the input's first bytes, on the file as it stands: after
// each the file must be byte for byte the version the model says, and an entry rewritten at
// its place must change only its lines.
void WalkTheHistory(std::string_view choices) {
    textfile::History history;
    std::vector<std::string> versions{ReadBytes()};
    std::size_t at = 0;
    const Entry fresh = {"\x1a"
                         "fresh",
                         "", "y"};
    for (std::size_t i = 0; i < choices.size() && i < 24; ++i) {
        const auto choice = static_cast<unsigned char>(choices[i]);
        switch (choice % 5) {
        case 0:
            if (history.Undo("data.txt").has_value() != (at > 0))
                Fail("an undo did not find the step the model holds");
            at -= at > 0 ? 1 : 0;
            break;
        case 1:
            if (history.Redo("data.txt").has_value() != (at + 1 < versions.size()))
                Fail("a redo did not find the step the model holds");
            at += at + 1 < versions.size() ? 1 : 0;
            break;
        default: {
            textfile::Change change;
            const std::vector<Entry> entries = ReadEntries();
            if (choice % 5 == 2 || entries.empty()) {
                textfile::TextFile file("data.txt");
                file.Append(kLinesPerEntry);
                WriteEntry(file, fresh);
                change = file.CloseKeepingChange();
            } else {
                const std::size_t place = choice / 5 % entries.size() + 1;
                const bool remove = choice % 5 == 3;
                const std::string old = ReadBytes();
                auto rewritten = textfile::EntryRewrite::Run(
                    "data.txt", kLinesPerEntry, std::span(&place, 1),
                    [&](std::size_t, std::span<const std::string_view> lines,
                        std::vector<std::string_view>& replacement) {
                        for (std::size_t line = 0; line < lines.size(); ++line)
                            if (lines[line] != entries[place - 1][line])
                                Fail("an entry rewrite showed other lines than reading does");
                        if (!remove)
                            replacement.assign(fresh.begin(), fresh.end());
                        return true;
                    });
                if (!rewritten)
                    Fail("an entry rewrite found no entry where reading does");
                const std::string_view bytes(old);
                const std::string expected =
                    std::string(bytes.substr(0, LineStart(bytes, (place - 1) * kLinesPerEntry))) +
                    (remove ? std::string() : Written({fresh})) +
                    std::string(bytes.substr(
                        std::min(LineStart(bytes, place * kLinesPerEntry), DataEnd(bytes))));
                if (ReadBytes() != expected)
                    Fail("an entry rewrite changed bytes besides its entry's lines");
                change = std::move(*rewritten);
            }
            if (!change.IsKept())
                Fail("a change kept nothing");
            history.Keep(std::move(change), 0);
            versions.resize(at + 1);
            versions.push_back(ReadBytes());
            ++at;
            break;
        }
        }
        if (ReadBytes() != versions[at])
            Fail("a step of the history did not give the version the model holds");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnterScratchFolder("textfile_fuzz");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool padded = size > 0 && (data[0] & 1) != 0;
    const std::string padding = padded ? Padding(data[0]) : std::string();
    const std::string before = padded ? padding + std::string(input.substr(1)) : std::string(input);
    WriteBytes(before);
    const std::string tail = before.substr(DataEnd(before));
    const Entry added = {"added", "", "last"};
    try {
        const std::vector<Entry> entries = ReadEntries();
        if (padded && (entries.empty() || entries.front()[0].size() != padding.size() - 6 ||
                       !entries.front()[1].empty() || !entries.front()[2].empty()))
            Fail("the long entry in front was not read whole");
        if (ReadInBlocks(input) != entries)
            Fail("the file read in blocks gave other entries");

        // An entry written anew where it stands, as an edit does: every other byte stays, and
        // taking the change back gives the file back.
        if (!entries.empty()) {
            const std::size_t edited = entries.size() / 2;
            const Entry replacement = {"\x1a"
                                       "edited",
                                       "", "x"};
            textfile::TextFile file("data.txt");
            if (file.Reset() != 0)
                Fail("cannot read data.txt");
            std::string line;
            for (std::size_t i = 0; i < edited * kLinesPerEntry; ++i)
                file.ReadLn(line);
            file.Mark();
            for (int i = 0; i < kLinesPerEntry; ++i)
                file.ReadLn(line);
            file.RewriteMarked();
            WriteEntry(file, replacement);
            const textfile::Change change = file.CloseKeepingChange();
            const std::string_view old(before);
            const std::string expected =
                std::string(old.substr(0, LineStart(old, edited * kLinesPerEntry))) +
                Written({replacement}) +
                std::string(old.substr(LineStart(old, (edited + 1) * kLinesPerEntry)));
            if (ReadBytes() != expected)
                Fail("an edit changed bytes besides its entry's lines");
            if (!change.TakeBack("data.txt") || ReadBytes() != before)
                Fail("an edit taken back did not give the file back");
        }

        // An append to the file as it is adds the entry after the last one read; taken back,
        // the file is as it was.
        for (const bool takenBack : {true, false}) {
            textfile::TextFile file("data.txt");
            file.Append(kLinesPerEntry);
            WriteEntry(file, added);
            const textfile::Change change = file.CloseKeepingChange();
            std::vector<Entry> expected = entries;
            expected.push_back(added);
            if (ReadEntries() != expected)
                Fail("an append changed the entries before it");
            if (takenBack && (!change.TakeBack("data.txt") || ReadBytes() != before))
                Fail("an append taken back did not give the file back");
        }

        // Read whole and rewritten without the entry the append added, as a delete does: the
        // entries come back, and so does every byte from the Ctrl-Z on.
        {
            textfile::TextFile file("data.txt");
            std::vector<Entry> read = ReadEntries(file);
            if (read.empty() || read.back() != added)
                Fail("the appended entry was not read last");
            read.pop_back();
            file.Rewrite();
            for (const Entry& entry : read)
                WriteEntry(file, entry);
            file.Close();
            if (ReadBytes() != Written(entries) + tail)
                Fail("a rewrite did not write the entries and keep the bytes from the Ctrl-Z on");
            if (ReadEntries() != entries)
                Fail("a rewrite changed the entries");
        }

        WriteBytes(before);
        WalkTheHistory(input);
    } catch (const textfile::EInOutError& failure) {
        std::fprintf(stderr, "textfile_fuzz: %s\n", failure.what());
        Fail("the file layer failed on a file it may use");
    }
    return 0;
}
