// Measures kartoteka's own work against the cost of merely reading or writing its file, side
// by side in one run so the machine's noise cancels. Prints a table of medians and then one
// "ratio NAME VALUE" line per comparison.

#include "CatalogueGenerator.h"
#include "WholeFile.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"

#include "rows/CaseFolding.h"
#include "rows/TextFinder.h"
#include "textfile/CodePage.h"
#include "textfile/TextFile.h"
#include "textfile/history/Change.h"
#include "textfile/write/EntryRewrite.h"
#include "vcl/Application.h"
#include "vcl/CheckBox.h"
#include "vcl/CheckListBox.h"
#include "vcl/ComboBox.h"
#include "vcl/Label.h"
#include "vcl/LabeledEdit.h"
#include "vcl/ListView.h"
#include "vcl/grid/StringGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median of several runs, each prepared outside the timing.
double Median(int runs, const std::function<void()>& work,
              const std::function<void()>& prepare = {}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        times.push_back(Seconds(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Two pieces of work measured in turns, so that a busy spell of the machine falls on both
// alike: the median time of each, and the median of the rounds' ratios of second to first.
struct Pair {
    double first;
    double second;
    double ratio;
};

Pair MedianPair(int runs, const std::function<void()>& first, const std::function<void()>& second,
                const std::function<void()>& prepareSecond = {},
                const std::function<void()>& prepareFirst = {}) {
    std::vector<double> firsts;
    std::vector<double> seconds;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        if (prepareFirst)
            prepareFirst();
        firsts.push_back(Seconds(first));
        if (prepareSecond)
            prepareSecond();
        seconds.push_back(Seconds(second));
        ratios.push_back(seconds.back() / firsts.back());
    }
    auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {median(firsts), median(seconds), median(ratios)};
}

// Only reads the file: what the system's copy costs.
void ReadOnly(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::vector<char> buffer(1 << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// The floor for loading: read the file and count its lines with memchr. The count must be
// used, or the compiler, which knows memchr has no side effects, drops the whole search and
// leaves only the reads.
std::size_t ScanLines(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::vector<char> buffer(1 << 20);
    std::size_t lines = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        const char* at = buffer.data();
        const char* end = at + got;
        while ((at = static_cast<const char*>(
                    std::memchr(at, '\n', static_cast<std::size_t>(end - at))))) {
            ++lines;
            ++at;
        }
    }
    ::close(fd);
    return lines;
}

// The floor for a delete: read the file, write its bytes to a new file, flush it and rename
// it over a copy.
void CopyOver(const char* from, const char* target) {
    const std::string bytes = ReadWhole(QString::fromLocal8Bit(from));
    const std::string fresh = std::string(target) + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0) {
        std::fprintf(stderr, "copy failed\n");
        std::exit(1);
    }
    ::close(fd);
    ::rename(fresh.c_str(), target);
}

// The peak resident memory of this process image. Not getrusage: its maximum survives the
// fork and exec that started us, so it would report the parent's.
long PeakRssKiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// Ctrl+Z in the main window, as the user presses it. An undo that found nothing to undo would
// wait for its message box to be answered, so the file is checked afterwards.
void PressUndo() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(Form1->StringGrid1, &press);
}

void PressRedo() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
    QApplication::sendEvent(Form1->StringGrid1, &press);
}

// What the process holds in memory now.
long RssKiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// Answers the box an export or an import ends with, as soon as it is up; a question with yes.
class BoxCloser {
public:
    BoxCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        });
        timer_.start(1);
    }

private:
    QTimer timer_;
};

// The floor for an export: its bytes written to a new file, flushed and renamed over a copy.
void WriteOver(const std::string& bytes, const char* target) {
    const std::string fresh = std::string(target) + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0) {
        std::fprintf(stderr, "write failed\n");
        std::exit(1);
    }
    ::close(fd);
    ::rename(fresh.c_str(), target);
}

void Load(vcl::TStringGrid& grid) {
    RefillGrid(grid, false);
    NumberRows(grid);
}

// The replace window's texts and its field, every entry's rows.
void SetReplace(const char* found, const char* replacement, int field) {
    Form7->LabeledEdit1->SetText(found);
    Form7->LabeledEdit2->SetText(replacement);
    Form7->ComboBox1->SetItemIndex(field);
    Form7->CheckBox3->SetChecked(false);
}

// A scan that counted wrong measured something else.
void CheckLines(std::size_t lines, std::size_t entries) {
    if (lines != 3 * entries) {
        std::fprintf(stderr, "scan counted %zu lines, not %zu\n", lines, 3 * entries);
        std::exit(1);
    }
}

struct Catalogue {
    std::size_t entries;
    QString dir;
    QString path() const { return dir + "/data.txt"; }
};

// A replace through the replace window, each run against the same catalogue shown anew.
// The replace in turns with a copy of the same file, so that a spell of a busy disk falls on
// both alike.
Pair TimeReplace(const Catalogue& catalogue, const std::string& master, const QString& copyPath,
                 const char* found, const char* replacement, int field) {
    const QByteArray from = QFile::encodeName(catalogue.path());
    const QByteArray to = QFile::encodeName(copyPath);
    return MedianPair(
        5, [&] { CopyOver(from.constData(), to.constData()); },
        [] {
            BoxCloser boxes;
            Form7->BitBtn1Click();
        },
        [&] {
            WriteWhole(catalogue.path(), master);
            RefillGrid(*Form1->StringGrid1, true);
            NumberRows(*Form1->StringGrid1);
            SetReplace(found, replacement, field);
        },
        [&] { WriteWhole(copyPath, master); });
}

void Row(const char* name, std::size_t n, double seconds) {
    std::printf("%-22s %9zu %12.3f ms\n", name, n, seconds * 1000.0);
}

void Ratio(const std::string& name, double value) {
    std::printf("ratio %s %.3f\n", name.c_str(), value);
}

// A child run that only loads (or loads and sorts, or loads and deletes, and then undoes), for
// its peak memory.
int MeasureRss(const char* mode, const char* dir) {
    QDir::setCurrent(QString::fromLocal8Bit(dir));
    if (std::strcmp(mode, "history") == 0) {
        // The growth of the memory over 1,000 one-entry deletes kept in the history, in KiB.
        // The deletes stay in the folder's file, which must hold the places deleted: a short
        // one (a copy taken while another run wrote it, or one this mode shrank many times)
        // is said to be so rather than ending in an abort. It is counted only then, so that
        // nothing but the program's own work comes before the measure.
        constexpr std::size_t kDeletes = 1000;
        constexpr std::size_t kSpread = 990000;
        vcl::Application->CreateForm(Form1);
        const auto deleteOne = [](std::size_t place) {
            std::optional<textfile::Change> change = RewriteEntries(
                std::span(&place, 1), [](std::size_t, std::span<const std::string_view>,
                                         std::vector<std::string_view>&) { return true; });
            if (!change) {
                std::fprintf(stderr,
                             "the delete of entry %zu wrote nothing: data.txt holds %zu "
                             "entries, and the deletes need %zu\n",
                             place,
                             ScanLines(RecordFileName) / static_cast<std::size_t>(LinesPerEntry),
                             kSpread + kDeletes);
                std::exit(1);
            }
            Form1->KeepChange(std::move(*change), static_cast<int>(place));
        };
        // The first makes the buffers every later one uses again.
        deleteOne(1);
        const long before = RssKiB();
        for (std::size_t i = 1; i < kDeletes; ++i)
            deleteOne(1 + i * 997 % kSpread);
        if (!Form1->CanUndo()) {
            std::fprintf(stderr, "the history let the deletes go\n");
            return 1;
        }
        std::printf("%ld\n", RssKiB() - before);
        return 0;
    }
    if (std::strcmp(mode, "load") == 0) {
        vcl::TStringGrid grid;
        grid.SetColCount(4);
        grid.SetRowCount(2);
        Load(grid);
    } else if (std::strcmp(mode, "sort") == 0) {
        vcl::TStringGrid grid;
        grid.SetColCount(4);
        grid.SetRowCount(2);
        Load(grid);
        grid.SortBy(1, false);
    } else if (std::strcmp(mode, "replace") == 0) {
        vcl::Application->CreateForm(Form1);
        vcl::Application->CreateForm(Form7);
        BoxCloser boxes;
        SetReplace("\xB9", "No", 2);
        Form7->BitBtn1Click();
    } else if (std::strcmp(mode, "find") == 0 || std::strcmp(mode, "filter") == 0) {
        // The main and the find window, and with "filter" the rows of "к" shown.
        vcl::Application->CreateForm(Form1);
        vcl::Application->CreateForm(Form4);
        if (std::strcmp(mode, "filter") == 0) {
            Form4->CheckBox1->SetChecked(true);
            Form4->LabeledEdit1->SetText("\xEA");
            while (Form1->StringGrid1->Filtering())
                QCoreApplication::processEvents();
        }
    } else if (std::strcmp(mode, "export") == 0) {
        vcl::Application->CreateForm(Form1);
        BoxCloser boxes;
        Form1->ExportCsv("export.csv");
    } else if (std::strcmp(mode, "copy") == 0) {
        // Ctrl+A and Ctrl+C of every row; the text's size follows the peak.
        vcl::Application->CreateForm(Form1);
        Form1->SelectAll();
        Form1->CopySelected();
        std::printf("%ld\n", PeakRssKiB());
        std::printf("%lld\n",
                    static_cast<long long>(
                        QGuiApplication::clipboard()->mimeData()->data("text/plain").size()));
        return 0;
    } else if (std::strcmp(mode, "import") == 0) {
        // An empty catalogue, and the export of a million entries beside it.
        vcl::Application->CreateForm(Form1);
        BoxCloser boxes;
        Form1->ImportCsv("export.csv");
    } else {
        vcl::Application->CreateForm(Form1);
        vcl::Application->CreateForm(Form3);
        Form3->LabeledEdit1->SetText(
            std::to_string(std::max(1, Form1->StringGrid1->RowCount() / 2)));
        Form3->BitBtn1Click();
        if (std::strcmp(mode, "undo") == 0)
            PressUndo();
    }
    std::printf("%ld\n", PeakRssKiB());
    return 0;
}

