// The write that never waits on Linux: a descriptor that does not poll
// writable at once loses the line.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "flasher/nonblocking_output.h"

namespace flasher {

namespace {

constexpr int kDoNotWait = 0;

// Whether a write of a few lines to `fd` would return at once. A pipe that
// polls writable has room for at least a page, more than a line takes.
bool readyForWriting(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, kDoNotWait);
    } while (ready < 0 && errno == EINTR);
    return ready == 1 && (entry.revents & POLLOUT) != 0;
}

}  // namespace

NonBlockingOutput::WriteOutcome NonBlockingOutput::writeWithoutWaiting(const std::string& text) {
    if (!readyForWriting(fd_)) {
        return WriteOutcome::NotReady;
    }
    // One write: a pipe that polled writable takes a line whole, and a second
    // attempt at a remainder could wait.
    ssize_t count = 0;
    do {
        count = ::write(fd_, text.data(), text.size());
    } while (count < 0 && errno == EINTR);
    return count < 0 ? WriteOutcome::Failed : WriteOutcome::Written;
}

}  // namespace flasher
