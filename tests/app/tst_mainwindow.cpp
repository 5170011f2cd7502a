// The main window: start-up, the grid filled and numbered from data.txt, the layout, the
// failures shown while it is created, and the end of the program.

#include "support/AppFixture.h"

#include "RecordGrid.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include "textfile/TextFile.h"

#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/Colors.h"
#include "vcl/grid/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <string>
#include <vector>

// Runs the main window against a real data file. Each test makes its own AppFixture, writes
// data.txt or puts an obstacle in its place where needed, and calls CreateForms, which reads the
// file into the grid; so the file has to be ready before that call. The checks then go through the
// global Form1, Form2 and Form3 and the widgets they own. Tests that need painting, geometry,
// focus or input also show Form1 first.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartCreatesAnEmptyFile();
    // Qt Test pairs the slots by name: the one ending in _data runs first, and its partner then
    // runs once for each row it added.
    void entriesAreShownNumbered_data();
    void entriesAreShownNumbered();
    void largeFileIsShownAsReadLineByLine_data();
    void largeFileIsShownAsReadLineByLine();
    void layout_data();
    void layout();
    void tabOrderAndFirstFocus();
    void colours();
    void buttonsHaveTheirKinds();
    void failureWhileCreatingIsShownFirst_data();
    void failureWhileCreatingIsShownFirst();
    void escapeAndExitEndTheProgram_data();
    void escapeAndExitEndTheProgram();
    void addAndDeleteWindowsStartHidden();
};

void MainWindowTest::firstStartCreatesAnEmptyFile() {
    AppFixture app;
    QVERIFY(!QFile::exists(app.Path()));
    app.CreateForms();

    QFileInfo data(app.Path());
    QVERIFY(data.exists());
    QCOMPARE(data.size(), 0);
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // RowCount includes the title row 0, so an empty file still shows one row. That row is
    // numbered 1 and its three texts are blank.
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.Cell(0, 1), std::string("1"));
    for (int col = 1; col <= 3; ++col)
        QCOMPARE(grid.Cell(col, 1), std::string());
    QCOMPARE(grid.Cell(0, 0), std::string());
}

using Rows = QList<QStringList>;

void MainWindowTest::entriesAreShownNumbered_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("one entry") << QByteArray("A\r\nB\r\nC\r\n") << Rows{{"A", "B", "C"}};
    QTest::newRow("empty texts") << QByteArray("\r\n\r\n\r\n") << Rows{{"", "", ""}};
    // The file holds one byte for each Cyrillic letter: C8 EC FF are the three letters of the
    // first text.
    QTest::newRow("Cyrillic in the code page")
        << QByteArray("\xC8\xEC\xFF\r\n\xC4\xE8\xF1\xEA\r\n01.02.2003\r\n")
        << Rows{{QString::fromUtf8("Имя"), QString::fromUtf8("Диск"), "01.02.2003"}};
    // Seven lines ended by a bare LF make three entries: two full ones, and "g" with its two
    // absent texts shown blank.
    QTest::newRow("seven lines") << QByteArray("a\nb\nc\nd\ne\nf\ng\n")
                                 << Rows{{"a", "b", "c"}, {"d", "e", "f"}, {"g", "", ""}};
    QTest::newRow("no final line end")
        << QByteArray("a\r\nb\r\nc\r\nd") << Rows{{"a", "b", "c"}, {"d", "", ""}};
    // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
    // and the "d" would become part of it.
    QTest::newRow("Ctrl-Z ends the data") << QByteArray("a\r\nb\r\nc\r\n\x1A"
                                                        "d\r\ne\r\nf\r\n")
                                          << Rows{{"a", "b", "c"}};
}

void MainWindowTest::entriesAreShownNumbered() {
    QFETCH(QByteArray, file);
    QFETCH(Rows, rows);
    AppFixture app;
    app.WriteData(file);
    app.CreateForms();

    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    QCOMPARE(grid.RowCount(), static_cast<int>(rows.size()) + 1);
    for (int r = 1; r <= rows.size(); ++r) {
        // Row and column 0 are the titles, so the expected lists are one behind: cell (3, 2) is
        // compared with rows[1][2].
        QCOMPARE(grid.Cell(0, r), std::to_string(r));
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(grid.Cell(c, r), Bytes(rows[r - 1][c - 1]));
    }
    // Showing the file must not rewrite it: no line end is added to an unfinished last line, and
    // what follows Ctrl-Z stays in place.
    QCOMPARE(QFile(app.Path()).size(), file.size());
}

