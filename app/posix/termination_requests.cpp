#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <cstdio>

#include "app/termination_requests.h"

namespace app {

namespace {

constexpr std::array kHandledSignals{SIGINT, SIGTERM};
constexpr int kWriteEnd = 0;
constexpr int kReadEnd = 1;

// The only things a signal handler may touch: the socket it writes to.
int signalSockets[2] = {-1, -1};
struct sigaction previousActions[kHandledSignals.size()];

void onTerminationSignal(int /*signal*/) {
    const char byte = 1;
    // Nothing to be done about a full socket: one byte already waits.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[kWriteEnd], &byte, 1);
}

}  // namespace

// SIGINT and SIGTERM through a self-pipe: the handler writes a byte, the
// event loop reads it.
struct TerminationRequests::Listener {
    std::unique_ptr<QSocketNotifier> notifier;
};

TerminationRequests::TerminationRequests(std::function<void()> onRequest)
    : listener_(std::make_unique<Listener>()) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        std::perror("ostrum: SIGINT and SIGTERM will end the program at once");
        return;
    }
    listener_->notifier =
        std::make_unique<QSocketNotifier>(signalSockets[kReadEnd], QSocketNotifier::Read);
    QObject::connect(listener_->notifier.get(), &QSocketNotifier::activated,
                     [onRequest = std::move(onRequest)] {
                         char drained[16];
                         while (::read(signalSockets[kReadEnd], drained, sizeof drained) > 0) {
                         }
                         onRequest();
                     });

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        sigaction(kHandledSignals[i], &action, &previousActions[i]);
    }
}

TerminationRequests::~TerminationRequests() {
    if (listener_->notifier == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        sigaction(kHandledSignals[i], &previousActions[i], nullptr);
    }
    listener_->notifier.reset();
    ::close(signalSockets[kWriteEnd]);
    ::close(signalSockets[kReadEnd]);
    signalSockets[kWriteEnd] = signalSockets[kReadEnd] = -1;
}

}  // namespace app
