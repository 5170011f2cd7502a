#include "Unit1.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit2.h"
#include "Unit3.h"

#include "vcl/Application.h"
#include "vcl/StringGrid.h"

#include <utility>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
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

bool TForm1::FormShortCut(int key, Qt::KeyboardModifiers held) {
    // Ctrl+Z, also where the Russian layout makes that key a Я.
    constexpr int kCyrillicYa = 0x042F;
    if ((key != Qt::Key_Z && key != kCyrillicYa) || held != Qt::ControlModifier)
        return false;
    vcl::Application->Dispatch([this] { UndoDelete(); });
    return true;
}

// Ctrl+Z: the file as it was just before the last delete, while it is still as that delete
// left it. A failure keeps the undo for another try.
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
