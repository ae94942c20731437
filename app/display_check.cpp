#include "app/display_check.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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
// What Qt said while it started, held back: when it cannot reach the display
// its lines on why are replaced by the program's one line.
std::vector<std::pair<QtMsgType, QString>> heldBack;

void endOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt ends here when no platform plugin starts; nothing else can yet.
        sayNoDisplay(guardedProgram);
        std::_Exit(kExitNoDisplay);
    }
    heldBack.emplace_back(type, qFormatLogMessage(type, context, text));
}

void sayHeldBack() {
    for (const auto& [type, text] : heldBack) {
        if (guardedPrevious != nullptr) {
            guardedPrevious(type, QMessageLogContext(), text);
        } else {
            std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
        }
    }
    heldBack.clear();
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
    sayHeldBack();
    guardedPrevious = nullptr;
}

}  // namespace app
