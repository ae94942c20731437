#include "app/display_check.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace app {

namespace {

std::string programName(const char* argv0) {
    const char* slash = argv0 != nullptr ? std::strrchr(argv0, '/') : nullptr;
    return slash != nullptr ? slash + 1 : (argv0 != nullptr ? argv0 : "ostrum");
}

void sayNoDisplay(const std::string& program) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), kNoDisplayMessage);
}

bool platformChosen(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform" ||
            argument.startsWith("-platform=") || argument.startsWith("--platform=")) {
            return true;
        }
    }
    return false;
}

// The guard's state: a message handler is a plain function.
std::string guardedProgram;
QtMessageHandler guardedPrevious = nullptr;

void endOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt ends here when no platform plugin starts; nothing else can yet.
        sayNoDisplay(guardedProgram);
        std::_Exit(kExitNoDisplay);
    }
    if (guardedPrevious != nullptr) {
        guardedPrevious(type, context, text);
    } else {
        std::fputs(qPrintable(qFormatLogMessage(type, context, text) + QLatin1Char('\n')), stderr);
    }
}

}  // namespace

bool displayNamed(int argc, char** argv) {
    if (platformChosen(argc, argv) || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return true;
    }
    sayNoDisplay(programName(argc > 0 ? argv[0] : nullptr));
    return false;
}

DisplayFailureGuard::DisplayFailureGuard(const char* program) {
    guardedProgram = programName(program);
    previous_ = qInstallMessageHandler(endOnFatalMessage);
    guardedPrevious = previous_;
}

DisplayFailureGuard::~DisplayFailureGuard() {
    qInstallMessageHandler(previous_);
    guardedPrevious = nullptr;
}

}  // namespace app