// A file large enough to be read on several threads, or read at once and filled in parts on
// several, with lines of every kind, shows the cells that reading it one line at a time gives,
// and is read again the same after an add.
void MainWindowTest::largeFileIsShownAsReadLineByLine_data() {
    // "end" is the tail put after the generated entries; "size" is the least number of bytes
    // generated before it.
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<int>("size");
    // One such piece is 100073 bytes, with a lone CR in the middle, far from any CR LF.
    const QByteArray longLine = QByteArray(100000, 'x') + "\r" + QByteArray(70, 'y') + "\r\n";
    // The sizes are 3145728 and 716800 bytes. The 2 MiB limit below only picks the row's name; it
    // sets nothing in the program.
    for (const int size : {3 << 20, 700 << 10}) {
        const QByteArray name = size > (2 << 20) ? "in parts, " : "at once, ";
        // The return type has to be spelled out as a reference: plain auto would ask for a copy of
        // QTestData, while << must fill the registered row itself.
        const auto row = [&name](const char* what) -> QTestData& {
            return QTest::newRow((name + what).constData());
        };
        row("incomplete last entry") << QByteArray("last\r\nbut one") << size;
        row("Ctrl-Z ends the data") << QByteArray("\x1A"
                                                  "after\r\nthe end\r\n")
                                    << size;
        row("no final line end") << QByteArray("a\r\nb\r\nc") << size;
        row("lone CR at the end") << QByteArray("a\r\nb\r\nc\r") << size;
        row("lines longer than a part") << longLine + "\r\n" + longLine + longLine + "d" << size;
    }
}

void MainWindowTest::largeFileIsShownAsReadLineByLine() {
    QFETCH(QByteArray, end);
    QFETCH(int, size);
    QByteArray file;
    // Each pass adds one entry of three lines. The divisors 5, 7, 11 and 13 share no factor, so
    // the variants fall together in changing combinations. For i = 0 the name ends in a bare LF,
    // the second line is "DVD", a lone CR and "0", and the third is empty.
    for (int i = 0; file.size() < size; ++i) {
        const QByteArray number = QByteArray::number(i);
        file += (i % 5 == 0 ? "Фильм " : "Film ") + number + (i % 7 == 0 ? "\n" : "\r\n");
        file += (i % 11 == 0 ? "DVD\r" + number : "CD-" + number) + "\r\n";
        file += (i % 13 == 0 ? QByteArray("") : QByteArray(i % 90, 'x')) + "\r\n";
    }
    file += end;
    AppFixture app;
    app.WriteData(file);
    // The reference: one line at a time, three to an entry.
    std::vector<std::string> lines;
    {
        textfile::TextFile reader(app.Path().toStdString());
        QCOMPARE(reader.Reset(), 0);
        textfile::AnsiString line;
        // Eof is asked only between entries, so a short last entry is still read three times and
        // the number of lines stays a multiple of three. Four lines in the file give six here.
        while (!reader.Eof())
            for (int i = 0; i < 3; ++i) {
                reader.ReadLn(line);
                lines.push_back(line);
            }
        // Closed before the forms are created, so that the program does not meet this reader's
        // open file.
        reader.Close();
    }
    app.CreateForms();
    // Round 0 checks the grid as start-up filled it; round 1 checks what RefillGrid and NumberRows
    // made of it at the end of round 0.
    for (int round = 0; round < 2; ++round) {
        const vcl::TStringGrid& grid = *Form1->StringGrid1;
        QCOMPARE(grid.RowCount(), static_cast<int>(lines.size() / 3) + 1);
        for (int row = 1; row < grid.RowCount(); ++row) {
            if (grid.Cell(0, row) != std::to_string(row))
                QFAIL(qPrintable(QString("the number of row %1").arg(row)));
            // The lines lie in one flat list, three to a row: row 2, column 3 is index (2 - 1) * 3
            // + 3 - 1 = 5.
            for (int col = 1; col <= 3; ++col)
                if (grid.Cell(col, row) != lines[static_cast<std::size_t>((row - 1) * 3 + col - 1)])
                    QFAIL(qPrintable(QString("cell %1, %2").arg(col).arg(row)));
        }
        // Filled again into the same grid, as after any change.
        RefillGrid(*Form1->StringGrid1, true);
        NumberRows(*Form1->StringGrid1);
    }
}

void MainWindowTest::layout_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("bounds");

    // The image covers the whole 689 by 289 window. The buttons are 32 pixels apart, and the last
    // one ends level with the grid, at 248 + 25 = 8 + 265 = 273.
    QTest::newRow("Image1") << "Image1" << QRect(0, 0, 689, 289);
    QTest::newRow("StringGrid1") << "StringGrid1" << QRect(8, 8, 497, 265);
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(512, 184, 169, 25);
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(512, 216, 169, 25);
    QTest::newRow("BitBtn3") << "BitBtn3" << QRect(512, 248, 169, 25);
}

void MainWindowTest::layout() {
    QFETCH(QString, control);
    QFETCH(QRect, bounds);
    AppFixture app;
    app.CreateForms();
    Form1->Show();

    // The lookup goes by object name, so the names in the rows must match those the form gives its
    // controls; an unknown name gives null.
    auto* widget = Form1->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), bounds);
    QCOMPARE(Form1->size(), QSize(689, 289));
    QVERIFY(Form1->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
}

