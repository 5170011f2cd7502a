// A grid's rows shown in another order than they are stored, and only some of them under a
// filter: what reads and writes by row means then, the refill's pause of the order, rows added
// and dropped, the find, and a filter's search in slices.
#include "rows/CellStore.h"
#include "rows/RowFilter.h"
#include "rows/RowQuery.h"
#include "rows/TextFinder.h"
#include "vcl/grid/StringGrid.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <random>
#include <string>
#include <vector>

using vcl::TStringGrid;

namespace {

// The stored rows whose text in column 1 holds an "a", last first, in an order of its own or
// in none.
class LastFirst final : public vcl::TRowQuery {
public:
    explicit LastFirst(bool ordered) : ordered_(ordered) {}

    std::vector<int> Rows(const vcl::TCellStore& cells, int firstRow) const override {
        std::vector<int> rows;
        for (int row = cells.RowCount() - 1; row >= firstRow; --row)
            if (cells.Get(1, row).find('a') != std::string_view::npos)
                rows.push_back(row);
        return rows;
    }
    bool Ordered() const noexcept override { return ordered_; }

private:
    bool ordered_;
};

} // namespace

class TestGridOrder : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsAreReadAndWrittenAsShown();
    void headerClicksTurnTheOrderRound();
    void refillPausesTheOrder_data();
    void refillPausesTheOrder();
    void rowsAddedAndDroppedWhileSorted();
    void deletedRowsKeepTheOrder_data();
    void deletedRowsKeepTheOrder();
    void findGoesDownTheRowsAsShown_data();
    void findGoesDownTheRowsAsShown();
    void filterShowsWhatItFoundInTheOrder_data();
    void filterShowsWhatItFoundInTheOrder();
    void hiddenRowsMapToTheirPlace();
    void filterLastsThroughARefill();
    void rowsAddedAndDroppedWhileFiltered();
    void findSkipsWhatTheFilterHides();
    void aLongerTextSearchesOnlyWhatTheShorterFound();
    void aSearchGivesWayAndTheLastTextWins();
    void aQueryShowsItsOwnOrderUntilASort();
    void aQueryWithoutAnOrderKeepsTheSort();

private:
    // Stored row r (from 1) holds "r" in column 0 and `texts[r - 1]` in column 1.
    void Fill(const std::vector<std::string>& texts);
    std::vector<std::string> Column(int col) const;

    std::unique_ptr<QWidget> window_;
    TStringGrid* grid_ = nullptr;
};

void TestGridOrder::init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(689, 289);
    grid_ = new TStringGrid(window_.get());
    grid_->setGeometry(8, 8, 497, 265);
    grid_->SetColCount(4);
    grid_->SetRowCount(2);
    grid_->SetColWidthsText("64,113,211,77");
}

void TestGridOrder::cleanup() {
    window_.reset();
    grid_ = nullptr;
}

void TestGridOrder::Fill(const std::vector<std::string>& texts) {
    grid_->SetRowCount(static_cast<int>(texts.size()) + 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid_->SetCell(0, row, std::to_string(row));
        grid_->SetCell(1, row, texts[i]);
    }
}

std::vector<std::string> TestGridOrder::Column(int col) const {
    std::vector<std::string> texts;
    for (int row = 1; row < grid_->RowCount(); ++row)
        texts.push_back(grid_->Cell(col, row));
    return texts;
}

void TestGridOrder::rowsAreReadAndWrittenAsShown() {
    Fill({"c", "a", "b"});
    grid_->SortBy(1, false);
    QCOMPARE(Column(0), (std::vector<std::string>{"2", "3", "1"}));
    QCOMPARE(Column(1), (std::vector<std::string>{"a", "b", "c"}));
    QCOMPARE(grid_->DataRow(1), 2);
    QCOMPARE(grid_->ShownRow(1), 3);
    // A write goes to the row shown there, and stays with it in every order.
    grid_->SetCell(2, 1, "with a");
    grid_->SortBy(-1, false);
    QCOMPARE(Column(2), (std::vector<std::string>{"", "with a", ""}));
    QCOMPARE(grid_->SortCol(), -1);
    QCOMPARE(grid_->DataRow(3), 3);
}

