// Other processes at the same file: a worker running the real add and delete killed at random
// moments, two instances adding at once, a reader during deletes, and an add by another
// instance after a delete that is then not undone. The workers are this
// program itself, started with KARTOTEKA_WORKER set.

#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include "textfile/TextFile.h"
#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <string>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

constexpr int kCatalogueEntries = 100000;
constexpr int kKills = 200;
constexpr int kLanes = 6;
constexpr int kAddsEach = 500;
constexpr int kReaderEntries = 300;
constexpr int kDeletes = 60;
constexpr int kStartAttempts = 5;

QByteArray Entry(const QByteArray& name, const QByteArray& disk, const QByteArray& date) {
    return name + "\r\n" + disk + "\r\n" + date + "\r\n";
}

QByteArray Catalogue(int entries) {
    QByteArray bytes;
    for (int i = 0; i < entries; ++i)
        bytes += Entry("Name " + QByteArray::number(i), "Disk " + QByteArray::number(i % 97),
                       "0" + QByteArray::number(1 + i % 9) + ".01.2001");
    return bytes;
}

QStringList LeftOvers(const QString& folder) {
    return QDir(folder).entryList({".data.txt.*"}, QDir::Files | QDir::Hidden);
}

// The workers answer a box after a pause, as a user of another instance would: the tests of
// adds and deletes at once were made at that pace.
constexpr MessageBoxCatcher::Answer kWorkersAnswer = MessageBoxCatcher::Answer::AfterAPause;

void Say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void CreateForms() {
    EnsureApplication();
    // Another worker may hold the file just then: the start-up says so and goes on, with the
    // grid filled by the next refill.
    MessageBoxCatcher boxes(Qt::Key_Return, kWorkersAnswer);
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    vcl::Application->CreateForm(Form3);
}

// Adds through the add window; a sharing failure is tried again. Returns false on any other
// failure.
bool AddRetrying(const QString& name, int& retries) {
    for (;;) {
        MessageBoxCatcher boxes(Qt::Key_Return, kWorkersAnswer);
        Form2->LabeledEdit1->setText(name);
        Form2->LabeledEdit2->setText("disk");
        Form2->LabeledEdit3->setText("date");
        Form2->BitBtn1->Click();
        if (boxes.Texts().isEmpty())
            return true;
        if (boxes.Texts() != QStringList{"I/O error 32."}) {
            std::fprintf(stderr, "add failed: %s\n", qPrintable(boxes.Texts().join('|')));
            return false;
        }
        ++retries;
    }
}

// Deletes the entry with that number through the delete window, as the user would: back to
// the main window, whose grid then shows the file, and "Удалить".
bool DeleteRetrying(const QString& number, int& retries) {
    for (;;) {
        MessageBoxCatcher boxes(Qt::Key_Return, kWorkersAnswer);
        Form3->BitBtn2->Click();
        Form1->BitBtn2->Click();
        Form3->LabeledEdit1->setText(number);
        Form3->BitBtn1->Click();
        // Another worker held the file when the grid read it again after the delete: the
        // delete is in all the same, also when the grid's read on the way back had met the
        // other worker too ("I/O error 32." first). Tried again, it would delete a second entry.
        bool written = false;
        for (const QString& text : boxes.Texts()) {
            if (text.startsWith(QString::fromUtf8("Изменение записано в файл"))) {
                written = true;
            } else if (text != "I/O error 32.") {
                std::fprintf(stderr, "delete failed: %s\n", qPrintable(text));
                return false;
            }
        }
        if (written || boxes.Texts().isEmpty())
            return true;
        ++retries;
    }
}

// Adds an entry and deletes it again, for ever; says "ready" once started and "cycle" after
// each pair.
int CrashWorker(long long first) {
    CreateForms();
    Say("ready");
    int retries = 0;
    for (long long i = first;; ++i) {
        if (!AddRetrying("crash " + QString::number(i), retries))
            return 2;
        const int number = Form1->StringGrid1->RowCount(); // the row the back will add
        if (!DeleteRetrying(QString::number(number), retries))
            return 2;
        Say("cycle");
    }
}