void MainWindowTest::tabOrderAndFirstFocus() {
    AppFixture app;
    app.CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    // Focus arrives through the event loop, so it is waited for. The cast gives both sides the
    // same type, which the comparison needs.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->StringGrid1));
    const QList<QWidget*> expected{Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3,
                                   Form1->StringGrid1};
    // Each Tab goes to whatever holds the focus now, so the list is walked as a chain; its last
    // step shows that the order wraps back to the grid.
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void MainWindowTest::colours() {
    AppFixture app;
    app.WriteData("A\r\nB\r\nC\r\n");
    app.CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    QCOMPARE(Form1->Color(), vcl::clBackground);
    QCOMPARE(Form1->StringGrid1->Color(), vcl::clSilver);
    QCOMPARE(Form1->StringGrid1->FixedColor(), vcl::clMedGray);

    const QImage shot = Form1->grab().toImage();
    // Right of the grid, above the buttons: nothing but the window's own colour.
    QCOMPARE(shot.pixelColor(600, 100), vcl::ColorToRGB(vcl::clBackground));
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // CellRect counts from the grid's viewport, while the picture counts from the form. The origin
    // adds the viewport's offset in the grid and the grid's place in the form.
    const QPoint origin = grid.mapTo(Form1, grid.viewport()->pos());
    const QRect fixedCell = grid.CellRect(0, 1).translated(origin);
    const QRect dataCell = grid.CellRect(3, 1).translated(origin);
    // Sampled two pixels inside the lower right corner, to stay off the cell's edge.
    QCOMPARE(shot.pixelColor(fixedCell.right() - 2, fixedCell.bottom() - 2),
             vcl::ColorToRGB(vcl::clMedGray));
    QCOMPARE(shot.pixelColor(dataCell.right() - 2, dataCell.bottom() - 2),
             vcl::ColorToRGB(vcl::clSilver));
}

void MainWindowTest::buttonsHaveTheirKinds() {
    AppFixture app;
    app.CreateForms();
    QCOMPARE(Form1->BitBtn1->Kind(), vcl::TBitBtn::bkAll);
    QCOMPARE(Form1->BitBtn2->Kind(), vcl::TBitBtn::bkAbort);
    QCOMPARE(Form1->BitBtn3->Kind(), vcl::TBitBtn::bkNo);
    QCOMPARE(Form1->BitBtn1->text(), QString::fromUtf8("Добавить"));
    QCOMPARE(Form1->BitBtn2->text(), QString::fromUtf8("Удалить"));
    QCOMPARE(Form1->BitBtn3->text(), QString::fromUtf8("Выход"));
    // As the cancel button, BitBtn3 is what Escape presses; with no default button set, Enter has
    // no such target.
    QCOMPARE(Form1->CancelButton(), Form1->BitBtn3);
    QCOMPARE(Form1->DefaultButton(), nullptr);
}

void MainWindowTest::failureWhileCreatingIsShownFirst_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("message");

    QTest::newRow("a directory named data.txt") << "directory"
                                                << "File access denied.";
    QTest::newRow("held by another process") << "lock"
                                             << "I/O error 32.";
}

void MainWindowTest::failureWhileCreatingIsShownFirst() {
    QFETCH(QString, obstacle);
    QFETCH(QString, message);
    AppFixture app;
    // Declared outside the branch so that the lock lasts through start-up and the checks. It is
    // destroyed before the fixture, which was made earlier.
    std::unique_ptr<ForeignLock> lock;
    if (obstacle == "directory") {
        QVERIFY(QDir().mkdir(app.Path()));
    } else {
        app.WriteData("A\r\nB\r\nC\r\n");
        lock = std::make_unique<ForeignLock>(app.Path());
    }

    // The catcher has to exist before CreateForms, since the box comes up while the forms are
    // being created.
    MessageBoxCatcher boxes;
    app.CreateForms();
    QTRY_COMPARE(boxes.Texts(), QStringList{message});
    QCOMPARE(boxes.Captions(), QStringList{ProgramTitle()});
    QVERIFY(!boxes.WindowVisibleDuringBox());

    // Start-up went on: every window exists, and the grid was left unnumbered.
    QVERIFY(Form1 && Form2 && Form3);
    QCOMPARE(vcl::Application->MainForm(), Form1);
    QCOMPARE(Form1->StringGrid1->RowCount(), 2);
    // RowCount is 2 after an empty first start as well; the blank number cell, instead of "1",
    // tells a failed read apart.
    QCOMPARE(Form1->StringGrid1->Cell(0, 1), std::string());
}

void MainWindowTest::escapeAndExitEndTheProgram_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("Выход") << false;
}

void MainWindowTest::escapeAndExitEndTheProgram() {
    QFETCH(bool, escape);
    AppFixture app;
    app.CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Checked before the input, so that the key or click is what ends the program.
    QVERIFY(!vcl::Application->Terminated());

    if (escape)
        QTest::keyClick(Form1->StringGrid1, Qt::Key_Escape);
    else
        QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
    QVERIFY(vcl::Application->Terminated());
}

void MainWindowTest::addAndDeleteWindowsStartHidden() {
    AppFixture app;
    app.CreateForms();
    // CreateForms has made both windows by now, so the pointers are valid although nothing is
    // shown.
    QVERIFY(!Form2->isVisible());
    QVERIFY(!Form3->isVisible());
}

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
