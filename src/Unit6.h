#pragma once

#include "ui_Unit6.h"

#include "disk/FolderReader.h"
#include "disk/VolumeQuery.h"
#include "textfile/AnsiString.h"
#include "vcl/Form.h"

#include <QMenu>
#include <QPointer>
#include <QString>

#include <vector>

// The window that adds a disk's contents: one entry for each thing at the top of a folder, or
// for each file anywhere below it, all in one append.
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
    // Shows the window to read a disk the catalogue holds anew: "Диск" holds it and keeps it,
    // the folder is still to be chosen, and the box that replaces its entries is checked.
    void ShowForDisk(const textfile::AnsiString& disk);
    bool Reading() const noexcept { return reader_.Reading(); }
    // The question for the mounted disks that the drop-down shows.
    disk::VolumeQuery& Disks() noexcept { return volumes_; }

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FolderRead(const disk::FolderContents& contents);
    // The box that offers to replace the disk's entries, for the text of "Диск".
    void DiskChanged();
    // The checked items in place of every entry of the disk, in one rewrite, once asked.
    void ReplaceDisk(const textfile::AnsiString& disk, const textfile::AnsiString& date,
                     const std::vector<int>& rows);
    void ShowDisks();
    void FillDisks(QMenu& menu);
    void Forget();

    disk::FolderReader reader_;
    disk::VolumeQuery volumes_;
    // The drop-down while it is open, to be filled when the disks answer.
    QPointer<QMenu> disksMenu_;
    // The folder the list shows, and the code-page name of each of its lines.
    QString folder_;
    std::vector<textfile::AnsiString> names_;
    // Shown for a disk (ShowForDisk): the folder read leaves "Диск" as it is.
    bool forDisk_ = false;
};

extern TForm6* Form6;
