// The memo: its lines live in the compact list, and only a shown memo puts them into a
// document.

#include "vcl/Memo.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

class MemoTest : public QObject {
    Q_OBJECT

private slots:
    void storedLinesText();
    void hiddenMemoBuildsNoDocument();
    void shownMemoShowsItsLines();
};

void MemoTest::storedLinesText() {
    vcl::TMemo memo;
    // As the compiled form description sets it.
    QVERIFY(memo.setProperty("LinesText", QStringLiteral("Memo1")));
    QCOMPARE(memo.Lines().Count(), std::size_t(1));
    QCOMPARE(memo.Lines().Get(0), std::string_view("Memo1"));

    memo.SetLinesText(QString::fromUtf8("Имя\nДиск\n"));
    QCOMPARE(memo.Lines().Count(), std::size_t(2));
    QCOMPARE(memo.Lines().Get(0), std::string_view("\xC8\xEC\xFF"));
    QCOMPARE(memo.LinesText(), QString::fromUtf8("Имя\nДиск\n"));
}

void MemoTest::hiddenMemoBuildsNoDocument() {
    // Like the delete window's scratch list: in a shown window, but hidden itself.
    QWidget window;
    auto* memo = new vcl::TMemo(&window);
    memo->setVisible(false);
    memo->SetLinesText("Memo1");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (int i = 0; i < 100000; ++i)
        memo->Lines().Add("a line");
    QCOMPARE(memo->Lines().Count(), std::size_t(100001));
    QVERIFY(memo->document()->isEmpty());
    QCOMPARE(memo->document()->blockCount(), 1);
}

void MemoTest::shownMemoShowsItsLines() {
    vcl::TMemo memo;
    memo.Lines().Add("first");
    memo.Lines().Add("\xC4\xE8\xF1\xEA");
    memo.Lines().Add("");
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    QCOMPARE(memo.document()->blockCount(), 3);
    QCOMPARE(memo.toPlainText(), QString::fromUtf8("first\nДиск\n"));
}

QTEST_MAIN(MemoTest)
#include "tst_memo.moc"
