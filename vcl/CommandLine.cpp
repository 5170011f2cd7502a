#include "vcl/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <string>
#include <windows.h>
#endif

namespace vcl {

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif

QString Quoted(const QString& path) {
    return QString::fromUtf8("«%1»").arg(QDir::toNativeSeparators(path));
}

#ifdef Q_OS_WIN
// A folder too long to be the current one is entered by its short name, where the volume keeps
// short names; the file layer then reaches data.txt by that, and names its replacement by the
// folder's handle, which has no such limit.
bool EnterByShortName(const QString& folder) {
    std::wstring name = QDir::toNativeSeparators(folder).toStdWString();
    if (name.starts_with(L"\\\\"))
        name = L"\\\\?\\UNC\\" + name.substr(2);
    else
        name = L"\\\\?\\" + name;
    DWORD length = ::GetShortPathNameW(name.c_str(), nullptr, 0);
    if (length == 0)
        return false;
    std::wstring shortName(length, L'\0');
    length = ::GetShortPathNameW(name.c_str(), shortName.data(), length);
    if (length == 0 || length >= shortName.size())
        return false;
    shortName.resize(length);
    // The current folder takes no \\?\ name.
    if (shortName.starts_with(L"\\\\?\\UNC\\"))
        shortName = L"\\\\" + shortName.substr(8);
    else if (shortName.starts_with(L"\\\\?\\"))
        shortName = shortName.substr(4);
    return ::SetCurrentDirectoryW(shortName.c_str()) != 0;
}
#endif

// Windows keeps a current folder shorter than MAX_PATH, its last backslash included, unless
// the system is told to take longer ones; only there is a folder's name ever too long for it.
bool TooLongForCurrent([[maybe_unused]] const QString& folder) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(folder).size() + 1 >= MAX_PATH;
#else
    return false;
#endif
}

bool Enter(const QString& folder) {
#ifdef Q_OS_WIN
    if (TooLongForCurrent(folder))
        return EnterByShortName(folder) || QDir::setCurrent(folder);
#endif
    return QDir::setCurrent(folder);
}

// Qt's own options, which the Qt Widgets application takes from the command line later: known
// here, so that they are no unknown ones, but left out of the usage.
void AddQtOptions(QCommandLineParser& parser) {
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                             "geometry", "style", "stylesheet", "qmljsdebugger"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

// The arguments as Qt reads them: on Windows from the wide command line, so that a name the
// code page cannot hold, or one longer than MAX_PATH, comes whole. Without a display on Linux a
// Qt Widgets application cannot even start, so they are read on a short-lived core one, which
// also names the program in the usage.
TCommandLine::TCommandLine(int argc, char** argv, const QString& dataFile) : dataFile_(dataFile) {
    int count = argc;
    std::optional<QCoreApplication> reading;
    if (!QCoreApplication::instance())
        reading.emplace(count, argv);
    Read(QCoreApplication::arguments());
}

TCommandLine::TCommandLine(const QStringList& arguments, const QString& dataFile)
    : dataFile_(dataFile) {
    Read(arguments);
}

void TCommandLine::Read(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A catalogue of disks, kept in the %1 of a folder.").arg(dataFile_));
    // Words after one dash as Qt reads its own: -platform is --platform.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    AddQtOptions(parser);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("folder"),
        QStringLiteral("The folder whose %1 is the catalogue, or that %1 itself. Without it, "
                       "the current folder.")
            .arg(dataFile_),
        QStringLiteral("[folder]"));

    const QString program = QFileInfo(arguments.value(0)).baseName();
    const auto wrong = [&](const QString& what) {
        action_ = TAction::Wrong;
        text_ = QStringLiteral("%1: %2\nTry '%1 --help' for the usage.\n").arg(program, what);
    };
    if (!parser.parse(arguments)) {
        wrong(parser.errorText());
        return;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        action_ = TAction::Help;
        text_ = parser.helpText();
        return;
    }
    if (parser.isSet(version)) {
        action_ = TAction::Version;
        text_ = QStringLiteral("%1 %2\n").arg(program, QCoreApplication::applicationVersion());
        return;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        wrong(QStringLiteral("one folder at most, %1 arguments given.").arg(positional.size()));
        return;
    }
    if (!positional.isEmpty())
        argument_ = positional.front();
}

QString TCommandLine::EnterFolder() const {
    if (argument_.isNull())
        return {};
    const QFileInfo given(argument_);
    QString folder;
    if (given.isDir()) {
        folder = given.absoluteFilePath();
    } else if (given.fileName().compare(dataFile_, kNameCase) == 0) {
        // The data file need not be there yet: a start in its folder makes it.
        const QFileInfo parent(given.absolutePath());
        if (!parent.exists())
            return QString::fromUtf8("Папка %1 не найдена").arg(Quoted(given.path()));
        if (!parent.isDir())
            return QString::fromUtf8("%1 — не папка").arg(Quoted(given.path()));
        folder = parent.absoluteFilePath();
    } else if (!given.exists()) {
        return QString::fromUtf8("Папка %1 не найдена").arg(Quoted(argument_));
    } else if (given.isFile()) {
        return QString::fromUtf8("%1 — не папка и не файл %2").arg(Quoted(argument_), dataFile_);
    } else {
        return QString::fromUtf8("%1 — не папка").arg(Quoted(argument_));
    }
    if (Enter(folder))
        return {};
    if (TooLongForCurrent(folder))
        return QString::fromUtf8(
                   "Путь к папке %1 длиннее, чем Windows позволяет текущей папке, а короткого "
                   "имени у неё нет")
            .arg(Quoted(folder));
    return QString::fromUtf8("Нет доступа к папке %1").arg(Quoted(folder));
}

void TCommandLine::Print() const {
    if (action_ == TAction::Start)
        return;
    const QByteArray bytes = text_.toLocal8Bit();
    std::FILE* stream = action_ == TAction::Wrong ? stderr : stdout;
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace vcl
