// The command line: what it asks for, and the folder it names made the current one, or the
// refusal of what is no folder, with nothing created anywhere.

#include "vcl/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TAction = vcl::TCommandLine::TAction;

namespace {

// Passed to every TCommandLine here as the data file's name. The rows and the folders made in init
// spell it out as "data.txt", so a change here has to be made there too.
const QString kDataFile = QStringLiteral("data.txt");

// Every name below root with its kind, so that a test sees anything made or removed.
QStringList Tree(const QString& root) {
    QStringList names;
    // Hidden and System widen the listing to entries a plain one leaves out, so a stray dot file
    // counts as a change too.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The slash tells a folder from a file, so one replaced by the other under the same name
        // still changes the list.
        names << QDir(root).relativeFilePath(it.filePath()) +
                     (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    // QDirIterator promises no order, and the lists are compared before and after, so they have to
    // be sorted.
    names.sort();
    return names;
}

// A folder name of 60 characters; five of them in a row pass Windows' MAX_PATH of 260.
QString LongName(QChar letter) {
    return QString(60, letter);
}

} // namespace

// The current folder belongs to the whole process, so each test must put it back. QtTest runs init
// and cleanup around every data row, which gives each row a new scratch root and lets a row add
// folders without disturbing the next.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsTheArguments_data();
    void readsTheArguments();
    void helpTellsTheArgumentAndOptions();

    void entersTheFolder_data();
    void entersTheFolder();
    void refusesWhatIsNoFolder_data();
    void refusesWhatIsNoFolder();
    void noArgumentLeavesTheCurrentFolder();

private:
    // The scratch root: the folder the program starts in ("start"), a folder with a data file,
    // one without, a plain file, a folder named as the data file.
    std::unique_ptr<QTemporaryDir> root_;
    // The canonical path of "start"; a test compares it with the canonical path of the current
    // folder to show that nothing moved.
    QString started_;
    // The folder that was current before init, restored by cleanup.
    QString previous_;
};

void CommandLineTest::initTestCase() {
    // The --version rows look for this number in the text.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8"));
}

void CommandLineTest::init() {
    previous_ = QDir::currentPath();
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    const QDir root(root_->path());
    // "empty" gets no data file, and "named/data.txt" is a folder although it bears the data
    // file's name. The rows of entersTheFolder rely on both.
    for (const char* folder : {"start", "films", "empty", "named/data.txt"})
        QVERIFY(root.mkpath(QString::fromUtf8(folder)));
    QFile data(root.filePath(QStringLiteral("films/data.txt")));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write("Name\r\nDisk\r\n01.02.2003\r\n");
    data.close();
    QFile notes(root.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    // Resolved because the temporary path may run through a symbolic link. It has to come after
    // mkpath, as canonicalFilePath gives an empty string for a path that does not exist.
    started_ = QFileInfo(root.filePath(QStringLiteral("start"))).canonicalFilePath();
    QVERIFY(QDir::setCurrent(started_));
}

void CommandLineTest::cleanup() {
    // Left before the scratch root is deleted: Windows does not remove a folder that is a
    // process's current one, and elsewhere the process would be left in a folder that is gone.
    QDir::setCurrent(previous_);
    root_.reset();
}

void CommandLineTest::readsTheArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TAction>("action");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("said"); // a part of Text

    // Null stands for no argument given, as against "" for one given but empty.
    const QString null;
    QTest::newRow("none") << QStringList{} << TAction::Start << 0 << null << QString();
    QTest::newRow("a folder") << QStringList{"/home/u/Фильмы и музыка"} << TAction::Start << 0
                              << QString::fromUtf8("/home/u/Фильмы и музыка") << QString();
    // From "start" this path leads nowhere, yet the action is Start: whether the folder exists is
    // left to EnterFolder.
    QTest::newRow("a data file") << QStringList{"films/data.txt"} << TAction::Start << 0
                                 << "films/data.txt" << QString();
    QTest::newRow("an empty argument") << QStringList{""} << TAction::Start << 0 << "" << QString();
    QTest::newRow("a folder named as an option, after --")
        << QStringList{"--", "-films"} << TAction::Start << 0 << "-films" << QString();
    QTest::newRow("--help") << QStringList{"--help"} << TAction::Help << 0 << null << "[folder]";
    QTest::newRow("-h") << QStringList{"-h"} << TAction::Help << 0 << null << "[folder]";
    QTest::newRow("--help with a folder")
        << QStringList{"films", "--help"} << TAction::Help << 0 << "films"
        << "[folder]";
    QTest::newRow("--version") << QStringList{"--version"} << TAction::Version << 0 << null
                               << "kartoteka 9.8\n";
    QTest::newRow("-v") << QStringList{"-v"} << TAction::Version << 0 << null << " 9.8\n";
    QTest::newRow("an unknown option")
        << QStringList{"--bogus"} << TAction::Wrong << 2 << null << "'bogus'";
    QTest::newRow("an unknown short option")
        << QStringList{"-x", "films"} << TAction::Wrong << 2 << null << "'x'";
    // Not taken as -h and -v: the whole "hv" is read as one unknown option.
    QTest::newRow("short options run together")
        << QStringList{"-hv"} << TAction::Wrong << 2 << null << "'hv'";
    QTest::newRow("a value to --version")
        << QStringList{"--version=2"} << TAction::Wrong << 2 << null << "--version";
    QTest::newRow("two folders") << QStringList{"films", "empty"} << TAction::Wrong << 2 << null
                                 << "2 arguments";
    // "-platform" takes the next word as its value and "-reverse" takes none, so one argument is
    // left. Were "offscreen" counted, there would be two and the line would be refused.
    QTest::newRow("Qt's own options") << QStringList{"-platform", "offscreen", "films", "-reverse"}
                                      << TAction::Start << 0 << "films" << QString();
    // The value is joined on with "=", so the word after it must remain the folder.
    QTest::newRow("Qt's own options with =")
        << QStringList{"--style=fusion", "films"} << TAction::Start << 0 << "films" << QString();
    QTest::newRow("three folders")
        << QStringList{"a", "b", "c"} << TAction::Wrong << 2 << null << "3 arguments";
}