void TestGridOrder::headerClicksTurnTheOrderRound() {
    Fill({"c", "a", "b"});
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    int told = 0;
    grid_->OnSort = [&told] { ++told; };
    auto click = [this](int col) {
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, grid_->CellRect(col, 0).center());
    };
    click(1);
    QCOMPARE(Column(1), (std::vector<std::string>{"a", "b", "c"}));
    click(1);
    QCOMPARE(Column(1), (std::vector<std::string>{"c", "b", "a"}));
    QVERIFY(grid_->SortDescending());
    click(2);
    QCOMPARE(grid_->SortCol(), 2);
    QVERIFY(!grid_->SortDescending());
    click(0);
    QCOMPARE(grid_->SortCol(), -1);
    QCOMPARE(Column(1), (std::vector<std::string>{"c", "a", "b"}));
    QCOMPARE(told, 4);
    // The header row stays empty.
    for (int col = 0; col < 4; ++col)
        QCOMPARE(grid_->Cell(col, 0), std::string());
}

void TestGridOrder::refillPausesTheOrder_data() {
    QTest::addColumn<bool>("cutBack");
    QTest::newRow("rows added after the last") << false;
    QTest::newRow("cut back and filled again") << true;
}

// As the record grid refills: the order paused, the rows written in their stored order,
// then sorted again.
void TestGridOrder::refillPausesTheOrder() {
    QFETCH(bool, cutBack);
    Fill({"c", "a", "b", "e"});
    grid_->SortBy(1, true);
    grid_->SetCurrent(1, grid_->ShownRow(3)); // "b"
    grid_->SuspendOrder();
    QCOMPARE(Column(1), (std::vector<std::string>{"c", "a", "b", "e"}));
    QCOMPARE(grid_->Row(), 3);
    if (cutBack)
        grid_->SetRowCount(2);
    const std::vector<std::string> texts{"c", "a", "b", "e", "d"};
    Fill(texts);
    grid_->ResumeOrder();
    QCOMPARE(Column(1), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    QCOMPARE(Column(0), (std::vector<std::string>{"4", "5", "1", "3", "2"}));
    QCOMPARE(grid_->SortCol(), 1);
    // On the same texts' row, unless the rows were cut back: then the first, as ever.
    QCOMPARE(grid_->Cell(1, grid_->Row()), std::string(cutBack ? "e" : "b"));
}

void TestGridOrder::rowsAddedAndDroppedWhileSorted() {
    Fill({"c", "a", "b"});
    grid_->SortBy(1, false);
    grid_->SetRowCount(5);
    grid_->SetCell(1, 4, "new");
    QCOMPARE(Column(1), (std::vector<std::string>{"a", "b", "c", "new"}));
    QCOMPARE(grid_->DataRow(4), 4);
    // Dropping stored row 3 ("b") and the rest after it.
    grid_->SetRowCount(3);
    QCOMPARE(Column(1), (std::vector<std::string>{"a", "c"}));
    QCOMPARE(grid_->ShownRow(1), 2);
    QCOMPARE(grid_->ShownRow(2), 1);
}

void TestGridOrder::deletedRowsKeepTheOrder_data() {
    QTest::addColumn<int>("sortCol");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<int>>("dataRows");
    // Stored: 1 "d", 2 "b", 3 "e", 4 "a", 5 "c"; by name: a b c d e.
    QTest::newRow("sorted, scattered")
        << 1 << QList<int>{2, 5} << QStringList{"a", "d", "e"} << QList<int>{3, 1, 2};
    QTest::newRow("sorted, the first stored")
        << 1 << QList<int>{1} << QStringList{"a", "b", "c", "e"} << QList<int>{3, 1, 4, 2};
    QTest::newRow("stored order") << -1 << QList<int>{1, 4} << QStringList{"b", "e", "c"}
                                  << QList<int>{1, 2, 3};
    // Asked to remove every row, the grid would have none left: it leaves them all.
    QTest::newRow("not every row")
        << 1 << QList<int>{1, 2, 3, 4, 5} << QStringList{"a", "b", "c", "d", "e"}
        << QList<int>{4, 2, 5, 1, 3};
}

// The rows left are shown in the order they were, without a sort, and their stored rows moved
// up past the removed ones.
void TestGridOrder::deletedRowsKeepTheOrder() {
    QFETCH(int, sortCol);
    QFETCH(QList<int>, removed);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, dataRows);
    Fill({"d", "b", "e", "a", "c"});
    grid_->SortBy(sortCol, false);
    const std::vector<int> rows(removed.begin(), removed.end());
    grid_->DeleteRows(rows);
    QStringList texts;
    for (const std::string& text : Column(1))
        texts << QString::fromStdString(text);
    QCOMPARE(texts, shown);
    QList<int> stored;
    for (int row = 1; row < grid_->RowCount(); ++row) {
        stored.push_back(grid_->DataRow(row));
        QCOMPARE(grid_->ShownRow(grid_->DataRow(row)), row);
    }
    QCOMPARE(stored, dataRows);
    QCOMPARE(grid_->SortCol(), sortCol);
}

