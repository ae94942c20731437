#include "dmx/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "dmx/file_descriptor.h"

namespace dmx {

namespace {

FileReadFailure systemFailure(int error) {
    return {FileReadFailure::Kind::System, error};
}

// Moves the bytes read so far into a block of `capacity` bytes.
bool grow(FileBytes& bytes, std::size_t capacity) {
    std::unique_ptr<std::uint8_t[]> larger;
    try {
        larger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (bytes.size > 0) {
        std::memcpy(larger.get(), bytes.data.get(), bytes.size);
    }
    bytes.data = std::move(larger);
    return true;
}

}  // namespace

FileReadResult readRegularFile(const std::filesystem::path& path, std::size_t limit,
                               ChunkConsumer* consumer) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, and a device node
    // may wait for its device: the open would hang the caller, signals and all.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.valid()) {
        return systemFailure(errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return systemFailure(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return FileReadFailure{FileReadFailure::Kind::Folder, EISDIR};
    }
    if (!S_ISREG(status.st_mode)) {
        return FileReadFailure{FileReadFailure::Kind::NotRegular, 0};
    }
    // A regular file is read as it would be without the flag.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return systemFailure(errno);
    }

    const auto statedSize = static_cast<std::uint64_t>(status.st_size);
    const std::size_t total = static_cast<std::size_t>(std::min<std::uint64_t>(statedSize, limit));
    if (consumer != nullptr) {
        consumer->begin(statedSize);
    }
    FileBytes bytes;
    std::size_t capacity = std::min(total, kFirstChunkSize);
    if (!grow(bytes, capacity)) {
        return systemFailure(ENOMEM);
    }
    std::size_t chunk = kFirstChunkSize;
    while (bytes.size < total) {
        const std::size_t wanted = std::min(chunk, total - bytes.size);
        // Room for the whole file is taken only once its first chunk has been
        // accepted, so a refused file never costs its size in memory.
        if (bytes.size + wanted > capacity) {
            capacity = total;
            if (!grow(bytes, capacity)) {
                return systemFailure(ENOMEM);
            }
        }
        const ssize_t got = ::read(file.get(), bytes.data.get() + bytes.size, wanted);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemFailure(errno);
        }
        if (got == 0) {
            break;  // the file shrank while it was read: it ends here
        }
        bytes.size += static_cast<std::size_t>(got);
        if (consumer != nullptr && !consumer->take(bytes.view())) {
            return FileReadFailure{FileReadFailure::Kind::Stopped, 0};
        }
        chunk = std::min(chunk * 2, kLargestChunkSize);
    }
    return bytes;
}

}  // namespace dmx