double ChildRss(const QString& mode, const QString& dir, double* second = nullptr) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--rss", mode, dir});
    child.waitForFinished(-1);
    // A child that failed printed no figure: a zero would pass for one.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%sthe %s measure in %s failed\n",
                     child.readAllStandardError().constData(), qPrintable(mode), qPrintable(dir));
        std::exit(1);
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    if (second)
        *second = lines.value(1).trimmed().toDouble();
    return lines.value(0).trimmed().toDouble() * 1024.0;
}

// Many entries at once on a million: 10,000 rows of a view sorted by name, scattered over the
// file, deleted in one rewrite, against copying the file; every row copied to the clipboard
// against the CSV export, and the copy's peak memory against the text it copied; and 100,000
// entries pasted into an empty catalogue against importing the same as a CSV file.
void MeasureSelection(const QTemporaryDir& root, const Catalogue& million, const Catalogue& hundred,
                      std::vector<std::pair<std::string, double>>& ratios) {
    const std::string master = ReadWhole(million.path());
    const QByteArray millionPath = QFile::encodeName(million.path());
    const QByteArray copyPath = QFile::encodeName(root.filePath("selection-copy.txt"));
    QDir::setCurrent(million.dir);
    vcl::Application->CreateForm(Form1);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    Pair deletes{};
    {
        BoxCloser boxes;
        deletes = MedianPair(
            5, [&] { CopyOver(millionPath.constData(), copyPath.constData()); },
            [] { Form1->DeleteSelected(); },
            [&] {
                WriteWhole(million.path(), master);
                RefillGrid(grid, true);
                NumberRows(grid);
                if (grid.SortCol() != 1)
                    grid.SortBy(1, false);
                grid.SetCurrent(1, 1);
                for (int row = 1; row < 10000; ++row) {
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
                    QApplication::sendEvent(&grid, &down);
                }
            });
    }
    // The main run's adds made the file a few entries longer than the million.
    const auto held = static_cast<int>(std::count(master.begin(), master.end(), '\n') / 3);
    if (grid.RowCount() - 1 != held - 10000) {
        std::fprintf(stderr, "the delete of the selection left %d rows\n", grid.RowCount() - 1);
        std::exit(1);
    }
    WriteWhole(million.path(), master);
    RefillGrid(grid, true);
    NumberRows(grid);
    grid.SortBy(-1, false);

    Pair copies{};
    {
        BoxCloser boxes;
        copies = MedianPair(
            5, [] { Form1->ExportCsv("selection-export.csv"); },
            [] {
                Form1->SelectAll();
                Form1->CopySelected();
            });
    }
    const qsizetype copied = QGuiApplication::clipboard()->mimeData()->data("text/plain").size();
    QGuiApplication::clipboard()->clear();
    QFile::remove(million.dir + "/selection-export.csv");
    vcl::Application->DestroyForms();
    Form1 = nullptr;

    // The same 100,000 entries as the clipboard's text and as a CSV file.
    QDir::setCurrent(hundred.dir);
    vcl::Application->CreateForm(Form1);
    Form1->SelectAll();
    Form1->CopySelected();
    const QString pasteDir = root.filePath("paste");
    QDir().mkpath(pasteDir);
    {
        BoxCloser boxes;
        Form1->ExportCsv((QFile::encodeName(pasteDir) + "/hundred.csv").toStdString());
    }
    const std::string hundredMaster = ReadWhole(hundred.path());
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    QDir::setCurrent(pasteDir);
    WriteWhole(pasteDir + "/data.txt", "");
    vcl::Application->CreateForm(Form1);
    Pair pastes{};
    {
        BoxCloser boxes;
        const auto empty = [&] {
            WriteWhole(pasteDir + "/data.txt", "");
            RefillGrid(*Form1->StringGrid1, true);
        };
        pastes = MedianPair(
            7,
            [&] {
                empty();
                Form1->ImportCsv("hundred.csv");
            },
            [] { Form1->Paste(); }, empty);
    }
    if (ReadWhole(pasteDir + "/data.txt") != hundredMaster) {
        std::fprintf(stderr, "the paste did not give the catalogue back\n");
        std::exit(1);
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    QGuiApplication::clipboard()->clear();

    double copiedText = 0;
    const double loadRss = ChildRss("load", million.dir);
    const double copyRss = ChildRss("copy", million.dir, &copiedText);
    Row("delete 10000 sorted", million.entries, deletes.second);
    Row("read+write+rename", million.entries, deletes.first);
    Row("copy every row", million.entries, copies.second);
    Row("export", million.entries, copies.first);
    Row("paste", hundred.entries, pastes.second);
    Row("import", hundred.entries, pastes.first);
    std::printf("%-22s %9zu %12.1f MiB\n", "copied text", million.entries,
                static_cast<double>(copied) / 1048576.0);
    std::printf("%-22s %9zu %12.1f MiB\n", "peak rss copy", million.entries, copyRss / 1048576.0);
    ratios.emplace_back("delete-selection/copy", deletes.ratio);
    ratios.emplace_back("clip-copy/export", copies.ratio);
    ratios.emplace_back("clip-copy-rss/text", (copyRss - loadRss) / copiedText);
    ratios.emplace_back("paste/import@100000", pastes.ratio);
}

// What any program pays to list a folder with each item's size and time: readdir and stat.
std::size_t StatEveryItem(const char* path) {
    DIR* folder = ::opendir(path);
    if (folder == nullptr)
        std::abort();
    std::size_t items = 0;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat status {};
        if (entry->d_name[0] != '.' && ::fstatat(::dirfd(folder), entry->d_name, &status, 0) == 0)
            ++items;
    }
    ::closedir(folder);
    return items;
}

// The disk of 100,000 films in root's "disk" folder, made once.
constexpr std::size_t kFilms = 100000;

QString MakeFilms(const QString& root) {
    const QString folder = root + "/disk";
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    for (std::size_t i = 0; i < kFilms; ++i) {
        QFile item(
            folder +
            QString::fromUtf8("/Фильм %1 (%2).avi").arg(i * 7919 % kFilms).arg(1950 + i % 70));
        if (!item.open(QIODevice::WriteOnly))
            std::abort();
    }
    return folder;
}

