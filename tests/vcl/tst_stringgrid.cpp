/*
 * Drives a string grid from outside, through its methods and properties, sent key, mouse and wheel
 * events, grabbed pictures and Qt's accessibility interfaces, and checks cells, geometry,
 * painting, selection and scrolling. Each test starts from a new window holding the grid and a
 * button, set up by init and destroyed by cleanup. The expected places are worked out from the
 * constants for widths, left edges and row pitch, which must agree with the properties init sets.
 * A test that needs real geometry or the focus first shows the window through one of the helpers
 * and stops if that fails. Most grid methods take column before row, while the accessible table
 * takes row before column.
 */
#include "vcl/grid/StringGrid.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <array>
#include <memory>
#include <string>

using vcl::TGridRect;
using vcl::TStringGrid;

// Lets a TGridRect travel through a QVariant, which the data tables and QFETCH need. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(TGridRect)

namespace vcl {

// Lies in the namespace of TGridRect so that QCOMPARE finds it by the argument's type and can
// print both rectangles when they differ. QTest::toString allocates the text, and QCOMPARE frees
// it.
char* toString(const TGridRect& rect) {
    return QTest::toString(
        QString("(%1,%2)-(%3,%4)").arg(rect.Left).arg(rect.Top).arg(rect.Right).arg(rect.Bottom));
}

} // namespace vcl

namespace {

// The main window's grid: 497 x 265 at 8, 8, four columns of 64, 113, 211 and 77 pixels, rows
// of 24 pixels, each with a 1-pixel line to its right and below it.
constexpr std::array<int, 4> kWidths = {64, 113, 211, 77};
// Each left edge is the one before plus its width plus the 1-pixel line: 0 + 64 + 1 = 65, 65 + 113
// + 1 = 179, 179 + 211 + 1 = 391. A change to kWidths must be carried over here and to
// ColWidthsText in init.
constexpr std::array<int, 4> kLefts = {0, 65, 179, 391};
// The 24 pixels of a row and the line below it.
constexpr int kPitch = 25;
constexpr int kVisibleRows = 9; // (265 - 2 * 2 frame - 25 fixed row) / 25, rounded down

// The middle of a cell while the first data row is at the top.
QPoint Center(int col, int row) {
    // For example, column 2 in row 3 gives x = 179 + 105 = 284 and y = 75 + 12 = 87.
    return {kLefts[static_cast<std::size_t>(col)] + kWidths[static_cast<std::size_t>(col)] / 2,
            row * kPitch + 12};
}

// The length is passed along, so a NUL inside the text doesn't end it, and QCOMPARE can print the
// bytes.
QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QColor Rgb(vcl::TColor color) {
    return vcl::ColorToRGB(color);
}

// Pixels at the blurred edges of letters can be lighter than this limit and then don't count, so
// measured text may come out slightly narrower than it is drawn.
bool IsDark(QRgb pixel) {
    return qGray(pixel) < 96;
}

// The dark pixels of a rectangle of an image: text and focus dots on the light cell colours.
QRect DarkBounds(const QImage& image, const QRect& area) {
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. With no dark
    // pixel it stays invalid, which the tests read as "nothing drawn". The loops include right and
    // bottom because QRect counts them as part of the rectangle.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsDark(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Only counts: the event goes on to the base class, whose answer lets the widget paint as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Stands in for the form: it sees the keys the grid leaves alone, and takes none of them, so
// that an accepted key is one the grid took.
class FormStandIn : public QWidget {
public:
    QList<int> keys;

protected:
    // Qt hands a key that the focused widget ignores to its parent, which is how the grid's unused
    // keys arrive here.
    void keyPressEvent(QKeyEvent* event) override {
        keys.append(event->key());
        event->ignore();
    }
};

} // namespace

// Qt Test runs init before and cleanup after every test function, and again for every row of its
// data, so a test may change the grid freely without touching the next one.
class TestStringGrid : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowCountNeverBelowFixedRowsPlusOne_data();
    void rowCountNeverBelowFixedRowsPlusOne();
    void growingRowByRowKeepsEveryCell();
    void droppedRowsComeBackEmpty();
    void cellsKeepTheirBytes_data();
    void cellsKeepTheirBytes();
    void overwritingManyTimesKeepsTheLastText();
    void cellsOutsideTheGridAreEmpty();
    void storedDescriptionSetsProperties_data();
    void storedDescriptionSetsProperties();
    void columnWidthsMayComeBeforeTheColumnCount();

    void cellRectsFollowWidthsAndLines_data();
    void cellRectsFollowWidthsAndLines();
    void sunkenFrameOfTwoPixels();
    void scrollBarOnlyWhenRowsDoNotFit_data();
    void scrollBarOnlyWhenRowsDoNotFit();
    void fixedRowStaysWhileScrollingAMillionRows();
    void scrollBarAndWheelMoveTheTopRow();

    void paintsColoursAndLines_data();
    void paintsColoursAndLines();
    void textStartsTwoPixelsIn();
    void longTextIsClippedToItsCell();
    void changedTextIsDrawnAnew();
    void scrollBarLooksAsQtDrawsIt_data();
    void scrollBarLooksAsQtDrawsIt();
    void focusedCurrentCellHasAFocusRectangle();
    void changesRepaintOnceTheEventLoopRuns();

    void keysMoveTheCurrentCell_data();
    void keysMoveTheCurrentCell();
    void pageDownOnAMillionRows();
    void keysForTheFormAreLeftAlone_data();
    void keysForTheFormAreLeftAlone();
    void tabMovesTheFocusOn();
    void clicksSelect_data();
    void clicksSelect();
    void draggingSelectsAndScrolls();
    void selectAllKeepsTheCurrentCell();
    void shrinkingClampsCurrentCellAndTopRow();

    void accessibleTableReadsCellsWithRowNumbers();
    void accessibleCellTextIsDecoded_data();
    void accessibleCellTextIsDecoded();
    void accessibleSelectionFollowsTheGrid();
    void accessibleCellsOfDroppedRowsGo();

private:
    bool Show();
    bool ShowUnfocused();
    bool Focus();
    // Fills the grid as the record grid's refill and numbering do, one row at a time.
    void Fill(int entries);
    static std::string Name(int row);
    QImage Grab() const;

    // Owns the window and, through Qt's parent relation, the grid and the button. The two plain
    // pointers below are valid only as long as it lives.
    std::unique_ptr<FormStandIn> window_;
    TStringGrid* grid_ = nullptr;
    QPushButton* button_ = nullptr;
};

void TestStringGrid::init() {
    window_ = std::make_unique<FormStandIn>();
    window_->resize(689, 289);
    grid_ = new TStringGrid(window_.get());
    grid_->setGeometry(8, 8, 497, 265);
    // As the main window's stored description sets them.
    grid_->setProperty("Color", QString("clSilver"));
    grid_->setProperty("FixedColor", QString("clMedGray"));
    grid_->setProperty("ColCount", 4);
    grid_->setProperty("RowCount", 2);
    grid_->setProperty("FixedCols", 1);
    grid_->setProperty("FixedRows", 1);
    // Together with the line below each row this makes kPitch.
    grid_->setProperty("DefaultRowHeight", 24);
    grid_->setProperty("ColWidthsText", QString("64,113,211,77"));
    // Gives the focus somewhere else to go, both for ShowUnfocused and for the Tab test. It is
    // made after the grid and so follows it in the tab order.
    button_ = new QPushButton("next", window_.get());
    button_->setGeometry(512, 184, 169, 25);
}

