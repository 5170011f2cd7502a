// What the reader makes of CSV files as spreadsheets and people write them.

#include "ScratchDirectory.h"

#include "csv/CsvReader.h"
#include "csv/ERefusal.h"

#include "textfile/ErrorNumber.h"
#include "textfile/io/FaultPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace csv_test {
namespace {

using textfile_test::ErrorOf;
using textfile_test::ReadBytes;
using textfile_test::ScratchDirectory;
using textfile_test::WriteBytes;
using Entry = csv::CsvReader::Entry;

// Writes files byte by byte, reads them back as entries of three fields and compares them with
// expected values, both record by record through Next and in parsed chunks through ReadInBlocks.
// Two tables of cases, one of files that read well and one of files that are refused, drive both
// ways over the same bytes, so a new row is tested in both. The scratch folder has to exist before
// a file is written, and a reader needs Open before its separator or entries are asked for. The
// later tests build larger files or fail chosen reads, to check order, line numbers and characters
// at the edges of blocks and chunks.
const std::string kName = "import.csv";
const std::string kBom = "\xEF\xBB\xBF";

std::vector<Entry> ReadAll(csv::CsvReader& reader) {
    std::vector<Entry> entries;
    Entry entry;
    while (reader.Next(entry))
        entries.push_back(entry);
    return entries;
}

// The entries ReadInBlocks hands over, in chunks of chunkBytes on threads threads, added to
// entries as they come, so that what came before a refusal is there to see.
void ReadInChunks(csv::CsvReader& reader, std::size_t chunkBytes, int threads,
                  std::vector<Entry>& entries) {
    // The callback appends to entries without a lock, so it relies on the reader never running two
    // calls at once and on getting the chunks in file order.
    reader.ReadInBlocks(
        [&](std::span<const std::string_view> lines) {
            // One entry is three views in a row, so six views are two entries. Copying them into
            // strings lets the entries outlive the views. The i + 2 bound keeps the indexing
            // inside the span even when this check fails, since EXPECT does not stop the callback.
            EXPECT_EQ(lines.size() % 3, 0u);
            for (std::size_t i = 0; i + 2 < lines.size(); i += 3)
                entries.push_back(
                    {std::string(lines[i]), std::string(lines[i + 1]), std::string(lines[i + 2])});
        },
        chunkBytes, threads);
}

// Chunks of every size up to a few records, and one a MiB, where a file is one chunk.
struct Chunking {
    std::size_t bytes;
    int threads;
};
const Chunking kChunkings[] = {
    {1, 1}, {1, 3}, {2, 2}, {3, 3}, {5, 1}, {7, 3}, {16, 2}, {64, 3}, {std::size_t{1} << 20, 3}};

struct ReadCase {
    const char* title;
    std::string bytes;
    std::vector<Entry> entries; // in Windows-1251
    // Rows that leave this out expect a semicolon, which is also the answer for a file without any
    // separator.
    char separator = ';';
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << c.title;
}

class Reading : public ::testing::TestWithParam<ReadCase> {
protected:
    ScratchDirectory folder_;
};

TEST_P(Reading, GivesTheEntries) {
    WriteBytes(kName, GetParam().bytes);
    csv::CsvReader reader(kName);
    reader.Open();
    // Open alone has to settle the separator: it is asked for before the first Next.
    EXPECT_EQ(reader.Separator(), GetParam().separator);
    EXPECT_EQ(ReadAll(reader), GetParam().entries);
}

// Cut into chunks of whole lines that threads parse side by side, the entries are the same,
// in the same order.
TEST_P(Reading, GivesTheSameEntriesInChunks) {
    WriteBytes(kName, GetParam().bytes);
    for (const Chunking chunking : kChunkings) {
        csv::CsvReader reader(kName);
        reader.Open();
        std::vector<Entry> entries;
        ReadInChunks(reader, chunking.bytes, chunking.threads, entries);
        EXPECT_EQ(entries, GetParam().entries)
            << chunking.bytes << " bytes a chunk on " << chunking.threads << " threads";
    }
}

// "Диск" and "Дата" in Windows-1251 and in UTF-8.
const std::string kDisk1251 = "\xC4\xE8\xF1\xEA";
const std::string kDiskUtf8 = "Диск";

// The encoding is settled for the whole file: \xD0\x96 could be one UTF-8 letter, yet the lone
// \xD0 on the next line makes it two Windows-1251 characters. One apostrophe is dropped where a
// formula sign follows, directly or after more apostrophes: '=1+2 gives =1+2 and ''=x gives '=x,
// while 'abc and a lone ' stay. A blank line gives no entry, but ;; or a pair of quotes gives an
// empty one. The NUL case passes lengths, 9 bytes in and 3 out, because a plain literal would end
// at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Csv, Reading,
    ::testing::Values(
        ReadCase{"our own export", kBom + "Имя;Диск;Дата\r\nA;B;C\r\n", {{"A", "B", "C"}}},
        ReadCase{"UTF-8 without a mark",
                 "Имя;Диск;Дата\nЁж;" + kDiskUtf8 + ";1\n",
                 {{"\xA8\xE6", kDisk1251, "1"}}},
        ReadCase{"Windows-1251",
                 "\xC8\xEC\xFF;" + kDisk1251 + ";\xC4\xE0\xF2\xE0\r\n\xA8;x;y\r\n",
                 {{"\xA8", "x", "y"}}},
        ReadCase{"a byte that breaks UTF-8 at the very end makes it all Windows-1251",
                 "\xD0\x96;a;b\r\n\xD0\r\n",
                 {{"\xD0\x96", "a", "b"}, {"\xD0", "", ""}}},
        ReadCase{"CR line ends", "a;b;c\rd;e;f\r", {{"a", "b", "c"}, {"d", "e", "f"}}},
        ReadCase{"mixed line ends and no end at the last",
                 "a\r\nb\nc\rd",
                 {{"a", "", ""}, {"b", "", ""}, {"c", "", ""}, {"d", "", ""}}},
        ReadCase{"header in English, any case", "NAME;disk;DaTe\r\nx;y;z\r\n", {{"x", "y", "z"}}},
        ReadCase{"header in Russian, any case", "иМЯ;ДИСК;дата\r\nx;y;z\r\n", {{"x", "y", "z"}}},
        ReadCase{"quoted header", "\"Имя\";\"Диск\";\"Дата\"\r\nx\r\n", {{"x", "", ""}}},
        ReadCase{"header words later are an entry",
                 "x;y;z\r\nName;Disk;Date\r\n",
                 {{"x", "y", "z"}, {"Name", "Disk", "Date"}}},
        ReadCase{"two header words are an entry", "Name;Disk\r\n", {{"Name", "Disk", ""}}},
        ReadCase{"commas", "Name,Disk,Date\r\na,b,c\r\n", {{"a", "b", "c"}}, ','},
        ReadCase{"a semicolon goes before tabs", "a\tb, c\tc;d\r\n", {{"a\tb, c\tc", "d", ""}}},
        ReadCase{"tabs without a semicolon", "a\tb, c\td\r\n", {{"a", "b, c", "d"}}, '\t'},
        ReadCase{"a separator in quotes does not count", "\"a;b\",c\r\n", {{"a;b", "c", ""}}, ','},
        ReadCase{"no separator at all", "alone\r\n", {{"alone", "", ""}}},
        ReadCase{"quotes", "\"a \"\"b\"\" c\";\" x \";\"\"\r\n", {{"a \"b\" c", " x ", ""}}},
        ReadCase{"text after a closing quote", "\"ab\"c;d\r\n", {{"abc", "d", ""}}},
        ReadCase{"a quote inside an unquoted field", "a\"b;c\"\r\n", {{"a\"b", "c\"", ""}}},
        ReadCase{"spaces are kept", " a ; b;c \r\n", {{" a ", " b", "c "}}},
        ReadCase{"trailing empty fields are ignored",
                 "a;b;c;;;\r\nd;;;\"\"\r\n",
                 {{"a", "b", "c"}, {"d", "", ""}}},
        ReadCase{"blank lines",
                 "\r\n\r\nИмя;Диск;Дата\r\n\r\na\r\n\n\r\rb\r\n\r\n",
                 {{"a", "", ""}, {"b", "", ""}}},
        ReadCase{
            "separators alone make an empty entry", ";;\r\n\"\"\r\n", {{"", "", ""}, {"", "", ""}}},
        ReadCase{"formula apostrophes",
                 "'=1+2;'+7;'-x\r\n'@a;'\tb;'abc\r\n''=x;';''\r\n",
                 {{"=1+2", "+7", "-x"}, {"@a", "\tb", "'abc"}, {"'=x", "'", "''"}}},
        ReadCase{"an apostrophe inside quotes", "\"'=a;b\"\r\n", {{"=a;b", "", ""}}},
        ReadCase{"empty file", "", {}}, ReadCase{"only the mark", kBom, {}},
        ReadCase{"only the header", kBom + "Имя;Диск;Дата", {}},
        ReadCase{"NUL and Ctrl-Z are ordinary",
                 std::string("a\0b;\x1A;c\r\n", 9),
                 {{std::string("a\0b", 3), "\x1A", "c"}}},
        ReadCase{
            "the one byte Windows-1251 leaves undefined", "\xC2\x98;x\r\n", {{"\x98", "x", ""}}}));