int AddWorker(const QString& prefix, int count) {
    CreateForms();
    int retries = 0;
    for (int i = 0; i < count; ++i)
        if (!AddRetrying(prefix + QString::number(i), retries))
            return 2;
    std::printf("retries %d\n", retries);
    return 0;
}

int DeleteWorker(int count) {
    CreateForms();
    int retries = 0;
    for (int i = 0; i < count; ++i)
        if (!DeleteRetrying("1", retries))
            return 2;
    std::printf("retries %d\n", retries);
    return 0;
}

// Reads the file in a loop until the file "stop" appears; every read must be the catalogue
// less some of its first entries.
int ReadWorker(int entries) {
    std::vector<std::array<std::string, 3>> expected;
    for (int i = 0; i < entries; ++i)
        expected.push_back({"r " + std::to_string(i), "disk", "date"});
    int reads = 0;
    int sharing = 0;
    int lastFirst = 0;
    while (!QFile::exists("stop")) {
        textfile::TextFile file("data.txt");
        if (const int error = file.Reset(); error != 0) {
            if (error != 32)
                return 3;
            ++sharing;
            continue;
        }
        std::vector<std::array<std::string, 3>> read;
        while (!file.Eof()) {
            std::array<std::string, 3> entry;
            for (std::string& text : entry)
                file.ReadLn(text);
            read.push_back(std::move(entry));
        }
        file.Close();
        const auto first = static_cast<int>(expected.size() - read.size());
        if (read.size() > expected.size() || first < lastFirst ||
            !std::equal(read.begin(), read.end(), expected.begin() + first)) {
            std::fprintf(stderr, "partial read: %zu entries\n", read.size());
            return 4;
        }
        lastFirst = first;
        ++reads;
#if defined(_WIN32)
        // Under wine a reader that opens the file again the moment it closed it keeps a
        // writer out for minutes; a real reader does something with what it read.
        QThread::msleep(2);
#endif
    }
    std::printf("reads %d sharing %d\n", reads, sharing);
    return 0;
}

int RunWorker(const QString& job) {
    const QStringList words = job.split(' ');
    if (words[0] == "crash")
        return CrashWorker(words[1].toLongLong());
    if (words[0] == "add")
        return AddWorker(words[1], words[2].toInt());
    if (words[0] == "delete")
        return DeleteWorker(words[1].toInt());
    if (words[0] == "read")
        return ReadWorker(words[1].toInt());
    return 1;
}

} // namespace

class ProcessTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void killedWorkerLeavesOldOrNew();
    void twoInstancesAddEveryEntryOnce();
    void readerNeverSeesAPartialFile();
    void addsDuringDeletesAreKept();
    void anotherInstancesAddLeavesNothingToUndo();

private:
    // A worker in the fixture's folder.
    std::unique_ptr<QProcess> Start(const QString& job, const QString& folder = {}) const;

    std::unique_ptr<AppFixture> app_;
};

void ProcessTest::init() {
    app_ = std::make_unique<AppFixture>();
}

void ProcessTest::cleanup() {
    app_.reset();
}

std::unique_ptr<QProcess> ProcessTest::Start(const QString& job, const QString& folder) const {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KARTOTEKA_WORKER", job);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(folder.isEmpty() ? app_->Path(".") : folder);
    // Its error output is kept, to be shown when it fails: wine would not pass it on.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setReadChannel(QProcess::StandardOutput);
    // Under wine a process may fail to start when the machine is busy ("Internal error" from
    // CreateProcess, before any line of the program ran): that is started again, a few times.
    for (int attempt = 1;; ++attempt) {
        process->start(QCoreApplication::applicationFilePath(), {});
        if (process->waitForStarted(60000) || process->error() != QProcess::FailedToStart ||
            attempt == kStartAttempts)
            return process;
        qInfo("a worker did not start (%s): started again",
              process->errorString().toUtf8().constData());
        QThread::msleep(100);
    }
}