void TestGridOrder::findGoesDownTheRowsAsShown_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("every");
    QTest::newRow("near rows") << 50 << 7;
    // Matches farther apart than the rows looked at one by one.
    QTest::newRow("far rows") << 5000 << 1500;
}

// Descending, the rows show stored row n first; "x" is in the first row and every so many
// after it, and the find wraps round as the find window does.
void TestGridOrder::findGoesDownTheRowsAsShown() {
    QFETCH(int, rows);
    QFETCH(int, every);
    std::vector<std::string> texts;
    for (int row = 1; row <= rows; ++row) {
        std::string text = std::to_string(row);
        if (row % every == 0 || row == 1)
            text += "x";
        texts.push_back(text);
    }
    Fill(texts);
    grid_->SortBy(1, true);
    const vcl::TTextFinder x("x");
    int from = 1;
    std::vector<int> found;
    for (int i = 0; i < 4; ++i) {
        int row = grid_->FindRow(x, from, grid_->RowCount());
        if (row < 0)
            row = grid_->FindRow(x, 1, from);
        found.push_back(std::stoi(grid_->Cell(0, row)));
        from = row + 1;
    }
    const int last = rows / every * every;
    QCOMPARE(found, (std::vector<int>{last, last - every, last - 2 * every,
                                      std::max(1, last - 3 * every)}));
    // Only the rows of the range count: the last match, stored row 1, lies at the end.
    const int afterFirst = grid_->FindRow(x, grid_->ShownRow(every) + 1, grid_->RowCount());
    QCOMPARE(grid_->Cell(0, afterFirst), std::string("1"));
    QCOMPARE(grid_->FindRow(x, grid_->ShownRow(1) + 1, grid_->RowCount()), -1);
    QCOMPARE(grid_->FindRow(x, 1, 1), -1);
}

void TestGridOrder::filterShowsWhatItFoundInTheOrder_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<std::vector<std::string>>("shown");
    // "ab" is in stored rows 1, 3, 4 and 6; column 2 holds it for row 6.
    QTest::newRow("stored order") << -1 << false << std::vector<std::string>{"1", "3", "4", "6"};
    QTest::newRow("ascending") << 1 << false << std::vector<std::string>{"6", "4", "3", "1"};
    QTest::newRow("descending") << 1 << true << std::vector<std::string>{"1", "3", "4", "6"};
}

