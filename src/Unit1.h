#pragma once

#include "ui_Unit1.h"

#include "rows/Repeats.h"
#include "textfile/history/Change.h"
#include "textfile/history/History.h"
#include "vcl/Form.h"
#include "vcl/PopupMenu.h"

#include <QPoint>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace csv {
class CsvReader;
}

// The main window: the numbered grid of every entry and the buttons to add, delete and leave.
class TForm1 : public vcl::TForm, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    void FormCreate() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void StringGrid1DblClick();
    void StringGrid1ContextPopup(const QPoint& mousePos);

    // The commands of the context menu and of the keys (TMainCommands).
    // The edit window for the entry of the grid's current row, when it is one.
    void EditCurrent();
    void Find();
    void FindNext();
    void Replace();
    void Undo();
    bool CanUndo() const;
    void Redo();
    bool CanRedo() const;
    // Ctrl+1 to Ctrl+4: the file's order, or by name, disk or date, as a click on that
    // column's header does, and the same again the other way round.
    void SortByNumber();
    void SortByName();
    void SortByDisk();
    void SortByDate();
    bool SortedByNumber() const;
    bool SortedByName() const;
    bool SortedByDisk() const;
    bool SortedByDate() const;
    // The rows the grid's selection covers: Ctrl+X, Ctrl+C, Del; Ctrl+A selects every row, and
    // Ctrl+V appends the entries of the clipboard's text.
    void CutSelected();
    void CopySelected();
    void Paste();
    void DeleteSelected();
    void SelectAll();
    // Ctrl+Shift+F: every row again, the find window's filter or the repeats' off.
    void ShowAll();
    bool Filtered() const;
    // Ctrl+Shift+D and Ctrl+Shift+U: only the entries whose file name is on several disks, or
    // on one disk only, as a filter in place of the find window's.
    void ShowSeveralDisks();
    void ShowOneDisk();
    bool ShowsSeveralDisks() const;
    bool ShowsOneDisk() const;
    void AddFromDisk();
    // Ctrl+K, "Диски…": the list of disks.
    void ShowDisks();
    void ImportCsvAsked();
    void ExportCsvAsked();
    void ShowKeys();
    void ShowCommands();

    // The context menu of the grid, filled anew each time it opens.
    vcl::TPopupMenu* PopupMenu1 = nullptr;

    // Every window that writes the record file hands its change over here, so that Ctrl+Z
    // can take it back and Ctrl+Y put it forward again. entry is the entry to show afterwards,
    // by its number; 0 is the last one, which is what is left to show once an append is gone
    // and what it adds again.
    void KeepChange(textfile::Change change, int entry);

    // After a change went into the file: the grid shows the file anew, by `show` or, when it
    // is empty, by a refill. A file that cannot be read just then (another program holds
    // it) does not undo what was written: the box says the change is in the file, the grid
    // shows no entry meanwhile, and it is filled again as soon as the file can be read. True
    // when the grid shows the file.
    bool ShowWritten(const std::function<void()>& show);
    // That box's text, for the failure's number.
    static QString WrittenUnreadText(int errorCode);

    // The catalogue into a CSV file, in the order the grid shows it; and the entries of a CSV
    // file appended to the catalogue. Ctrl+E and Ctrl+I ask for the file's name first.
    void ExportCsv(const std::string& path);
    void ImportCsv(const std::string& path);

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;
    // A CSV or text file dropped on the window is imported, a folder opens the disk window.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void PopupCommands(const QPoint& screenPos);
    // Every entry the reader gives, appended at once, or none.
    void ImportEntries(csv::CsvReader& reader);
    void ShowRepeats(vcl::TRepeats::TKind kind);
    bool ShowsRepeats(vcl::TRepeats::TKind kind) const;
    // Whether the grid shows only the one empty row of a file without entries.
    bool ShowsNoEntry() const;
    // The entries of the selected rows, by their places in the file, each with its row.
    std::vector<std::pair<std::size_t, int>> SelectedEntries() const;

    // Refills the grid after an undo or a redo and shows the entry its step names.
    void ShowChanged(int entry);

    // A refill that the file refused after a change, tried again until it reads.
    void RetryRefill();

    // This run's changes, each with the entry to show once it is taken or made again.
    textfile::History history_;
    QTimer refillTimer_;
};

extern TForm1* Form1;
