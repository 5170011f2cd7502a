#pragma once

#include "ui_Unit5.h"

#include "textfile/AnsiString.h"
#include "vcl/Form.h"

#include <array>

// The edit window: "Сохранить" writes the entry it was opened for anew, where it stands in the
// record file, with the texts typed.
class TForm5 : public vcl::TForm, public Ui::TForm5 {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);

    // Shows the window for the entry that the main grid's row shows, with its texts.
    void Edit(int row);

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;
    void showEvent(QShowEvent* event) override;

private:
    // The entry's number, its place in the file, and the texts its row showed: the file is
    // written only while it still holds those texts there.
    int entry_ = 0;
    std::array<textfile::AnsiString, 3> shown_;
};

extern TForm5* Form5;
