/*
 * Runs one modal file dialog for both opening and saving, and keeps the chosen path as bytes in
 * the system's encoding of names. Execute asks Run to open; a derived class can ask it to save,
 * with a default suffix. After a cancel or a refused name, fileName_ keeps its earlier value.
 */
#include "vcl/OpenDialog.h"

#include "vcl/CodePageText.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace vcl {

TOpenDialog::TOpenDialog(QWidget* owner) : owner_(owner) {}

bool TOpenDialog::Execute() {
    return Run(false, {});
}

bool TOpenDialog::Run(bool save, const QString& defaultSuffix) {
    QFileDialog dialog(owner_, title_, QDir::currentPath(), filter_);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setWindowModality(Qt::ApplicationModal);
    // A relative proposal is taken from the current folder; filePath returns an absolute one
    // unchanged.
    if (!proposed_.isEmpty())
        dialog.selectFile(QDir::current().filePath(proposed_));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
#if defined(_WIN32)
    // Narrow names on Windows are in the ANSI code page, which is the code page's table.
    if (!CodePageText::CanHold(chosen))
        throw textfile::EInOutError(textfile::ErrorNumber::PathNotFound);
    fileName_ = CodePageText::FromQString(chosen);
#else
    fileName_ = QFile::encodeName(chosen).toStdString();
#endif
    return true;
}

} // namespace vcl
