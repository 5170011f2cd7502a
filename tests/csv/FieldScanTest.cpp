// Where a run of bytes that need only copying ends, by the vector path and the plain one.

#include "csv/FieldScan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace csv_test {
namespace {

struct Stops {
    unsigned char first;
    unsigned char second;
    unsigned char third;
};

// Outside quotes with each separator, and inside them.
const Stops kStopSets[] = {
    {';', '\r', '\n'}, {'\t', '\r', '\n'}, {',', '\r', '\n'}, {'"', '\r', '\n'}};

struct Case {
    std::string bytes;
    std::size_t run;
};

const Case kCases[] = {
    {"", 0},
    {"abc", 3},
    {"abc;def", 3},
    {";", 0},
    {"ab\rc", 2},
    {"ab\nc", 2},
    {"a\x7F\x01 \"b", 6},
    {"x\x80", 1},
    {"\xFF", 0},
    {"0123456789abcdef", 16},
    {"0123456789abcdef;", 16},
    {"0123456789abcde\xD0\x90", 15},
    {"0123456789abcdef0123456789abcdef\n", 32},
    {"0123456789abcdef01234\r", 21},
};

TEST(FieldScan, RunsEndWhereTheRuleSays) {
    const csv::FieldScan scan(';', '\r', '\n');
    for (const Case& c : kCases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(scan.Plain(bytes, c.bytes.size()), c.run) << c.bytes;
        EXPECT_EQ(scan.Vector(bytes, c.bytes.size()), c.run) << c.bytes;
        EXPECT_EQ(scan.Run(bytes, c.bytes.size()), c.run) << c.bytes;
    }
}

// Random bytes of every value, mostly ones that do not stop so that runs grow long, read from
// every alignment and cut at every length up to past two blocks.
TEST(FieldScan, VectorAgreesWithPlainOnRandomBytes) {
    std::mt19937 random(20261225);
    for (const Stops& stops : kStopSets) {
        const csv::FieldScan scan(stops.first, stops.second, stops.third);
        for (int round = 0; round < 200; ++round) {
            std::vector<unsigned char> bytes(96);
            // From every byte being likely to stop to hardly any.
            const unsigned rare = 1u + static_cast<unsigned>(round % 40);
            for (unsigned char& byte : bytes) {
                if (random() % rare == 0)
                    byte = static_cast<unsigned char>(random() % 256);
                else
                    byte = static_cast<unsigned char>('a' + random() % 26);
            }
            for (std::size_t offset = 0; offset < 16; ++offset) {
                for (std::size_t size = 0; offset + size <= bytes.size(); ++size) {
                    const unsigned char* at = bytes.data() + offset;
                    ASSERT_EQ(scan.Vector(at, size), scan.Plain(at, size))
                        << "offset " << offset << ", size " << size;
                }
            }
        }
    }
}

// Each byte value alone at each place of a block and around its end.
TEST(FieldScan, EveryByteValueAtEveryPlace) {
    for (const Stops& stops : kStopSets) {
        const csv::FieldScan scan(stops.first, stops.second, stops.third);
        for (unsigned value = 0; value < 256; ++value) {
            const auto byte = static_cast<unsigned char>(value);
            const bool stopping =
                byte >= 0x80 || byte == stops.first || byte == stops.second || byte == stops.third;
            EXPECT_EQ(scan.Stops(byte), stopping) << value;
            for (std::size_t place = 0; place < 40; ++place) {
                std::vector<unsigned char> bytes(48, 'a');
                bytes[place] = byte;
                for (std::size_t offset = 0; offset < 16 && offset <= place; ++offset) {
                    const std::size_t size = bytes.size() - offset;
                    const std::size_t expected = stopping ? place - offset : size;
                    ASSERT_EQ(scan.Vector(bytes.data() + offset, size), expected)
                        << "byte " << value << " at " << place << ", offset " << offset;
                    ASSERT_EQ(scan.Plain(bytes.data() + offset, size), expected);
                }
            }
        }
    }
}

} // namespace
} // namespace csv_test