// A disk of 100,000 films, read into the disk window as the user would wait for it: listed,
// names checked against the code page, sorted, and in the window's list.
void MeasureDiskListing(const QString& root, std::vector<std::pair<std::string, double>>& ratios) {
    constexpr std::size_t kItems = kFilms;
    const QString folder = MakeFilms(root);
    vcl::Application->CreateForm(Form6);
    const QByteArray path = QFile::encodeName(folder);
    const Pair statAndWindow = MedianPair(
        7, [&] { StatEveryItem(path.constData()); },
        [&] {
            Form6->ChooseFolder(folder);
            while (Form6->Reading())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
    if (Form6->CheckListBox1->Count() != static_cast<int>(kItems)) {
        std::fprintf(stderr, "the disk window listed %d items\n", Form6->CheckListBox1->Count());
        std::exit(1);
    }
    Row("stat every item", kItems, statAndWindow.first);
    Row("disk window list", kItems, statAndWindow.second);
    ratios.emplace_back("disklist/stat@100000", statAndWindow.ratio);
}

// A zip of 10,000 files on a disk, read into the disk window with what is inside archives, as
// the user would wait for it, against libarchive's own bsdtar listing it.
void MeasureArchiveListing(const QString& root,
                           std::vector<std::pair<std::string, double>>& ratios) {
    constexpr std::size_t kFiles = 10000;
    const QString folder = root + "/archives";
    QDir().mkpath(folder);
    const QString zip = folder + QString::fromUtf8("/Фильмы.zip");
    // Made by Python, as the tests make theirs: the names in UTF-8, in folders of a hundred.
    const char* script =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for i in range(int(sys.argv[2])):\n"
        "        z.writestr('Сезон %d/Серия %d/Кадр %d.jpg' % (i // 1000, i // 100 % 10, i),\n"
        "                   b'x' * (i % 200))\n";
    if (QProcess::execute("python3",
                          {"-c", QString::fromUtf8(script), zip, QString::number(kFiles)}) != 0) {
        std::fprintf(stderr, "python3 could not make the zip\n");
        std::exit(1);
    }
    vcl::Application->CreateForm(Form6);
    Form6->CheckBox1->setChecked(true);
    Form6->CheckBox2->setChecked(true);
    const Pair bsdtarAndWindow = MedianPair(
        9,
        [&] {
            QProcess bsdtar;
            bsdtar.setStandardOutputFile(QProcess::nullDevice());
            bsdtar.start("bsdtar", {"-tf", zip});
            if (!bsdtar.waitForFinished(60000) || bsdtar.exitCode() != 0) {
                std::fprintf(stderr, "bsdtar could not list the zip (libarchive-tools)\n");
                std::exit(1);
            }
        },
        [&] {
            Form6->ChooseFolder(folder);
            while (Form6->Reading())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
    // The archive itself and what is in it.
    if (Form6->CheckListBox1->Count() != static_cast<int>(kFiles + 1)) {
        std::fprintf(stderr, "the disk window listed %d lines\n", Form6->CheckListBox1->Count());
        std::exit(1);
    }
    Row("bsdtar -tf", kFiles, bsdtarAndWindow.first);
    Row("disk window archive", kFiles, bsdtarAndWindow.second);
    ratios.emplace_back("archive-list/bsdtar", bsdtarAndWindow.ratio);
}

// What any program pays to walk a tree with each file's size and time: readdir and stat,
// and down into every folder.
std::size_t StatTree(const std::string& path) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr)
        std::abort();
    std::size_t files = 0;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat status {};
        if (entry->d_name[0] == '.' ||
            ::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(status.st_mode))
            folders.push_back(path + '/' + entry->d_name);
        else
            ++files;
    }
    ::closedir(folder);
    for (const std::string& inner : folders)
        files += StatTree(inner);
    return files;
}

// A disk of 100,000 files in 2,000 folders, read whole into the disk window as the user would
// wait for it: walked, names checked against the code page, put in the grid's order, and in
// the window's list. Then the list itself with a million lines: filled, and a screenful drawn
// in the middle of it, against a screenful of thirty lines.
void MeasureDiskTree(const QString& root, std::vector<std::pair<std::string, double>>& ratios) {
    constexpr std::size_t kFolders = 2000;
    constexpr std::size_t kFiles = 100000;
    const QString top = root + "/tree";
    for (std::size_t folder = 0; folder < kFolders; ++folder) {
        // Forty folders of fifty, each with fifty files.
        const QString path =
            top +
            QString::fromUtf8("/Сезон %1/Серия %2").arg(folder / 50).arg(folder % 50 * 7919 % 50);
        QDir().mkpath(path);
        for (std::size_t file = 0; file < kFiles / kFolders; ++file) {
            QFile item(path + QString::fromUtf8("/Кадр %1.jpg").arg(file * 31 % 50));
            if (!item.open(QIODevice::WriteOnly))
                std::abort();
        }
    }
    vcl::Application->CreateForm(Form6);
    Form6->CheckBox1->setChecked(true);
    const std::string path = QFile::encodeName(top).toStdString();
    const Pair statAndWindow = MedianPair(
        7, [&] { StatTree(path); },
        [&] {
            Form6->ChooseFolder(top);
            while (Form6->Reading())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
    if (Form6->CheckListBox1->Count() != static_cast<int>(kFiles) || StatTree(path) != kFiles) {
        std::fprintf(stderr, "the disk window listed %d files\n", Form6->CheckListBox1->Count());
        std::exit(1);
    }
    Row("stat the tree", kFiles, statAndWindow.first);
    Row("disk window tree", kFiles, statAndWindow.second);
    ratios.emplace_back("disktree/walk@100000", statAndWindow.ratio);

    const auto lines = [](std::size_t count) {
        std::vector<vcl::TCheckListItem> items(count);
        for (std::size_t i = 0; i < count; ++i)
            items[i] = {QString::fromUtf8("Сезон %1/Серия %2/Кадр %3.jpg")
                            .arg(i / 50000)
                            .arg(i / 1000 % 50)
                            .arg(i % 1000),
                        QString::fromUtf8("%1 КБ").arg(i % 900 + 100), true, true};
        return items;
    };
    vcl::TCheckListBox list;
    list.resize(465, 210);
    list.show();
    QImage canvas(list.size(), QImage::Format_RGB32);
    const auto paint = [&] {
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
        list.render(&canvas);
    };
    std::vector<vcl::TCheckListItem> million;
    const double fill = Median(
        5, [&] { list.SetItems(std::move(million)); }, [&] { million = lines(1000000); });
    const double paintMillion = Median(7, paint);
    list.SetItems(lines(30));
    const double paintThirty = Median(7, paint);
    Row("check list fill", 1000000, fill);
    Row("check list paint", 1000000, paintMillion);
    Row("check list paint", 30, paintThirty);
    ratios.emplace_back("checklist-paint/paint30", paintMillion / paintThirty);
}

// A disk of 100,000 entries, every tenth of a catalogue of a million, read anew from the folder
// of 100,000 films through the disk window: its entries go and the films' stand where the
// first of them stood, in one rewrite, and the grid shows the catalogue again; against copying
// the file. The folder's reading comes before, outside the timing.
void MeasureDiskUpdate(const QString& root, const std::string& million,
                       std::vector<std::pair<std::string, double>>& ratios) {
    constexpr std::size_t kEntries = 1000000;
    constexpr std::size_t kSpread = 10;
    const char* const disk = "Update 2026";
    std::string master;
    master.reserve(million.size());
    std::size_t line = 0;
    for (std::size_t at = 0; at < million.size(); ++line) {
        std::size_t end = million.find('\n', at);
        end = end == std::string::npos ? million.size() : end + 1;
        if (line % 3 == 1 && line / 3 % kSpread == 0)
            master.append(disk).append("\r\n");
        else
            master.append(million, at, end - at);
        at = end;
    }
    if (line != 3 * kEntries) {
        std::fprintf(stderr, "the catalogue for the update has %zu lines\n", line);
        std::exit(1);
    }
    const QString folder = MakeFilms(root);
    const QString dir = root + "/update";
    QDir().mkpath(dir);
    const QString path = dir + "/data.txt";
    const QByteArray pathBytes = QFile::encodeName(path);
    const QByteArray copyBytes = QFile::encodeName(root + "/update-copy.txt");
    WriteWhole(path, master);
    QDir::setCurrent(dir);
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form6);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    const auto prepare = [&] {
        WriteWhole(path, master);
        RefillGrid(grid, true);
        NumberRows(grid);
        Form6->Show();
        Form6->ChooseFolder(folder);
        while (Form6->Reading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Form6->LabeledEdit2->SetText(disk);
        if (Form6->CheckBox3->isHidden() || !Form6->CheckBox3->isChecked() ||
            Form6->CheckListBox1->Count() != static_cast<int>(kFilms)) {
            std::fprintf(stderr, "the disk window offers no update of %d films\n",
                         Form6->CheckListBox1->Count());
            std::exit(1);
        }
    };
    const Pair copyAndUpdate = MedianPair(
        5, [&] { CopyOver(pathBytes.constData(), copyBytes.constData()); },
        [] {
            BoxCloser boxes;
            Form6->BitBtn1Click();
        },
        prepare);
    if (Form6->Visible() || EntryCount(grid) != static_cast<int>(kEntries) ||
        ScanLines(pathBytes.constData()) != 3 * kEntries) {
        std::fprintf(stderr, "the update left %d entries\n", EntryCount(grid));
        std::exit(1);
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form6 = nullptr;
    QDir::setCurrent(root);
    Row("read+write+rename", kEntries, copyAndUpdate.first);
    Row("disk update", kFilms, copyAndUpdate.second);
    ratios.emplace_back("disk-update/copy", copyAndUpdate.ratio);
}

// The export of a million entries against writing its bytes with a flush and a rename; its
// import into an empty catalogue against loading the catalogue. Leaves the export and an empty
// catalogue in root's "import" folder, and gives the export's size.
std::size_t MeasureCsv(const QTemporaryDir& root, const Catalogue& million,
                       const std::string& master,
                       std::vector<std::pair<std::string, double>>& ratios) {
    QDir::setCurrent(million.dir);
    vcl::Application->CreateForm(Form1);
    const QString exportPath = million.dir + "/export.csv";
    const QByteArray writePath = QFile::encodeName(root.filePath("written.csv"));
    std::string exported;
    Pair exports{};
    {
        BoxCloser boxes;
        Form1->ExportCsv("export.csv");
        exported = ReadWhole(exportPath);
        exports = MedianPair(
            7, [&] { WriteOver(exported, writePath.constData()); },
            [] { Form1->ExportCsv("export.csv"); });
    }
    if (ReadWhole(exportPath) != exported) {
        std::fprintf(stderr, "the exports differ\n");
        std::exit(1);
    }
    const QString importDir = root.filePath("import");
    QDir().mkpath(importDir);
    WriteWhole(importDir + "/export.csv", exported);
    WriteWhole(importDir + "/data.txt", "");
    std::unique_ptr<vcl::TStringGrid> loadGrid;
    Pair imports{};
    {
        BoxCloser boxes;
        imports = MedianPair(
            5,
            [&] {
                QDir::setCurrent(million.dir);
                loadGrid = std::make_unique<vcl::TStringGrid>();
                loadGrid->SetColCount(4);
                loadGrid->SetRowCount(2);
                Load(*loadGrid);
                loadGrid.reset();
                QDir::setCurrent(importDir);
            },
            [] { Form1->ImportCsv("export.csv"); },
            [&] {
                WriteWhole(importDir + "/data.txt", "");
                RefillGrid(*Form1->StringGrid1, true);
            });
    }
    if (ReadWhole(importDir + "/data.txt") != master) {
        std::fprintf(stderr, "the import did not give the catalogue back\n");
        std::exit(1);
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    WriteWhole(importDir + "/data.txt", "");
    Row("export", million.entries, exports.second);
    Row("write+rename", million.entries, exports.first);
    Row("import", million.entries, imports.second);
    Row("load", million.entries, imports.first);
    ratios.emplace_back("export/write@1000000", exports.ratio);
    ratios.emplace_back("import/load@1000000", imports.ratio);

    return exported.size();
}

// The find window's filter on a million entries, typed as the user types: "к", which about
// half the entries hold, from every row shown; then "ко" after it, searched among what "к"
// found; and "кошка", which none holds. Each against counting the file's lines. The
// longest time the program does not answer a key while it searches is the longest slice;
// and painting the middle of the filtered rows against the 30 entries.
void MeasureFilter(const Catalogue& thirty, const Catalogue& million,
                   std::vector<std::pair<std::string, double>>& ratios) {
    {
        QDir::setCurrent(thirty.dir);
        vcl::Application->CreateForm(Form1);
        TForm1* const few = Form1;
        few->Show();
        QDir::setCurrent(million.dir);
        vcl::Application->CreateForm(Form1);
        vcl::Application->CreateForm(Form4);
        TForm1* const filtered = Form1;
        filtered->Show();
        QImage image(filtered->size(), QImage::Format_RGB32);
        auto render = [&image](TForm1* form) {
            QPainter painter(&image);
            form->render(&painter);
        };
        vcl::TStringGrid& grid = *filtered->StringGrid1;
        // What the filter must find, counted the plain way.
        const vcl::TTextFinder letter("\xEA");
        int holding = 0;
        for (int row = 1; row < grid.RowCount(); ++row)
            holding += letter.InPlain(grid.CellView(1, row)) ||
                               letter.InPlain(grid.CellView(2, row)) ||
                               letter.InPlain(grid.CellView(3, row))
                           ? 1
                           : 0;
        Form4->CheckBox1->SetChecked(true);
        double longest = 0;
        auto type = [&](const char* text) {
            longest = std::max(longest, Seconds([&] { Form4->LabeledEdit1->SetText(text); }));
            while (grid.Filtering())
                longest = std::max(longest, Seconds([] { QCoreApplication::processEvents(); }));
        };
        const QByteArray path = QFile::encodeName(million.path());
        std::size_t lines = 0;
        const Pair first = MedianPair(
            7, [&] { lines = ScanLines(path.constData()); }, [&] { type("\xEA"); },
            [&] { type(""); });
        CheckLines(lines, million.entries);
        if (grid.FilteredRows() != holding) {
            std::fprintf(stderr, "the filter showed %d rows, not %d\n", grid.FilteredRows(),
                         holding);
            std::exit(1);
        }
        const Pair next = MedianPair(
            7, [&] { lines = ScanLines(path.constData()); }, [&] { type("\xEA\xEE"); },
            [&] {
                type("");
                type("\xEA");
            });
        const Pair miss = MedianPair(
            7, [&] { lines = ScanLines(path.constData()); }, [&] { type("\xEA\xEE\xF8\xEA\xE0"); },
            [&] { type(""); });
        if (grid.FilteredRows() != 0) {
            std::fprintf(stderr, "the filter that should miss showed %d rows\n",
                         grid.FilteredRows());
            std::exit(1);
        }
        type("\xEA");
        grid.SetTopRow(grid.RowCount() / 2);
        render(few);
        render(filtered);
        const Pair paintsFiltered = MedianPair(
            41, [&] { render(few); }, [&] { render(filtered); });
        vcl::Application->DestroyForms();
        Form1 = nullptr;
        Form4 = nullptr;
        Row("scan", million.entries, first.first);
        Row("filter, first key", million.entries, first.second);
        Row("filter, next key", million.entries, next.second);
        Row("filter, none", million.entries, miss.second);
        Row("filter, longest slice", million.entries, longest);
        Row("paint filtered middle", million.entries, paintsFiltered.second);
        ratios.emplace_back("filter/scan@1000000", first.ratio);
        ratios.emplace_back("filter-next/scan@1000000", next.ratio);
        ratios.emplace_back("filter-none/scan@1000000", miss.ratio);
        ratios.emplace_back("paint-filtered/paint30", paintsFiltered.ratio);
    }
}

// A million entries, half of whose file names stand on two disks, the copies scattered over
// the file, their paths of both systems and their letters in either case; the other half
// each once.
std::string RepeatsCatalogue(std::size_t count) {
    const std::string plain = CatalogueGenerator(20270104).Catalogue(count);
    std::vector<std::array<std::string_view, 3>> entries;
    entries.reserve(count);
    for (std::size_t at = 0; at < plain.size();) {
        std::array<std::string_view, 3> entry;
        for (std::string_view& line : entry) {
            const std::size_t end = plain.find("\r\n", at);
            line = std::string_view(plain).substr(at, end - at);
            at = end + 2;
        }
        entries.push_back(entry);
    }
    std::vector<std::string> names(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entry 2k + 1 of the first half copies entry 2k's name, on its own disk.
        const bool copy = i < count / 2 && i % 2 == 1;
        std::string name(entries[copy ? i - 1 : i][0]);
        // The copy in the other case: the same file name to the find.
        if (copy)
            for (char& byte : name)
                byte =
                    static_cast<char>(vcl::CaseFolding::Other()[static_cast<unsigned char>(byte)]);
        names[i] = (i % 2 == 0 ? "D:\\\xD4\xE8\xEB\xFC\xEC\xFB\\" : "/media/cdrom/") + name +
                   (copy ? ".AVI" : ".avi");
    }
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937_64(20270104));
    std::string bytes;
    bytes.reserve(plain.size() + count * 20);
    for (const std::size_t i : order) {
        bytes += names[i];
        bytes += "\r\n";
        bytes += entries[i][1];
        bytes += "\r\n";
        bytes += entries[i][2];
        bytes += "\r\n";
    }
    return bytes;
}

// "На нескольких дисках" on a million entries, half of them on several disks, through the
// main window's command, ready to paint, against sorting the same rows by name; and from the
// key press to the painted grid.
void MeasureRepeats(const QString& root, std::vector<std::pair<std::string, double>>& ratios) {
    constexpr std::size_t kEntries = 1000000;
    const Catalogue million{kEntries, root + "/repeats"};
    QDir().mkpath(million.dir);
    WriteWhole(million.path(), RepeatsCatalogue(kEntries));
    QDir::setCurrent(million.dir);
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form4);
    Form1->Show();
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    std::vector<double> sorts;
    std::vector<double> repeats;
    std::vector<double> ratioList;
    for (int round = 0; round < 7; ++round) {
        Form1->ShowAll();
        grid.SortBy(-1, false);
        sorts.push_back(Seconds([&] { grid.SortBy(1, false); }));
        grid.SortBy(-1, false);
        repeats.push_back(Seconds([] { Form1->ShowSeveralDisks(); }));
        ratioList.push_back(repeats.back() / sorts.back());
    }
    // Every entry of the first half is shown but the few pairs on the same disk by chance,
    // and none of the second but by chance.
    if (grid.FilteredRows() < static_cast<int>(kEntries / 2 - kEntries / 1000) ||
        grid.FilteredRows() > static_cast<int>(kEntries / 2 + kEntries / 100)) {
        std::fprintf(stderr, "the repeats showed %d rows\n", grid.FilteredRows());
        std::exit(1);
    }
    const double key = Median(
        7,
        [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
            QApplication::sendEvent(&grid, &press);
            QCoreApplication::processEvents();
            grid.viewport()->repaint();
        },
        [] { Form1->ShowAll(); });
    if (!Form1->ShowsSeveralDisks()) {
        std::fprintf(stderr, "Ctrl+Shift+D showed no repeats\n");
        std::exit(1);
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form4 = nullptr;
    auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    Row("sort by name", kEntries, median(sorts));
    Row("repeats", kEntries, median(repeats));
    Row("repeats from a key", kEntries, key);
    ratios.emplace_back("repeats/sortname@1000000", median(ratioList));
}

// Loading each catalogue of 10,000 entries and more against counting its lines with memchr,
// in turns; gives the load of 100,000 entries.
double MeasureLoads(const std::vector<Catalogue>& catalogues,
                    std::vector<std::pair<std::string, double>>& ratios) {
    double loadPerEntry10k = 0;
    double loadPerEntry1M = 0;
    double load100k = 0;
    for (const Catalogue& catalogue : catalogues) {
        if (catalogue.entries < 10000)
            continue;
        const QByteArray path = QFile::encodeName(catalogue.path());
        QDir::setCurrent(catalogue.dir);
        const int runs = catalogue.entries >= 10000000 ? 5 : catalogue.entries >= 1000000 ? 7 : 11;
        std::size_t lines = 0;
        const double read = Median(runs, [&] { ReadOnly(path.constData()); });
        std::unique_ptr<vcl::TStringGrid> grid;
        const Pair scanAndLoad = MedianPair(
            runs, [&] { lines = ScanLines(path.constData()); }, [&] { Load(*grid); },
            [&] {
                grid.reset();
                grid = std::make_unique<vcl::TStringGrid>();
                grid->SetColCount(4);
                grid->SetRowCount(2);
            });
        CheckLines(lines, catalogue.entries);
        if (grid->RowCount() != static_cast<int>(catalogue.entries) + 1) {
            std::fprintf(stderr, "the load gave %d rows\n", grid->RowCount() - 1);
            std::exit(1);
        }
        grid.reset();
        const double scan = scanAndLoad.first;
        const double load = scanAndLoad.second;
        Row("read", catalogue.entries, read);
        Row("scan", catalogue.entries, scan);
        Row("load", catalogue.entries, load);
        ratios.emplace_back("load/scan@" + std::to_string(catalogue.entries), scanAndLoad.ratio);
        ratios.emplace_back("load/read@" + std::to_string(catalogue.entries), load / read);
        const double perEntry = load / static_cast<double>(catalogue.entries);
        if (catalogue.entries == 10000)
            loadPerEntry10k = perEntry;
        if (catalogue.entries == 1000000)
            loadPerEntry1M = perEntry;
        if (catalogue.entries == 100000)
            load100k = load;
    }
    ratios.emplace_back("growth", loadPerEntry1M / loadPerEntry10k);
    return load100k;
}

// The history on a million entries: the undo and the redo of a delete through the main window
// (the file remade and the grid refilled), against a copy of the file with a flush and a
// rename; the undo of an add against the line count; what 1,000 kept deletes cost in memory.
void MeasureHistory(const QString& root, const Catalogue& million, const std::string& master,
                    std::vector<std::pair<std::string, double>>& ratios) {
    const QString copyPath = QDir(root).filePath("history-copy.txt");
    const QByteArray copyPathBytes = QFile::encodeName(copyPath);
    const QByteArray millionPath = QFile::encodeName(million.path());
    QDir::setCurrent(million.dir);
    WriteWhole(million.path(), master);
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form3);
    const auto deleteMiddle = [] {
        Form3->LabeledEdit1->SetText("500000");
        Form3->BitBtn1Click();
    };
    // Once, for an idea of it; the main run's delete row is the median.
    Row("delete, once", million.entries, Seconds(deleteMiddle));
    const std::string deleted = ReadWhole(million.path());
    double copy = 0;
    const Pair undoRedo = MedianPair(
        5, [] { PressUndo(); }, [] { PressRedo(); },
        [&] {
            if (ReadWhole(million.path()) != master)
                std::abort();
            copy += Seconds([&] { CopyOver(millionPath.constData(), copyPathBytes.constData()); });
        });
    copy /= 5;
    if (ReadWhole(million.path()) != deleted || !Form1->CanUndo()) {
        std::fprintf(stderr, "the redo did not make the delete again\n");
        std::abort();
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form3 = nullptr;
    QFile::remove(copyPath);
    WriteWhole(million.path(), master);
    Row("undo delete", million.entries, undoRedo.first);
    Row("redo delete", million.entries, undoRedo.second);
    Row("read+write+rename", million.entries, copy);
    ratios.emplace_back("undo-delete/copy", undoRedo.first / copy);
    ratios.emplace_back("redo-delete/copy", undoRedo.second / copy);

    // The undo of an add: the file compared, and cut.
    const auto appendOne = [] {
        textfile::TextFile file(RecordFileName);
        OpenForAppending(file);
        file.WriteLn("\xCD\xEE\xE2\xE0\xFF");
        file.WriteLn("DVD");
        file.WriteLn("22.12.2026");
        return file.CloseKeepingChange();
    };
    textfile::Change added;
    bool undone = true;
    std::size_t lines = 0;
    const Pair scanAndUndoAdd = MedianPair(
        7, [&] { lines = ScanLines(millionPath.constData()); },
        [&] { undone = undone && added.TakeBack(RecordFileName); }, [&] { added = appendOne(); });
    // The main run's adds made the file a few entries longer than the million.
    CheckLines(lines, static_cast<std::size_t>(std::count(master.begin(), master.end(), '\n')) / 3);
    if (!undone)
        std::abort();
    ratios.emplace_back("undo-add/scan", scanAndUndoAdd.ratio);

    const double growth = ChildRss("history", million.dir) / 1024.0;
    WriteWhole(million.path(), master);
    ratios.emplace_back("history-rss@1000", growth);
}

// The rewrites of many entries alone, against the same copy of the file: the delete of the
// middle entry, the replace of every disk's sign and of about 1 % of the dates, and the
// replace's peak memory; several rounds, for their spread on a shared machine.
void MeasureRewrites(const QString& root, const Catalogue& empty, const Catalogue& million,
                     std::vector<std::pair<std::string, double>>& ratios) {
    const std::string master = ReadWhole(million.path());
    const QByteArray millionPath = QFile::encodeName(million.path());
    const QString copyPath = QDir(root).filePath("copy.txt");
    const QByteArray copyPathBytes = QFile::encodeName(copyPath);
    const double copy = Median(
        5, [&] { CopyOver(millionPath.constData(), copyPathBytes.constData()); },
        [&] { WriteWhole(copyPath, master); });
    QDir::setCurrent(million.dir);
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form3);
    const double remove = Median(
        5, [] { Form3->BitBtn1Click(); },
        [&] {
            WriteWhole(million.path(), master);
            RefillGrid(*Form1->StringGrid1, true);
            NumberRows(*Form1->StringGrid1);
            Form3->LabeledEdit1->SetText("500000");
        });
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form3 = nullptr;
    WriteWhole(million.path(), master);

    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form7);
    auto replace = [&](const char* found, const char* replacement, int field) {
        return TimeReplace(million, master, copyPath, found, replacement, field);
    };
    const Pair replaceAll = replace("\xB9", "No", 2);
    const Pair replaceFew = replace("1.01.", "1.1.", 3);
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form7 = nullptr;
    WriteWhole(million.path(), master);

    const double fileSize = static_cast<double>(master.size());
    const double rssEmpty = ChildRss("load", empty.dir);
    const double replaceRss = ChildRss("replace", million.dir);
    WriteWhole(million.path(), master);
    Row("read+write+rename", million.entries, copy);
    Row("delete", million.entries, remove);
    Row("replace all", million.entries, replaceAll.second);
    Row("replace few", million.entries, replaceFew.second);
    ratios.emplace_back("delete/copy", remove / copy);
    ratios.emplace_back("replace-all/copy", replaceAll.ratio);
    ratios.emplace_back("replace-few/copy", replaceFew.ratio);
    ratios.emplace_back("replace-rss/file", (replaceRss - rssEmpty) / fileSize);
}

// The list of disks on a million entries of 10,000 disks, a shelf catalogued disk after disk:
// from Ctrl+K to the list painted, against counting the file's lines. Then a disk of 100,000
// entries, every tenth of a million, renamed and deleted in the window, each against the
// copy of the file.
void MeasureDisks(const QString& root, std::vector<std::pair<std::string, double>>& ratios) {
    CatalogueGenerator generator(20270104);
    const Catalogue shelf{1000000, QDir(root).filePath("disks")};
    QDir().mkpath(shelf.dir);
    WriteWhole(shelf.path(), generator.Catalogue(shelf.entries, [](std::size_t entry) {
        return "CD-" + std::to_string(entry / 100 + 1);
    }));
    QDir::setCurrent(shelf.dir);
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form4);
    vcl::Application->CreateForm(Form8);
    Form1->Show();
    QImage image(Form8->size(), QImage::Format_RGB32);
    const QByteArray path = QFile::encodeName(shelf.path());
    std::size_t lines = 0;
    const Pair open = MedianPair(
        7, [&] { lines = ScanLines(path.constData()); },
        [&] {
            Form8->Open();
            QPainter painter(&image);
            Form8->render(&painter);
        },
        [] { Form8->Hide(); });
    CheckLines(lines, shelf.entries);
    if (Form8->Disks().size() != 10000) {
        std::fprintf(stderr, "the list showed %zu disks, not 10000\n", Form8->Disks().size());
        std::exit(1);
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form4 = nullptr;
    Form8 = nullptr;
    QFile::remove(shelf.path());

    const Catalogue spread{1000000, QDir(root).filePath("disk-rewrite")};
    QDir().mkpath(spread.dir);
    const std::string master = generator.Catalogue(spread.entries, [](std::size_t entry) {
        return entry % 10 == 0 ? std::string("CD-0") : "CD-" + std::to_string(entry % 9000 + 1);
    });
    WriteWhole(spread.path(), master);
    const QByteArray spreadPath = QFile::encodeName(spread.path());
    const QString copyPath = QDir(root).filePath("disk-copy.txt");
    const QByteArray copyPathBytes = QFile::encodeName(copyPath);
    // The copy in turns with each rewrite, so that a spell of a busy disk falls on both alike.
    const auto copy = [&] { CopyOver(spreadPath.constData(), copyPathBytes.constData()); };
    const auto prepareCopy = [&] { WriteWhole(copyPath, master); };
    QDir::setCurrent(spread.dir);
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form4);
    vcl::Application->CreateForm(Form8);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The disk's first entry is current, so the list opens on it.
    auto prepare = [&] {
        WriteWhole(spread.path(), master);
        RefillGrid(grid, true);
        NumberRows(grid);
        grid.SetCurrent(1, 1);
        Form8->Open();
    };
    const Pair rename = MedianPair(
        5, copy, [] { Form8->Rename(QStringLiteral("CD-00")); }, prepare, prepareCopy);
    if (ReadWhole(spread.path()).size() != master.size() + 100000) {
        std::fprintf(stderr, "the rename did not write the disk's 100000 entries\n");
        std::exit(1);
    }
    Pair remove{};
    {
        BoxCloser boxes;
        remove = MedianPair(
            5, copy, [] { Form8->BitBtn3Click(); }, prepare, prepareCopy);
    }
    QFile::remove(copyPath);
    if (grid.RowCount() - 1 != 900000) {
        std::fprintf(stderr, "the delete of the disk left %d rows\n", grid.RowCount() - 1);
        std::exit(1);
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form4 = nullptr;
    Form8 = nullptr;
    QFile::remove(spread.path());

    Row("scan", shelf.entries, open.first);
    Row("disks open", shelf.entries, open.second);
    Row("read+write+rename", spread.entries, rename.first);
    Row("disk rename", spread.entries, rename.second);
    Row("read+write+rename", spread.entries, remove.first);
    Row("disk delete", spread.entries, remove.second);
    ratios.emplace_back("disks-open/scan@1000000", open.ratio);
    ratios.emplace_back("disk-rename/copy", rename.ratio);
    ratios.emplace_back("disk-delete/copy", remove.ratio);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    if (argc == 4 && std::strcmp(argv[1], "--rss") == 0)
        return MeasureRss(argv[2], argv[3]);
    // The list of disks, and a disk renamed and deleted, alone.
    if (argc == 2 && std::strcmp(argv[1], "--disks") == 0) {
        QTemporaryDir root;
        std::vector<std::pair<std::string, double>> ratios;
        MeasureDisks(root.path(), ratios);
        QDir::setCurrent(QDir::tempPath());
        for (const auto& [name, value] : ratios)
            Ratio(name, value);
        return 0;
    }

    // A disk read anew alone, several times over.
    if (argc >= 2 && std::strcmp(argv[1], "--update") == 0) {
        const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 1;
        QTemporaryDir root;
        const std::string million = CatalogueGenerator(20261222).Catalogue(1000000);
        std::printf("%-22s %9s %15s\n", "measure", "entries", "median");
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::pair<std::string, double>> ratios;
            MeasureDiskUpdate(root.path(), million, ratios);
            for (const auto& [name, value] : ratios)
                Ratio(name, value);
        }
        return 0;
    }

    // The disk window's listing alone.
    if (argc == 2 && std::strcmp(argv[1], "--disk") == 0) {
        QTemporaryDir root;
        std::vector<std::pair<std::string, double>> ratios;
        MeasureDiskListing(root.path(), ratios);
        MeasureDiskTree(root.path(), ratios);
        MeasureArchiveListing(root.path(), ratios);
        for (const auto& [name, value] : ratios)
            Ratio(name, value);
        return 0;
    }

    // Many entries at once alone: the delete of a selection, the copy and the paste.
    if (argc == 2 && std::strcmp(argv[1], "--selection") == 0) {
        QTemporaryDir root;
        CatalogueGenerator generator(20261222);
        const Catalogue million{1000000, root.filePath("1000000")};
        const Catalogue hundred{100000, root.filePath("100000")};
        for (const Catalogue* catalogue : {&million, &hundred}) {
            QDir().mkpath(catalogue->dir);
            WriteWhole(catalogue->path(), generator.Catalogue(catalogue->entries));
        }
        std::vector<std::pair<std::string, double>> ratios;
        MeasureSelection(root, million, hundred, ratios);
        for (const auto& [name, value] : ratios)
            Ratio(name, value);
        return 0;
    }

    // The filter alone, with its peak memory.
    if (argc == 2 && std::strcmp(argv[1], "--filter") == 0) {
        QTemporaryDir root;
        CatalogueGenerator generator(20261222);
        const Catalogue thirty{30, root.filePath("30")};
        const Catalogue million{1000000, root.filePath("1000000")};
        for (const Catalogue* catalogue : {&thirty, &million}) {
            QDir().mkpath(catalogue->dir);
            WriteWhole(catalogue->path(), generator.Catalogue(catalogue->entries));
        }
        std::vector<std::pair<std::string, double>> ratios;
        MeasureFilter(thirty, million, ratios);
        const double size = static_cast<double>(QFileInfo(million.path()).size());
        ratios.emplace_back("filter-rss/file",
                            (ChildRss("filter", million.dir) - ChildRss("find", million.dir)) /
                                size);
        for (const auto& [name, value] : ratios)
            Ratio(name, value);
        return 0;
    }

    // The repeats alone.
    if (argc == 2 && std::strcmp(argv[1], "--repeats") == 0) {
        QTemporaryDir root;
        std::printf("%-22s %9s %15s\n", "measure", "entries", "median");
        std::vector<std::pair<std::string, double>> ratios;
        MeasureRepeats(root.path(), ratios);
        for (const auto& [name, value] : ratios)
            Ratio(name, value);
        return 0;
    }

    // The history's figures alone.
    if (argc == 2 && std::strcmp(argv[1], "--history") == 0) {
        QTemporaryDir root;
        const Catalogue million{1000000, root.filePath("1000000")};
        QDir().mkpath(million.dir);
        const std::string master = CatalogueGenerator(20261222).Catalogue(million.entries);
        std::printf("%-22s %9s %15s\n", "measure", "entries", "median");
        std::vector<std::pair<std::string, double>> ratios;
        MeasureHistory(root.path(), million, master, ratios);
        for (const auto& [name, value] : ratios)
            Ratio(name, value);
        return 0;
    }

    // The delete and the replaces alone, several times over.
    if (argc >= 2 && std::strcmp(argv[1], "--replace") == 0) {
        const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 1;
        QTemporaryDir root;
        const Catalogue empty{0, root.filePath("0")};
        const Catalogue million{1000000, root.filePath("1000000")};
        CatalogueGenerator generator(20261222);
        for (const Catalogue* catalogue : {&empty, &million}) {
            QDir().mkpath(catalogue->dir);
            WriteWhole(catalogue->path(), generator.Catalogue(catalogue->entries));
        }
        std::printf("%-22s %9s %15s\n", "measure", "entries", "median");
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::pair<std::string, double>> ratios;
            MeasureRewrites(root.path(), empty, million, ratios);
            for (const auto& [name, value] : ratios)
                Ratio(name, value);
        }
        return 0;
    }

    // The CSV export and import alone, several times over, for their spread.
    if (argc >= 2 && std::strcmp(argv[1], "--csv") == 0) {
        const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 1;
        QTemporaryDir root;
        const Catalogue million{1000000, root.filePath("1000000")};
        QDir().mkpath(million.dir);
        const std::string master = CatalogueGenerator(20261222).Catalogue(million.entries);
        WriteWhole(million.path(), master);
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::pair<std::string, double>> ratios;
            MeasureCsv(root, million, master, ratios);
            for (const auto& [name, value] : ratios)
                Ratio(name, value);
        }
        return 0;
    }

    // The loads alone, 10,000,000 entries among them, several times over, for their spread.
    if (argc >= 2 && std::strcmp(argv[1], "--load") == 0) {
        const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 1;
        QTemporaryDir root;
        CatalogueGenerator generator(20261222);
        std::vector<Catalogue> catalogues;
        for (std::size_t n : {std::size_t{10000}, std::size_t{100000}, std::size_t{1000000},
                              std::size_t{10000000}}) {
            const QString dir = root.filePath(QString::number(n));
            QDir().mkpath(dir);
            WriteWhole(dir + "/data.txt", generator.Catalogue(n));
            catalogues.push_back({n, dir});
        }
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::pair<std::string, double>> ratios;
            MeasureLoads(catalogues, ratios);
            for (const auto& [name, value] : ratios)
                Ratio(name, value);
        }
        return 0;
    }

    QTemporaryDir root;
    CatalogueGenerator generator(20261222);
    std::vector<Catalogue> catalogues;
    for (std::size_t n : {std::size_t{0}, std::size_t{10}, std::size_t{10000}, std::size_t{100000},
                          std::size_t{1000000}, std::size_t{10000000}}) {
        const QString dir = root.filePath(QString::number(n));
        QDir().mkpath(dir);
        WriteWhole(dir + "/data.txt", generator.Catalogue(n));
        catalogues.push_back({n, dir});
    }
    const Catalogue& empty = catalogues[0];
    const Catalogue& ten = catalogues[1];
    const Catalogue& million = catalogues[4];

    std::printf("%-22s %9s %15s\n", "measure", "entries", "median");
    std::vector<std::pair<std::string, double>> ratios;
    const double load100k = MeasureLoads(catalogues, ratios);

    // Painting the main window: the grid in the middle of a million rows, empty, and holding
    // 30 entries, which fill the same view. All live side by side and are painted in turns.
    const QString thirtyDir = root.filePath("30");
    QDir().mkpath(thirtyDir);
    WriteWhole(thirtyDir + "/data.txt", generator.Catalogue(30));
    const Catalogue thirty{30, thirtyDir};
    auto showForm = [](const Catalogue& catalogue, bool middle) {
        QDir::setCurrent(catalogue.dir);
        vcl::Application->CreateForm(Form1);
        if (middle)
            Form1->StringGrid1->SetTopRow(Form1->StringGrid1->RowCount() / 2);
        Form1->Show();
        return Form1;
    };
    TForm1* const full = showForm(million, true);
    TForm1* const bare = showForm(empty, false);
    TForm1* const filled = showForm(thirty, false);
    QImage image(full->size(), QImage::Format_RGB32);
    auto render = [&image](TForm1* form) {
        QPainter painter(&image);
        form->render(&painter);
    };
    // Once each first, so that neither pays for what was laid out or cached on first use.
    render(bare);
    render(filled);
    render(full);
    const Pair paints = MedianPair(
        41, [&] { render(bare); }, [&] { render(full); });
    const Pair paints30 = MedianPair(
        41, [&] { render(filled); }, [&] { render(full); });
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Row("paint middle", million.entries, paints.second);
    Row("paint empty", 0, paints.first);
    Row("paint 30", thirty.entries, paints30.first);
    ratios.emplace_back("paint/paint0", paints.ratio);
    ratios.emplace_back("paint/paint30", paints30.ratio);

    // Finds through the find window on a million entries: one that matches nothing, against
    // counting the file's lines, and one that matches in the first rows, against the miss.
    QDir::setCurrent(million.dir);
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form4);
    vcl::TStringGrid& findGrid = *Form1->StringGrid1;
    // "кошка": its first and last letters are everywhere, the word nowhere.
    Form4->LabeledEdit1->SetText("\xEA\xEE\xF8\xEA\xE0");
    const QByteArray findPath = QFile::encodeName(million.path());
    std::size_t findLines = 0;
    const Pair scanAndMiss = MedianPair(
        7, [&] { findLines = ScanLines(findPath.constData()); }, [] { Form4->BitBtn1Click(); });
    CheckLines(findLines, million.entries);
    if (Form4->Label1->Caption().isEmpty() || findGrid.Row() != 1) {
        std::fprintf(stderr, "the find that should miss found row %d\n", findGrid.Row());
        std::exit(1);
    }
    // The date of the third entry: found at the latest there.
    const textfile::AnsiString near = findGrid.Cell(3, 3);
    const Pair missAndFirst = MedianPair(
        7,
        [&] {
            Form4->LabeledEdit1->SetText("\xEA\xEE\xF8\xEA\xE0");
            Form4->BitBtn1Click();
        },
        [] { Form4->BitBtn1Click(); },
        [&] {
            findGrid.SetCurrent(1, 1);
            Form4->LabeledEdit1->SetText(near);
        });
    if (findGrid.Row() < 2 || findGrid.Row() > 3) {
        std::fprintf(stderr, "the find in the first rows found row %d\n", findGrid.Row());
        std::exit(1);
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form4 = nullptr;
    Row("scan", million.entries, scanAndMiss.first);
    Row("find, none", million.entries, scanAndMiss.second);
    Row("find, first rows", million.entries, missAndFirst.second);
    ratios.emplace_back("find/scan@1000000", scanAndMiss.ratio);
    ratios.emplace_back("find-first/find@1000000", missAndFirst.ratio);

    // Sorting a million entries by name, against a plain sort of the same cells' bytes; a
    // click on the header as the user makes it, to the painted view; painting a sorted view.
    {
        QDir::setCurrent(thirty.dir);
        vcl::Application->CreateForm(Form1);
        TForm1* const few = Form1;
        few->Show();
        QDir::setCurrent(million.dir);
        vcl::Application->CreateForm(Form1);
        TForm1* const sorted = Form1;
        sorted->Show();
        vcl::TStringGrid& grid = *sorted->StringGrid1;
        std::vector<std::string_view> cells;
        const Pair bytesAndSort = MedianPair(
            7,
            [&] {
                cells.clear();
                for (int row = 1; row < grid.RowCount(); ++row)
                    cells.push_back(grid.CellView(1, row));
                std::sort(cells.begin(), cells.end());
            },
            [&] { grid.SortBy(1, false); });
        const QPoint header = grid.CellRect(1, 0).center();
        const double click = Median(7, [&] {
            QMouseEvent press(QEvent::MouseButtonPress, header,
                              grid.viewport()->mapToGlobal(header), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(grid.viewport(), &press);
            grid.viewport()->repaint();
        });
        grid.SortBy(1, false);
        grid.SetTopRow(grid.RowCount() / 2);
        render(few);
        render(sorted);
        const Pair paintsSorted = MedianPair(
            41, [&] { render(few); }, [&] { render(sorted); });
        vcl::Application->DestroyForms();
        Form1 = nullptr;
        Row("bytesort", million.entries, bytesAndSort.first);
        Row("sort", million.entries, bytesAndSort.second);
        Row("sort from a click", million.entries, click);
        Row("paint sorted middle", million.entries, paintsSorted.second);
        ratios.emplace_back("sort/bytesort@1000000", bytesAndSort.ratio);
        ratios.emplace_back("paint-sorted/paint30", paintsSorted.ratio);
    }

    MeasureFilter(thirty, million, ratios);
    MeasureRepeats(root.path(), ratios);

    // One add through the add window, on a million entries and on ten.
    auto add = [](const Catalogue& catalogue) {
        QDir::setCurrent(catalogue.dir);
        // The add hands its change to the main window, as in the program.
        vcl::Application->CreateForm(Form1);
        vcl::Application->CreateForm(Form2);
        const double seconds = Median(
            7, [] { Form2->BitBtn1Click(); },
            [] {
                Form2->LabeledEdit1->SetText("\xCD\xEE\xE2\xE0\xFF \xE7\xE0\xEF\xE8\xF1\xFC");
                Form2->LabeledEdit2->SetText("DVD \xB9"
                                             "42");
                Form2->LabeledEdit3->SetText("22.12.2026");
            });
        vcl::Application->DestroyForms();
        Form1 = nullptr;
        Form2 = nullptr;
        return seconds;
    };
    const double addMillion = add(million);
    const double addTen = add(ten);
    const QByteArray millionPath = QFile::encodeName(million.path());
    std::size_t millionLines = 0;
    const double scanMillion =
        Median(7, [&] { millionLines = ScanLines(millionPath.constData()); });
    // Each of the seven adds above made the file one entry longer.
    CheckLines(millionLines, million.entries + 7);
    const double readMillion = Median(7, [&] { ReadOnly(millionPath.constData()); });
    Row("add", million.entries, addMillion);
    Row("add", ten.entries, addTen);
    Row("read", million.entries, readMillion);
    Row("scan", million.entries, scanMillion);
    // An add needs no line of the file, only their number: its floor is reading the file.
    ratios.emplace_back("add/read", addMillion / (readMillion + addTen));
    ratios.emplace_back("add/scan", addMillion / (scanMillion + addTen));

    // The undo of an add on a million entries: the comparison of the whole file and the cut,
    // against the line count; the refill that follows it in the main window is a load.
    auto appendOne = [] {
        textfile::TextFile file(RecordFileName);
        OpenForAppending(file);
        file.WriteLn("\xCD\xEE\xE2\xE0\xFF");
        file.WriteLn("DVD");
        file.WriteLn("22.12.2026");
        return file.CloseKeepingChange();
    };
    QDir::setCurrent(million.dir);
    textfile::Change added;
    bool undone = true;
    const Pair scanAndUndoAdd = MedianPair(
        7, [&] { millionLines = ScanLines(millionPath.constData()); },
        [&] { undone = undone && added.TakeBack(RecordFileName); }, [&] { added = appendOne(); });
    CheckLines(millionLines, million.entries + 7);
    if (!undone) {
        std::fprintf(stderr, "the undo of an add found nothing to undo\n");
        return 1;
    }
    Row("undo add", million.entries, scanAndUndoAdd.second);
    ratios.emplace_back("undo-add/scan@1000000", scanAndUndoAdd.ratio);

    // One delete through the delete window on a million entries, against copying the file.
    const std::string master = ReadWhole(million.path());
    const QString copyPath = root.filePath("copy.txt");
    const QByteArray copyPathBytes = QFile::encodeName(copyPath);
    const double copy = Median(
        5, [&] { CopyOver(millionPath.constData(), copyPathBytes.constData()); },
        [&] { WriteWhole(copyPath, master); });
    QDir::setCurrent(million.dir);
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form3);
    const double remove = Median(
        5, [] { Form3->BitBtn1Click(); },
        [&] {
            WriteWhole(million.path(), master);
            RefillGrid(*Form1->StringGrid1, true);
            NumberRows(*Form1->StringGrid1);
            Form3->LabeledEdit1->SetText("500000");
        });

    // Its undo: the file the delete replaced written back, and the grid refilled.
    const double undo = Median(
        5, [] { PressUndo(); },
        [&] {
            WriteWhole(million.path(), master);
            RefillGrid(*Form1->StringGrid1, true);
            NumberRows(*Form1->StringGrid1);
            Form3->LabeledEdit1->SetText("500000");
            Form3->BitBtn1Click();
        });
    if (ReadWhole(million.path()) != master) {
        std::fprintf(stderr, "the undo did not give the catalogue back\n");
        return 1;
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form3 = nullptr;
    WriteWhole(million.path(), master);

    // An edit of the middle entry through the edit window, against the same copy: the file
    // read up to the entry, written anew around it, flushed and renamed, and the refill.
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form5);
    int edits = 0;
    const double edit = Median(
        5, [] { Form5->BitBtn1Click(); },
        [&] {
            Form5->Edit(500000);
            Form5->LabeledEdit1->SetText(++edits % 2 == 0 ? "\xCA\xE8\xED\xEE" : "Film");
        });
    if (Form5->Visible() || Form1->StringGrid1->Row() != 500000) {
        std::fprintf(stderr, "the edit did not go through\n");
        return 1;
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form5 = nullptr;
    WriteWhole(million.path(), master);

    // A replace through the replace window: the sign before every disk's number, and the
    // first of January and the like, about 1 % of the dates; each against the same copy: the
    // grid searched, the file written anew with those entries replaced, the refill.
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form7);
    auto replace = [&](const char* found, const char* replacement, int field) {
        return TimeReplace(million, master, copyPath, found, replacement, field);
    };
    const Pair replaceAll = replace("\xB9", "No", 2);
    if (ReadWhole(million.path()).find('\xB9') != std::string::npos) {
        std::fprintf(stderr, "the replace of every disk did not go through\n");
        return 1;
    }
    const Pair replaceFew = replace("1.01.", "1.1.", 3);
    const std::string few = ReadWhole(million.path());
    if (few.size() >= master.size()) {
        std::fprintf(stderr, "the replace of a few dates did not go through\n");
        return 1;
    }
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form7 = nullptr;
    WriteWhole(million.path(), master);

    Row("delete", million.entries, remove);
    Row("undo", million.entries, undo);
    Row("read+write+rename", million.entries, copy);
    ratios.emplace_back("delete/copy", remove / copy);
    ratios.emplace_back("undo/copy@1000000", undo / copy);
    Row("edit", million.entries, edit);
    ratios.emplace_back("edit/copy@1000000", edit / copy);
    Row("replace all", million.entries, replaceAll.second);
    // Each replaced date is one byte shorter.
    Row("replace few", master.size() - few.size(), replaceFew.second);
    ratios.emplace_back("replace-all/copy", replaceAll.ratio);
    ratios.emplace_back("replace-few/copy", replaceFew.ratio);

    MeasureHistory(root.path(), million, master, ratios);
    const std::size_t exportedSize = MeasureCsv(root, million, master, ratios);
    const QString importDir = root.filePath("import");

    // Peak memory, each in a fresh process.
    const double fileSize = static_cast<double>(master.size());
    const double rssEmpty = ChildRss("load", empty.dir);
    const double rssMillion = ChildRss("load", million.dir);
    const double deleteRssEmpty = ChildRss("delete", empty.dir);
    const double deleteRssMillion = ChildRss("delete", million.dir);
    const double undoRssEmpty = ChildRss("undo", empty.dir);
    const double undoRssMillion = ChildRss("undo", million.dir);
    const double sortRssMillion = ChildRss("sort", million.dir);
    const double replaceRssMillion = ChildRss("replace", million.dir);
    const double findRssMillion = ChildRss("find", million.dir);
    const double filterRssMillion = ChildRss("filter", million.dir);
    const double importRssMillion = ChildRss("import", importDir);
    const double exportRssMillion = ChildRss("export", million.dir);
    std::printf("%-22s %9zu %12.1f MiB\n", "peak rss load", million.entries,
                rssMillion / 1048576.0);
    std::printf("%-22s %9d %12.1f MiB\n", "peak rss load", 0, rssEmpty / 1048576.0);
    std::printf("%-22s %9zu %12.1f MiB\n", "peak rss delete", million.entries,
                deleteRssMillion / 1048576.0);
    std::printf("%-22s %9zu %12.1f MiB\n", "peak rss undo", million.entries,
                undoRssMillion / 1048576.0);
    std::printf("%-22s %9zu %12.1f MiB\n", "peak rss replace", million.entries,
                replaceRssMillion / 1048576.0);
    std::printf("%-22s %9zu %12.1f MiB\n", "peak rss sort", million.entries,
                sortRssMillion / 1048576.0);
    std::printf("%-22s %9zu %12.1f MiB\n", "peak rss filter", million.entries,
                filterRssMillion / 1048576.0);
    std::printf("%-22s %9zu %12.1f MiB\n", "peak rss import", million.entries,
                importRssMillion / 1048576.0);
    std::printf("%-22s %9zu %12.1f MiB\n", "peak rss export", million.entries,
                exportRssMillion / 1048576.0);
    std::printf("%-22s %9zu %12.1f MiB\n", "file size", million.entries, fileSize / 1048576.0);
    std::printf("%-22s %9zu %12.1f MiB\n", "export size", million.entries,
                static_cast<double>(exportedSize) / 1048576.0);
    ratios.emplace_back("rss/file", (rssMillion - rssEmpty) / fileSize);
    ratios.emplace_back("delete-rss/file", (deleteRssMillion - deleteRssEmpty) / fileSize);
    ratios.emplace_back("undo-rss/file", (undoRssMillion - undoRssEmpty) / fileSize);
    ratios.emplace_back("replace-rss/file", (replaceRssMillion - rssEmpty) / fileSize);
    // What the sort holds beyond the loaded grid.
    ratios.emplace_back("sort-rss/file", (sortRssMillion - rssMillion) / fileSize);
    ratios.emplace_back("import-rss/file", (importRssMillion - rssEmpty) / fileSize);
    // What the filter's list of rows holds beyond the windows with every row shown.
    ratios.emplace_back("filter-rss/file", (filterRssMillion - findRssMillion) / fileSize);
    ratios.emplace_back("export-rss/file", (exportRssMillion - rssEmpty) / fileSize);

    // For reference: a plain item-per-cell table filled with the same 100,000 entries.
    const Catalogue& hundred = catalogues[3];
    QDir::setCurrent(hundred.dir);
    const double naive = Median(3, [] {
        QTableWidget table;
        textfile::TextFile file(RecordFileName);
        if (file.Reset() != 0)
            return;
        textfile::AnsiString line;
        int row = 0;
        table.setColumnCount(4);
        while (!file.Eof()) {
            table.setRowCount(row + 1);
            table.setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
            for (int col = 1; col <= 3; ++col) {
                file.ReadLn(line);
                const std::u32string text = textfile::CodePage::Decode(line);
                table.setItem(row, col,
                              new QTableWidgetItem(QString::fromUcs4(
                                  text.data(), static_cast<qsizetype>(text.size()))));
            }
            ++row;
        }
        file.Close();
    });
    Row("naive table load", hundred.entries, naive);
    ratios.emplace_back("naive/load@100000", naive / load100k);

    MeasureDiskListing(root.path(), ratios);
    MeasureDiskTree(root.path(), ratios);
    MeasureArchiveListing(root.path(), ratios);
    MeasureSelection(root, million, hundred, ratios);
    MeasureDisks(root.path(), ratios);
    MeasureDiskUpdate(root.path(), CatalogueGenerator(20261222).Catalogue(million.entries), ratios);

    QDir::setCurrent(root.path());
    for (const auto& [name, value] : ratios)
        Ratio(name, value);
    return 0;
}
