#include "ScratchDirectory.h"

#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>

namespace textfile_test {
namespace {

constexpr char kCtrlZ = 26;

// The reading rules in their plainest form, one byte at a time: the end test stops at the end
// of the file and, for good, at a Ctrl-Z where it is asked; a line ends at LF, and every CR in
// it is dropped.
class PlainReader {
public:
    explicit PlainReader(std::string bytes) : bytes_(std::move(bytes)) {}

    bool Eof() {
        if (!ended_ && position_ < bytes_.size() && bytes_[position_] == kCtrlZ)
            ended_ = true;
        return ended_ || position_ == bytes_.size();
    }

    std::string ReadLn() {
        std::string text;
        if (ended_)
            return text;
        for (; position_ < bytes_.size() && bytes_[position_] != '\n'; ++position_)
            if (bytes_[position_] != '\r')
                text += bytes_[position_];
        if (position_ < bytes_.size())
            ++position_;
        return text;
    }

private:
    std::string bytes_;
    std::size_t position_ = 0;
    bool ended_ = false;
};

// How a random file is made: out of every 100,000 bytes, about this many of each kind; the
// rest are letters.
struct Mix {
    const char* name;
    int lfs;
    int crs;
    int ctrlZs;
    int nuls;
    std::size_t size;
    unsigned seeds = 4;
};

std::ostream& operator<<(std::ostream& out, const Mix& mix) {
    return out << mix.name;
}

std::string MakeBytes(const Mix& mix, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> share(0, 99999);
    std::string bytes;
    bytes.reserve(mix.size);
    while (bytes.size() < mix.size) {
        int roll = share(random);
        if ((roll -= mix.lfs) < 0)
            bytes += '\n';
        else if ((roll -= mix.crs) < 0)
            bytes += '\r';
        else if ((roll -= mix.ctrlZs) < 0)
            bytes += kCtrlZ;
        else if ((roll -= mix.nuls) < 0)
            bytes += '\0';
        else
            bytes += static_cast<char>('a' + roll % 26);
    }
    return bytes;
}

class ReadModel : public ::testing::TestWithParam<Mix> {
protected:
    ScratchDirectory folder_;
};

// Whatever the bytes, the reader answers every end test and every line as the plain rules do,
// whether the end is tested once an entry or before every line.
TEST_P(ReadModel, ReadsAsThePlainRules) {
    const Mix& mix = GetParam();
    for (unsigned seed = 1; seed <= mix.seeds; ++seed) {
        const std::string bytes = MakeBytes(mix, seed);
        WriteBytes(kDataFile, bytes);
        for (const int linesPerTest : {1, kLinesPerEntry}) {
            PlainReader plain(bytes);
            textfile::TextFile file(kDataFile);
            ASSERT_EQ(file.Reset(), 0);
            std::string text = "stale";
            for (std::size_t line = 0;; line += static_cast<std::size_t>(linesPerTest)) {
                const bool ended = plain.Eof();
                ASSERT_EQ(file.Eof(), ended) << "seed " << seed << ", line " << line;
                if (ended)
                    break;
                for (int i = 0; i < linesPerTest; ++i) {
                    file.ReadLn(text);
                    ASSERT_EQ(text, plain.ReadLn())
                        << "seed " << seed << ", line " << line + static_cast<std::size_t>(i);
                }
            }
            file.ReadLn(text);
            EXPECT_EQ(text, "");
            file.Close();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, ReadModel,
    ::testing::Values(
        // Many lines to a block of 64 bytes, empty ones among them.
        Mix{"ShortLines", 30000, 0, 0, 0, 200000},
        Mix{"ShortCrLfLines", 20000, 20000, 0, 0, 200000},
        // CRs that end lines, CRs that do not, and CRs at block and chunk ends.
        Mix{"ManyCrs", 5000, 30000, 0, 0, 300000}, Mix{"FewLoneCrs", 6000, 100, 0, 0, 300000},
        // Ctrl-Z and NUL inside lines are bytes; a Ctrl-Z where an entry starts ends the data.
        Mix{"CtrlZsAndNuls", 8000, 4000, 1000, 3000, 100000},
        // Lines longer than a chunk, and one line that is the whole file.
        Mix{"RareLineEnds", 2, 2, 0, 1000, 400000}, Mix{"NoLineEnd", 0, 0, 0, 0, 200000},
        // Files large enough to be read ahead: to their end, and to a Ctrl-Z somewhere before
        // it, where the reading ahead is left behind.
        Mix{"ReadAhead", 6000, 3000, 0, 100, std::size_t{9} << 20, 1},
        Mix{"ReadAheadLeftAtCtrlZ", 6000, 3000, 1, 100, std::size_t{9} << 20, 2}),
    [](const ::testing::TestParamInfo<Mix>& row) { return std::string(row.param.name); });

// A reader closed early, in the middle of a large file, lets go of the file at once, so that
// the file can be rewritten right away, and the lines it read are the file's first ones.
TEST(ReadAhead, AReaderClosedEarlyLetsGoOfTheFile) {
    ScratchDirectory folder;
    const Mix mix{"Large", 6000, 0, 0, 0, std::size_t{12} << 20};
    const std::string bytes = MakeBytes(mix, 7);
    WriteBytes(kDataFile, bytes);
    PlainReader plain(bytes);
    for (int attempt = 0; attempt < 3; ++attempt) {
        textfile::TextFile file(kDataFile);
        ASSERT_EQ(file.Reset(), 0);
        std::string text;
        file.ReadLn(text);
        if (attempt == 0) {
            EXPECT_EQ(text, plain.ReadLn());
        }
        file.Close();
    }
    textfile::TextFile writer(kDataFile);
    writer.Rewrite();
    writer.WriteLn("kept");
    writer.Close();
    EXPECT_EQ(ReadBytes(kDataFile), "kept\r\n");
}

} // namespace
} // namespace textfile_test
