#include "flasher/nonblocking_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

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

NonBlockingOutput::~NonBlockingOutput() {
    sync();
}

NonBlockingOutput::int_type NonBlockingOutput::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        pending_.push_back(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
}

std::streamsize NonBlockingOutput::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    return count;
}

int NonBlockingOutput::sync() {
    std::string text;
    text.swap(pending_);
    if (failed_ || text.empty()) {
        return 0;
    }
    if (!readyForWriting(fd_)) {
        ++dropped_;
        return 0;
    }
    // One write: a pipe that polled writable takes a line whole, and a second
    // attempt at a remainder could wait.
    ssize_t count = 0;
    do {
        count = ::write(fd_, text.data(), text.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        // The stream itself stays good: the caller goes on as if written.
        failed_ = true;
    }
    return 0;
}

}  // namespace flasher
