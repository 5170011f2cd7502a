// Runs one piece of the benchmark's work many times and nothing else, so that a profiler
// (perf, callgrind) sees mostly that piece:
// kartoteka_profile load|paint|add|delete|find|export|import|paste|parse|replace [runs [folder]].
// The catalogue of a million entries is made in the folder, or in a temporary one, unless the
// folder already holds one, so that a profile need not include making it.

#include "CatalogueGenerator.h"
#include "WholeFile.h"

#include "RecordGrid.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit7.h"

#include "csv/CsvReader.h"

#include "vcl/Application.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Time spent in each step of the loads so far: refill, numbering, and dropping the grid.
double loadSteps[3] = {};
// Each load's refill and numbering, for their median: a busy machine makes the mean swing.
std::vector<double> loadTimes;

double Since(Clock::time_point& mark) {
    const auto now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
    return ms;
}

void Load() {
    auto grid = std::make_unique<vcl::TStringGrid>();
    grid->SetColCount(4);
    grid->SetRowCount(2);
    auto mark = Clock::now();
    RefillGrid(*grid, false);
    const double refill = Since(mark);
    loadSteps[0] += refill;
    NumberRows(*grid);
    const double numbering = Since(mark);
    loadSteps[1] += numbering;
    loadTimes.push_back(refill + numbering);
    grid.reset();
    loadSteps[2] += Since(mark);
}

void Paint(int runs) {
    vcl::Application->CreateForm(Form1);
    Form1->StringGrid1->SetTopRow(Form1->StringGrid1->RowCount() / 2);
    Form1->Show();
    QImage image(Form1->size(), QImage::Format_RGB32);
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        QPainter painter(&image);
        Form1->render(&painter);
    }
    std::printf("paint %.3f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs);
}

void Add(int runs) {
    vcl::Application->CreateForm(Form2);
    for (int i = 0; i < runs; ++i) {
        Form2->LabeledEdit1->SetText("\xCD\xEE\xE2\xE0\xFF");
        Form2->LabeledEdit2->SetText("DVD");
        Form2->LabeledEdit3->SetText("22.12.2026");
        Form2->BitBtn1Click();
    }
}

void Delete(int runs, const QString& path, const std::string& master) {
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form3);
    for (int i = 0; i < runs; ++i) {
        WriteWhole(path, master);
        Form3->LabeledEdit1->SetText("500000");
        Form3->BitBtn1Click();
    }
}

// A find that matches nothing, so that it goes through every row; only the finds are timed.
void Find(int runs) {
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form4);
    Form4->LabeledEdit1->SetText("\xEA\xEE\xF8\xEA\xE0");
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        Form4->BitBtn1Click();
    std::printf("find %.3f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs);
}

// Answers the box an export or an import ends with, as soon as it is up.
class BoxCloser {
public:
    BoxCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        timer_.start(1);
    }

private:
    QTimer timer_;
};