// How a worker ended (its exit code, or why it never ran or died) and what it wrote to its
// error output.
static QByteArray Said(QProcess& worker) {
    QByteArray how = "exit code " + QByteArray::number(worker.exitCode());
    if (worker.error() != QProcess::UnknownError)
        how += " (" + worker.errorString().toUtf8() + ")";
    return how + ", " + worker.readAllStandardError().trimmed();
}

// Whether the worker ended before any line of it ran: under wine on a busy machine a started
// process now and then dies in the system's loader (STATUS_DLL_INIT_FAILED), which no fault of
// the program's can give.
static bool DiedStarting(const QProcess& worker) {
#if defined(_WIN32)
    constexpr int kDllInitFailed = static_cast<int>(0xC0000142u);
    return worker.exitCode() == kDllInitFailed;
#else
    static_cast<void>(worker);
    return false;
#endif
}

// Waits for the worker to say the line; false if it ends first.
static bool WaitForLine(QProcess& process, const QByteArray& line, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        while (process.canReadLine())
            if (process.readLine().trimmed() == line)
                return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
    }
    return false;
}

void ProcessTest::killedWorkerLeavesOldOrNew() {
    const QByteArray catalogue = Catalogue(kCatalogueEntries);

    // Workers in folders of their own run side by side, each killed again and again.
    struct Lane {
        QString folder;
        std::unique_ptr<QProcess> worker;
        QElapsedTimer clock;
        qint64 killAtMs = -1; // -1: not ready yet
    };
    std::vector<Lane> lanes(static_cast<std::size_t>(kLanes));
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        lanes[i].folder = app_->Path("lane" + QString::number(i));
        QVERIFY(QDir().mkpath(lanes[i].folder));
        WriteFile(lanes[i].folder + "/data.txt", catalogue);
    }

    // One undisturbed cycle tells how long a cycle takes here.
    qint64 cycleMs = 0;
    {
        const auto worker = Start("crash 0", lanes[0].folder);
        QVERIFY(WaitForLine(*worker, "ready"));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(WaitForLine(*worker, "cycle"));
        cycleMs = std::max<qint64>(timer.elapsed(), 1);
        worker->kill();
        worker->waitForFinished();
        WriteFile(lanes[0].folder + "/data.txt", catalogue);
    }

    QRandomGenerator random(20261222);
    int started = 0;
    int kills = 0;
    int oldSeen = 0;
    int newSeen = 0;
    int leftBehind = 0;
    int startsAgain = 0;
    const auto startLane = [&](Lane& lane) {
        lane.worker = Start("crash " + QString::number(++started * 1000000LL), lane.folder);
        lane.killAtMs = -1;
    };
    for (Lane& lane : lanes)
        startLane(lane);
    QElapsedTimer overall;
    overall.start();
    while (kills < kKills) {
        QVERIFY2(overall.elapsed() < 600000, "the workers take far too long");
        for (Lane& lane : lanes) {
            if (!lane.worker || kills >= kKills)
                continue;
            if (lane.killAtMs < 0) {
                lane.worker->waitForReadyRead(1);
                while (lane.worker->canReadLine())
                    if (lane.worker->readLine().trimmed() == "ready") {
                        lane.clock.start();
                        lane.killAtMs =
                            static_cast<qint64>(random.bounded(static_cast<quint32>(cycleMs)));
                    }
                if (lane.worker->state() == QProcess::NotRunning && DiedStarting(*lane.worker) &&
                    ++startsAgain <= kStartAttempts * kLanes) {
                    qInfo("a worker died while the system started it (%s): started again",
                          Said(*lane.worker).constData());
                    startLane(lane);
                    continue;
                }
                QVERIFY2(lane.worker->state() != QProcess::NotRunning,
                         ("a worker failed: " + Said(*lane.worker)).constData());
                continue;
            }
            if (lane.clock.elapsed() < lane.killAtMs)
                continue;
            lane.worker->kill();
            QVERIFY(lane.worker->waitForFinished());
            QCOMPARE(lane.worker->exitStatus(), QProcess::CrashExit);
            ++kills;

            const QByteArray now = ReadFile(lane.folder + "/data.txt");
            if (now == catalogue) {
                ++oldSeen;
            } else {
                // The catalogue with the worker's one added entry, whole.
                QVERIFY2(now.startsWith(catalogue), qPrintable(QString("kill %1").arg(kills)));
                const QByteArray added = now.mid(catalogue.size());
                QVERIFY2(added.startsWith("crash ") && added.endsWith("\r\ndisk\r\ndate\r\n") &&
                             added.count("\r\n") == 3,
                         qPrintable(QString("kill %1: %2").arg(kills).arg(added.left(80))));
                ++newSeen;
                // The next worker starts from the catalogue again.
                WriteFile(lane.folder + "/data.txt", catalogue);
            }
            leftBehind += static_cast<int>(LeftOvers(lane.folder).size());
            startLane(lane);
        }
    }
    for (Lane& lane : lanes) {
        lane.worker->kill();
        lane.worker->waitForFinished();
    }
    // A later writer clears away what the killed ones left.
    {
        const auto worker = Start("crash 1", lanes[0].folder);
        QVERIFY(WaitForLine(*worker, "cycle"));
        worker->kill();
        worker->waitForFinished();
    }
    QCOMPARE(LeftOvers(lanes[0].folder), QStringList());
    qInfo("%d kills in %d lanes over a cycle of %lld ms: %d old catalogue, %d new, no entry "
          "lost; %d new files left behind by the killed, and cleared by the next writer",
          kills, kLanes, static_cast<long long>(cycleMs), oldSeen, newSeen, leftBehind);
}

