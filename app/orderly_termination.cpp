#include "app/orderly_termination.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <array>
#include <csignal>
#include <cstdio>

namespace app {

namespace {

constexpr std::array kHandledSignals{SIGINT, SIGTERM};
constexpr int kWriteEnd = 0;
constexpr int kReadEnd = 1;
// Nested modal loops unwind one per pass of the event loop, so the closer
// looks again shortly after each window it closed.
constexpr int kCloserPeriodMs = 10;

// The only things a signal handler may touch: the socket it writes to.
int signalSockets[2] = {-1, -1};
struct sigaction previousActions[kHandledSignals.size()];

void onTerminationSignal(int /*signal*/) {
    const char byte = 1;
    // Nothing to be done about a full socket: one byte already waits.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[kWriteEnd], &byte, 1);
}

void closeWindow(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
}

}  // namespace

OrderlyTermination::OrderlyTermination() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        std::perror("ostrum: SIGINT and SIGTERM will end the program at once");
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(signalSockets[kReadEnd], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this,
            &OrderlyTermination::onSignalArrived);
    closer_.setInterval(kCloserPeriodMs);
    connect(&closer_, &QTimer::timeout, this, &OrderlyTermination::closeTopWindow);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        sigaction(kHandledSignals[i], &action, &previousActions[i]);
    }
}

OrderlyTermination::~OrderlyTermination() {
    if (notifier_ == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        sigaction(kHandledSignals[i], &previousActions[i], nullptr);
    }
    notifier_.reset();
    ::close(signalSockets[kWriteEnd]);
    ::close(signalSockets[kReadEnd]);
    signalSockets[kWriteEnd] = signalSockets[kReadEnd] = -1;
}

void OrderlyTermination::onSignalArrived() {
    char drained[16];
    while (::read(signalSockets[kReadEnd], drained, sizeof drained) > 0) {
    }
    requested_ = true;
    closeTopWindow();
    closer_.start();
}

void OrderlyTermination::closeTopWindow() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        closeWindow(modal);
    }
}

}  // namespace app