struct RefusalCase {
    const char* title;
    std::string bytes;
    csv::ERefusal::Reason reason;
    long long line;
    std::string message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
    return out << c.title;
}

class Refusing : public ::testing::TestWithParam<RefusalCase> {
protected:
    ScratchDirectory folder_;
};

TEST_P(Refusing, NamesTheLineAndTheFault) {
    WriteBytes(kName, GetParam().bytes);
    csv::CsvReader reader(kName);
    try {
        reader.Open();
        Entry entry;
        while (reader.Next(entry)) {
        }
        FAIL() << "nothing was refused";
    } catch (const csv::ERefusal& refusal) {
        EXPECT_EQ(refusal.GetReason(), GetParam().reason);
        EXPECT_EQ(refusal.Line(), GetParam().line);
        EXPECT_EQ(std::string(refusal.what()), GetParam().message);
    }
}

// In chunks, the same refusal, of the same line, however the chunks cut the records.
TEST_P(Refusing, NamesTheSameLineInChunks) {
    WriteBytes(kName, GetParam().bytes);
    for (const Chunking chunking : kChunkings) {
        const std::string where = std::to_string(chunking.bytes) + " bytes a chunk on " +
                                  std::to_string(chunking.threads) + " threads";
        csv::CsvReader reader(kName);
        try {
            reader.Open();
            std::vector<Entry> entries;
            ReadInChunks(reader, chunking.bytes, chunking.threads, entries);
            // ADD_FAILURE records the failure and goes on, so the remaining chunkings are still
            // tried; FAIL would leave the test here.
            ADD_FAILURE() << "nothing was refused, " << where;
        } catch (const csv::ERefusal& refusal) {
            EXPECT_EQ(refusal.GetReason(), GetParam().reason) << where;
            EXPECT_EQ(refusal.Line(), GetParam().line) << where;
        }
    }
}

