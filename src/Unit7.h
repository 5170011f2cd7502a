#pragma once

#include "ui_Unit7.h"

#include "vcl/Form.h"

// The replace window: "Заменить все" replaces a text in the chosen fields of every entry the
// main grid shows, or of its selected rows, in one rewrite of the record file.
class TForm7 : public vcl::TForm, public Ui::TForm7 {
    Q_OBJECT

public:
    explicit TForm7(QWidget* parent = nullptr);

    // Shows the window, offering the selected rows alone when the grid's selection holds more
    // than one.
    void Open();

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;
    void showEvent(QShowEvent* event) override;
};

extern TForm7* Form7;
