// What the writer puts in a CSV file, and that the reader gives back every catalogue it wrote.

#include "ScratchDirectory.h"

#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"

#include "textfile/ErrorNumber.h"
#include "textfile/io/FaultPlan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace csv_test {
namespace {

using textfile_test::ErrorOf;
using textfile_test::ReadBytes;
using textfile_test::ScratchDirectory;
using textfile_test::WriteBytes;
using Entry = csv::CsvReader::Entry;

// Exports entries through CsvWriter and compares the bytes on disk, or reads them back with
// CsvReader and compares the entries. Export keeps the order of calls: Rewrite, then the records,
// then Close; Import is its counterpart. Entries are held in Windows-1251 and the file is UTF-8,
// so a round trip tests the conversion both ways. Records go in singly or all at once, and both
// must give the same file. One suite fails the file calls in turn, to check that an export
// replaces the old file whole or not at all.
const std::string kName = "export.csv";
const std::string kHeader = "\xEF\xBB\xBFИмя;Диск;Дата\r\n";

// How the entries are handed to the writer: one at a time, or all at once, which makes a
// large number into lines on several threads.
enum class Handed { OneAtATime, AllAtOnce };

std::ostream& operator<<(std::ostream& out, Handed handed) {
    return out << (handed == Handed::AllAtOnce ? "all at once" : "one at a time");
}

void Export(const std::vector<Entry>& entries, const std::string& name = kName,
            Handed handed = Handed::OneAtATime) {
    csv::CsvWriter writer(name);
    writer.Rewrite();
    if (handed == Handed::AllAtOnce) {
        // The callback makes a row from its index and only reads entries, so calls from several
        // threads at once need no lock.
        writer.WriteRecords(entries.size(), [&entries](std::size_t row) {
            return csv::CsvWriter::Record{entries[row][0], entries[row][1], entries[row][2]};
        });
    } else {
        for (const Entry& entry : entries)
            writer.WriteRecord(entry[0], entry[1], entry[2]);
    }
    // Closing inside Export lets a failure of the last steps reach the caller, where ErrorOf can
    // catch it.
    writer.Close();
}

std::vector<Entry> Import(const std::string& name = kName) {
    csv::CsvReader reader(name);
    reader.Open();
    std::vector<Entry> entries;
    Entry entry;
    while (reader.Next(entry))
        entries.push_back(entry);
    return entries;
}

struct FieldCase {
    const char* title;
    std::string field; // in Windows-1251
    std::string written;
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
    return out << c.title;
}

class Field : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Field, IsWrittenSoThatSpreadsheetsShowItsText) {
    std::string line;
    csv::CsvWriter::AppendField(GetParam().field, line);
    EXPECT_EQ(line, GetParam().written);
}