// Exports of the catalogue to export.csv; only the exports are timed.
void Export(int runs) {
    vcl::Application->CreateForm(Form1);
    BoxCloser boxes;
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        Form1->ExportCsv("export.csv");
    std::printf("export %.3f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs);
}

// Pastes of the catalogue copied from the grid into an empty catalogue; only the pastes are
// timed.
void Paste(int runs, const QString& path) {
    vcl::Application->CreateForm(Form1);
    BoxCloser boxes;
    Form1->SelectAll();
    Form1->CopySelected();
    double ms = 0;
    for (int i = 0; i < runs; ++i) {
        WriteWhole(path, "");
        RefillGrid(*Form1->StringGrid1, true);
        const auto start = Clock::now();
        Form1->Paste();
        ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::printf("paste %.3f ms\n", ms / runs);
}

// Imports of the catalogue's export into an empty catalogue; only the imports are timed.
void Import(int runs, const QString& path) {
    vcl::Application->CreateForm(Form1);
    BoxCloser boxes;
    Form1->ExportCsv("export.csv");
    double ms = 0;
    for (int i = 0; i < runs; ++i) {
        WriteWhole(path, "");
        RefillGrid(*Form1->StringGrid1, true);
        const auto start = Clock::now();
        Form1->ImportCsv("export.csv");
        ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::printf("import %.3f ms\n", ms / runs);
}

// Replaces of every disk's sign through the replace window, each against the catalogue
// written and shown anew; only the replaces are timed.
void Replace(int runs, const QString& path, const std::string& master) {
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form7);
    BoxCloser boxes;
    double ms = 0;
    for (int i = 0; i < runs; ++i) {
        WriteWhole(path, master);
        RefillGrid(*Form1->StringGrid1, true);
        NumberRows(*Form1->StringGrid1);
        Form7->LabeledEdit1->SetText("\xB9");
        Form7->LabeledEdit2->SetText("No");
        Form7->ComboBox1->SetItemIndex(2);
        Form7->CheckBox3->SetChecked(false);
        const auto start = Clock::now();
        Form7->BitBtn1Click();
        ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::printf("replace %.3f ms\n", ms / runs);
}

// Reads the catalogue's export through, entry by entry, and nothing else; only the reads are
// timed.
void Parse(int runs) {
    vcl::Application->CreateForm(Form1);
    {
        BoxCloser boxes;
        Form1->ExportCsv("export.csv");
    }
    std::size_t entries = 0;
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        csv::CsvReader reader("export.csv");
        reader.Open();
        csv::CsvReader::Entry entry;
        while (reader.Next(entry))
            ++entries;
    }
    std::printf("parse %.3f ms, %zu entries a run\n",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs,
                entries / static_cast<std::size_t>(runs));
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    const char* mode = argc > 1 ? argv[1] : "load";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;

    QTemporaryDir temporary;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path();
    const QString path = folder + "/data.txt";
    const QString masterPath = folder + "/master.txt";
    std::string master = ReadWhole(masterPath);
    if (master.empty()) {
        master = CatalogueGenerator(20261222).Catalogue(1000000);
        WriteWhole(masterPath, master);
    }
    WriteWhole(path, master);
    QDir::setCurrent(folder);

    const auto start = Clock::now();
    if (std::strcmp(mode, "load") == 0) {
        for (int i = 0; i < runs; ++i)
            Load();
        std::printf("refill %.3f ms, numbering %.3f ms, dropping %.3f ms a run\n",
                    loadSteps[0] / runs, loadSteps[1] / runs, loadSteps[2] / runs);
        if (!loadTimes.empty()) {
            // The first load pays for what the process sets up once and for fresh pages.
            const double first = loadTimes.front();
            std::sort(loadTimes.begin(), loadTimes.end());
            std::printf("refill and numbering: first %.3f ms, median %.3f ms, fastest %.3f ms\n",
                        first, loadTimes[loadTimes.size() / 2], loadTimes.front());
        }
    } else if (std::strcmp(mode, "paint") == 0) {
        Paint(runs);
    } else if (std::strcmp(mode, "add") == 0) {
        Add(runs);
    } else if (std::strcmp(mode, "delete") == 0) {
        Delete(runs, path, master);
    } else if (std::strcmp(mode, "find") == 0) {
        Find(runs);
    } else if (std::strcmp(mode, "export") == 0) {
        Export(runs);
    } else if (std::strcmp(mode, "import") == 0) {
        Import(runs, path);
    } else if (std::strcmp(mode, "paste") == 0) {
        Paste(runs, path);
    } else if (std::strcmp(mode, "parse") == 0) {
        Parse(runs);
    } else if (std::strcmp(mode, "replace") == 0) {
        Replace(runs, path, master);
    } else {
        std::fprintf(stderr,
                     "usage: kartoteka_profile "
                     "load|paint|add|delete|find|export|import|paste|parse|replace [runs]\n");
        return 2;
    }
    std::printf("%s: %.3f ms a run\n", mode,
                std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs);
    vcl::Application->DestroyForms();
    return 0;
}