void TestStringGrid::cleanup() {
    // Deletes the grid and the button along with the window, so the pointers are cleared next and
    // can't be used by mistake.
    window_.reset();
    grid_ = nullptr;
    button_ = nullptr;
}

// Returns false if the window isn't exposed within Qt's waiting time, so callers wrap it in
// QVERIFY. Until then the layout isn't final and sizes can't be relied on.
bool TestStringGrid::Show() {
    window_->show();
    return QTest::qWaitForWindowExposed(window_.get());
}

// For tests that look at colours or compare pictures: without the focus the current cell is drawn
// highlighted and has no dotted rectangle.
bool TestStringGrid::ShowUnfocused() {
    if (!Show())
        return false;
    button_->setFocus();
    return !grid_->hasFocus();
}

// A widget reports the focus only while its window is active, hence the activation and the wait
// before setFocus. Where the desktop refuses to activate windows this returns false, and the
// calling test fails at its start.
bool TestStringGrid::Focus() {
    if (!Show())
        return false;
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get()))
        return false;
    grid_->setFocus();
    return grid_->hasFocus();
}

// Depends on the row alone, so a test can work out the expected text again instead of keeping it.
// Row 1 gives 5 + 1 + 1 = 7 bytes, row 2 gives 8, row 22 gives 29, and row 23 drops back to 7.
std::string TestStringGrid::Name(int row) {
    // Cyrillic bytes of several lengths: in the handle, just past it, and well past it.
    return std::string("\xC4\xE8\xF1\xEA ") + std::to_string(row) +
           std::string(static_cast<std::size_t>(row % 23), 'x');
}

void TestStringGrid::Fill(int entries) {
    // Row 0 is the fixed row and is left out. The grid grows by one row whenever the next one
    // doesn't exist yet, so from the 2 rows of init Fill(10) ends with 11.
    for (int row = 1; row <= entries; ++row) {
        if (row >= grid_->RowCount())
            grid_->SetRowCount(grid_->RowCount() + 1);
        grid_->SetCell(1, row, Name(row));
        grid_->SetCell(2, row, "CD \xB9" + std::to_string(row % 1000));
        grid_->SetCell(3, row, "22.12.2026");
    }
    // Numbers every data row the grid has, including rows beyond the entries if it was larger
    // before.
    for (int row = 1; row < grid_->RowCount(); ++row)
        grid_->SetCell(0, row, std::to_string(row));
}

QImage TestStringGrid::Grab() const {
    // Takes the viewport without the frame, so picture coordinates are the same as those of
    // CellRect and Center. The widget is drawn at once, without waiting for the event loop.
    return grid_->viewport()->grab().toImage();
}

// The expected count is the larger of the request and the fixed rows plus one, so one row that
// scrolls always remains, even for a request of 0 or -7.
void TestStringGrid::rowCountNeverBelowFixedRowsPlusOne_data() {
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << 1 << 0 << 2;
    QTest::newRow("1") << 1 << 1 << 2;
    QTest::newRow("2") << 1 << 2 << 2;
    QTest::newRow("5") << 1 << 5 << 5;
    QTest::newRow("negative") << 1 << -7 << 2;
    QTest::newRow("no fixed row, 0") << 0 << 0 << 1;
    QTest::newRow("two fixed rows, 2") << 2 << 2 << 3;
}

void TestStringGrid::rowCountNeverBelowFixedRowsPlusOne() {
    QFETCH(int, fixedRows);
    QFETCH(int, requested);
    QFETCH(int, expected);
    // Five rows first, so that two fixed rows fit before the count under test is asked for.
    grid_->SetRowCount(5);
    grid_->SetFixedRows(fixedRows);
    grid_->SetRowCount(requested);
    QCOMPARE(grid_->RowCount(), expected);
    // The property must tell the same as the getter.
    QCOMPARE(grid_->property("RowCount").toInt(), expected);
}

void TestStringGrid::growingRowByRowKeepsEveryCell() {
    Fill(100000);
    QCOMPARE(grid_->RowCount(), 100001);
    // Checks 101 of the rows. The step shares no factor with 23, the cycle of lengths in Name, so
    // the sample meets every length.
    for (int row = 1; row <= 100000; row += 991) {
        QCOMPARE(grid_->Cell(0, row), std::to_string(row));
        QCOMPARE(grid_->Cell(1, row), Name(row));
        QCOMPARE(grid_->Cell(2, row), "CD \xB9" + std::to_string(row % 1000));
        QCOMPARE(grid_->CellView(3, row), std::string_view("22.12.2026"));
    }
    // The step ends at row 99101, so the last row is checked by itself. Fill never writes to the
    // fixed row, which must still be empty.
    QCOMPARE(grid_->Cell(1, 100000), Name(100000));
    QVERIFY(grid_->Cell(1, 0).empty());
}

void TestStringGrid::droppedRowsComeBackEmpty() {
    Fill(5000);
    // Keeps rows 0 to 9, so row 9 is the last that still has its text and row 10 is already
    // outside.
    grid_->SetRowCount(10);
    QCOMPARE(grid_->RowCount(), 10);
    QCOMPARE(grid_->Cell(1, 9), Name(9));
    QVERIFY(grid_->Cell(1, 10).empty());
    // As after a cut-back: the rows the grid regains show nothing from before.
    grid_->SetRowCount(2);
    grid_->SetCell(1, 1, {});
    // From 2 rows up to 6000, past the 5001 of before, so the check covers rows that once held
    // text as well as rows that are new.
    for (int row = 2; row < 6000; ++row)
        grid_->SetRowCount(grid_->RowCount() + 1);
    for (int row = 2; row < 6000; ++row)
        for (int col = 0; col < 4; ++col)
            QVERIFY2(grid_->CellView(col, row).empty(), qPrintable(QString::number(row)));
    // Row 1 was never dropped: its number is still there, while the name cleared above stays
    // empty.
    QCOMPARE(grid_->Cell(0, 1), "1");
    QVERIFY(grid_->Cell(1, 1).empty());
}

void TestStringGrid::cellsKeepTheirBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("7 bytes") << QByteArray("1234567");
    QTest::newRow("8 bytes") << QByteArray("12345678");
    QByteArray all;
    // Adds the values 1 to 255; the loop variable runs one lower.
    for (int byte = 0; byte < 255; ++byte)
        all.append(static_cast<char>(byte + 1));
    QTest::newRow("255 bytes, every value but NUL") << all;
    // The length is given because a plain C string would end at the NUL.
    QTest::newRow("NUL inside") << QByteArray("\xC4\0\xEA", 3);
    QTest::newRow("0x1A, the end-of-file byte") << QByteArray("\x1A");
    QTest::newRow("0x98, undefined in the code page")
        << QByteArray("\x98\x98\x98\x98\x98\x98\x98\x98\x98");
    // One shifted by 20 is 1,048,576 bytes, all in a single cell.
    QTest::newRow("1 MiB") << QByteArray(1 << 20, '\xE0');
}

void TestStringGrid::cellsKeepTheirBytes() {
    QFETCH(QByteArray, bytes);
    grid_->SetRowCount(3);
    // Built from pointer and size, so the NUL case reaches the grid whole.
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    grid_->SetCell(2, 1, text);
    QCOMPARE(Bytes(grid_->Cell(2, 1)), bytes);
    QCOMPARE(Bytes(grid_->CellView(2, 1)), bytes);
    // The cells to the left, to the right and below must not have been touched by the write.
    QVERIFY(grid_->Cell(1, 1).empty());
    QVERIFY(grid_->Cell(3, 1).empty());
    QVERIFY(grid_->Cell(2, 2).empty());
}