void ProcessTest::twoInstancesAddEveryEntryOnce() {
    const auto first = Start("add A " + QString::number(kAddsEach));
    const auto second = Start("add B " + QString::number(kAddsEach));
    for (QProcess* worker : {first.get(), second.get()}) {
        QVERIFY(worker->waitForFinished(300000));
        QCOMPARE(worker->exitStatus(), QProcess::NormalExit);
        QVERIFY2(worker->exitCode() == 0, Said(*worker).constData());
    }
    const QByteArray data = app_->ReadData();
    QVERIFY(data.endsWith("\r\n"));
    const QList<QByteArray> lines = data.chopped(2).split('\n');
    QCOMPARE(lines.size(), 3 * 2 * kAddsEach);
    QSet<QByteArray> names;
    for (qsizetype i = 0; i < lines.size(); i += 3) {
        QVERIFY(lines[i].endsWith('\r'));
        QCOMPARE(lines[i + 1], QByteArray("disk\r"));
        QCOMPARE(lines[i + 2], i + 3 < lines.size() ? QByteArray("date\r") : QByteArray("date"));
        names.insert(lines[i].chopped(1));
    }
    QSet<QByteArray> expected;
    for (int i = 0; i < kAddsEach; ++i) {
        expected.insert("A" + QByteArray::number(i));
        expected.insert("B" + QByteArray::number(i));
    }
    QCOMPARE(names, expected);
    qInfo("retries: %s / %s", first->readAllStandardOutput().trimmed().constData(),
          second->readAllStandardOutput().trimmed().constData());
}