void CommandLineTest::readsTheArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(TAction, action);
    QFETCH(int, exitCode);
    QFETCH(QString, argument);
    QFETCH(QString, said);

    // The first element is the program's own path, as in argv; the rows hold just what follows it.
    arguments.prepend(QStringLiteral("/usr/bin/kartoteka"));
    const vcl::TCommandLine line(arguments, kDataFile);
    QCOMPARE(line.Action(), action);
    QCOMPARE(line.ExitCode(), exitCode);
    // Start has nothing to print, so Text must be empty. The argument column is compared for these
    // rows alone.
    if (action == TAction::Start) {
        QCOMPARE(line.Argument(), argument);
        // Comparing the strings is not enough, since a null QString equals an empty one. This
        // tells the row "none" from "an empty argument".
        QCOMPARE(line.Argument().isNull(), argument.isNull());
        QVERIFY(line.Text().isEmpty());
        return;
    }
    QVERIFY2(line.Text().contains(said), qPrintable(line.Text()));
    QVERIFY(line.Text().endsWith(QLatin1Char('\n')));
    if (action == TAction::Wrong) {
        // Short: what is wrong, and where to read more.
        QCOMPARE(line.Text().count(QLatin1Char('\n')), 2);
        QVERIFY(line.Text().contains(QStringLiteral("--help")));
    }
}

void CommandLineTest::helpTellsTheArgumentAndOptions() {
    const vcl::TCommandLine line({QStringLiteral("kartoteka"), QStringLiteral("--help")},
                                 kDataFile);
    const QString& help = line.Text();
    // The last part is the name handed in as kDataFile, which the help must mention.
    for (const char* part : {"Usage:", "[options] [folder]", "--help", "--version", "data.txt"})
        QVERIFY2(help.contains(QString::fromUtf8(part)), qPrintable(help));
}

void CommandLineTest::entersTheFolder_data() {
    QTest::addColumn<QString>("argument"); // below the scratch root, or relative to "start"
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("folder"); // the current one afterwards, below the root

    QTest::newRow("a folder") << "films" << true << "films";
    QTest::newRow("a folder, relative") << "../films" << false << "films";
    QTest::newRow("a folder, with a separator after it") << "films/" << true << "films";
    QTest::newRow("the folder itself") << "." << false << "start";
    QTest::newRow("its data file") << "films/data.txt" << true << "films";
    QTest::newRow("its data file, relative") << "../films/data.txt" << false << "films";
    // Accepted by its name alone: "empty" holds no such file, and the folder in front of the name
    // is entered.
    QTest::newRow("a data file not there yet") << "empty/data.txt" << true << "empty";
    // Here the path is itself a folder, so it is entered as it stands instead of "named" above it.
    QTest::newRow("a folder named as the data file")
        << "named/data.txt" << true << "named/data.txt";
#ifdef Q_OS_WIN
    QTest::newRow("a data file in capitals") << "films/DATA.TXT" << true << "films";
    QTest::newRow("with backslashes") << "..\\films\\data.txt" << false << "films";
#endif
    QTest::newRow("a name with spaces and Cyrillic")
        << QString::fromUtf8("Фильмы и музыка") << true << QString::fromUtf8("Фильмы и музыка");
    // Five names of 60 characters and four separators make 304, before the root's own path is
    // added.
    const QString deep =
        QStringList{LongName('a'), LongName('b'), LongName('c'), LongName('d'), LongName('e')}.join(
            QLatin1Char('/'));
    QTest::newRow("longer than 260 characters") << deep << true << deep;
    QTest::newRow("longer than 260 characters, its data file")
        << deep + QStringLiteral("/data.txt") << true << deep;
}

