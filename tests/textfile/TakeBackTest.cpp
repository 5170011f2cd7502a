#include "ScratchDirectory.h"

#include "textfile/TextFile.h"
#include "textfile/fingerprint/Blake2b.h"
#include "textfile/history/Change.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace textfile_test {
namespace {

using namespace std::string_literals;

std::string Hex(const textfile::Blake2b::Digest& digest) {
    std::string text;
    for (const std::uint8_t byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

struct Vector {
    std::string bytes;
    const char* digest;
};

class Hashing : public ::testing::TestWithParam<Vector> {};

// The digests of BLAKE2b with a 32-byte digest, as any implementation of it gives them; the
// lengths go over the edges of its 128-byte blocks.
INSTANTIATE_TEST_SUITE_P(
    Blake2b, Hashing,
    ::testing::Values(
        Vector{"", "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8"},
        Vector{"abc", "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"},
        Vector{std::string(128, 'x'),
               "164ffb7089bae6f5a62fb0795e751dc9e88eac92e1a5b2fafe93a25abf2d9c3b"},
        Vector{std::string(129, 'y'),
               "1fae0060de404a27c2a5cb5668c24b7277cc51ddd2c3dae88b8a824a81193a49"}));

TEST_P(Hashing, GivesTheKnownDigestWholeAndInPieces) {
    const Vector& vector = GetParam();
    textfile::Blake2b whole;
    whole.Update(vector.bytes);
    EXPECT_EQ(Hex(whole.Final()), vector.digest);

    textfile::Blake2b pieces;
    for (std::size_t at = 0; at < vector.bytes.size(); at += 7)
        pieces.Update(std::string_view(vector.bytes).substr(at, 7));
    EXPECT_EQ(Hex(pieces.Final()), vector.digest);
}

class TakingBack : public ::testing::Test {
protected:
    // Rewrites the file with the lines given, as a delete does, and keeps the change.
    textfile::Change Rewrite(const std::vector<std::string>& lines) {
        textfile::TextFile file(kDataFile);
        EXPECT_EQ(file.Reset(), 0);
        while (!file.Eof()) {
            std::string line;
            file.ReadLn(line);
        }
        file.Rewrite();
        for (const std::string& line : lines)
            file.WriteLn(line);
        return file.CloseKeepingChange();
    }

    ScratchDirectory folder_;
};

TEST_F(TakingBack, PutsTheOldBytesBackWhileTheFileIsAsTheRewriteLeftIt) {
    // Appended rather than added: g++ 12 at -O2 warns falsely of the sum's copy.
    std::string tail = "\x1a tail\0end"s;
    tail.append(300000, 'o');
    const std::string old = "a\n1\nx\rb\r\n" + tail;
    WriteBytes(kDataFile, old);
    const textfile::Change replaced = Rewrite({"b", "2", "y"});
    ASSERT_TRUE(replaced.IsKept());
    // What lies from the Ctrl-Z on was never read, so the rewrite keeps it after its lines.
    EXPECT_EQ(ReadBytes(kDataFile), "b\r\n2\r\ny\r\n" + tail);

    EXPECT_TRUE(replaced.TakeBack(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), old);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
    // And forward again, as the rewrite wrote it.
    EXPECT_TRUE(replaced.PutForward(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), "b\r\n2\r\ny\r\n" + tail);
    EXPECT_FALSE(replaced.PutForward(kDataFile));
}

// A new file of many megabytes is hashed behind the writer, chunk by chunk, while it is written.
TEST_F(TakingBack, WorksAfterALargeRewrite) {
    std::vector<std::string> lines;
    std::string old;
    for (int i = 0; i < 300000; ++i) {
        lines.push_back("line " + std::to_string(i) +
                        std::string(static_cast<std::size_t>(i % 50), 'x'));
        old += lines.back() + "\n";
    }
    old += std::string(3 << 20, 'L');
    WriteBytes(kDataFile, old);
    const textfile::Change replaced = Rewrite(lines);
    const std::string rewritten = ReadBytes(kDataFile);
    EXPECT_TRUE(replaced.TakeBack(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), old);
    EXPECT_TRUE(replaced.PutForward(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), rewritten);
    // Every line came back with only its line end changed: what is kept is the last line,
    // which went, and a few bytes.
    EXPECT_LT(replaced.KeptBytes(), (std::size_t{3} << 20) + 1024);
}

TEST_F(TakingBack, WritesNothingOnceTheFileHasChanged) {
    WriteBytes(kDataFile, "a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    const textfile::Change replaced = Rewrite({"b", "2", "y"});
    // The same size, one byte else.
    WriteBytes(kDataFile, "b\r\n2\r\nz\r\n");
    const FileIdentity identity = IdentityOf(kDataFile);
    EXPECT_FALSE(replaced.TakeBack(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), "b\r\n2\r\nz\r\n");
    EXPECT_EQ(IdentityOf(kDataFile), identity);

    // Back as the rewrite left it, byte for byte: the bytes are what count.
    WriteBytes(kDataFile, "b\r\n2\r\ny\r\n");
    EXPECT_TRUE(replaced.TakeBack(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), "a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
}

// A rewrite of a file that was not read first cannot tell what it changed, and keeps nothing.
TEST_F(TakingBack, KeepsNothingOfARewriteOfAFileNotRead) {
    WriteBytes(kDataFile, "old\r\n");
    textfile::TextFile file(kDataFile);
    file.Rewrite();
    file.WriteLn("new");
    EXPECT_FALSE(file.CloseKeepingChange().IsKept());
    file.Append(kLinesPerEntry);
    file.WriteLn("more");
    EXPECT_TRUE(file.CloseKeepingChange().IsKept());
    EXPECT_FALSE(textfile::Change().TakeBack(kDataFile));
    EXPECT_FALSE(textfile::Change().PutForward(kDataFile));
    EXPECT_EQ(ReadBytes(kDataFile), "new\r\n\r\n\r\nmore\r\n");
}

} // namespace
} // namespace textfile_test