void TestStringGrid::overwritingManyTimesKeepsTheLastText() {
    Fill(2000);
    std::string last;
    // Each text is 25 to 30 bytes long, so nearly nine million bytes pass through one cell. Row
    // 1000 lies in the middle, with filled rows on both sides that could be damaged.
    for (int i = 0; i < 300000; ++i) {
        last = "overwritten text number " + std::to_string(i);
        grid_->SetCell(2, 1000, last);
    }
    QCOMPARE(grid_->Cell(2, 1000), last);
    // The other cells survive the compactions the garbage brings.
    for (int row = 1; row <= 2000; ++row) {
        QCOMPARE(grid_->Cell(1, row), Name(row));
        // The overwritten cell was checked above and no longer holds what Fill put there.
        if (row != 1000)
            QCOMPARE(grid_->Cell(2, row), "CD \xB9" + std::to_string(row % 1000));
    }
}

void TestStringGrid::cellsOutsideTheGridAreEmpty() {
    // Writes outside the grid are dropped: they neither raise an exception nor make the grid
    // larger.
    grid_->SetCell(4, 1, "past the last column");
    grid_->SetCell(1, 2, "past the last row");
    grid_->SetCell(-1, 1, "before the first column");
    QCOMPARE(grid_->ColCount(), 4);
    QCOMPARE(grid_->RowCount(), 2);
    QVERIFY(grid_->Cell(4, 1).empty());
    QVERIFY(grid_->Cell(1, 2).empty());
    QVERIFY(grid_->CellView(-1, 1).empty());
    // Now row 2 exists. The text written to it while it was outside must not turn up.
    grid_->SetRowCount(3);
    QVERIFY(grid_->Cell(1, 2).empty());
}

// The value is what goes in and expected is what the property gives back. A colour goes in as a
// name and comes back as a colour value; the widths come back without the space after the comma.
void TestStringGrid::storedDescriptionSetsProperties_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("Color") << "Color" << QVariant(QString("clWhite"))
                           << QVariant::fromValue(vcl::clWhite);
    QTest::newRow("FixedColor") << "FixedColor" << QVariant(QString("clGray"))
                                << QVariant::fromValue(vcl::clGray);
    QTest::newRow("ColCount") << "ColCount" << QVariant(6) << QVariant(6);
    QTest::newRow("RowCount") << "RowCount" << QVariant(7) << QVariant(7);
    QTest::newRow("DefaultRowHeight") << "DefaultRowHeight" << QVariant(30) << QVariant(30);
    QTest::newRow("ColWidthsText")
        << "ColWidthsText" << QVariant(QString("10, 20,30,40")) << QVariant(QString("10,20,30,40"));
}

void TestStringGrid::storedDescriptionSetsProperties() {
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // init() has already set everything as the main window's description does.
    QCOMPARE(grid_->Color(), vcl::clSilver);
    QCOMPARE(grid_->FixedColor(), vcl::clMedGray);
    QCOMPARE(grid_->ColWidthsText(), QString("64,113,211,77"));
    // setProperty returns true only for a property the class declares and a value it accepts, so a
    // misspelt or renamed property fails here.
    QVERIFY(grid_->setProperty(name.toLatin1().constData(), value));
    QCOMPARE(grid_->property(name.toLatin1().constData()), expected);
}

void TestStringGrid::columnWidthsMayComeBeforeTheColumnCount() {
    // A grid of its own with nothing set, since init has already given the other one its columns.
    TStringGrid grid;
    // Seven widths arrive before the columns they belong to. With four columns only four are told,
    // yet the rest must be remembered: growing to six columns gives column 5 the sixth entry, 6.
    grid.setProperty("ColWidthsText", QString("64,113,211,77,5,6,7"));
    grid.setProperty("ColCount", 4);
    QCOMPARE(grid.ColWidthsText(), QString("64,113,211,77"));
    grid.SetColCount(6);
    QCOMPARE(grid.ColWidth(5), 6);
    // A colour name the form library does not know is refused and changes nothing.
    QVERIFY(!grid.setProperty("Color", QString("clNoSuchColour")));
    // Still the colour a new grid starts with.
    QCOMPARE(grid.Color(), vcl::clWindow);
}

// Eight cases, the fixed row and one data row over all four columns. The rectangles are 24 high
// and as wide as the column, so the lines are not part of them.
void TestStringGrid::cellRectsFollowWidthsAndLines_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QRect>("expected");
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            QTest::addRow("%d,%d", col, row)
                << col << row
                << QRect(kLefts[static_cast<std::size_t>(col)], row * kPitch,
                         kWidths[static_cast<std::size_t>(col)], 24);
}

void TestStringGrid::cellRectsFollowWidthsAndLines() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QRect, expected);
    QVERIFY(Show());
    QCOMPARE(grid_->CellRect(col, row), expected);
    // Starts at -1, so a call that left its results unset would not pass.
    int foundCol = -1;
    int foundRow = -1;
    grid_->MouseToCell(expected.center().x(), expected.center().y(), foundCol, foundRow);
    QCOMPARE(foundCol, col);
    QCOMPARE(foundRow, row);
    // The lines right of and below a cell belong to it.
    grid_->MouseToCell(expected.right() + 1, expected.bottom() + 1, foundCol, foundRow);
    QCOMPARE(foundCol, col);
    QCOMPARE(foundRow, row);
}

void TestStringGrid::sunkenFrameOfTwoPixels() {
    QVERIFY(Show());
    QCOMPARE(grid_->frameWidth(), 2);
    QCOMPARE(grid_->frameShadow(), QFrame::Sunken);
    QCOMPARE(grid_->viewport()->geometry().topLeft(), QPoint(2, 2));
    // The height of the grid less the frame above and below, 261 pixels.
    QCOMPARE(grid_->viewport()->height(), 265 - 4);
    QCOMPARE(grid_->VisibleRowCount(), kVisibleRows);
    QCOMPARE(grid_->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(grid_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(grid_->CellRect(1, 2).isEmpty()); // only two rows
    int col = 0;
    int row = 0;
    // The point is inside column 2, but at y = 100 the row would be 4 and the grid has two. Both
    // results must be -1, not the row alone. They start at 0 to show that they are written.
    grid_->MouseToCell(300, 100, col, row);
    QCOMPARE(col, -1);
    QCOMPARE(row, -1);
}

void TestStringGrid::scrollBarOnlyWhenRowsDoNotFit_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("shown");
    // The rows counted here include the fixed one. Ten rows just fit; with eleven, only 11 of the
    // last row's 25 pixels remain, so the bar is needed and can move by one.
    QTest::newRow("the fresh grid") << 2 << false;
    QTest::newRow("every data row fits") << 1 + kVisibleRows << false;
    QTest::newRow("one more, half shown") << 2 + kVisibleRows << true;
    QTest::newRow("a million") << 1000000 << true;
}

void TestStringGrid::scrollBarOnlyWhenRowsDoNotFit() {
    QFETCH(int, rows);
    QFETCH(bool, shown);
    QVERIFY(Show());
    grid_->SetRowCount(rows);
    QScrollBar* bar = grid_->verticalScrollBar();
    // The bar may appear or go only after the event loop has run, hence the waiting comparison.
    // The plain ones after it rely on that wait.
    QTRY_COMPARE(bar->isVisible(), shown);
    QCOMPARE(bar->minimum(), 0);
    // The bar counts from 0 while the first data row is 1. Its largest value is what puts the last
    // row at the bottom: 0 for 10 rows, 1 for 11, 999990 for a million.
    QCOMPARE(bar->maximum(), std::max(0, rows - 1 - kVisibleRows));
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), kVisibleRows);
    QVERIFY(!grid_->horizontalScrollBar()->isVisible());
}

