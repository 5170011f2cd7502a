#include "Unit6.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit1.h"

#include "disk/Volumes.h"
#include "rows/SortKey.h"
#include "textfile/InOutError.h"
#include "vcl/Application.h"
#include "vcl/CodePageText.h"
#include "vcl/Colors.h"
#include "vcl/grid/StringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygon>
#include <QShowEvent>

#include <cmath>

TForm6* Form6 = nullptr;

namespace {

// "1 элемент", "2 элемента", "5 элементов".
QString ItemCountText(std::int64_t count) {
    if (count < 0)
        return QString::fromUtf8("нет доступа");
    const std::int64_t lastTwo = count % 100;
    const std::int64_t last = count % 10;
    const char* word = "элементов";
    if (last == 1 && lastTwo != 11)
        word = "элемент";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = "элемента";
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(word);
}

// As a file manager shows it: "512 байт", "1,5 КБ", "700 МБ".
QString SizeText(std::uint64_t bytes) {
    static const char* const units[] = {"байт", "КБ", "МБ", "ГБ", "ТБ"};
    if (bytes < 1024)
        return QString::number(bytes) + QLatin1Char(' ') + QString::fromUtf8(units[0]);
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    const QString number = value < 10 ? QString::number(value, 'f', 1).replace('.', ',')
                                      : QString::number(std::llround(value));
    return number + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
}

// The drop-down's arrow, as a combo box draws it.
QIcon DropDownArrow() {
    QPixmap arrow(16, 16);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygon({QPoint(4, 6), QPoint(12, 6), QPoint(8, 10)}));
    return QIcon(arrow);
}

QString ArchiveNote(disk::ArchiveFault fault) {
    switch (fault) {
    case disk::ArchiveFault::Damaged:
        return QString::fromUtf8("архив повреждён");
    case disk::ArchiveFault::Encrypted:
        return QString::fromUtf8("архив зашифрован");
    case disk::ArchiveFault::UnknownKind:
        return QString::fromUtf8("архив неизвестного вида");
    case disk::ArchiveFault::None:
    case disk::ArchiveFault::Unreadable:
        break;
    }
    return QString();
}

QString NoteFor(const disk::FolderEntry& entry) {
    // What keeps a line from being added, first.
    if (const QString archive = ArchiveNote(entry.archiveFault); !archive.isEmpty())
        return archive;
    if (entry.error != 0)
        return QString::fromStdString(textfile::EInOutError::MessageFor(entry.error));
    if (entry.otherFileSystem)
        return QString::fromUtf8("другая файловая система");
    switch (entry.fit) {
    case disk::NameFit::OutsideCodePage:
        return QString::fromUtf8("вне кодовой страницы");
    case disk::NameFit::ControlCharacter:
        return QString::fromUtf8("управляющий символ");
    case disk::NameFit::Fits:
        break;
    }
    if (entry.isLink)
        return QString::fromUtf8("ссылка на папку");
    return entry.isFolder ? ItemCountText(entry.itemCount) : SizeText(entry.size);
}

// The grid's order of texts, so that the list and a grid sorted by name agree. A name the
// code page cannot hold goes by its nearest code-page text.
void GridOrder(const QString& name, std::string& key) {
    vcl::TSortKey::Build(vcl::CodePageText::FromQString(name), false, key);
}

} // namespace

