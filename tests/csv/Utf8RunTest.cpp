// A UTF-8 field's stretch turned into the code page, by the vector path and the plain one.

#include "csv/Utf8Run.h"
#include "csv/FieldScan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace csv_test {
namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::size_t read;
    std::string written;
};

// Where a run ends and what it gives: the common case, and each kind of byte it leaves to the
// reader.
const Case kCases[] = {
    {"cyrillic", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD1\x91\xD1\x82\xD1\x80", 17,
     "\xC8\xE2\xE0\xED \xCF\xB8\xF2\xF0"},
    {"stops at the separator", "\xD0\xB0\xD0\xB1;\xD0\xB2", 4, "\xE0\xE1"},
    {"stops at CR", "abc\xD1\x8F\r\n", 5, "abc\xFF"},
    {"punctuation of three bytes", "\xE2\x80\x94\xD0\x90\xE2\x84\x96", 8, "\x97\xC0\xB9"},
    {"latin-1 sign", "\xC2\xAB\xD0\x90\xC2\xBB", 6, "\xAB\xC0\xBB"},
    {"not in the code page", "\xD0\x90\xD0\x80\xD0\x90", 2, "\xC0"},
    {"four bytes", "\xD0\x90\xF0\x9F\x98\x80", 2, "\xC0"},
    {"stray following byte", "ab\x80\xD0\x90", 2, "ab"},
    {"lead without its following byte",
     "\xD0\x90\xD0"
     "a",
     2, "\xC0"},
    {"cut short", "\xD0\x90\xD0", 2, "\xC0"},
    {"a lead byte that is no UTF-8", "\xC0\x80", 0, ""},
};

std::string Padded(const std::string& bytes) {
    // Long enough for the vector path, the case's end kept by a separator after it.
    return bytes + ";" + std::string(40, 'x');
}

class Utf8RunCase : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8RunCase, EndsWhereTheRuleSaysAndConverts) {
    const Case& c = GetParam();
    const csv::FieldScan scan(';', '\r', '\n');
    // Alone (the plain tail only) and with the rest of a block behind it (the vector path).
    for (const std::string& bytes : {c.bytes, Padded(c.bytes)}) {
        const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
        std::vector<char> out(bytes.size() + csv::FieldScan::kBlock);
        for (const bool vector : {false, true}) {
            const csv::Utf8Run::Done done =
                vector ? csv::Utf8Run::Vector(scan, at, bytes.size(), out.data())
                       : csv::Utf8Run::Plain(scan, at, bytes.size(), out.data());
            EXPECT_EQ(done.read, c.read) << (vector ? "vector" : "plain");
            EXPECT_EQ(std::string(out.data(), done.written), c.written)
                << (vector ? "vector" : "plain");
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    std::string name;
    for (const char ch : std::string(param.param.name))
        name += (ch >= 'a' && ch <= 'z') ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8RunCase, ::testing::ValuesIn(kCases), CaseName);

// Characters of every kind the run meets, mostly Cyrillic so that runs of pairs grow long,
// read from every alignment and cut at every length: the vector path reads and writes just
// what the plain one does.
TEST(Utf8Run, VectorAgreesWithPlainAtEveryAlignment) {
    const std::vector<std::string> pieces = {"\xD0\x90",
                                             "\xD0\xBF",
                                             "\xD1\x8F",
                                             "\xD1\x91",
                                             "\xD0\x81",
                                             " ",
                                             "a",
                                             "1",
                                             ";",
                                             "\r",
                                             "\n",
                                             "\"",
                                             "\xE2\x80\x94",
                                             "\xC2\xAB",
                                             "\xD0\x80",
                                             "\x80",
                                             "\xD0",
                                             "\xF0\x9F\x98\x80",
                                             "\xE2\x82\xAC"};
    std::mt19937 random(20261226);
    for (const char separator : {';', '\t', ','}) {
        for (const char first : {separator, '"'}) {
            const csv::FieldScan scan(static_cast<unsigned char>(first), '\r', '\n');
            for (int round = 0; round < 300; ++round) {
                // From every piece being likely to end the run to hardly any.
                const unsigned rare = 1u + static_cast<unsigned>(round % 30);
                std::string text;
                while (text.size() < 80) {
                    if (random() % rare == 0)
                        text += pieces[random() % pieces.size()];
                    else
                        text += pieces[random() % 5];
                }
                const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
                std::vector<char> plain(text.size() + csv::FieldScan::kBlock);
                std::vector<char> vector(text.size() + csv::FieldScan::kBlock);
                for (std::size_t offset = 0; offset < 16; ++offset) {
                    for (std::size_t size = 0; offset + size <= text.size(); ++size) {
                        const csv::Utf8Run::Done p =
                            csv::Utf8Run::Plain(scan, bytes + offset, size, plain.data());
                        const csv::Utf8Run::Done v =
                            csv::Utf8Run::Vector(scan, bytes + offset, size, vector.data());
                        ASSERT_EQ(v.read, p.read) << "offset " << offset << ", size " << size;
                        ASSERT_EQ(v.written, p.written);
                        ASSERT_EQ(std::string(vector.data(), v.written),
                                  std::string(plain.data(), p.written));
                    }
                }
            }
        }
    }
}

// Each byte value at each place of a block: both classifications agree.
TEST(Utf8Run, ClassifyAgreesWithPlain) {
    for (const char first : {';', '\t', ',', '"'}) {
        const csv::FieldScan scan(static_cast<unsigned char>(first), '\r', '\n');
        for (unsigned value = 0; value < 256; ++value) {
            for (std::size_t place = 0; place < csv::FieldScan::kBlock; ++place) {
                std::vector<unsigned char> bytes(csv::FieldScan::kBlock, 'a');
                bytes[place] = static_cast<unsigned char>(value);
                bytes[(place + 5) % bytes.size()] = static_cast<unsigned char>(255 - value);
                const csv::FieldScan::Classes v = scan.Classify(bytes.data());
                const csv::FieldScan::Classes p = scan.ClassifyPlain(bytes.data());
                ASSERT_EQ(v.stops, p.stops) << value << " at " << place;
                ASSERT_EQ(v.high, p.high) << value << " at " << place;
                ASSERT_EQ(v.lead, p.lead) << value << " at " << place;
                ASSERT_EQ(v.following, p.following) << value << " at " << place;
            }
        }
    }
}

} // namespace
} // namespace csv_test