void TestStringGrid::fixedRowStaysWhileScrollingAMillionRows() {
    grid_->SetRowCount(1000000);
    // Only thirty rows around the target get a number; the others stay empty.
    for (int row = 499990; row < 500020; ++row)
        grid_->SetCell(0, row, std::to_string(row));
    // Set before the window is shown, so the place must survive the first layout.
    grid_->SetTopRow(500000);
    QVERIFY(Show());
    QCOMPARE(grid_->TopRow(), 500000);
    // One less than the top row, because the fixed row isn't scrolled.
    QTRY_COMPARE(grid_->verticalScrollBar()->value(), 499999);
    QCOMPARE(grid_->CellRect(1, 0), QRect(kLefts[1], 0, kWidths[1], 24));
    QCOMPARE(grid_->CellRect(1, 500000), QRect(kLefts[1], kPitch, kWidths[1], 24));
    // The ninth and last fully visible data row: 500008 is 8 below the top, and the fixed row adds
    // one more pitch.
    QCOMPARE(grid_->CellRect(1, 500008).top(), 9 * kPitch);
    // The row just above the view and the very first data row are both out of sight, and a hidden
    // cell has an empty rectangle.
    QVERIFY(grid_->CellRect(1, 499999).isEmpty());
    QVERIFY(grid_->CellRect(1, 1).isEmpty());

    const QImage image = Grab();
    QCOMPARE(image.pixelColor(Center(1, 0)), Rgb(vcl::clMedGray));
    QCOMPARE(image.pixelColor(Center(2, 1)), Rgb(vcl::clSilver));
    // The number of the row at the top is drawn in the first data row's place.
    QVERIFY(DarkBounds(image, grid_->CellRect(0, 500000)).isValid());

    // The top row is kept between 1 and 999991, the place where the last row, 999999, is the ninth
    // in view.
    grid_->SetTopRow(2000000);
    QCOMPARE(grid_->TopRow(), 1000000 - kVisibleRows);
    grid_->SetTopRow(-3);
    QCOMPARE(grid_->TopRow(), 1);
}

void TestStringGrid::scrollBarAndWheelMoveTheTopRow() {
    grid_->SetRowCount(1000);
    QVERIFY(Show());
    QScrollBar* bar = grid_->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    bar->setValue(10);
    QCOMPARE(grid_->TopRow(), 11);
    // A page is the number of whole data rows in view, so the top goes from 11 to 20.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(grid_->TopRow(), 11 + kVisibleRows);

    // Sends the event to the viewport, as a real wheel would. In Qt's units 120 is one notch, and
    // a negative value turns the wheel towards the user, which moves down the rows.
    auto wheel = [&](int delta) {
        const QPoint at = Center(2, 3);
        QWheelEvent event(at, grid_->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid_->viewport(), &event);
    };
    // Back to top row 11. One notch moves three rows, to 14, and two notches the other way six
    // rows back, to 8.
    bar->setValue(10);
    wheel(-120);
    QCOMPARE(grid_->TopRow(), 14);
    wheel(240);
    QCOMPARE(grid_->TopRow(), 8);
    // Half notches add up to whole ones.
    wheel(-60);
    QCOMPARE(grid_->TopRow(), 8);
    wheel(-60);
    QCOMPARE(grid_->TopRow(), 11);
    QCOMPARE(bar->value(), 10);
}

void TestStringGrid::paintsColoursAndLines_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("fixed corner cell") << QPoint(30, 12) << Rgb(vcl::clMedGray);
    QTest::newRow("fixed row over a data column") << QPoint(120, 12) << Rgb(vcl::clMedGray);
    QTest::newRow("fixed column in a data row") << QPoint(30, 62) << Rgb(vcl::clMedGray);
    QTest::newRow("data cell") << Center(2, 2) << Rgb(vcl::clSilver);
    QTest::newRow("last data cell") << Center(3, 4) << Rgb(vcl::clSilver);
    // Lines that touch a fixed cell are black, lines between data cells grey. The line of column 0
    // lies at x = 64, just behind its 64 pixels, and the line of the fixed row at y = 24.
    QTest::newRow("line between fixed columns") << QPoint(64, 12) << Rgb(vcl::clBlack);
    QTest::newRow("line below the fixed row") << QPoint(120, 24) << Rgb(vcl::clBlack);
    QTest::newRow("line right of the fixed column") << QPoint(64, 62) << Rgb(vcl::clBlack);
    // x = 178 is the pixel before column 2, and y = 74 is the last pixel of row 2's pitch, 3 * 25
    // - 1.
    QTest::newRow("line between data columns") << QPoint(178, 62) << Rgb(vcl::clGray);
    QTest::newRow("line between data rows") << QPoint(250, 74) << Rgb(vcl::clGray);
    QTest::newRow("crossing of data lines") << QPoint(178, 74) << Rgb(vcl::clGray);
    // The last column with its line ends at 391 + 77 = 468. Everything right of it has the plain
    // colour, even beside the fixed row.
    QTest::newRow("right of the last column") << QPoint(480, 62) << Rgb(vcl::clSilver);
    QTest::newRow("right of the last column, fixed row") << QPoint(480, 12) << Rgb(vcl::clSilver);
    // Five rows fill 125 pixels, so y = 130 is just below them.
    QTest::newRow("below the last row") << QPoint(250, 130) << Rgb(vcl::clSilver);
    QTest::newRow("below the last row, fixed column") << QPoint(30, 200) << Rgb(vcl::clSilver);
    // As in the classic grid, a grid without the focus shows its current cell highlighted.
    QTest::newRow("current cell, focus elsewhere") << Center(1, 1) << Rgb(vcl::clHighlight);
}

void TestStringGrid::paintsColoursAndLines() {
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    grid_->SetRowCount(5);
    // The last case needs a grid without the focus, as a focused grid draws its current cell in
    // the cell colour.
    QVERIFY(ShowUnfocused());
    QCOMPARE(Grab().pixelColor(at), expected);
}

void TestStringGrid::textStartsTwoPixelsIn() {
    grid_->SetRowCount(5);
    grid_->SetCell(2, 2, "WWWW");
    grid_->SetCell(0, 3, "3");
    QVERIFY(Show());
    const QImage image = Grab();
    // One data cell and one cell of the fixed column must both keep the margin.
    for (const QRect& cell : {grid_->CellRect(2, 2), grid_->CellRect(0, 3)}) {
        const QRect text = DarkBounds(image, cell);
        QVERIFY2(text.isValid(), "no text drawn");
        // Two pixels of margin, and up to three more for the empty space a font leaves in front of
        // the letter.
        QVERIFY2(
            text.left() >= cell.left() + 2 && text.left() <= cell.left() + 5,
            qPrintable(
                QString("text starts at x %1 in a cell at %2").arg(text.left()).arg(cell.left())));
        QVERIFY(text.top() >= cell.top() + 2);
        QVERIFY(text.bottom() <= cell.bottom());
    }
    // The text is black: its darkest pixel is.
    const QRect text = DarkBounds(image, grid_->CellRect(2, 2));
    // DarkBounds already takes pixels below 96 as dark. This stricter limit tells black text from
    // dark grey text.
    int darkest = 255;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    QVERIFY(darkest < 40);
}