void TestGridOrder::filterShowsWhatItFoundInTheOrder() {
    QFETCH(int, col);
    QFETCH(bool, descending);
    QFETCH(std::vector<std::string>, shown);
    Fill({"zab", "x", "yAB", "wab", "v", "-"});
    grid_->SetCell(2, 6, "aB");
    int told = 0;
    grid_->OnFilter = [&told] { ++told; };
    // Sorted before or after the filter: the same rows in the same order.
    for (const bool sortFirst : {true, false}) {
        grid_->FilterBy({});
        grid_->SortBy(-1, false);
        if (sortFirst)
            grid_->SortBy(col, descending);
        grid_->FilterBy("ab");
        if (!sortFirst)
            grid_->SortBy(col, descending);
        QVERIFY(!grid_->Filtering());
        QVERIFY(grid_->Filtered());
        QCOMPARE(Column(0), shown);
        QCOMPARE(grid_->RowCount(), 5);
        QCOMPARE(grid_->FilteredRows(), 4);
        QCOMPARE(grid_->DataRowCount(), 7);
        for (int row = 1; row < grid_->RowCount(); ++row)
            QCOMPARE(grid_->ShownRow(grid_->DataRow(row)), row);
    }
    // Each filter shown, and the second round's end of the first.
    QCOMPARE(told, 3);
    // The empty text shows every row again, in the order.
    grid_->FilterBy({});
    QVERIFY(!grid_->Filtered());
    QCOMPARE(grid_->RowCount(), 7);
    QCOMPARE(told, 4);
}

// A row the filter hides has no shown row of its own: ShownRow gives the one after its place,
// which is where the current cell goes when the filter hides its row.
void TestGridOrder::hiddenRowsMapToTheirPlace() {
    Fill({"a1", "b", "a2", "c", "a3"});
    grid_->SetCurrent(1, 4); // "c"
    grid_->FilterBy("a");
    QCOMPARE(Column(1), (std::vector<std::string>{"a1", "a2", "a3"}));
    QVERIFY(grid_->RowHidden(2));
    QVERIFY(!grid_->RowHidden(3));
    QCOMPARE(grid_->ShownRow(2), 2);
    QCOMPARE(grid_->ShownRow(4), 3);
    QCOMPARE(grid_->Cell(1, grid_->Row()), std::string("a3"));
    // Nothing found: one empty row that shows no stored row and takes no text.
    grid_->FilterBy("zz");
    QCOMPARE(grid_->RowCount(), 2);
    QCOMPARE(grid_->DataRow(1), -1);
    QCOMPARE(grid_->FilteredRows(), 0);
    grid_->SetCell(1, 1, "written");
    QCOMPARE(grid_->Cell(1, 1), std::string());
    grid_->FilterBy({});
    QCOMPARE(Column(1), (std::vector<std::string>{"a1", "b", "a2", "c", "a3"}));
}

// As the record grid refills: every row shown while paused, the filter searched anew after.
void TestGridOrder::filterLastsThroughARefill() {
    Fill({"ka", "b", "kc"});
    grid_->SortBy(1, true);
    grid_->FilterBy("k");
    QCOMPARE(Column(1), (std::vector<std::string>{"kc", "ka"}));
    int told = 0;
    grid_->OnFilter = [&told] { ++told; };
    grid_->SuspendOrder();
    QVERIFY(!grid_->Filtered());
    QCOMPARE(Column(1), (std::vector<std::string>{"ka", "b", "kc"}));
    // A text given meanwhile is the filter's once resumed.
    grid_->FilterBy("K");
    Fill({"ka", "b", "kc", "kd", "e"});
    grid_->ResumeOrder();
    QCOMPARE(Column(1), (std::vector<std::string>{"kd", "kc", "ka"}));
    QCOMPARE(grid_->FilterText(), std::string("K"));
    QCOMPARE(told, 1);
    // Setting the count shows every stored row first, as a refill's pause does.
    grid_->SetRowCount(3);
    QVERIFY(!grid_->Filtered());
    QCOMPARE(Column(1), (std::vector<std::string>{"ka", "b"}));
    grid_->ResumeOrder();
    QCOMPARE(Column(1), (std::vector<std::string>{"ka"}));
}

void TestGridOrder::rowsAddedAndDroppedWhileFiltered() {
    Fill({"a", "b", "a"});
    grid_->SortBy(1, false);
    grid_->FilterBy("a");
    QCOMPARE(Column(0), (std::vector<std::string>{"1", "3"}));
    // The store cut back under the filter: the rows gone are gone from it, once it resumes.
    grid_->SetRowCount(3);
    grid_->ResumeOrder();
    QCOMPARE(Column(0), (std::vector<std::string>{"1"}));
}