TForm6::TForm6(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
    // Through the application's top-level handler, so that what was read may raise.
    reader_.OnRead = [this](const disk::FolderContents& contents) {
        vcl::Application->Dispatch([this, &contents] { FolderRead(contents); });
    };
    // The count once there is one: a folder's top level is counted only when it is read.
    reader_.OnProgress = [this](std::uint64_t count) {
        if (count > 0)
            Label1->SetCaption(QString::fromUtf8("Чтение… %1").arg(count));
    };
    reader_.Order = &GridOrder;
    volumes_.OnAnswer = [this] {
        if (disksMenu_)
            FillDisks(*disksMenu_);
    };
    // The other way of reading the folder shown: it is read again so. Archives are looked
    // into only in a whole tree.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool tree) {
        CheckBox2->setEnabled(tree);
        if (Visible() && !LabeledEdit1->text().isEmpty())
            ChooseFolder(LabeledEdit1->text());
    });
    // Greyed while it does not apply, as the list's refused lines are; the form's text colour
    // would otherwise hide that.
    QPalette colours = CheckBox2->palette();
    colours.setColor(QPalette::Disabled, QPalette::WindowText, vcl::ColorToRGB(vcl::clGray));
    CheckBox2->setPalette(colours);
    connect(CheckBox2, &QCheckBox::toggled, this, [this] {
        if (Visible() && CheckBox1->isChecked() && !LabeledEdit1->text().isEmpty())
            ChooseFolder(LabeledEdit1->text());
    });

    // The mounted disks, one choice away, as a drop-down of the folder's field.
    QAction* disks = LabeledEdit1->addAction(DropDownArrow(), QLineEdit::TrailingPosition);
    disks->setToolTip(QString::fromUtf8("Диски"));
    connect(disks, &QAction::triggered, this, [this] { ShowDisks(); });
    // A typed folder is read once the user leaves the field; only a typed one, since the
    // focus also leaves it for the box that says a folder cannot be read.
    connect(LabeledEdit1, &QLineEdit::editingFinished, this, [this] {
        if (!LabeledEdit1->isModified())
            return;
        LabeledEdit1->setModified(false);
        if (Visible() && !LabeledEdit1->text().isEmpty() && LabeledEdit1->text() != folder_)
            ChooseFolder(LabeledEdit1->text());
    });
}

// The field's signals would otherwise reach a window half gone.
TForm6::~TForm6() {
    LabeledEdit1->disconnect(this);
}

// "Добавить": one entry for each checked item, all in one append; the grid then shows the
// first of them.
void TForm6::BitBtn1Click() {
    if (Reading())
        return;
    // A folder typed but not read yet is read first: what is added is what the user saw.
    if (LabeledEdit1->text() != folder_ || folder_.isEmpty()) {
        if (!LabeledEdit1->text().isEmpty())
            ChooseFolder(LabeledEdit1->text());
        return;
    }
    const textfile::AnsiString disk = LabeledEdit2->Text();
    const textfile::AnsiString date = LabeledEdit3->Text();
    int added = 0;
    for (int line = 0; line < CheckListBox1->Count(); ++line)
        if (CheckListBox1->Checked(line))
            ++added;
    if (added == 0) {
        vcl::Application->ShowInformation(QString::fromUtf8("Добавлено записей: 0."));
        return;
    }

    textfile::TextFile file(RecordFileName);
    OpenForAppending(file);
    for (int line = 0; line < CheckListBox1->Count(); ++line) {
        if (!CheckListBox1->Checked(line))
            continue;
        file.WriteLn(names_[static_cast<std::size_t>(line)]);
        file.WriteLn(disk);
        file.WriteLn(date);
    }
    // All of them are one change, which Ctrl+Z takes back at once.
    Form1->KeepChange(file.CloseKeepingChange(), 0);
    // The entries are in: the window goes first, so that a grid that then fails to fill
    // cannot invite the same add twice.
    Hide();

    vcl::TStringGrid& grid = *Form1->StringGrid1;
    RefillGrid(grid, true);
    NumberRows(grid);
    const int entries = grid.DataRowCount() - 1;
    ShowEntry(grid, entries - added + 1);
    vcl::Application->ShowInformation(QString::fromUtf8("Добавлено записей: %1.").arg(added));
}

// "Назад": nothing is written; a read under way is given up.
void TForm6::BitBtn2Click() {
    Hide();
}

// "Обзор…": the system's folder dialog.
void TForm6::BitBtn3Click() {
    const QString folder = QFileDialog::getExistingDirectory(this, QString::fromUtf8("Выбор папки"),
                                                             LabeledEdit1->text());
    if (!folder.isEmpty())
        ChooseFolder(folder);
}

void TForm6::ChooseFolder(const QString& folder) {
    LabeledEdit1->setText(QDir::toNativeSeparators(folder));
    Forget();
    Label1->SetCaption(QString::fromUtf8("Чтение…"));
    reader_.Read(folder, CheckBox1->isChecked(), CheckBox1->isChecked() && CheckBox2->isChecked());
}

void TForm6::ShowFolder(const QString& folder) {
    // Shown, the window reads the folder its field names.
    if (!Visible()) {
        LabeledEdit1->setText(QDir::toNativeSeparators(folder));
        Show();
        return;
    }
    Show();
    ChooseFolder(folder);
}

