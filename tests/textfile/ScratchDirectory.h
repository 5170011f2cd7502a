#pragma once

#include "FileIdentity.h"
#include "textfile/InOutError.h"
#include "textfile/TextFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace textfile_test {

// A fresh folder of a random name that is the current directory while this object lives;
// afterwards the old current directory is back and the folder is gone.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // The names in the folder, sorted, without "." and "..".
    [[nodiscard]] std::vector<std::string> Names() const;

private:
    std::string previous_;
    std::string path_;
};

inline const std::string kDataFile = "data.txt";
inline constexpr int kLinesPerEntry = 3;

using Entry = std::array<std::string, kLinesPerEntry>;

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);

using test_support::FileIdentity;
using test_support::IdentityOf;

// Appends one entry and closes the file, as the add window does.
void AppendEntry(textfile::TextFile& file, const Entry& entry);

// Reads the way the program does: while the end test reports data, three lines. Each line is
// read into a string that still holds an earlier text, so a text left in place shows.
std::vector<Entry> ReadEntries(textfile::TextFile& file);

// The error number of the EInOutError that action raises, or 0 when it raises none.
template <typename Action> int ErrorOf(Action&& action) {
    try {
        action();
    } catch (const textfile::EInOutError& failure) {
        return failure.ErrorCode();
    }
    return 0;
}

} // namespace textfile_test