void TestGridOrder::findSkipsWhatTheFilterHides() {
    // Stored rows 1 to 3000: "k" in every tenth, "x" in every hundredth and in row 5, which
    // the filter by "k" hides.
    std::vector<std::string> texts;
    for (int row = 1; row <= 3000; ++row) {
        std::string text = std::to_string(row);
        if (row % 10 == 0)
            text += "k";
        if (row % 100 == 0 || row == 5)
            text += "x";
        texts.push_back(text);
    }
    Fill(texts);
    grid_->SortBy(1, true);
    grid_->FilterBy("k");
    QCOMPARE(grid_->FilteredRows(), 300);
    const vcl::TTextFinder x("x");
    std::vector<std::string> found;
    int from = 1;
    for (int i = 0; i < 30; ++i) {
        const int row = grid_->FindRow(x, from, grid_->RowCount());
        QVERIFY(row > 0);
        found.push_back(grid_->Cell(0, row));
        from = row + 1;
    }
    QCOMPARE(found.front(), std::string("3000"));
    QCOMPARE(found.back(), std::string("100"));
    // After the last, nothing: row 5 is not shown.
    QCOMPARE(grid_->FindRow(x, from, grid_->RowCount()), -1);
}

// Random texts: a search among what a shorter text found finds what a search of every row
// finds, whatever the order.
void TestGridOrder::aLongerTextSearchesOnlyWhatTheShorterFound() {
    std::mt19937 random(7);
    const std::string letters = "abAB\xC0\xE0";
    std::vector<std::string> texts;
    for (int row = 0; row < 3000; ++row) {
        std::string text;
        for (std::size_t n = random() % 6; n > 0; --n)
            text += letters[random() % letters.size()];
        texts.push_back(text);
    }
    Fill(texts);
    grid_->SortBy(1, false);
    for (const auto& [shorter, longer] : std::vector<std::pair<std::string, std::string>>{
             {"a", "ab"}, {"b", "ab"}, {"A", "aBa"}, {"\xC0", "\xE0\xE0"}, {"ab", "xab"}}) {
        QVERIFY(vcl::TRowFilter::Narrows(shorter, longer));
        grid_->FilterBy(shorter);
        grid_->FilterBy(longer);
        const std::vector<std::string> narrowed = Column(0);
        grid_->FilterBy({});
        grid_->FilterBy(longer);
        QCOMPARE(narrowed, Column(0));
    }
    QVERIFY(!vcl::TRowFilter::Narrows("ab", "a"));
    QVERIFY(!vcl::TRowFilter::Narrows("", "a"));
    QVERIFY(!vcl::TRowFilter::Narrows("\xC0", "\xC1"));
}

// Many rows: a search gives way between slices, a newer text drops the one still running, and
// the rows shown in the end are the last text's.
void TestGridOrder::aSearchGivesWayAndTheLastTextWins() {
    constexpr int kRows = 400000;
    grid_->SetRowCount(kRows + 1);
    // Beside each row a text that holds none of the three but where each of them starts and
    // ends again and again, so that one slice never searches it all, however fast the machine.
    std::string near;
    for (int i = 0; i < 40; ++i)
        near += "bgaaaa";
    for (int row = 1; row <= kRows; ++row) {
        grid_->SetCell(1, row, row % 3 == 0 ? "alpha beta" : (row % 5 == 0 ? "beta" : "gamma"));
        grid_->SetCell(2, row, near);
    }
    int told = 0;
    grid_->OnFilter = [&told] { ++told; };
    grid_->FilterBy("alpha");
    QVERIFY(grid_->Filtering());
    grid_->FilterBy("beta");
    QCOMPARE(grid_->FilterText(), std::string("beta"));
    QTRY_VERIFY_WITH_TIMEOUT(!grid_->Filtering(), 60000);
    QCOMPARE(told, 1);
    QCOMPARE(grid_->ShownFilterText(), std::string("beta"));
    int expected = 0;
    for (int row = 1; row <= kRows; ++row)
        expected += row % 3 == 0 || row % 5 == 0 ? 1 : 0;
    QCOMPARE(grid_->FilteredRows(), expected);
    // A refill meanwhile drops the search and searches its text at once on resuming.
    grid_->FilterBy("gamma");
    QVERIFY(grid_->Filtering());
    grid_->SuspendOrder();
    QVERIFY(!grid_->Filtering());
    grid_->ResumeOrder();
    QCOMPARE(grid_->ShownFilterText(), std::string("gamma"));
    QCOMPARE(grid_->FilteredRows(), kRows - expected);
}