using Reason = csv::ERefusal::Reason;

INSTANTIATE_TEST_SUITE_P(
    Csv, Refusing,
    ::testing::Values(
        RefusalCase{"four fields", "a;b;c\r\n\r\na;b;c;d\r\n", Reason::TooManyFields, 3,
                    "Строка 3: в записи больше трёх полей. Ничего не добавлено."},
        RefusalCase{"a fourth field after empty ones", "a;;;d\r\n", Reason::TooManyFields, 1,
                    "Строка 1: в записи больше трёх полей. Ничего не добавлено."},
        RefusalCase{"a line break in quotes", "a\r\n\"b\r\nc\";d\r\n", Reason::LineBreakInField, 2,
                    "Строка 2: поле содержит перевод строки. Ничего не добавлено."},
        RefusalCase{"a lone CR in quotes", "\"b\rc\"", Reason::LineBreakInField, 1,
                    "Строка 1: поле содержит перевод строки. Ничего не добавлено."},
        RefusalCase{"an unclosed quote", "a\r\nb;\"c\r\nd\r\n", Reason::UnclosedQuote, 2,
                    "Строка 2: кавычка не закрыта. Ничего не добавлено."},
        RefusalCase{"a quote closed lines later, after what looks like records",
                    "a;b\r\n\"x\r\nc;d\r\ne;\"f\"\r\n;;;g\r\n", Reason::LineBreakInField, 2,
                    "Строка 2: поле содержит перевод строки. Ничего не добавлено."},
        RefusalCase{"a character the code page lacks", "a\r\nb;c\r\n\r\nx;Юникод ✓\r\n",
                    Reason::NotInCodePage, 4,
                    "Строка 4: символа «✓» U+2713 нет в кодовой странице. Ничего не добавлено."},
        RefusalCase{"a control character the code page lacks", "\xC2\x81\r\n",
                    Reason::NotInCodePage, 1,
                    "Строка 1: символа U+0081 нет в кодовой странице. Ничего не добавлено."},
        RefusalCase{"no UTF-8 though marked", kBom + "a\r\nb\xFF\r\n", Reason::InvalidUtf8, 2,
                    "Строка 2: байты не в UTF-8, хотя файл помечен как UTF-8. Ничего не "
                    "добавлено."},
        RefusalCase{"UTF-16", "\xFF\xFEN\0a\0m\0e\0", Reason::Utf16, 1,
                    "Строка 1: файл в кодировке UTF-16; сохраните его как CSV в UTF-8. Ничего "
                    "не добавлено."}));

