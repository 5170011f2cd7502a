#include "Unit1.h"

#include "MainCommands.h"
#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include "vcl/Application.h"
#include "vcl/ShortCut.h"
#include "vcl/StringGrid.h"

#include <utility>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
    PopupMenu1 = new vcl::TPopupMenu(this);
    StringGrid1->OnContextPopup = [this](const QPoint& mousePos) {
        StringGrid1ContextPopup(mousePos);
    };
}

void TForm1::FormCreate() {
    RefillGrid(*StringGrid1, false);
    NumberRows(*StringGrid1);
}

// "Добавить": the add window.
void TForm1::BitBtn1Click() {
    Form2->Show();
}

// "Удалить": the delete window, with an empty scratch list.
void TForm1::BitBtn2Click() {
    Form3->Show();
    Form3->Memo1->Lines().Clear();
}

// "Выход": every change is already in the file, so there is nothing to save or ask.
void TForm1::BitBtn3Click() {
    vcl::Application->Terminate();
}

void TForm1::KeepDeleted(textfile::Replacement replaced, const textfile::AnsiString& name,
                         const textfile::AnsiString& disk, const textfile::AnsiString& date) {
    lastDelete_ = std::move(replaced);
    deletedEntry_ = {name, disk, date};
}

// A right click on a data row makes that row current first, so that a command acts on the
// row clicked; from the keyboard (mousePos -1, -1) the menu opens at the current cell.
void TForm1::StringGrid1ContextPopup(const QPoint& mousePos) {
    vcl::TStringGrid& grid = *StringGrid1;
    if (mousePos.x() < 0 || mousePos.y() < 0) {
        ShowCommands();
        return;
    }
    int col = -1;
    int row = -1;
    grid.MouseToCell(mousePos.x(), mousePos.y(), col, row);
    if (row >= grid.FixedRows())
        grid.SetCurrent(col, row);
    PopupCommands(grid.viewport()->mapToGlobal(mousePos));
}

// Every key of the main window comes from the one table that the menu and the keys box show.
bool TForm1::FormShortCut(int key, Qt::KeyboardModifiers held) {
    const TMainCommand* command = TMainCommands::Find(vcl::ShortCut(key, held));
    if (!command || !command->Run)
        return false;
    vcl::Application->Dispatch([this, run = command->Run] { (this->*run)(); });
    return true;
}

// Ctrl+F, "Найти…": the find window.
void TForm1::Find() {
    Form4->Show();
}

// F3, "Найти далее": the next match of the find window's text, without the window.
// With no text to look for, or when the find has something to say, the window shows it.
void TForm1::FindNext() {
    if (Form4->LabeledEdit1->Text().empty()) {
        Form4->Show();
        return;
    }
    Form4->BitBtn1Click();
    if (!Form4->Label1->Caption().isEmpty())
        Form4->Show();
}

bool TForm1::CanUndo() const {
    return lastDelete_.IsKept();
}

// Ctrl+Z, "Отменить": the file as it was just before the last delete, while it is still as that
// delete left it. A failure keeps the undo for another try.
void TForm1::UndoDelete() {
    if (!lastDelete_.TakeBack(RecordFileName)) {
        lastDelete_ = {};
        vcl::Application->ShowInformation(QString::fromUtf8("Нечего отменять."));
        return;
    }
    lastDelete_ = {};
    RefillGrid(*StringGrid1, true);
    NumberRows(*StringGrid1);
    // Every copy of the deleted entry came back; the first of them is the one to show.
    vcl::TStringGrid& grid = *StringGrid1;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.CellView(1, row) == deletedEntry_[0] &&
            grid.CellView(2, row) == deletedEntry_[1] &&
            grid.CellView(3, row) == deletedEntry_[2]) {
            grid.SetCurrent(grid.Col(), row);
            break;
        }
    }
}

// F1, "Клавиши".
void TForm1::ShowKeys() {
    vcl::Application->ShowInformation(TMainCommands::KeysText());
}

// Shift+F10 and the Menu key: the menu at the current cell, or at the grid's corner while that
// cell is out of view.
void TForm1::ShowCommands() {
    const vcl::TStringGrid& grid = *StringGrid1;
    const QRect cell = grid.CellRect(grid.Col(), grid.Row());
    const QPoint at = cell.isEmpty() ? QPoint(0, 0) : cell.bottomLeft();
    PopupCommands(grid.viewport()->mapToGlobal(at));
}

void TForm1::PopupCommands(const QPoint& screenPos) {
    PopupMenu1->SetItems(TMainCommands::MenuItems(*this));
    PopupMenu1->Popup(screenPos);
}
