#include "dmx/file_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "dmx/file_descriptor.h"

namespace dmx {

namespace {

FileReadFailure systemFailure(int error) {
    return {FileReadFailure::Kind::System, error};
}

// Below this a block comes from the ordinary allocator; above it, a mapping
// of its own, so that it goes back to the system whole when released.
constexpr std::size_t kMappedBlockSize = std::size_t{2} << 20;

std::size_t roundedUp(std::size_t size, std::size_t multiple) {
    return (size + multiple - 1) / multiple * multiple;
}

// Anonymous memory of `length` bytes, faulted in before it is returned, in
// one call: filling it then costs no page fault per 4 KiB, which would
// otherwise take as long as the read itself. Small pages, as the first load
// of a process measured: large pages (MADV_HUGEPAGE) fill a warm loop at
// memory speed, but the first large pages a process takes come from memory
// nobody has touched for a while, and on a virtual machine they then took 3
// to 5 times as long as a plain read() of the file.
std::uint8_t* mapFaultedIn(std::size_t length) {
    void* start =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        return nullptr;
    }
    ::madvise(start, length, MADV_POPULATE_WRITE);
    return static_cast<std::uint8_t*>(start);
}

// The last large block given back, kept for the next one taken: a file loaded
// again, or the next of several, then fills memory that is already faulted
// in. Its pages are marked free, so the system takes them back when it needs
// them, rather than the block holding them for good.
class SpareBlock {
public:
    static SpareBlock& instance() {
        static SpareBlock spare;
        return spare;
    }

    // The spare block when it holds `length` bytes or more, given away.
    std::pair<std::uint8_t*, std::size_t> take(std::size_t length) {
        std::lock_guard lock(mutex_);
        if (block_ == nullptr || length_ < length) {
            return {nullptr, 0};
        }
        return {std::exchange(block_, nullptr), std::exchange(length_, 0)};
    }

    // Keeps `block` as the spare, or gives back the one that is smaller.
    void keep(std::uint8_t* block, std::size_t length) {
        ::madvise(block, length, MADV_FREE);
        std::uint8_t* released = block;
        std::size_t releasedLength = length;
        {
            std::lock_guard lock(mutex_);
            if (block_ == nullptr || length_ < length) {
                std::swap(released, block_);
                std::swap(releasedLength, length_);
            }
        }
        if (released != nullptr) {
            ::munmap(released, releasedLength);
        }
    }

private:
    std::mutex mutex_;
    std::uint8_t* block_ = nullptr;
    std::size_t length_ = 0;
};

// Moves the bytes read so far into a block of `capacity` bytes.
bool grow(FileBytes& bytes, std::size_t capacity) {
    ByteBlock larger = allocateByteBlock(capacity);
    if (!larger) {
        return false;
    }
    if (bytes.size > 0) {
        std::memcpy(larger.get(), bytes.data.get(), bytes.size);
    }
    bytes.data = std::move(larger);
    return true;
}

}  // namespace

void ByteBlockRelease::operator()(std::uint8_t* bytes) const {
    if (mappedLength > 0) {
        SpareBlock::instance().keep(bytes, mappedLength);
    } else {
        delete[] bytes;
    }
}

ByteBlock allocateByteBlock(std::size_t size) {
    if (size >= kMappedBlockSize) {
        const std::size_t length = roundedUp(size, kMappedBlockSize);
        if (const auto [spare, spareLength] = SpareBlock::instance().take(length); spare) {
            return ByteBlock(spare, ByteBlockRelease{spareLength});
        }
        if (std::uint8_t* mapped = mapFaultedIn(length)) {
            return ByteBlock(mapped, ByteBlockRelease{length});
        }
        return nullptr;
    }
    // An empty block is still a block, so that a file of no bytes reads as one.
    return ByteBlock(new (std::nothrow) std::uint8_t[std::max<std::size_t>(size, 1)]);
}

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