void ProcessTest::readerNeverSeesAPartialFile() {
    QByteArray catalogue;
    for (int i = 0; i < kReaderEntries; ++i)
        catalogue += Entry("r " + QByteArray::number(i), "disk", "date");
    app_->WriteData(catalogue);

    const auto reader = Start("read " + QString::number(kReaderEntries));
    const auto deleter = Start("delete " + QString::number(kDeletes));
    QVERIFY(deleter->waitForFinished(300000));
    QVERIFY2(deleter->exitCode() == 0, Said(*deleter).constData());
    QFile stop(app_->Path("stop"));
    QVERIFY(stop.open(QIODevice::WriteOnly));
    stop.close();
    QVERIFY(reader->waitForFinished(60000));
    QCOMPARE(reader->exitStatus(), QProcess::NormalExit);
    QVERIFY2(reader->exitCode() == 0, Said(*reader).constData());
    QFile::remove(app_->Path("stop"));

    QByteArray expected;
    for (int i = kDeletes; i < kReaderEntries; ++i)
        expected += Entry("r " + QByteArray::number(i), "disk", "date");
    QCOMPARE(app_->ReadData(), expected);
    qInfo("reader: %s", reader->readAllStandardOutput().trimmed().constData());
}

void ProcessTest::addsDuringDeletesAreKept() {
    constexpr int kOld = 60;
    constexpr int kRemoved = 40;
    constexpr int kAdded = 200;
    QByteArray catalogue;
    for (int i = 0; i < kOld; ++i)
        catalogue += Entry("r " + QByteArray::number(i), "disk", "date");
    app_->WriteData(catalogue);

    const auto deleter = Start("delete " + QString::number(kRemoved));
    const auto adder = Start("add B " + QString::number(kAdded));
    for (QProcess* worker : {deleter.get(), adder.get()}) {
        QVERIFY(worker->waitForFinished(300000));
        QCOMPARE(worker->exitStatus(), QProcess::NormalExit);
        QVERIFY2(worker->exitCode() == 0, Said(*worker).constData());
    }

    // A delete that was told of a failure may have gone through all the same and been tried
    // again, so at least kRemoved old entries are gone; but every added one is there, once,
    // in the order added.
    const QByteArray data = app_->ReadData();
    QByteArray added;
    for (int i = 0; i < kAdded; ++i)
        added += Entry("B" + QByteArray::number(i), "disk", "date");
    QVERIFY2(data.endsWith(added), data.right(200).constData());
    const QByteArray old = data.chopped(added.size());
    QVERIFY(old.size() <= catalogue.size() - (catalogue.size() / kOld) * kRemoved + 100);
    QVERIFY(catalogue.endsWith(old));
    QVERIFY(old.isEmpty() || old.startsWith("r "));
    qInfo("deleter: %s; adder: %s", deleter->readAllStandardOutput().trimmed().constData(),
          adder->readAllStandardOutput().trimmed().constData());
}

void ProcessTest::anotherInstancesAddLeavesNothingToUndo() {
    const QByteArray catalogue = Catalogue(3);
    app_->WriteData(catalogue);
    CreateForms();
    Form1->BitBtn2->Click();
    Form3->LabeledEdit1->setText("2");
    Form3->BitBtn1->Click();
    const QByteArray deleted = app_->ReadData();
    QCOMPARE(deleted.count("\r\n"), 6);

    const auto adder = Start("add B 1");
    QVERIFY(adder->waitForFinished(60000));
    QCOMPARE(adder->exitCode(), 0);
    const QByteArray added = deleted + Entry("B0", "disk", "date");
    QCOMPARE(app_->ReadData(), added);

    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8("Нечего отменять.")});
    QCOMPARE(app_->ReadData(), added);
}

int main(int argc, char** argv) {
    // The workers flush the file to disk thousands of times, which a busy disk makes slow
    // beyond measure; in memory a kill leaves the same file behind.
#if !defined(_WIN32)
    if (qEnvironmentVariableIsEmpty("KARTOTEKA_WORKER") && ::access("/dev/shm", W_OK) == 0)
        qputenv("TMPDIR", "/dev/shm");
#endif
    QApplication application(argc, argv);
    if (const QByteArray job = qgetenv("KARTOTEKA_WORKER"); !job.isEmpty())
        return RunWorker(QString::fromUtf8(job));
    ProcessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processes.moc"