void TestStringGrid::longTextIsClippedToItsCell() {
    grid_->SetRowCount(5);
    // Two hundred letters can't fit into 113 pixels, so unclipped text would run into column 2.
    grid_->SetCell(1, 2, std::string(200, 'W'));
    QVERIFY(Show());
    const QImage image = Grab();
    QVERIFY(DarkBounds(image, grid_->CellRect(1, 2)).isValid());
    QVERIFY(!DarkBounds(image, grid_->CellRect(2, 2)).isValid());
    QVERIFY(!DarkBounds(image, grid_->CellRect(1, 3)).isValid());
    // Follows the line at x = 178, right of the cell, down to and including the pixel where it
    // crosses the line below. A letter drawn over it would change its grey.
    for (int y = grid_->CellRect(1, 2).top(); y <= grid_->CellRect(1, 2).bottom() + 1; ++y)
        QCOMPARE(image.pixelColor(kLefts[2] - 1, y), Rgb(vcl::clGray));
}

void TestStringGrid::changedTextIsDrawnAnew() {
    grid_->SetRowCount(5);
    grid_->SetCell(2, 2, "W");
    QVERIFY(Show());
    const QRect cell = grid_->CellRect(2, 2);
    const int narrow = DarkBounds(Grab(), cell).width();
    // Anything kept from the first drawing would show as an unchanged width. Eight letters must be
    // more than three times as wide as one.
    grid_->SetCell(2, 2, "WWWWWWWW");
    const int wide = DarkBounds(Grab(), cell).width();
    QVERIFY2(wide > 3 * narrow, qPrintable(QString("%1 then %2").arg(narrow).arg(wide)));
    // Rows dropped and grown again come back empty on screen too.
    grid_->SetRowCount(2);
    grid_->SetRowCount(5);
    QVERIFY(!DarkBounds(Grab(), cell).isValid());
    // A larger font lays the same text out anew.
    grid_->SetCell(2, 2, "WWW");
    const int small = DarkBounds(Grab(), cell).width();
    // The text stays the same, so only the new font can change the width. A layout remembered by
    // text alone would fail.
    QFont font = grid_->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    grid_->setFont(font);
    const int large = DarkBounds(Grab(), cell).width();
    QVERIFY2(large > small, qPrintable(QString("%1 then %2").arg(small).arg(large)));
}

void TestStringGrid::scrollBarLooksAsQtDrawsIt_data() {
    QTest::addColumn<int>("topRow");
    QTest::newRow("at the top") << 1;
    QTest::newRow("in the middle") << 500;
    // Row 1000 doesn't exist, so the grid stops at its last possible top row, 1000 - 9 = 991.
    QTest::newRow("at the bottom") << 1000;
}

void TestStringGrid::scrollBarLooksAsQtDrawsIt() {
    QFETCH(int, topRow);
    grid_->SetRowCount(1000);
    QVERIFY(ShowUnfocused());
    QScrollBar* bar = grid_->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    // A plain scroll bar in the same window, in the same state, for comparison.
    QScrollBar plain(Qt::Vertical, window_.get());
    // Laid exactly over the grid's own bar, in window coordinates, so both have the same size and
    // surroundings.
    plain.setGeometry(QRect(bar->mapTo(window_.get(), QPoint(0, 0)), bar->size()));
    plain.show();
    // The same state drawn twice, and after a move, and back: the kept picture must never
    // lag behind.
    for (const int top : {topRow, topRow, topRow == 1 ? 500 : 1, topRow}) {
        grid_->SetTopRow(top);
        // The range comes first, because setValue limits the value to the range in force at that
        // moment.
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setValue(bar->value());
        // Compares pixel by pixel, so even a handle one pixel off fails.
        QCOMPARE(bar->grab().toImage(), plain.grab().toImage());
    }
}

void TestStringGrid::focusedCurrentCellHasAFocusRectangle() {
    grid_->SetRowCount(5);
    QVERIFY(Focus());
    QImage image = Grab();
    // With the focus the current cell keeps the colour of the other cells; only the dots mark it.
    QCOMPARE(image.pixelColor(Center(1, 1)), Rgb(vcl::clSilver));
    // A dotted rectangle: about every other pixel of the cell's top edge is dark.
    auto dotsOnTop = [&](int col, int row) {
        // Reads whichever picture was grabbed last, so image must be taken anew after each change.
        // These cells are empty, so the dots are all the dark there is.
        const QRect cell = grid_->CellRect(col, row);
        int dark = 0;
        for (int x = cell.left(); x <= cell.right(); ++x)
            dark += IsDark(image.pixel(x, cell.top())) ? 1 : 0;
        // Between a third and not quite all: for the 113 pixels of column 1 that is 38 to 112 dark
        // ones. A solid line fails as much as no line.
        return dark * 3 >= cell.width() && dark < cell.width();
    };
    QVERIFY(dotsOnTop(1, 1));
    QVERIFY(!dotsOnTop(1, 2));

    // Selects rows 1 and 2 with row 2 current. The cell left behind is highlighted, while the new
    // current one takes the plain colour and the dots.
    QTest::keyClick(grid_, Qt::Key_Down, Qt::ShiftModifier);
    image = Grab();
    QCOMPARE(image.pixelColor(Center(1, 1)), Rgb(vcl::clHighlight));
    QCOMPARE(image.pixelColor(Center(1, 2)), Rgb(vcl::clSilver));
    QVERIFY(dotsOnTop(1, 2));
    QCOMPARE(image.pixelColor(Center(2, 1)), Rgb(vcl::clSilver));
}

void TestStringGrid::changesRepaintOnceTheEventLoopRuns() {
    // Enough rows for the scroll bar from the start, so that none of what follows resizes the
    // viewport.
    grid_->SetRowCount(100);
    QVERIFY(Focus());
    QTRY_VERIFY(grid_->verticalScrollBar()->isVisible());
    PaintCounter counter;
    grid_->viewport()->installEventFilter(&counter);
    // Gives the paint events of showing and focusing time to pass before the count is set to zero.
    QTest::qWait(50);
    counter.paints = 0;
    // A whole refill: thousands of rows and cells, then one repaint.
    Fill(20000);
    // Fill never returns to the event loop, so a paint event by now would mean that the grid
    // repaints at once on a change.
    QCOMPARE(counter.paints, 0);
    QTRY_VERIFY(counter.paints > 0);
    // Leaves time for a second paint event, which would show that the changes were not gathered
    // into one.
    QTest::qWait(50);
    QCOMPARE(counter.paints, 1);
    // The next change asks again.
    grid_->SetCell(1, 1, "changed");
    QTRY_COMPARE(counter.paints, 2);
    grid_->SetRowCount(50);
    QTRY_COMPARE(counter.paints, 3);
    // The 50 rows less the fixed one and the nine in view, 40, so the bar stays visible and the
    // viewport keeps its size.
    QCOMPARE(grid_->verticalScrollBar()->maximum(), 50 - 1 - kVisibleRows);
}

