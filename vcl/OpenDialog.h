#pragma once

#include <QString>

#include <string>

class QWidget;

namespace vcl {

// The standard dialog that asks for a file to open, in Russian through Qt's translations.
class TOpenDialog {
public:
    explicit TOpenDialog(QWidget* owner = nullptr);
    virtual ~TOpenDialog() = default;
    TOpenDialog(const TOpenDialog&) = delete;
    TOpenDialog& operator=(const TOpenDialog&) = delete;

    void SetTitle(const QString& title) { title_ = title; }
    // Qt's form: "Таблицы CSV (*.csv);;Все файлы (*)".
    void SetFilter(const QString& filter) { filter_ = filter; }
    // The file proposed, in the current folder unless it names one.
    void SetFileName(const QString& name) { proposed_ = name; }

    // Shows the dialog modal; true when a file was chosen, which FileName then names.
    virtual bool Execute();

    // The name as the file layer takes it: in the system's own encoding of names. A name that
    // encoding cannot hold raises EInOutError 3.
    [[nodiscard]] const std::string& FileName() const noexcept { return fileName_; }

protected:
    // Runs the dialog to open or to save.
    bool Run(bool save, const QString& defaultSuffix);

private:
    QWidget* owner_;
    QString title_;
    QString filter_;
    QString proposed_;
    std::string fileName_;
};

} // namespace vcl
