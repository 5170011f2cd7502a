#include "ScratchDirectory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace textfile_test {

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path().string()) {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("textfile." + std::to_string(random()));
        // False when the name is taken already; any other failure throws.
        if (std::filesystem::create_directory(candidate))
            path_ = candidate.string();
    }
    if (path_.empty())
        throw std::runtime_error("no free name for a scratch folder");
    std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // In one piece: a byte at a time is slow in a debug build, and tests read whole files.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void AppendEntry(textfile::TextFile& file, const Entry& entry) {
    file.Append(kLinesPerEntry);
    for (const std::string& text : entry)
        file.WriteLn(text);
    file.Close();
}

std::vector<Entry> ReadEntries(textfile::TextFile& file) {
    // More entries than any case holds: a reader that never reaches the end stops here.
    constexpr std::size_t kCeiling = 1000000;
    std::vector<Entry> entries;
    while (!file.Eof() && entries.size() < kCeiling) {
        Entry entry;
        for (std::string& text : entry) {
            text = "stale";
            file.ReadLn(text);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace textfile_test