void CommandLineTest::entersTheFolder() {
    QFETCH(QString, argument);
    QFETCH(bool, absolute);
    QFETCH(QString, folder);

    const QDir root(root_->path());
    const QString target = root.filePath(folder);
    // init has made the plain folders; the Cyrillic and the long ones are made here, and a system
    // that cannot make them skips the row.
    if (!QFileInfo(target).isDir() && !root.mkpath(folder))
        QSKIP("The system cannot give a folder this name here (wine without ru_RU.UTF-8).");
    // Only the target holds this file: the current folder is the target, by whatever name.
    const QString marker = QStringLiteral("target-marker");
    QFile marking(target + QLatin1Char('/') + marker);
    QVERIFY(marking.open(QIODevice::WriteOnly));
    marking.close();
    // Taken after the marker is written, so that the marker does not count as something
    // EnterFolder made.
    const QStringList before = Tree(root_->path());
    const vcl::TCommandLine line(
        {QStringLiteral("kartoteka"), absolute ? root.filePath(argument) : argument}, kDataFile);
    QCOMPARE(line.Action(), TAction::Start);

    // An empty string means the folder was entered; a refusal returns its message.
    QCOMPARE(line.EnterFolder(), QString());
    // A relative name, looked up in the current folder, so it is found whichever spelling of the
    // path the system reports.
    QVERIFY2(QFileInfo::exists(marker), qPrintable(QDir::currentPath()));
#ifndef Q_OS_WIN
    QCOMPARE(QDir::currentPath(), QFileInfo(target).canonicalFilePath());
#endif
#ifdef Q_OS_WIN
    // Windows takes no current folder of MAX_PATH characters: a longer one is its short name.
    QVERIFY2(QDir::currentPath().size() + 1 < 260, qPrintable(QDir::currentPath()));
#endif
    // The catalogue is reached by its plain name now, as in a start there.
    QFile data(kDataFile);
    // Both answers occur: "films" has the file, while "empty" and "named/data.txt" have none
    // inside them.
    QCOMPARE(data.exists(), QFileInfo::exists(target + QStringLiteral("/data.txt")));
    QCOMPARE(Tree(root_->path()), before);
}

void CommandLineTest::refusesWhatIsNoFolder_data() {
    QTest::addColumn<QString>("argument"); // below the scratch root, unless absolute
    QTest::addColumn<QString>("said");     // the box's text, %1 the root

    QTest::newRow("no such folder")
        << "missing" << QString::fromUtf8("Папка «%1/missing» не найдена");
    // The data file's name is taken off first, so the message ("not found") names the folder
    // "missing" and not the file.
    QTest::newRow("the data file of no such folder")
        << "missing/data.txt" << QString::fromUtf8("Папка «%1/missing» не найдена");
    QTest::newRow("deeper in no such folder")
        << "missing/deeper" << QString::fromUtf8("Папка «%1/missing/deeper» не найдена");
    QTest::newRow("a file other than the data file")
        << "notes.txt" << QString::fromUtf8("«%1/notes.txt» — не папка и не файл data.txt");
    // With "data.txt" taken off, "notes.txt" is left, which exists but is a file. The message
    // therefore says just "not a folder", without the mention of the data file in the row above.
    QTest::newRow("a data file in a file")
        << "notes.txt/data.txt" << QString::fromUtf8("«%1/notes.txt» — не папка");
#ifndef Q_OS_WIN
    // Case counts here, so "DATA.TXT" is not the data file's name and the whole path is looked for
    // as a folder.
    QTest::newRow("a data file in capitals")
        << "films/DATA.TXT" << QString::fromUtf8("Папка «%1/films/DATA.TXT» не найдена");
    QTest::newRow("a device") << "/dev/null" << QString::fromUtf8("«/dev/null» — не папка");
#endif
    QTest::newRow("an empty argument") << "" << QString::fromUtf8("Папка «» не найдена");
}

void CommandLineTest::refusesWhatIsNoFolder() {
    QFETCH(QString, argument);
    QFETCH(QString, said);

    const QDir root(root_->path());
    const QStringList before = Tree(root_->path());
    // An absolute argument is used as it is. An empty one must stay empty: joined to the root it
    // would name the root itself, a folder that could be entered.
    const bool given = !argument.isEmpty() && !QDir::isAbsolutePath(argument);
    const vcl::TCommandLine line(
        {QStringLiteral("kartoteka"), given ? root.filePath(argument) : argument}, kDataFile);
    QCOMPARE(line.Action(), TAction::Start);

    // arg warns when a text has no %1, as in the rows for the device and the empty argument. The
    // separators are made native because the message shows them so, with backslashes on Windows.
    const QString expected = QDir::toNativeSeparators(
        said.contains(QStringLiteral("%1")) ? said.arg(root_->path()) : said);
    QCOMPARE(line.EnterFolder(), expected);
    // A refusal must leave the process where it was, and the tree below the root as it was.
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), started_);
    QCOMPARE(Tree(root_->path()), before);
}

void CommandLineTest::noArgumentLeavesTheCurrentFolder() {
    const QStringList before = Tree(root_->path());
    const vcl::TCommandLine line({QStringLiteral("kartoteka")}, kDataFile);
    // With no argument EnterFolder still succeeds, and the start folder stays current.
    QCOMPARE(line.EnterFolder(), QString());
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), started_);
    QCOMPARE(Tree(root_->path()), before);
}

// A QCoreApplication is enough, since refusals come back as strings and no window is opened.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