TEST(ReadingFailure, MissingFileIsFileNotFound) {
    ScratchDirectory folder;
    csv::CsvReader reader("missing.csv");
    EXPECT_EQ(ErrorOf([&] { reader.Open(); }), textfile::ErrorNumber::FileNotFound);
}

TEST(ReadingFailure, FolderIsAccessDenied) {
    ScratchDirectory folder;
    std::filesystem::create_directory("folder.csv");
    csv::CsvReader reader("folder.csv");
    EXPECT_EQ(ErrorOf([&] { reader.Open(); }), textfile::ErrorNumber::AccessDenied);
}

// Records and their line ends across the reader's blocks of a MiB.
TEST(ReadingLarge, RecordsAcrossBlocksKeepTheirLines) {
    ScratchDirectory folder;
    std::string bytes = kBom + "Имя;Диск;Дата\r\n";
    std::vector<Entry> expected;
    // Grows until 5 MiB are reached, so the records cross several blocks. The middle field is 0 to
    // 96 letters long, which keeps moving the line ends to other offsets.
    for (int i = 0; bytes.size() < (std::size_t{5} << 20); ++i) {
        const std::string number = std::to_string(i);
        // For i = 0 the line is "Ж0""";;0 and a CR: the doubled quote is one quote of the text and
        // the third closes the field, which reads as \xC6, 0 and a quote. Each record begins with
        // a quote, so a CR that ends one is never taken together with an LF after it.
        bytes += "\"Ж" + number + "\"\"\";" + std::string(static_cast<std::size_t>(i % 97), 'x') +
                 ";" + number +
                 (i % 3 == 0   ? "\r"
                  : i % 3 == 1 ? "\n"
                               : "\r\n");
        expected.push_back(
            {"\xC6" + number + "\"", std::string(static_cast<std::size_t>(i % 97), 'x'), number});
    }
    bytes += "a;b;c;d";
    WriteBytes(kName, bytes);
    {
        csv::CsvReader reader(kName);
        reader.Open();
        std::vector<Entry> entries;
        try {
            Entry entry;
            while (reader.Next(entry))
                entries.push_back(entry);
            FAIL() << "the last line was not refused";
        } catch (const csv::ERefusal& refusal) {
            EXPECT_EQ(refusal.Line(), static_cast<long long>(expected.size()) + 2);
        }
        EXPECT_EQ(entries, expected);
    }
    // The same in chunks of a MiB on other threads: every chunk but the last is taken whole,
    // and the last is read again here to name its line.
    for (const int threads : {1, 3}) {
        csv::CsvReader reader(kName);
        reader.Open();
        std::vector<Entry> entries;
        try {
            ReadInChunks(reader, csv::CsvReader::kChunkBytes, threads, entries);
            FAIL() << "the last line was not refused in chunks";
        } catch (const csv::ERefusal& refusal) {
            EXPECT_EQ(refusal.Line(), static_cast<long long>(expected.size()) + 2);
        }
        EXPECT_TRUE(entries == expected) << threads << " threads";
    }
}

