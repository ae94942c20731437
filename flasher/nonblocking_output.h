#pragma once

#include <streambuf>
#include <string>

namespace flasher {

// A stream buffer over a file descriptor that never holds its writer up: what
// was put since the last flush is written when the descriptor takes it at
// once, and dropped when it does not (a pipe nobody reads). Once a write fails
// (a closed pipe, a full disk) nothing more is written. A progress display
// loses lines this way; the transfer it reports on never waits for it.
//
// A closed pipe raises SIGPIPE on write on Linux: the program ignores that
// signal, so that the failure comes back as EPIPE. Each platform has its side
// in a file of its own.
class NonBlockingOutput : public std::streambuf {
public:
    explicit NonBlockingOutput(int fd) : fd_(fd) {}
    ~NonBlockingOutput() override;
    NonBlockingOutput(const NonBlockingOutput&) = delete;
    NonBlockingOutput& operator=(const NonBlockingOutput&) = delete;

    bool failed() const { return failed_; }
    // Lines dropped because the descriptor was not ready for them.
    unsigned long dropped() const { return dropped_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    enum class WriteOutcome { Written, NotReady, Failed };
    // One attempt, which returns at once; each platform has its own.
    WriteOutcome writeWithoutWaiting(const std::string& text);

    int fd_;
    std::string pending_;
    bool failed_ = false;
    bool prepared_ = false;  // the descriptor set up for writes that never wait
    unsigned long dropped_ = 0;
};

}  // namespace flasher
