#pragma once

#include "ui_Unit8.h"

#include "rows/DiskList.h"
#include "textfile/AnsiString.h"
#include "vcl/Form.h"

#include <cstddef>
#include <vector>

// The list of disks: every disk of the rows the main grid shows, with its number of entries
// and its newest date; a disk shown alone in the grid, renamed or deleted as one.
class TForm8 : public vcl::TForm, public Ui::TForm8 {
    Q_OBJECT

public:
    explicit TForm8(QWidget* parent = nullptr);

    // Lists the disks of the grid's rows, the disk of its current row current, and shows
    // the window.
    void Open();

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void ListView1DblClick();

    // Renames the current disk without the input query, as its OK with this text does.
    void Rename(const QString& name);

    // The disks as listed.
    const std::vector<vcl::TDiskRow>& Disks() const noexcept { return disks_; }

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;

private:
    // The disks of the rows the grid shows now, the given disk current, or the first.
    void ShowDisks(const textfile::AnsiString& current);
    // The current disk's row, or null in an empty list.
    const vcl::TDiskRow* CurrentDisk() const;
    // The places in the file of the entries of the disk that the grid shows, increasing.
    std::vector<std::size_t> PlacesOf(const textfile::AnsiString& disk) const;
    // After the file was found changed: nothing written, the catalogue shown as it is now.
    void ShowChangedFile();

    std::vector<vcl::TDiskRow> disks_;
};

extern TForm8* Form8;
