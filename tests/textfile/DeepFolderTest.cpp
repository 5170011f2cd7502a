// The catalogue in a folder deeper than Windows' MAX_PATH, made the current one as the program
// makes it (on Windows by its short name, the only one Windows takes as the current folder):
// read, appended to and rewritten there, nothing left beside it.

#include "ScratchDirectory.h"

#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace textfile_test {
namespace {

namespace fs = std::filesystem;

void Enter(const fs::path& folder) {
#ifdef _WIN32
    const std::wstring name = L"\\\\?\\" + folder.wstring();
    std::wstring shortName(32768, L'\0');
    const DWORD length =
        ::GetShortPathNameW(name.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
    ASSERT_GT(length, 4u);
    shortName.resize(length);
    ASSERT_LT(shortName.size(), static_cast<std::size_t>(MAX_PATH));
    ASSERT_TRUE(::SetCurrentDirectoryW(shortName.substr(4).c_str()));
#else
    fs::current_path(folder);
#endif
}

class InADeepFolder : public ::testing::Test {
protected:
    void SetUp() override {
        deep_ = fs::current_path();
        for (const char letter : {'a', 'b', 'c', 'd', 'e'})
            deep_ /= std::string(60, letter);
        ASSERT_GT(deep_.string().size(), 260u);
        fs::create_directories(deep_);
        Enter(deep_);
    }

    // By the current folder's name: the C++ library takes no longer one on Windows.
    static std::vector<std::string> NamesThere() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("."))
            names.push_back(entry.path().filename().string());
        return names;
    }

    ScratchDirectory folder_;
    fs::path deep_;
};

TEST_F(InADeepFolder, ReadsAppendsAndRewrites) {
    {
        textfile::TextFile file(kDataFile);
        file.Rewrite();
        file.WriteLn("first");
        file.WriteLn("disk 1");
        file.WriteLn("01.02.2003");
        file.Close();
    }
    {
        textfile::TextFile file(kDataFile);
        AppendEntry(file, {"second", "disk 2", ""});
    }
    textfile::TextFile file(kDataFile);
    ASSERT_EQ(file.Reset(), 0);
    EXPECT_EQ(ReadEntries(file),
              (std::vector<Entry>{{"first", "disk 1", "01.02.2003"}, {"second", "disk 2", ""}}));
    file.Close();
    EXPECT_EQ(ReadBytes(kDataFile), "first\r\ndisk 1\r\n01.02.2003\r\nsecond\r\ndisk 2\r\n\r\n");
    EXPECT_EQ(NamesThere(), std::vector<std::string>{kDataFile});
}

} // namespace
} // namespace textfile_test
