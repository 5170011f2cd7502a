#pragma once

#include "ui_Unit1.h"

#include "textfile/AnsiString.h"
#include "textfile/Replacement.h"
#include "vcl/Form.h"
#include "vcl/PopupMenu.h"

#include <array>

// The main window: the numbered grid of every entry and the buttons to add, delete and leave.
class TForm1 : public vcl::TForm, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    void FormCreate() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void StringGrid1ContextPopup(const QPoint& mousePos);

    // The commands of the context menu and of the keys (TMainCommands).
    void Find();
    void FindNext();
    void UndoDelete();
    bool CanUndo() const;
    void ShowKeys();
    void ShowCommands();

    // The context menu of the grid, filled anew each time it opens.
    vcl::TPopupMenu* PopupMenu1 = nullptr;

    // The delete hands over what it replaced and the texts of the entry it removed, so that
    // Ctrl+Z can give the catalogue back.
    void KeepDeleted(textfile::Replacement replaced, const textfile::AnsiString& name,
                     const textfile::AnsiString& disk, const textfile::AnsiString& date);

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;

private:
    void PopupCommands(const QPoint& screenPos);

    // The last delete, until it is undone or the file has moved on; one level only.
    textfile::Replacement lastDelete_;
    std::array<textfile::AnsiString, 3> deletedEntry_;
};

extern TForm1* Form1;