// The points are column and row. The rectangles give left column, top row, right column and bottom
// row, with both ends included.
void TestStringGrid::keysMoveTheCurrentCell_data() {
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QPoint>("current");
    QTest::addColumn<TGridRect>("selection");
    // Ten rows: the fixed one and nine data rows, all in view.
    QTest::newRow("down") << QPoint(1, 1) << QKeySequence("Down") << QPoint(1, 2)
                          << TGridRect{1, 2, 1, 2};
    QTest::newRow("up stops below the fixed row")
        << QPoint(1, 1) << QKeySequence("Up") << QPoint(1, 1) << TGridRect{1, 1, 1, 1};
    QTest::newRow("left stops right of the fixed column")
        << QPoint(1, 4) << QKeySequence("Left") << QPoint(1, 4) << TGridRect{1, 4, 1, 4};
    QTest::newRow("right") << QPoint(1, 4) << QKeySequence("Right") << QPoint(2, 4)
                           << TGridRect{2, 4, 2, 4};
    QTest::newRow("right stops at the last column")
        << QPoint(3, 4) << QKeySequence("Right") << QPoint(3, 4) << TGridRect{3, 4, 3, 4};
    QTest::newRow("down stops at the last row")
        << QPoint(2, 9) << QKeySequence("Down") << QPoint(2, 9) << TGridRect{2, 9, 2, 9};
    QTest::newRow("home") << QPoint(3, 5) << QKeySequence("Home") << QPoint(1, 5)
                          << TGridRect{1, 5, 1, 5};
    QTest::newRow("end") << QPoint(1, 5) << QKeySequence("End") << QPoint(3, 5)
                         << TGridRect{3, 5, 3, 5};
    QTest::newRow("ctrl+home") << QPoint(3, 5) << QKeySequence("Ctrl+Home") << QPoint(1, 1)
                               << TGridRect{1, 1, 1, 1};
    QTest::newRow("ctrl+end") << QPoint(1, 5) << QKeySequence("Ctrl+End") << QPoint(3, 9)
                              << TGridRect{3, 9, 3, 9};
    // A page of nine rows from row 2 would lead to row 11, so it ends at the last row, 9. In the
    // next case 8 - 9 is likewise held at row 1.
    QTest::newRow("page down stops at the last row")
        << QPoint(1, 2) << QKeySequence("PgDown") << QPoint(1, 9) << TGridRect{1, 9, 1, 9};
    QTest::newRow("page up stops at the first data row")
        << QPoint(1, 8) << QKeySequence("PgUp") << QPoint(1, 1) << TGridRect{1, 1, 1, 1};
    QTest::newRow("shift+down extends")
        << QPoint(1, 1) << QKeySequence("Shift+Down") << QPoint(1, 2) << TGridRect{1, 1, 1, 2};
    // Row 5, where Shift was first pressed, stays one end of the selection. The current cell is
    // now above it, and the rectangle still has its smaller row on top.
    QTest::newRow("shift+up extends upwards") << QPoint(2, 5) << QKeySequence("Shift+Up, Shift+Up")
                                              << QPoint(2, 3) << TGridRect{2, 3, 2, 5};
    QTest::newRow("shift+right, shift+down make a rectangle")
        << QPoint(1, 2) << QKeySequence("Shift+Right, Shift+Down, Shift+Down") << QPoint(2, 4)
        << TGridRect{1, 2, 2, 4};
    QTest::newRow("shift+end") << QPoint(1, 5) << QKeySequence("Shift+End") << QPoint(3, 5)
                               << TGridRect{1, 5, 3, 5};
    QTest::newRow("shift+ctrl+end")
        << QPoint(2, 3) << QKeySequence("Shift+Ctrl+End") << QPoint(3, 9) << TGridRect{2, 3, 3, 9};
    // The two extending keys lead to row 3. The plain Right goes on from the current cell there
    // and drops the selection to one cell.
    QTest::newRow("a plain key after shift starts again")
        << QPoint(1, 1) << QKeySequence("Shift+Down, Shift+Down, Right") << QPoint(2, 3)
        << TGridRect{2, 3, 2, 3};
}

void TestStringGrid::keysMoveTheCurrentCell() {
    QFETCH(QPoint, start);
    QFETCH(QKeySequence, keys);
    QFETCH(QPoint, current);
    QFETCH(TGridRect, selection);
    grid_->SetRowCount(10);
    QVERIFY(Show());
    // A new current cell is also the whole selection, which the next line checks before any key is
    // sent.
    grid_->SetCurrent(start.x(), start.y());
    QCOMPARE(grid_->Selection(), (TGridRect{start.x(), start.y(), start.x(), start.y()}));
    // A key sequence holds up to four key presses, each with its own modifiers, and they are sent
    // one after the other.
    for (uint i = 0; i < static_cast<uint>(keys.count()); ++i)
        QTest::keyClick(grid_, keys[i].key(), keys[i].keyboardModifiers());
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), current);
    QCOMPARE(grid_->Selection(), selection);
    // All ten rows fit into the view, so no key may scroll it.
    QCOMPARE(grid_->TopRow(), 1);
}

void TestStringGrid::pageDownOnAMillionRows() {
    grid_->SetRowCount(1000000);
    QVERIFY(Show());
    const int page = grid_->VisibleRowCount();
    QCOMPARE(page, kVisibleRows);
    // The current row and the top row move together by a page, both from 1 to 10, and then to 19,
    // where the bar, counting from 0, stands at 18.
    QTest::keyClick(grid_, Qt::Key_PageDown);
    QCOMPARE(grid_->Row(), 1 + page);
    QCOMPARE(grid_->TopRow(), 1 + page);
    QTest::keyClick(grid_, Qt::Key_PageDown);
    QCOMPARE(grid_->Row(), 1 + 2 * page);
    QCOMPARE(grid_->TopRow(), 1 + 2 * page);
    QCOMPARE(grid_->verticalScrollBar()->value(), 2 * page);
    QTest::keyClick(grid_, Qt::Key_PageUp);
    QCOMPARE(grid_->Row(), 1 + page);
    QCOMPARE(grid_->TopRow(), 1 + page);
    // Down past the last visible row scrolls by one row.
    grid_->SetCurrent(1, grid_->TopRow() + page - 1);
    QTest::keyClick(grid_, Qt::Key_Down);
    QCOMPARE(grid_->TopRow(), 2 + page);
    QTest::keyClick(grid_, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid_->Row(), 999999);
    QCOMPARE(grid_->Col(), 3);
    // The last row, 999999, is the ninth in view when row 999991 is at the top, and the bar is at
    // its end.
    QCOMPARE(grid_->TopRow(), 1000000 - page);
    QCOMPARE(grid_->verticalScrollBar()->value(), grid_->verticalScrollBar()->maximum());
    QTest::keyClick(grid_, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid_->Row(), 1);
    QCOMPARE(grid_->TopRow(), 1);
}

// reachesForm is true for keys the grid must not take. Alt+Down is among them, though Down alone
// belongs to the grid.
void TestStringGrid::keysForTheFormAreLeftAlone_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("reachesForm");
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << true;
    QTest::newRow("F2, no editing") << int(Qt::Key_F2) << Qt::KeyboardModifiers() << true;
    QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier)
                              << true;
    QTest::newRow("Down is the grid's") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << false;
    QTest::newRow("End is the grid's") << int(Qt::Key_End) << Qt::KeyboardModifiers() << false;
}

void TestStringGrid::keysForTheFormAreLeftAlone() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, reachesForm);
    grid_->SetRowCount(10);
    QVERIFY(Show());
    // Sent by hand first, because the event is still there afterwards and its accepted flag can be
    // read. The form takes nothing, so an accepted event was taken by the grid.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(grid_, &event);
    QCOMPARE(event.isAccepted(), !reachesForm);
    QCOMPARE(window_->keys.contains(key), reachesForm);

    // The event sent above is already on the list and would hide a key that doesn't arrive the
    // second time.
    window_->keys.clear();
    QTest::keyClick(grid_, static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(window_->keys.contains(key), reachesForm);
    // A key left to the form must not have moved or extended anything in the grid.
    if (reachesForm) {
        QCOMPARE(QPoint(grid_->Col(), grid_->Row()), QPoint(1, 1));
        QCOMPARE(grid_->Selection(), (TGridRect{1, 1, 1, 1}));
    }
}

