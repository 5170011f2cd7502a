#pragma once

#include "ui_Unit1.h"

#include "textfile/AnsiString.h"
#include "textfile/Replacement.h"
#include "vcl/Form.h"

#include <array>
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

    // The delete hands over what it replaced and the texts of the entry it removed, so that
    // Ctrl+Z can give the catalogue back.
    void KeepDeleted(textfile::Replacement replaced, const textfile::AnsiString& name,
                     const textfile::AnsiString& disk, const textfile::AnsiString& date);

    // The catalogue into a CSV file, in the order the grid shows it; and the entries of a CSV
    // file appended to the catalogue. Ctrl+E and Ctrl+I ask for the file's name first.
    void ExportCsv(const std::string& path);
    void ImportCsv(const std::string& path);

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;

private:
    void FindNext();
    void UndoDelete();
    void ExportCsvAsked();
    void ImportCsvAsked();

    // The last delete, until it is undone or the file has moved on; one level only.
    textfile::Replacement lastDelete_;
    std::array<textfile::AnsiString, 3> deletedEntry_;
};

extern TForm1* Form1;
