#include "ScratchDirectory.h"

#include "textfile/fingerprint/Blake2b.h"
#include "textfile/fingerprint/Fingerprint.h"
#include "textfile/fingerprint/FollowingFingerprint.h"
#include "textfile/fingerprint/SpreadFingerprint.h"
#include "textfile/io/LockedFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <string_view>

namespace textfile_test {
namespace {

constexpr std::size_t kSegment = std::size_t{1} << 20;

// Bytes that differ from place to place, so that a piece hashed twice, skipped or moved
// changes the digest.
std::string Bytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 20261226;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

textfile::Blake2b::Digest Hash(std::string_view bytes) {
    textfile::Blake2b hash;
    hash.Update(bytes);
    return hash.Final();
}

// What a spread fingerprint of the first `asked` bytes must be: the hash of the segments'
// hashes, up to the first segment the file's end cuts short.
textfile::Fingerprint Spread(std::string_view bytes, std::size_t asked) {
    textfile::Fingerprint print;
    textfile::Blake2b hash;
    for (std::size_t begin = 0; begin < asked; begin += kSegment) {
        const std::size_t end = std::min({begin + kSegment, asked, bytes.size()});
        const std::size_t length = end > begin ? end - begin : 0;
        const textfile::Blake2b::Digest digest =
            Hash(bytes.substr(std::min(begin, bytes.size()), length));
        hash.Update(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
        print.size += static_cast<textfile::FileOffset>(length);
        if (length < kSegment)
            break;
    }
    print.digest = hash.Final();
    return print;
}

struct Sizes {
    std::size_t file;
    // What the spread fingerprint is asked for: more than the file holds where it ended early.
    std::size_t asked;
};

class FingerprintSizes : public ::testing::TestWithParam<Sizes> {};

// The file is read in pieces smaller than a segment: every kind must hash exactly the bytes of
// the file, whichever piece or segment the end falls in.
TEST_P(FingerprintSizes, HashTheFilesBytesWhereverItEnds) {
    const ScratchDirectory scratch;
    const std::string bytes = Bytes(GetParam().file);
    WriteBytes(kDataFile, bytes);
    textfile::LockedFile file;
    ASSERT_EQ(textfile::LockedFile::Open(textfile::kCurrentFolder, kDataFile, O_RDONLY,
                                         textfile::LockedFile::Lock::Shared, file),
              0);
    const textfile::Fingerprint plain{static_cast<textfile::FileOffset>(bytes.size()), Hash(bytes)};

    EXPECT_EQ(textfile::Fingerprint::Of(file.Fd()), plain);

    const auto asked = static_cast<textfile::FileOffset>(GetParam().asked);
    const textfile::Fingerprint spread = Spread(bytes, GetParam().asked);
    EXPECT_EQ(textfile::SpreadFingerprint::Of(file.Fd(), asked), spread);
    std::exception_ptr failure;
    bool worked = false;
    EXPECT_EQ(textfile::SpreadFingerprint::While(
                  file.Fd(), asked, [&] { worked = true; }, failure),
              spread);
    EXPECT_TRUE(worked);
    EXPECT_FALSE(failure);

    // Told of the bytes a megabyte and a bit at a time, as a writer would, and read to the end
    // once it finishes.
    textfile::FollowingFingerprint following(file.Fd());
    for (std::size_t told = 0; told < bytes.size();) {
        told = std::min(bytes.size(), told + kSegment + 4099);
        following.Written(static_cast<textfile::FileOffset>(told));
    }
    EXPECT_EQ(following.Finish(), plain);
}

INSTANTIATE_TEST_SUITE_P(
    AroundPiecesAndSegments, FingerprintSizes,
    ::testing::Values(Sizes{0, 0}, Sizes{1, 1}, Sizes{65535, 65535}, Sizes{65536, 65536},
                      Sizes{65537, 65537}, Sizes{262143, 262143}, Sizes{262144, 262144},
                      Sizes{262145, 262145}, Sizes{kSegment - 1, kSegment - 1},
                      Sizes{kSegment, kSegment}, Sizes{kSegment + 1, kSegment + 1},
                      Sizes{2 * kSegment + 65536 + 7, 2 * kSegment + 65536 + 7},
                      // Asked for less than the file holds, and for more.
                      Sizes{3 * kSegment, 2 * kSegment + 5}, Sizes{kSegment + 70000, 3 * kSegment},
                      Sizes{kSegment, 2 * kSegment}));

} // namespace
} // namespace textfile_test