// What the reading found. A folder that cannot be read adds nothing and says why.
void TForm6::FolderRead(const disk::FolderContents& contents) {
    Label1->SetCaption(QString());
    if (contents.Error() != 0)
        throw textfile::EInOutError(contents.Error());

    // A disk is known by its label; a folder that is not a whole disk, or a disk without a
    // label, by the folder's own name.
    QString disk = contents.Label();
    if (disk.isEmpty())
        disk = QDir(contents.Path()).dirName();
    if (disk.isEmpty())
        disk = QDir::toNativeSeparators(contents.Path());
    LabeledEdit2->SetText(vcl::CodePageText::FromQString(disk));
    const QDateTime newest = contents.Newest();
    LabeledEdit3->SetText(newest.isValid()
                              ? vcl::CodePageText::FromQString(newest.toString("dd.MM.yyyy"))
                              : textfile::AnsiString());

    std::vector<vcl::TCheckListItem> lines;
    lines.reserve(contents.Entries().size());
    names_.reserve(contents.Entries().size());
    for (const disk::FolderEntry& entry : contents.Entries()) {
        // A name that cannot be one line of the file is shown, with the reason, but not added;
        // so is a subfolder that was not read.
        const bool fits = entry.fit == disk::NameFit::Fits && entry.Listed();
        lines.push_back({entry.name, NoteFor(entry), fits, fits});
        names_.push_back(fits ? vcl::CodePageText::FromQString(entry.name)
                              : textfile::AnsiString());
    }
    if (contents.Truncated()) {
        lines.push_back({QString::fromUtf8("Файлов больше %1: список кончается здесь")
                             .arg(disk::FolderContents::kMostFiles),
                         QString(), false, false});
        names_.emplace_back();
    }
    CheckListBox1->SetItems(std::move(lines));
    // The folder read, not what the field may hold by now.
    folder_ = QDir::toNativeSeparators(contents.Path());
}

// The disks as they last answered; the question is asked anew each time, off this thread,
// and an answer that comes while the drop-down is open fills it.
void TForm6::ShowDisks() {
    volumes_.Ask();
    QMenu menu(this);
    disksMenu_ = &menu;
    FillDisks(menu);
    menu.exec(LabeledEdit1->mapToGlobal(QPoint(0, LabeledEdit1->height())));
}

void TForm6::FillDisks(QMenu& menu) {
    menu.clear();
    if (!volumes_.Known()) {
        menu.addAction(QString::fromUtf8("Поиск дисков…"))->setEnabled(false);
        return;
    }
    for (const QString& root : volumes_.Roots())
        menu.addAction(root, this, [this, root] { ChooseFolder(root); });
    if (volumes_.Roots().isEmpty())
        menu.addAction(QString::fromUtf8("Нет дисков"))->setEnabled(false);
}

void TForm6::Forget() {
    reader_.Cancel();
    folder_.clear();
    names_.clear();
    CheckListBox1->Clear();
    Label1->SetCaption(QString());
}

// Escape goes back, as in the find window; Alt+Down or F4 opens the list of disks.
bool TForm6::FormShortCut(int key, Qt::KeyboardModifiers held) {
    if (key == Qt::Key_Escape && held == Qt::NoModifier) {
        BitBtn2->Click();
        return true;
    }
    if ((key == Qt::Key_Down && held == Qt::AltModifier) ||
        (key == Qt::Key_F4 && held == Qt::NoModifier)) {
        vcl::Application->Dispatch([this] { ShowDisks(); });
        return true;
    }
    return false;
}

// The disk in the drive may have changed since the window was last shown: its folder is
// read again.
void TForm6::showEvent(QShowEvent* event) {
    vcl::TForm::showEvent(event);
    if (event->spontaneous())
        return;
    // So that the drop-down has them when it opens.
    volumes_.Ask();
    if (!LabeledEdit1->text().isEmpty())
        ChooseFolder(LabeledEdit1->text());
}

// Hidden by "Назад" or Alt+F4 alike: a read under way must not fill a hidden window.
void TForm6::hideEvent(QHideEvent* event) {
    vcl::TForm::hideEvent(event);
    Forget();
    LabeledEdit2->Clear();
    LabeledEdit3->Clear();
}
