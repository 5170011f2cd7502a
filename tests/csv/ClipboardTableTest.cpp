// The cells a copy puts on the clipboard, as text and as HTML, and the reading of pasted text:
// what each form holds, and that the text reads back as the same cells.

#include "csv/ClipboardTable.h"
#include "csv/CsvReader.h"
#include "csv/ERefusal.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace csv_test {
namespace {

using Entry = csv::CsvReader::Entry;
using Row = std::vector<std::string>;

// A row of as many cells as asked, each made by cell(i). Cells are made whole and moved in:
// g++ 12 at -O3 warns falsely of a write past the end when a vector's cells grow in place.
template <class Cell> Row RowOf(std::size_t width, Cell cell) {
    Row row;
    row.reserve(width);
    for (std::size_t i = 0; i < width; ++i)
        row.push_back(cell(i));
    return row;
}

// A cell of as many bytes as asked, each one next().
template <class Next> std::string RandomCell(std::size_t length, Next next) {
    std::string cell(length, '\0');
    for (char& byte : cell)
        byte = next();
    return cell;
}

// Puts the rows one after another into one string, each by its own PutTextRow call. This serves
// both as the text that is read back and as the yardstick that ManyRows holds the batched result
// against.
std::string Text(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& row : rows) {
        std::vector<std::string_view> cells(row.begin(), row.end());
        std::size_t bytes = 0;
        for (const std::string& cell : row)
            bytes += cell.size();
        const std::size_t start = text.size();
        // PutTextRow writes through a bare pointer, so the string first grows by the most the row
        // can take and is cut back to the returned end afterwards. The pointer is taken only after
        // this resize, which may move the buffer. The row "a", "" ends up adding four bytes: a,
        // tab, CR, LF.
        text.resize(start + csv::ClipboardTable::MostTextBytes(bytes, cells.size()));
        char* end = csv::ClipboardTable::PutTextRow(cells, text.data() + start);
        text.resize(static_cast<std::size_t>(end - text.data()));
    }
    return text;
}

// Same scheme as in Text, but for a single row in a string of its own: room for the most it can
// take, then cut to what was written.
std::string HtmlRow(const Row& row) {
    std::vector<std::string_view> cells(row.begin(), row.end());
    std::size_t bytes = 0;
    for (const std::string& cell : row)
        bytes += cell.size();
    std::string html(csv::ClipboardTable::MostHtmlBytes(bytes, cells.size()), '\0');
    html.resize(static_cast<std::size_t>(csv::ClipboardTable::PutHtmlRow(cells, html.data()) -
                                         html.data()));
    return html;
}

// As a paste reads it, the text known to be UTF-8, or as any text, its encoding looked for.
std::vector<Entry> Read(std::string text, char* separator = nullptr, bool knownUtf8 = true) {
    csv::CsvReader reader(csv::BlockBuffer::Text{std::move(text), knownUtf8});
    reader.Open();
    EXPECT_EQ(reader.GetEncoding(), csv::CsvReader::Encoding::Utf8);
    if (separator)
        *separator = reader.Separator();
    std::vector<Entry> entries;
    Entry entry;
    while (reader.Next(entry))
        entries.push_back(entry);
    return entries;
}

// One copy and both its forms. The html is compared with the first row alone, so rows must hold at
// least one row.
struct CopyCase {
    const char* title;
    std::vector<Row> rows; // in Windows-1251
    std::string text;      // UTF-8
    std::string html;      // the first row's
};

// Lets a failed case be named by its title in the test output instead of by a dump of its bytes.
std::ostream& operator<<(std::ostream& out, const CopyCase& c) {
    return out << c.title;
}

class Copying : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Copying, GivesTextAndHtmlAsSpreadsheetsTakeThem) {
    EXPECT_EQ(Text(GetParam().rows), GetParam().text);
    EXPECT_EQ(HtmlRow(GetParam().rows.front()), GetParam().html);
}