void TestStringGrid::tabMovesTheFocusOn() {
    QVERIFY(Focus());
    // Tab goes to the next widget instead of the next column, so the current cell stays where it
    // was.
    QTest::keyClick(grid_, Qt::Key_Tab);
    QVERIFY(button_->hasFocus());
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), QPoint(1, 1));
}

// points and shifted run side by side: entry i of the second tells whether Shift is held during
// click i.
void TestStringGrid::clicksSelect_data() {
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<bool>>("shifted");
    QTest::addColumn<QPoint>("current");
    QTest::addColumn<TGridRect>("selection");
    QTest::newRow("a data cell") << QList<QPoint>{Center(2, 3)} << QList<bool>{false}
                                 << QPoint(2, 3) << TGridRect{2, 3, 2, 3};
    // y is 75 + 24 = 99, the line below row 3, which counts as part of that row.
    QTest::newRow("on the line below a cell")
        << QList<QPoint>{QPoint(Center(2, 3).x(), 3 * kPitch + 24)} << QList<bool>{false}
        << QPoint(2, 3) << TGridRect{2, 3, 2, 3};
    QTest::newRow("shift-click selects the rectangle")
        << QList<QPoint>{Center(2, 3), Center(3, 5)} << QList<bool>{false, true} << QPoint(3, 5)
        << TGridRect{2, 3, 3, 5};
    // The first click stays one corner of the rectangle. The current cell is now its upper left
    // corner, and the sides are still told from smaller to larger.
    QTest::newRow("shift-click above and to the left")
        << QList<QPoint>{Center(3, 5), Center(1, 2)} << QList<bool>{false, true} << QPoint(1, 2)
        << TGridRect{1, 2, 3, 5};
    QTest::newRow("a plain click after a shift-click starts again")
        << QList<QPoint>{Center(2, 3), Center(3, 5), Center(1, 4)}
        << QList<bool>{false, true, false} << QPoint(1, 4) << TGridRect{1, 4, 1, 4};
    QTest::newRow("the fixed column changes nothing")
        << QList<QPoint>{Center(2, 3), Center(0, 6)} << QList<bool>{false, false} << QPoint(2, 3)
        << TGridRect{2, 3, 2, 3};
    // Shift is held here, yet a click on a fixed cell doesn't extend the selection either.
    QTest::newRow("the fixed row changes nothing")
        << QList<QPoint>{Center(2, 3), Center(1, 0)} << QList<bool>{false, true} << QPoint(2, 3)
        << TGridRect{2, 3, 2, 3};
    QTest::newRow("right of the last column changes nothing")
        << QList<QPoint>{Center(2, 3), QPoint(480, 62)} << QList<bool>{false, false} << QPoint(2, 3)
        << TGridRect{2, 3, 2, 3};
    // y = 250 would be row 10, and the grid has rows 0 to 7.
    QTest::newRow("below the last row changes nothing")
        << QList<QPoint>{Center(2, 3), QPoint(250, 250)} << QList<bool>{false, false}
        << QPoint(2, 3) << TGridRect{2, 3, 2, 3};
}

void TestStringGrid::clicksSelect() {
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<bool>, shifted);
    QFETCH(QPoint, current);
    QFETCH(TGridRect, selection);
    // Eight rows fit without scrolling, so Center gives the right places for all the clicks.
    grid_->SetRowCount(8);
    QVERIFY(ShowUnfocused());
    for (qsizetype i = 0; i < points.size(); ++i)
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton,
                          shifted[i] ? Qt::ShiftModifier : Qt::NoModifier, points[i]);
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), current);
    QCOMPARE(grid_->Selection(), selection);
}

void TestStringGrid::draggingSelectsAndScrolls() {
    grid_->SetRowCount(1000);
    QVERIFY(Show());
    QWidget* viewport = grid_->viewport();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // A move has no button of its own and only tells which ones are held, while a press or
        // release names the left button.
        QMouseEvent event(type, at, viewport->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, Center(1, 2), Qt::LeftButton);
    send(QEvent::MouseMove, Center(3, 4), Qt::LeftButton);
    QCOMPARE(grid_->Selection(), (TGridRect{1, 2, 3, 4}));
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), QPoint(3, 4));
    // Over the fixed column the selection stops at the first data column.
    send(QEvent::MouseMove, Center(0, 4), Qt::LeftButton);
    QCOMPARE(grid_->Selection(), (TGridRect{1, 2, 1, 4}));
    // Below the view the row under the edge comes into view.
    send(QEvent::MouseMove, QPoint(Center(1, 1).x(), viewport->height() + 10), Qt::LeftButton);
    QCOMPARE(grid_->TopRow(), 2);
    QCOMPARE(grid_->Row(), 1 + kVisibleRows);
    QCOMPARE(grid_->Selection(), (TGridRect{1, 2, 1, 1 + kVisibleRows}));
    // Let go over row 3, far from the current row 10: the release itself must not move the
    // selection.
    send(QEvent::MouseButtonRelease, Center(1, 3), Qt::NoButton);
    // Moving after the release selects nothing more.
    send(QEvent::MouseMove, Center(3, 5), Qt::NoButton);
    QCOMPARE(grid_->Selection(), (TGridRect{1, 2, 1, 1 + kVisibleRows}));
}

