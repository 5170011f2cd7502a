#pragma once

#include "ui_Unit1.h"

#include "textfile/Change.h"
#include "vcl/Form.h"
#include "vcl/PopupMenu.h"

#include <string>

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
    void Undo();
    bool CanUndo() const;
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
    // Ctrl+Shift+F: every row again, the find window's filter off.
    void ShowAll();
    bool Filtered() const;
    void AddFromDisk();
    void ImportCsvAsked();
    void ExportCsvAsked();
    void ShowKeys();
    void ShowCommands();

    // The context menu of the grid, filled anew each time it opens.
    vcl::TPopupMenu* PopupMenu1 = nullptr;

    // Every window that writes the record file hands its change over here, so that Ctrl+Z
    // can take the last one back. entry is the entry to show afterwards, by its number; 0 is
    // the last one, which is what is left to show once an append is gone.
    void KeepChange(textfile::Change change, int entry);

    // The catalogue into a CSV file, in the order the grid shows it; and the entries of a CSV
    // file appended to the catalogue. Ctrl+E and Ctrl+I ask for the file's name first.
    void ExportCsv(const std::string& path);
    void ImportCsv(const std::string& path);

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;

private:
    void PopupCommands(const QPoint& screenPos);

    // The last change, until it is undone or the file has moved on; one level only.
    textfile::Change lastChange_;
    int changedEntry_ = 0;
};

extern TForm1* Form1;
