#include "dmx/file_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "dmx/file_descriptor.h"

namespace dmx {

namespace {

FileReadFailure systemFailure(int error) {
    return {FileReadFailure::Kind::System, error};
}

// The size of a large page on x86-64 and most other 64-bit systems; a block
// smaller than one gains nothing from being mapped.
constexpr std::size_t kLargePageSize = std::size_t{2} << 20;

std::size_t roundedUp(std::size_t size, std::size_t multiple) {
    return (size + multiple - 1) / multiple * multiple;
}

// False when the system's transparent large pages are switched off, so that
// asking for them on a block gains nothing.
bool largePagesGranted() {
    static const bool granted = [] {
        std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
        std::string text;
        std::getline(setting, text);
        return !text.empty() && text.find("[never]") == std::string::npos;
    }();
    return granted;
}

// Anonymous memory of `length` bytes (a multiple of the large page size)
// aligned to a large page, so that the system can back all of it with large
// pages; the unaligned ends of a larger mapping are given back.
std::uint8_t* mapAlignedLargePages(std::size_t length) {
    const std::size_t mapped = length + kLargePageSize;
    void* start =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        return nullptr;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned = roundedUp(address, kLargePageSize);
    const std::size_t head = aligned - address;
    if (head > 0) {
        ::munmap(start, head);
    }
    const std::size_t tail = mapped - head - length;
    if (tail > 0) {
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    }
    auto* block = reinterpret_cast<std::uint8_t*>(aligned);
    // Large pages fault in 512 times fewer than small ones, as the read fills
    // them; faulting them in first measured slower. Where the system never
    // grants large pages, the small ones are faulted in up front, in one call.
    ::madvise(block, length, MADV_HUGEPAGE);
    if (!largePagesGranted()) {
        ::madvise(block, length, MADV_POPULATE_WRITE);
    }
    return block;
}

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
        ::munmap(bytes, mappedLength);
    } else {
        delete[] bytes;
    }
}

ByteBlock allocateByteBlock(std::size_t size) {
    if (size >= kLargePageSize) {
        const std::size_t length = roundedUp(size, kLargePageSize);
        if (std::uint8_t* mapped = mapAlignedLargePages(length)) {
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