// A read that fails while chunks are parsed ahead raises in its place: the entries handed
// over before are those of the chunks before it, in order, and no later one.
TEST(ReadingLarge, FailedReadInChunksRaisesInItsPlace) {
    ScratchDirectory folder;
    std::string bytes;
    std::vector<Entry> expected;
    // The loop makes 20,890 bytes, so with chunks of 1000 bytes there are about twenty for the
    // threads to parse ahead.
    for (int i = 0; i < 2000; ++i) {
        // Appended piece by piece: GCC 12 sees a false overlap in "n" + a temporary.
        std::string name(1, 'n');
        name += std::to_string(i);
        bytes += name;
        bytes += ";d;1\r\n";
        expected.push_back({name, "d", "1"});
    }
    WriteBytes(kName, bytes);
    for (std::uint64_t k = 1;; ++k) {
        csv::CsvReader reader(kName);
        reader.Open();
        // The plan is made after Open, so k counts only the reads made from here on.
        textfile::FaultPlan plan;
        plan.Fail(textfile::FaultPlan::Call::Read, k, EIO);
        std::vector<Entry> entries;
        const int error = ErrorOf([&] { ReadInChunks(reader, 1000, 3, entries); });
        // k has passed the number of reads, so nothing failed: the entries must be complete, and
        // the loop over k ends here.
        if (plan.Injected() == 0) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(entries, expected);
            break;
        }
        EXPECT_NE(error, 0) << "read " << k;
        // A failed read has to cost at least one entry. This check must stop the test, because
        // std::equal below takes its length from entries alone and would run past the end of
        // expected if entries were longer.
        ASSERT_LT(entries.size(), expected.size()) << "read " << k;
        EXPECT_TRUE(std::equal(entries.begin(), entries.end(), expected.begin())) << "read " << k;
    }
}

// Characters of two and three bytes cut by the end of a block, in and out of quotes.
class ReadingAcrossBlocks : public ::testing::TestWithParam<std::size_t> {
protected:
    ScratchDirectory folder_;
};

TEST_P(ReadingAcrossBlocks, KeepsEveryCharacter) {
    const std::size_t before = GetParam();
    std::string field(before, 'x');
    std::string expected(before, 'x');
    for (int i = 0; i < 200000; ++i) {
        // Seven characters take 15 bytes of UTF-8, three for № and two for each of the six Ж, but
        // only 7 bytes in Windows-1251. The 200000 characters come to 428,572 bytes, and the x
        // letters in front shift them all by 0 to 3.
        field += i % 7 == 0 ? "№" : "Ж";
        expected += i % 7 == 0 ? "\xB9" : "\xC6";
    }
    WriteBytes(kName, field + ";\"" + field + "\"\r\n");
    csv::CsvReader reader(kName);
    reader.Open();
    Entry entry;
    ASSERT_TRUE(reader.Next(entry));
    EXPECT_TRUE(entry[0] == expected);
    EXPECT_TRUE(entry[1] == expected);
    EXPECT_FALSE(reader.Next(entry));
}

INSTANTIATE_TEST_SUITE_P(Csv, ReadingAcrossBlocks, ::testing::Values(0, 1, 2, 3));

} // namespace
} // namespace csv_test