void TestStringGrid::shrinkingClampsCurrentCellAndTopRow() {
    grid_->SetRowCount(1000);
    QVERIFY(Show());
    grid_->SetCurrent(3, 900);
    // Row 900 is brought into view as the last of the nine visible rows, so the top is 892.
    QCOMPARE(grid_->TopRow(), 900 - kVisibleRows + 1);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(grid_, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(grid_->Selection(), (TGridRect{3, 900, 3, 905}));
    // Both the current row and the far end of the selection, 900 and 905, are gone. The current
    // cell goes to the last row, 49, in the same column, and the selection shrinks to it.
    grid_->SetRowCount(50);
    QCOMPARE(grid_->Row(), 49);
    QCOMPARE(grid_->Col(), 3);
    QCOMPARE(grid_->Selection(), (TGridRect{3, 49, 3, 49}));
    // The old top row no longer exists, so the view ends with the last row: 50 - 9 = 41, and the
    // bar stands at 40.
    QCOMPARE(grid_->TopRow(), 50 - kVisibleRows);
    QTRY_COMPARE(grid_->verticalScrollBar()->maximum(), 50 - 1 - kVisibleRows);
    QCOMPARE(grid_->verticalScrollBar()->value(), 50 - 1 - kVisibleRows);
    grid_->SetRowCount(2);
    QCOMPARE(grid_->Row(), 1);
    QCOMPARE(grid_->TopRow(), 1);
    QTRY_VERIFY(!grid_->verticalScrollBar()->isVisible());
}

void TestStringGrid::accessibleTableReadsCellsWithRowNumbers() {
    Fill(10);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(grid_);
    QVERIFY(grid);
    QCOMPARE(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table);
    // The fixed row and column count as well: 11 rows of 4 columns make 44 children.
    QCOMPARE(table->rowCount(), 11);
    QCOMPARE(table->columnCount(), 4);
    QCOMPARE(grid->childCount(), 44);

    // Row 5, column 2. The table's row comes first, the other way round from the grid's Cell and
    // CellRect.
    QAccessibleInterface* cell = table->cellAt(5, 2);
    QVERIFY(cell);
    QCOMPARE(cell->role(), QAccessible::Cell);
    // The name is the decoded text of the cell, with the byte 0xB9 as №. The description carries
    // the row number, so a listener knows the place.
    QCOMPARE(cell->text(QAccessible::Name), QString("CD №5"));
    QCOMPARE(cell->text(QAccessible::Description), QString::fromUtf8("Строка 5"));
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    QVERIFY(place);
    QCOMPARE(place->rowIndex(), 5);
    QCOMPARE(place->columnIndex(), 2);
    QCOMPARE(place->table(), grid);
    QCOMPARE(cell->parent(), grid);

    // The cell of the fixed column in the same row serves as its header, so its text is the row
    // number.
    const QList<QAccessibleInterface*> rowHeaders = place->rowHeaderCells();
    QCOMPARE(rowHeaders.size(), 1);
    QCOMPARE(rowHeaders[0]->text(QAccessible::Name), QString("5"));
    QCOMPARE(rowHeaders[0]->role(), QAccessible::RowHeader);
    QCOMPARE(rowHeaders[0]->tableCellInterface()->rowIndex(), 5);
    QCOMPARE(table->rowDescription(5), QString("5"));
    const QList<QAccessibleInterface*> columnHeaders = place->columnHeaderCells();
    QCOMPARE(columnHeaders.size(), 1);
    QCOMPARE(columnHeaders[0]->role(), QAccessible::ColumnHeader);
    QCOMPARE(columnHeaders[0]->tableCellInterface()->columnIndex(), 2);

    // Children are the cells row by row, and asking again gives the same interface.
    QCOMPARE(grid->indexOfChild(cell), 5 * 4 + 2);
    QCOMPARE(grid->child(5 * 4 + 2), cell);
    QCOMPARE(table->cellAt(5, 2), cell);
    // One past the last row, one past the last column, a negative row and child 44 are all
    // answered with null.
    QVERIFY(!table->cellAt(11, 1));
    QVERIFY(!table->cellAt(1, 4));
    QVERIFY(!table->cellAt(-1, 0));
    QVERIFY(!grid->child(44));
}

void TestStringGrid::accessibleCellTextIsDecoded_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("CD-R") << QString("CD-R");
    QTest::newRow("Cyrillic") << QByteArray("\xC4\xE8\xF1\xEA \xB9 1") << QString("Диск № 1");
    // This byte has no letter in the code page. It becomes the character with the same number
    // instead of being lost or replaced.
    QTest::newRow("0x98 stays a character of its own")
        << QByteArray("\x98") << QString(QChar(0x98));
    QTest::newRow("long") << QByteArray(300, '\xFF') << QString(300, QChar(0x044F));
}

void TestStringGrid::accessibleCellTextIsDecoded() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    grid_->SetRowCount(4);
    grid_->SetCell(1, 3,
                   std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    QAccessibleInterface* cell =
        QAccessible::queryAccessibleInterface(grid_)->tableInterface()->cellAt(3, 1);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), text);
    QCOMPARE(cell->text(QAccessible::Description), QString::fromUtf8("Строка 3"));
}

void TestStringGrid::accessibleSelectionFollowsTheGrid() {
    grid_->SetRowCount(10);
    QVERIFY(Focus());
    // Selects column 1 in rows 1 and 2 and makes row 2 current. The cells are then expected from
    // top to bottom.
    QTest::keyClick(grid_, Qt::Key_Down, Qt::ShiftModifier);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(grid_);
    QAccessibleTableInterface* table = grid->tableInterface();
    QCOMPARE(table->selectedCellCount(), 2);
    const QList<QAccessibleInterface*> selected = table->selectedCells();
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected[0], table->cellAt(1, 1));
    QCOMPARE(selected[1], table->cellAt(2, 1));
    QVERIFY(table->cellAt(1, 1)->state().selected);
    QVERIFY(table->cellAt(2, 1)->tableCellInterface()->isSelected());
    QVERIFY(!table->cellAt(3, 1)->state().selected);
    QVERIFY(!table->cellAt(1, 2)->state().selected);
    // Of the two selected cells only the current one has the focus, and it is also the grid's
    // focusChild.
    QVERIFY(table->cellAt(2, 1)->state().focused);
    QVERIFY(!table->cellAt(1, 1)->state().focused);
    QCOMPARE(grid->focusChild(), table->cellAt(2, 1));
    QVERIFY(table->cellAt(2, 1)->state().readOnly);
    // Two cells in one column don't make a whole row, since columns 2 and 3 are missing.
    QCOMPARE(table->selectedRowCount(), 0);

    // Shift+End and Shift+Ctrl+End take whole rows, then whole columns.
    QTest::keyClick(grid_, Qt::Key_End, Qt::ShiftModifier);
    // Columns 1 to 3 are now selected in rows 1 and 2. A row counts as whole without its fixed
    // cell, while no column is whole, as rows 3 to 9 are missing.
    QCOMPARE(table->selectedRowCount(), 2);
    QCOMPARE(table->selectedRows(), (QList<int>{1, 2}));
    QVERIFY(table->isRowSelected(2));
    QVERIFY(!table->isRowSelected(3));
    QCOMPARE(table->selectedColumnCount(), 0);
    QTest::keyClick(grid_, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    // Rows 1 to 9 are selected now, which makes the three data columns whole. The fixed column
    // never belongs to the selection.
    QCOMPARE(table->selectedColumnCount(), 3);
    QCOMPARE(table->selectedColumns(), (QList<int>{1, 2, 3}));
    QVERIFY(!table->isColumnSelected(0));
}

void TestStringGrid::accessibleCellsOfDroppedRowsGo() {
    Fill(10);
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(grid_)->tableInterface();
    // Ids are kept instead of pointers, because an interface may be deleted with its row, while
    // its id can still be looked up.
    const QAccessible::Id kept = QAccessible::uniqueId(table->cellAt(1, 1));
    const QAccessible::Id dropped = QAccessible::uniqueId(table->cellAt(8, 2));
    grid_->SetRowCount(3);
    QCOMPARE(table->rowCount(), 3);
    QVERIFY(!table->cellAt(8, 2));
    // A cell that stays must keep its id, or a screen reader would lose its place. The id of the
    // dropped cell must lead to nothing.
    QCOMPARE(QAccessible::uniqueId(table->cellAt(1, 1)), kept);
    QVERIFY(!QAccessible::accessibleInterface(dropped));
    // The row comes back empty, and so does what a screen reader hears.
    grid_->SetRowCount(10);
    QCOMPARE(table->cellAt(8, 2)->text(QAccessible::Name), QString());
}

// Every scrollable cell is selected and the current cell stays where it is; Shift and a key go
// on from it.
void TestStringGrid::selectAllKeepsTheCurrentCell() {
    // A separate grid that is never shown. Its fixed row and column come from its own defaults, so
    // the cells that scroll start at 1, 1.
    vcl::TStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(1001);
    grid.SetCurrent(2, 500);
    grid.SelectAll();
    QCOMPARE(grid.Selection(), (vcl::TGridRect{1, 1, 3, 1000}));
    QCOMPARE(grid.Col(), 2);
    QCOMPARE(grid.Row(), 500);
    // The new selection starts at the current cell, row 500, and not at a corner of the selected
    // whole.
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(grid.Selection(), (vcl::TGridRect{2, 500, 2, 501}));
    // A click alone selects the one cell again.
    grid.SelectAll();
    grid.SetCurrent(1, 3);
    QCOMPARE(grid.Selection(), (vcl::TGridRect{1, 3, 1, 3}));
}

// Makes an application object, which widgets, the focus and the event loop need. The moc file
// below belongs to the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
