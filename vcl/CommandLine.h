#pragma once

#include <QString>
#include <QStringList>

namespace vcl {

// What the program is started with: nothing, or the one folder whose data file is the
// catalogue (or that data file itself), besides --help and --version, read as Qt's
// command-line parser reads them. Nothing is shown here: the caller prints or shows it.
class TCommandLine {
public:
    enum class TAction {
        Start,   // on with the start-up
        Help,    // print Text on standard output, end with ExitCode
        Version, // the same
        Wrong    // print Text on standard error, end with ExitCode
    };

    // The arguments as QCoreApplication::arguments() gives them, the program's path first
    // (on Windows from the wide command line); dataFile is the name of the file a folder
    // holds the catalogue in.
    TCommandLine(const QStringList& arguments, const QString& dataFile);
    // The program's own command line, read before any application object is made.
    TCommandLine(int argc, char** argv, const QString& dataFile);

    TAction Action() const noexcept { return action_; }
    // The text that goes with Help, Version or Wrong, ending in a line break.
    const QString& Text() const noexcept { return text_; }
    // 0 for Help and Version, 2 for Wrong (and for Start, 0).
    int ExitCode() const noexcept { return action_ == TAction::Wrong ? 2 : 0; }

    // The folder or data file as given; null without one.
    const QString& Argument() const noexcept { return argument_; }

    // Makes the argument's folder the current one, as a start in it would have it; without an
    // argument the current folder stays. Nothing is created. Empty when done, else what is
    // wrong with the argument, for the message box.
    QString EnterFolder() const;

    // Prints Text where Action says, for Help, Version and Wrong.
    void Print() const;

private:
    void Read(const QStringList& arguments);

    QString dataFile_;
    QString argument_;
    QString text_;
    TAction action_ = TAction::Start;
};

} // namespace vcl
