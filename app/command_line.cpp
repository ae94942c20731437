/*
 * Turns the raw argument vector into either an exit status or a filled StartOptions, without
 * needing an application object. The arguments are decoded, parsed against the program's own
 * options plus those Qt takes, and then checked in a fixed order: parse errors, help, version,
 * surplus files, values. The first check that applies prints its text and ends the run. Only a
 * command line that passes them all is written to the caller's options.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace app {

namespace {

constexpr int kExitShown = 0;
// Kept apart from the status 1 that the application gives when it finds no interface.
constexpr int kExitUsage = 2;
constexpr int kMostVirtualInterfaces = 16;

// Options QGuiApplication and QApplication take from the command line
// themselves: accepted here so that they still reach Qt, and left out of --help.
constexpr const char* kQtValueOptions[] = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "qwindowicon",
    "qwindowtitle",    "display",
    "geometry",        "style",
    "stylesheet",      "session",
    "qmljsdebugger",
};
constexpr const char* kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Options with a value must be declared with a value name. Otherwise the parser would take
// "-platform offscreen" as a flag followed by a positional argument, and "offscreen" would be
// opened as a chase file.
void acceptQtOptions(QCommandLineParser& parser) {
    for (const char* name : kQtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Decodes argv by hand, since QCoreApplication::arguments() needs an application object and none
// is required here.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// Converts back to the local 8-bit encoding, the reverse of argumentsOf(), so a name from the
// command line is echoed as it was typed.
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

std::optional<int> answerCommandLine(int argc, char** argv, StartOptions* options, Program which) {
    if (argc <= 1) {
        // As started from the desktop: nothing to answer, and no parser to
        // build before the menu.
        if (options != nullptr) {
            *options = StartOptions{};
        }
        return std::nullopt;
    }
    const QStringList arguments = argumentsOf(argc, argv);
    const QString program = arguments.isEmpty() ? QStringLiteral("ostrum") : arguments.first();
    // Named as it was started, without its folder; on Windows without ".exe".
    QString programName = QFileInfo(program).fileName();
    // For example "Ostrum.EXE" becomes "Ostrum": the comparison ignores case, and the suffix is 4
    // characters long.
    if (programName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        programName.chop(4);
    }

    QCommandLineParser parser;
    // Qt's options are written with one dash: -platform offscreen.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Tests and services DMX512 lighting fixtures through the USB-to-DMX interface: "
        "DMX console,\nfixture firmware upgrade, DMX viewer and fixture remote setup."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    acceptQtOptions(parser);
    const QCommandLineOption device(
        QStringLiteral("device"),
        QStringLiteral("Holds the interface at PATH (its hidraw node, such as /dev/hidraw3) "
                       "instead of the first one found."),
        QStringLiteral("PATH"));
    parser.addOption(device);
    parser.addPositionalArgument(
        QStringLiteral("FILE"), QStringLiteral("A chase file (.mqk) to open in the DMX console."),
        QStringLiteral("[FILE]"));
    const QCommandLineOption virtualInterfaces(
        QStringLiteral("virtual-interfaces"),
        QStringLiteral("Plugs in N virtual interfaces (1 to %1), each with a serial number "
                       "and a USB port of its own.")
            .arg(kMostVirtualInterfaces),
        QStringLiteral("N"));
    // Left undeclared for the plain program, whose parser then refuses it as an unknown option and
    // hides it from --help.
    if (which == Program::OstrumVirtual) {
        parser.addOption(virtualInterfaces);
    }

    // parse() only reports an error, whereas process() would print and exit by itself and needs an
    // application object.
    if (!parser.parse(arguments)) {
        print(stderr,
              QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program, parser.errorText()));
        return kExitUsage;
    }
    // Comes before the checks on files and values, so --help still answers when those are wrong,
    // and wins when --version is given too.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Without an application object the parser does not know the program's name.
        print(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"), programName));
        return kExitShown;
    }
    if (parser.isSet(version)) {
        print(stdout,
              QStringLiteral("%1 %2\n").arg(programName, QString::fromLatin1(OSTRUM_VERSION)));
        return kExitShown;
    }
    const QStringList files = parser.positionalArguments();
    // One file is the most the console is asked to open; the message names the second, the first
    // that is too many.
    if (files.size() > 1) {
        print(stderr, QStringLiteral("%1: unexpected argument '%2'\nTry '%1 --help'.\n")
                          .arg(program, files.at(1)));
        return kExitUsage;
    }
    // Collected in a local first, so that a refusal further down leaves the caller's options
    // untouched.
    StartOptions chosen;
    if (!files.isEmpty()) {
        // Stored as the file system's bytes rather than as text; the application reverses this
        // with QFile::decodeName() before it opens the file.
        chosen.chaseFile = QFile::encodeName(files.first()).toStdString();
    }
    if (parser.isSet(device)) {
        chosen.devicePath = QFile::encodeName(parser.value(device)).toStdString();
    }
    if (which == Program::OstrumVirtual && parser.isSet(virtualInterfaces)) {
        // toInt() clears this flag for text that is no number, so "abc" is refused by the flag and
        // "17" by the range; both end with status 2.
        bool number = false;
        chosen.virtualInterfaces = parser.value(virtualInterfaces).toInt(&number);
        if (!number || chosen.virtualInterfaces < 1 ||
            chosen.virtualInterfaces > kMostVirtualInterfaces) {
            print(stderr,
                  QStringLiteral("%1: --virtual-interfaces takes 1 to %2\nTry '%1 --help'.\n")
                      .arg(program)
                      .arg(kMostVirtualInterfaces));
            return kExitUsage;
        }
    }
    // A caller may pass no options when it only wants --help, --version and errors answered.
    if (options != nullptr) {
        *options = chosen;
    }
    return std::nullopt;
}

}  // namespace app