// A query's own order replaces the sort and the stored order until a header is clicked; it
// is asked anew after a refill, the current cell stays on its row or goes to the first, and a
// text's filter or none ends it.
void TestGridOrder::aQueryShowsItsOwnOrderUntilASort() {
    Fill({"ab", "b", "ca", "a", "ba"});
    grid_->SortBy(1, false);
    grid_->SetCurrent(1, grid_->ShownRow(2));
    grid_->FilterByQuery(std::make_shared<LastFirst>(true));
    QVERIFY(grid_->Filtered());
    QVERIFY(grid_->QueryOrdered());
    QCOMPARE(grid_->SortCol(), -1);
    QCOMPARE(Column(0), (std::vector<std::string>{"5", "4", "3", "1"}));
    QCOMPARE(grid_->FilteredRows(), 4);
    // Row 2 is hidden: the current cell goes to the first row.
    QCOMPARE(grid_->Row(), 1);
    QVERIFY(grid_->RowHidden(2));
    QCOMPARE(grid_->ShownRow(3), 3);

    // A refill: the store changed meanwhile, and the query is asked again.
    grid_->SuspendOrder();
    QCOMPARE(grid_->RowCount(), 6);
    grid_->SetRowCount(7);
    grid_->SetCell(0, 6, "6");
    grid_->SetCell(1, 6, "aa");
    grid_->SetCell(1, 2, "b");
    grid_->ResumeOrder();
    QVERIFY(grid_->QueryOrdered());
    QCOMPARE(Column(0), (std::vector<std::string>{"6", "5", "4", "3", "1"}));

    grid_->SortByHeader(1);
    QVERIFY(!grid_->QueryOrdered());
    QCOMPARE(Column(1), (std::vector<std::string>{"a", "aa", "ab", "ba", "ca"}));
    grid_->SortByHeader(0);
    QCOMPARE(Column(0), (std::vector<std::string>{"1", "3", "4", "5", "6"}));
    // Sorted once, the refill keeps the sort.
    grid_->SuspendOrder();
    grid_->ResumeOrder();
    QCOMPARE(Column(0), (std::vector<std::string>{"1", "3", "4", "5", "6"}));

    // A text's filter replaces it.
    grid_->FilterByQuery(std::make_shared<LastFirst>(true));
    grid_->FilterBy("b");
    QTRY_VERIFY_WITH_TIMEOUT(!grid_->Filtering(), 60000);
    QVERIFY(!grid_->Query());
    QCOMPARE(Column(0), (std::vector<std::string>{"1", "2", "5"}));
    // And none ends it, back in the stored order.
    grid_->FilterByQuery(std::make_shared<LastFirst>(true));
    QVERIFY(grid_->Query());
    grid_->FilterBy({});
    QVERIFY(!grid_->Filtered());
    QVERIFY(!grid_->Query());
    QCOMPARE(Column(0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

void TestGridOrder::aQueryWithoutAnOrderKeepsTheSort() {
    Fill({"ab", "b", "ca", "a", "ba"});
    grid_->SortBy(1, true);
    grid_->FilterByQuery(std::make_shared<LastFirst>(false));
    QVERIFY(!grid_->QueryOrdered());
    QCOMPARE(grid_->SortCol(), 1);
    QCOMPARE(Column(1), (std::vector<std::string>{"ca", "ba", "ab", "a"}));
    grid_->SuspendOrder();
    grid_->ResumeOrder();
    QCOMPARE(Column(1), (std::vector<std::string>{"ca", "ba", "ab", "a"}));
}

QTEST_MAIN(TestGridOrder)
#include "tst_gridorder.moc"
