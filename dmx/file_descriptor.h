#pragma once

#include <utility>

namespace dmx {

// A file descriptor that is closed when it goes out of scope. The tools' files
// (chase files, firmware files) are read and written through it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Returns 0, or the error number of a close that failed: a write can show
    // its failure only there.
    int close();

private:
    int fd_;
};

}  // namespace dmx
