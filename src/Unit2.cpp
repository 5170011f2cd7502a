#include "Unit2.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit1.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
}

// "Добавить": the texts go in exactly as typed, and Ctrl+Z can take them off again. A
// failure leaves the fields filled, so the user can try again.
void TForm2::BitBtn1Click() {
    textfile::TextFile file(RecordFileName);
    OpenForAppending(file);
    file.WriteLn(LabeledEdit1->Text());
    file.WriteLn(LabeledEdit2->Text());
    file.WriteLn(LabeledEdit3->Text());
    Form1->KeepChange(file.CloseKeepingChange(), 0);
    LabeledEdit1->Clear();
    LabeledEdit2->Clear();
    LabeledEdit3->Clear();
}

// "Назад": the grid shows the file as it is now, shortened by someone else or not.
void TForm2::BitBtn2Click() {
    RefillGrid(*Form1->StringGrid1, true);
    NumberRows(*Form1->StringGrid1);
    LabeledEdit1->Clear();
    LabeledEdit2->Clear();
    LabeledEdit3->Clear();
    Hide();
}