// The cells go in as Windows-1251 and come out as UTF-8: \xA8 becomes Ё. Quoting belongs to the
// text form only; HTML escapes its own characters instead. A formula's apostrophe goes into both,
// and '=2 gets a second one, becoming ''=2, so that it stays apart from =2, which becomes '=2.
INSTANTIATE_TEST_SUITE_P(
    Csv, Copying,
    ::testing::Values(
        CopyCase{"three cells, Cyrillic in UTF-8",
                 {{"\xCA\xE8\xED\xEE", "DVD-1", "2001"}, {"\xA8", "", ""}},
                 "Кино\tDVD-1\t2001\r\nЁ\t\t\r\n",
                 "<tr><td>Кино</td><td>DVD-1</td><td>2001</td></tr>\r\n"},
        CopyCase{"what would split a cell is quoted",
                 {{"a\tb", "say \"hi\"", "x;y,z"}},
                 "\"a\tb\"\t\"say \"\"hi\"\"\"\t\"x;y,z\"\r\n",
                 "<tr><td>a\tb</td><td>say &quot;hi&quot;</td><td>x;y,z</td></tr>\r\n"},
        CopyCase{"formulas get an apostrophe in both",
                 {{"=1+1", "'=2", "-"}},
                 "'=1+1\t''=2\t'-\r\n",
                 "<tr><td>'=1+1</td><td>''=2</td><td>'-</td></tr>\r\n"},
        CopyCase{"spaces at the ends are quoted",
                 {{" a", "b ", " "}},
                 "\" a\"\t\"b \"\t\" \"\r\n",
                 "<tr><td> a</td><td>b </td><td> </td></tr>\r\n"},
        CopyCase{"HTML's own characters",
                 {{"<b>&"}},
                 "<b>&\r\n",
                 "<tr><td>&lt;b&gt;&amp;</td></tr>\r\n"},
        CopyCase{"an empty cell alone in its row is no blank line",
                 {{""}, {"x"}},
                 "\"\"\r\nx\r\n",
                 "<tr><td></td></tr>\r\n"},
        CopyCase{"two columns", {{"a", ""}}, "a\t\r\n", "<tr><td>a</td><td></td></tr>\r\n"}));

// Every row of one to three cells of any bytes but line breaks reads back as it was copied.
TEST(CopyAndPaste, AnyCellsReadBackTheSame) {
    std::mt19937 random(20261226);
    std::vector<char> usable;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n')
            usable.push_back(static_cast<char>(byte));
    ASSERT_EQ(usable.size(), 254u);
    for (std::size_t width = 1; width <= 3; ++width) {
        std::vector<Row> rows;
        // Every usable byte alone, at the start, inside and at the end of a cell.
        for (const char byte : usable) {
            const std::string alone(1, byte);
            const std::string inside = std::string("x") + byte + "y" + byte;
            rows.push_back(RowOf(width, [&](std::size_t i) {
                return (i == 0 ? alone : std::string()) + (i == width - 1 ? inside : "");
            }));
        }
        for (int i = 0; i < 300; ++i)
            rows.push_back(RowOf(width, [&](std::size_t) {
                return RandomCell(random() % 8, [&] { return usable[random() % usable.size()]; });
            }));
        std::vector<Entry> expected;
        for (const Row& row : rows) {
            Entry entry;
            for (std::size_t i = 0; i < width; ++i)
                entry[i] = row[i];
            expected.push_back(entry);
        }
        // Known to be UTF-8, the text is not read through for its encoding, and reads the
        // same as when it is.
        EXPECT_EQ(Read(Text(rows)), expected) << width << " columns";
        EXPECT_EQ(Read(Text(rows), nullptr, false), expected) << width << " columns";
    }
}

class ManyRows : public ::testing::TestWithParam<std::size_t> {};

