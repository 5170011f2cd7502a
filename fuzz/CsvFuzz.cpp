// Any bytes as a CSV file to import: read into entries, or refused. Nothing may crash, hang or
// leak; no entry may hold a line end; whatever was read must come back the same once written
// as CSV and read again; and read in chunks on other threads it must give the same entries,
// or the same refusal of the same line.

#include "ScratchFolder.h"

#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"
#include "csv/ERefusal.h"
#include "csv/FieldScan.h"
#include "csv/Utf8Run.h"

#include "textfile/InOutError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using Entry = csv::CsvReader::Entry;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "csv_fuzz: %s\n", what);
    std::abort();
}

void WriteBytes(const char* name, std::string_view bytes) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        Fail("cannot write the input");
    ::close(fd);
}

std::vector<Entry> ReadAll(const char* name) {
    csv::CsvReader reader(name);
    reader.Open();
    std::vector<Entry> entries;
    Entry entry;
    while (reader.Next(entry))
        entries.push_back(entry);
    return entries;
}

// The entries read in chunks of chunkBytes on two threads, up to a refusal, whose reason and
// line go to reason and line (line 0 without one).
std::vector<Entry> ReadInChunks(const char* name, std::size_t chunkBytes,
                                csv::ERefusal::Reason& reason, long long& line) {
    csv::CsvReader reader(name);
    std::vector<Entry> entries;
    line = 0;
    try {
        reader.Open();
        reader.ReadInBlocks(
            [&](std::span<const std::string_view> lines) {
                if (lines.size() % 3 != 0)
                    Fail("a block of lines that are no whole entries");
                for (std::size_t i = 0; i < lines.size(); i += 3)
                    entries.push_back({std::string(lines[i]), std::string(lines[i + 1]),
                                       std::string(lines[i + 2])});
            },
            chunkBytes, 2);
    } catch (const csv::ERefusal& refusal) {
        reason = refusal.GetReason();
        line = refusal.Line();
    }
    return entries;
}

// The reader's vector path through the bytes from every alignment of a block reads and writes
// just what the plain one does, inside quotes and outside.
void CompareRuns(const std::uint8_t* data, std::size_t size) {
    std::vector<char> plain(size + csv::FieldScan::kBlock);
    std::vector<char> vector(size + csv::FieldScan::kBlock);
    for (const unsigned char first :
         {static_cast<unsigned char>(';'), static_cast<unsigned char>('"')}) {
        const csv::FieldScan scan(first, '\r', '\n');
        for (std::size_t offset = 0; offset < csv::FieldScan::kBlock && offset <= size; ++offset) {
            const csv::Utf8Run::Done p =
                csv::Utf8Run::Plain(scan, data + offset, size - offset, plain.data());
            const csv::Utf8Run::Done v =
                csv::Utf8Run::Vector(scan, data + offset, size - offset, vector.data());
            if (p.read != v.read || p.written != v.written ||
                std::string_view(plain.data(), p.written) !=
                    std::string_view(vector.data(), v.written))
                Fail("the vector path converted a run other than the plain one");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CompareRuns(data, size);
    EnterScratchFolder("csv_fuzz");
    WriteBytes("in.csv", std::string_view(reinterpret_cast<const char*>(data), size));
    // Chunks of 1 to 16 bytes, so that even a short input is cut in many places.
    csv::ERefusal::Reason chunkReason{};
    long long chunkLine = 0;
    const std::vector<Entry> chunked =
        ReadInChunks("in.csv", size == 0 ? 1 : 1 + data[size - 1] % 16, chunkReason, chunkLine);
    std::vector<Entry> entries;
    csv::CsvReader reader("in.csv");
    try {
        reader.Open();
        Entry entry;
        while (reader.Next(entry))
            entries.push_back(entry);
    } catch (const csv::ERefusal& refusal) {
        if (refusal.Line() < 1 || std::string_view(refusal.what()).empty())
            Fail("a refusal without its line");
        if (chunkLine != refusal.Line() || chunkReason != refusal.GetReason())
            Fail("read in chunks, another refusal or another line");
        if (chunked != entries)
            Fail("read in chunks, other entries before the refusal");
        return 0;
    } catch (const textfile::EInOutError&) {
        Fail("an input/output failure reading a plain file");
    }
    if (chunkLine != 0 || chunked != entries)
        Fail("read in chunks, other entries");
    for (const Entry& entry : entries)
        for (const std::string& field : entry)
            if (field.find_first_of("\r\n") != std::string::npos)
                Fail("a field holds a line end");

    csv::CsvWriter writer("out.csv");
    writer.Rewrite();
    for (const Entry& entry : entries)
        writer.WriteRecord(entry[0], entry[1], entry[2]);
    writer.Close();
    if (ReadAll("out.csv") != entries)
        Fail("the entries read did not survive being written and read again");
    return 0;
}
