#include "Unit1.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit6.h"

#include "vcl/Application.h"
#include "vcl/grid/StringGrid.h"

#include <utility>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
    // A click on a header sorts the rows; the date column orders by the day.
    StringGrid1->SetColSortKind(3, vcl::TSortKind::Date);
    StringGrid1->OnSort = [this] { DescribeOrder(*StringGrid1); };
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

void TForm1::KeepChange(textfile::Change change, int entry) {
    lastChange_ = std::move(change);
    changedEntry_ = entry;
}

// Ctrl+F: the find window. F3: the next match of its text, without the window. Ctrl+Z: the
// last change undone. Ctrl+D: the window that adds a disk's contents.
bool TForm1::FormShortCut(int key, Qt::KeyboardModifiers held) {
    // With the Russian layout on, some systems name a letter key by its letter there:
    // F is А, Z is Я.
    constexpr int kCyrillicA = 0x0410;
    constexpr int kCyrillicYa = 0x042F;
    if ((key == Qt::Key_F || key == kCyrillicA) && held == Qt::ControlModifier) {
        vcl::Application->Dispatch([] { Form4->Show(); });
        return true;
    }
    if (key == Qt::Key_F3 && held == Qt::NoModifier) {
        vcl::Application->Dispatch([this] { FindNext(); });
        return true;
    }
    if ((key == Qt::Key_Z || key == kCyrillicYa) && held == Qt::ControlModifier) {
        vcl::Application->Dispatch([this] { Undo(); });
        return true;
    }
    // Ctrl+D: a disk's contents; D is В in the Russian layout.
    constexpr int kCyrillicVe = 0x0412;
    if ((key == Qt::Key_D || key == kCyrillicVe) && held == Qt::ControlModifier) {
        vcl::Application->Dispatch([] { Form6->Show(); });
        return true;
    }
    // Ctrl+1: the file's order; Ctrl+2, 3, 4: by name, disk, date, as a click on that
    // column's header does, and the same again the other way round.
    if (key >= Qt::Key_1 && key <= Qt::Key_4 && held == Qt::ControlModifier) {
        const int col = key - Qt::Key_1;
        vcl::Application->Dispatch([this, col] { StringGrid1->SortByHeader(col); });
        return true;
    }
    return false;
}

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

// Ctrl+Z: the file as it was just before the last change, while it is still as that change
// left it. A failure keeps the undo for another try.
void TForm1::Undo() {
    if (!lastChange_.TakeBack(RecordFileName)) {
        lastChange_ = {};
        vcl::Application->ShowInformation(QString::fromUtf8("Нечего отменять."));
        return;
    }
    lastChange_ = {};
    RefillGrid(*StringGrid1, true);
    NumberRows(*StringGrid1);
    ShowEntry(*StringGrid1, changedEntry_ == 0 ? StringGrid1->RowCount() - 1 : changedEntry_);
}
