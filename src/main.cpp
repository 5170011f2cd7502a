#include "RecordFile.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"

#include "vcl/Application.h"
#include "vcl/CommandLine.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationVersion(QStringLiteral(KARTOTEKA_VERSION));
    // The catalogue is the data.txt of the folder the one argument names, else of the current
    // one. --help, --version and a wrong command line end here, before there is any window.
    const vcl::TCommandLine commandLine(argc, argv, QString::fromLatin1(RecordFileName));
    if (commandLine.Action() != vcl::TCommandLine::TAction::Start) {
        commandLine.Print();
        return commandLine.ExitCode();
    }
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    if (const QString refusal = commandLine.EnterFolder(); !refusal.isEmpty()) {
        vcl::Application->ShowError(refusal);
        return 1;
    }
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    vcl::Application->CreateForm(Form3);
    vcl::Application->CreateForm(Form4);
    vcl::Application->CreateForm(Form5);
    vcl::Application->CreateForm(Form6);
    vcl::Application->CreateForm(Form7);
    vcl::Application->CreateForm(Form8);
    vcl::Application->Run();
    return 0;
}
