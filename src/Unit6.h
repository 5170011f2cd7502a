#pragma once

#include "ui_Unit6.h"

#include "textfile/AnsiString.h"
#include "vcl/FolderReader.h"
#include "vcl/Form.h"

#include <QString>

#include <vector>

// The window that adds a disk's contents: one entry for each thing at the top of a folder,
// all in one append.
class TForm6 : public vcl::TForm, public Ui::TForm6 {
    Q_OBJECT

public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    // Reads the folder into the window, as choosing it in the dialog or the list of disks
    // does.
    void ChooseFolder(const QString& folder);
    // Shows the window with the folder read, as a folder dropped on the main window opens it.
    void ShowFolder(const QString& folder);
    bool Reading() const noexcept { return reader_.Reading(); }

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FolderRead(const vcl::TFolderContents& contents);
    void ShowDisks();
    void Forget();

    vcl::TFolderReader reader_;
    // The folder the list shows, and the code-page name of each of its lines.
    QString folder_;
    std::vector<textfile::AnsiString> names_;
};

extern TForm6* Form6;