// A field that starts with =, +, -, @, a tab or a CR gets an apostrophe in front, and so does one
// where apostrophes come before such a sign: ''=x becomes '''=x, and the reader takes one off
// again. An apostrophe before other text stays as it is. Quotes go around a field with a
// separator, a quote, a leading CR or Ctrl-Z, or a space at either end. Both rules can meet:
// =A1;B1 gets its apostrophe, and the quotes then enclose that too.
INSTANTIATE_TEST_SUITE_P(
    Csv, Field,
    ::testing::Values(FieldCase{"plain", "Disk 7", "Disk 7"}, FieldCase{"empty", "", ""},
                      FieldCase{"Cyrillic", "\xC8\xEC\xFF \xA8\xB8", "Имя Ёё"},
                      FieldCase{"the undefined byte", "\x98", "\xC2\x98"},
                      FieldCase{"a separator", "a;b", "\"a;b\""},
                      FieldCase{"a quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
                      FieldCase{"a comma needs nothing", "a,b", "a,b"},
                      FieldCase{"a space in front", " a", "\" a\""},
                      FieldCase{"a space behind", "a ", "\"a \""},
                      FieldCase{"a space inside", "a b", "a b"},
                      FieldCase{"a formula", "=1+2", "'=1+2"}, FieldCase{"a plus", "+7", "'+7"},
                      FieldCase{"a minus", "-5", "'-5"}, FieldCase{"an at", "@SUM", "'@SUM"},
                      FieldCase{"a tab in front", "\tx", "'\tx"},
                      FieldCase{"a CR in front", "\rx", "\"'\rx\""},
                      FieldCase{"a formula with a separator", "=A1;B1", "\"'=A1;B1\""},
                      FieldCase{"a formula behind apostrophes", "''=x", "'''=x"},
                      FieldCase{"an apostrophe of its own", "'n'", "'n'"},
                      FieldCase{"a minus later", "a-b", "a-b"},
                      FieldCase{"a Ctrl-Z in front", "\x1A", "\"\x1A\""}));

TEST(Writing, FileIsHeaderThenOneLineAnEntry) {
    ScratchDirectory folder;
    Export({{"A", "B", "C"}, {"", "", ""}, {"\xC0;", "=x", "1 "}});
    // The empty entry is written as ;; and not as a blank line, which the reader would skip.
    EXPECT_EQ(ReadBytes(kName), kHeader + "A;B;C\r\n;;\r\n\"А;\";'=x;\"1 \"\r\n");
}

TEST(Writing, NoEntriesIsTheHeaderAlone) {
    ScratchDirectory folder;
    Export({});
    EXPECT_EQ(ReadBytes(kName), kHeader);
}

TEST(Writing, ReplacesAnOldFileWhole) {
    ScratchDirectory folder;
    // The old file is far longer than the new one, so a tail left over from it would show.
    WriteBytes(kName, std::string(100000, 'x'));
    Export({{"a", "b", "c"}});
    EXPECT_EQ(ReadBytes(kName), kHeader + "a;b;c\r\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{kName});
}

TEST(Writing, MissingFolderIsAFailure) {
    ScratchDirectory folder;
    const int error = ErrorOf([] { Export({{"a", "b", "c"}}, "no/such/folder.csv"); });
    EXPECT_TRUE(error == textfile::ErrorNumber::FileNotFound ||
                error == textfile::ErrorNumber::PathNotFound)
        << error;
    EXPECT_TRUE(folder.Names().empty());
}

class Failing : public ::testing::TestWithParam<Handed> {};

// Whichever call of an export fails, the file is the old one when a failure is reported and
// the whole new one otherwise (some clean-ups may fail after the commit), and nothing else is
// left beside it.
TEST_P(Failing, LeavesTheOldFileOrTheNewAndNoOther) {
    using Call = textfile::FaultPlan::Call;
    const std::string old = "old bytes\r\n";
    // Each line is 16 bytes, so the new file is 480,000 bytes and the header.
    const std::vector<Entry> entries(30000, Entry{"name", "disk", "date"});
    std::string written = kHeader;
    for (std::size_t i = 0; i < entries.size(); ++i)
        written += "name;disk;date\r\n";
    for (const Call call : {Call::Open, Call::Lock, Call::Write, Call::Sync, Call::Rename,
                            Call::Close, Call::Status, Call::Permissions, Call::List}) {
        // k is the number of the call that fails. It grows until an export makes fewer than k
        // calls of that kind; then nothing is injected and the loop ends, so the number of calls
        // need not be known here.
        for (std::uint64_t k = 1;; ++k) {
            ScratchDirectory folder;
            // Written before the plan exists, so that the fault cannot hit the preparation.
            WriteBytes(kName, old);
            textfile::FaultPlan plan;
            plan.Fail(call, k, EIO);
            const int error = ErrorOf([&] { Export(entries, kName, GetParam()); });
            const std::string where =
                std::to_string(static_cast<int>(call)) + " k=" + std::to_string(k);
            EXPECT_TRUE(ReadBytes(kName) == (error != 0 ? old : written)) << where;
            EXPECT_EQ(folder.Names(), std::vector<std::string>{kName}) << where;
            if (plan.Injected() == 0)
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writing, Failing,
                         ::testing::Values(Handed::OneAtATime, Handed::AllAtOnce));

// Random catalogues of every byte a field of the record file can hold, and the texts that
// need care: formulas, quotes, separators, spaces at the ends, apostrophes.
std::vector<Entry> RandomCatalogue(std::mt19937& random, std::size_t count) {
    // The NUL is built with a length, as a literal holding only \0 would give an empty string.
    // "Имя" is UTF-8 here, so in a Windows-1251 field it counts as six characters, the second of
    // them \x98.
    static const std::vector<std::string> kPieces = {
        "=",    "+",        "-",       "@",    "\t",
        "'",    "''",       "\"",      ";",    ",",
        " ",    "Имя",      "Name",    "\x1A", std::string(1, '\0'),
        "\x98", "\xC0\xFF", "\xA8\xB8"};
    std::vector<Entry> entries(count);
    for (Entry& entry : entries) {
        for (std::string& field : entry) {
            const std::size_t parts = random() % 6;
            for (std::size_t i = 0; i < parts; ++i) {
                if (random() % 2 == 0) {
                    field += kPieces[random() % kPieces.size()];
                } else {
                    char byte = 0;
                    // CR and LF are drawn again, because the reader refuses a line break inside a
                    // field.
                    do
                        byte = static_cast<char>(random() % 256);
                    while (byte == '\r' || byte == '\n');
                    field.push_back(byte);
                }
            }
        }
    }
    return entries;
}

class RoundTrip : public ::testing::TestWithParam<unsigned> {
protected:
    ScratchDirectory folder_;
};

TEST_P(RoundTrip, ImportGivesBackWhatWasExported) {
    // The standard fixes the sequence of mt19937, so a seed that fails gives the same catalogue
    // again.
    std::mt19937 random(GetParam());
    // The count lies between 1 and 500: seed 1 gives 38 entries, and seed 14 gives 518 % 500 + 1 =
    // 19.
    const std::vector<Entry> entries = RandomCatalogue(random, 1 + GetParam() * 37 % 500);
    Export(entries);
    EXPECT_EQ(Import(), entries);
}

INSTANTIATE_TEST_SUITE_P(Csv, RoundTrip, ::testing::Range(1u, 41u));

struct ManyCase {
    const char* title;
    std::size_t entries;
    // A field longer than the writer's blocks, in the middle.
    bool longField;
};

std::ostream& operator<<(std::ostream& out, const ManyCase& c) {
    return out << c.title;
}

class Many : public ::testing::TestWithParam<ManyCase> {
protected:
    ScratchDirectory folder_;
};

// Rows handed all at once are made into lines in batches on several threads: the file must be
// the very one that handing them one at a time writes, whatever the batches' edges.
TEST_P(Many, AtOnceWritesTheSameFileAsOneAtATime) {
    std::mt19937 random(static_cast<unsigned>(GetParam().entries));
    std::vector<Entry> entries = RandomCatalogue(random, GetParam().entries);
    if (GetParam().longField)
        entries[entries.size() / 2][1] = std::string(3 << 20, '\xC0') + "\"";
    Export(entries, "one.csv", Handed::OneAtATime);
    Export(entries, "all.csv", Handed::AllAtOnce);
    const std::string one = ReadBytes("one.csv");
    EXPECT_TRUE(ReadBytes("all.csv") == one);
    EXPECT_EQ(Import("all.csv"), entries);
}

// With batches of 2048, the 50001 rows are 24 full ones and a last one of 849.
INSTANTIATE_TEST_SUITE_P(Writing, Many,
                         ::testing::Values(ManyCase{"one batch", 2048, false},
                                           ManyCase{"one more than a batch", 2049, false},
                                           ManyCase{"many batches", 50001, false},
                                           ManyCase{"a field of megabytes", 9000, true}));

TEST(RoundTripHeader, EntryThatLooksLikeTheHeaderSurvives) {
    ScratchDirectory folder;
    // The first entry is the header's own words in Windows-1251. Export puts its header above them
    // and the reader drops only that one, so both entries come back.
    const std::vector<Entry> entries = {{"\xC8\xEC\xFF", "\xC4\xE8\xF1\xEA", "\xC4\xE0\xF2\xE0"},
                                        {"Name", "Disk", "Date"}};
    Export(entries);
    EXPECT_EQ(Import(), entries);
}

} // namespace
} // namespace csv_test