// Many rows are made in batches on several threads: both forms must be what putting the rows
// one after another gives, whatever the batches' edges and the number of columns.
TEST_P(ManyRows, AreBothFormsRowByRow) {
    const std::size_t count = GetParam();
    std::mt19937 random(static_cast<unsigned>(count));
    for (std::size_t width = 1; width <= 3; ++width) {
        std::vector<Row> rows;
        rows.reserve(count);
        for (std::size_t r = 0; r < count; ++r)
            rows.push_back(RowOf(width, [&](std::size_t) {
                return RandomCell(random() % 12,
                                  [&] { return " ;\t\"<&'=aZ\xC0\xFF\xB9\x98"[random() % 15]; });
            }));
        std::string html;
        std::size_t bytes = 0;
        for (const Row& row : rows) {
            html += HtmlRow(row);
            for (const std::string& cell : row)
                bytes += cell.size();
        }
        // The most of every row: what each row's own most adds up to.
        std::string textRoom(csv::ClipboardTable::MostTextBytes(bytes, width) +
                                 count * csv::ClipboardTable::MostTextBytes(0, width),
                             '\0');
        std::string htmlRoom(csv::ClipboardTable::MostHtmlBytes(bytes, width) +
                                 count * csv::ClipboardTable::MostHtmlBytes(0, width),
                             '\0');
        char* textAt = textRoom.data();
        char* htmlAt = htmlRoom.data();
        csv::ClipboardTable::PutRows(
            count, width,
            [&rows](std::size_t r, std::span<std::string_view> cells) {
                for (std::size_t i = 0; i < cells.size(); ++i)
                    cells[i] = rows[r][i];
            },
            textAt, htmlAt);
        textRoom.resize(static_cast<std::size_t>(textAt - textRoom.data()));
        htmlRoom.resize(static_cast<std::size_t>(htmlAt - htmlRoom.data()));
        EXPECT_TRUE(textRoom == Text(rows)) << width << " columns";
        EXPECT_TRUE(htmlRoom == html) << width << " columns";
    }
}

// A single row, two counts one row apart, and a large odd count.
INSTANTIATE_TEST_SUITE_P(Copying, ManyRows, ::testing::Values(1, 2048, 2049, 30001));

// The text is UTF-8 and the expected entries are Windows-1251, always three columns wide. The
// separator is the one the reader must settle on.
struct PasteCase {
    const char* title;
    std::string text;
    std::vector<Entry> entries;
    char separator;
};

std::ostream& operator<<(std::ostream& out, const PasteCase& c) {
    return out << c.title;
}

class Pasting : public ::testing::TestWithParam<PasteCase> {};

TEST_P(Pasting, ReadsTheTextAsAnImportWithTabsFirst) {
    char separator = 0;
    EXPECT_EQ(Read(GetParam().text, &separator), GetParam().entries);
    EXPECT_EQ(separator, GetParam().separator);
    // Its encoding looked for, as in any text, the same.
    separator = 0;
    EXPECT_EQ(Read(GetParam().text, &separator, false), GetParam().entries);
    EXPECT_EQ(separator, GetParam().separator);
}

// A tab wins wherever there is one: "DVD;1" and "CD,2" stay whole cells. Next comes the semicolon,
// then the comma. With none of them, or with no text at all, the separator is still reported as a
// tab.
INSTANTIATE_TEST_SUITE_P(
    Csv, Pasting,
    ::testing::Values(
        PasteCase{"a spreadsheet's cells, LF line ends",
                  "Кино\tDVD;1\t2001\nМузыка\tCD,2\t\n",
                  {{"\xCA\xE8\xED\xEE", "DVD;1", "2001"}, {"\xCC\xF3\xE7\xFB\xEA\xE0", "CD,2", ""}},
                  '\t'},
        PasteCase{
            "a header is skipped", "Name\tDisk\tDate\r\na\tb\tc\r\n", {{"a", "b", "c"}}, '\t'},
        PasteCase{"semicolons without a tab", "a;b;c\r\n", {{"a", "b", "c"}}, ';'},
        PasteCase{"commas without a tab or a semicolon", "a,b\r\n", {{"a", "b", ""}}, ','},
        PasteCase{"one column", "a\r\nb", {{"a", "", ""}, {"b", "", ""}}, '\t'},
        PasteCase{"nothing", "", {}, '\t'}));

// The first line's two fields are accepted; the second has four, one more than an entry holds.
TEST(Pasting, RefusalNamesItsLine) {
    try {
        Read("a\tb\r\nc\td\te\tf\r\n");
        // FAIL returns from the test, so reading without a refusal can't pass unnoticed.
        FAIL() << "four fields were read";
    } catch (const csv::ERefusal& refusal) {
        // Lines are counted from 1.
        EXPECT_EQ(refusal.Line(), 2);
        EXPECT_EQ(refusal.GetReason(), csv::ERefusal::Reason::TooManyFields);
    }
}

} // namespace
} // namespace csv_test
