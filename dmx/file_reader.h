#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <variant>

namespace dmx {

// Gives a block of bytes back the way it was taken.
struct ByteBlockRelease {
    // The length of the anonymous mapping it is, or 0 for an ordinary array.
    std::size_t mappedLength = 0;
    void operator()(std::uint8_t* bytes) const;
};

using ByteBlock = std::unique_ptr<std::uint8_t[], ByteBlockRelease>;

// A block of at least `size` bytes, not cleared, or nothing when memory ran
// out. A large one is private anonymous memory faulted in before it is
// returned: filling it then costs no page fault per 4 KiB, which would
// otherwise take as long as the fill itself. The last large block released is
// kept for the next one (the system may take its pages back meanwhile).
ByteBlock allocateByteBlock(std::size_t size);

// The bytes read from a file, in one block of memory that is never cleared
// first: a large file is read once, not written twice.
struct FileBytes {
    ByteBlock data;
    std::size_t size = 0;

    std::span<const std::uint8_t> view() const { return {data.get(), size}; }
};

// Why a file was not read whole.
struct FileReadFailure {
    enum class Kind {
        System,      // the system refused; `error` is its error number
        Folder,      // a folder
        NotRegular,  // a FIFO, a socket, a device node
        Stopped,     // the consumer stopped the read
    };
    Kind kind = Kind::System;
    int error = 0;
};

using FileReadResult = std::variant<FileBytes, FileReadFailure>;

// Looks at a file while it is read, and may stop the read early: a file that
// is refused at its first bytes is never read further.
class ChunkConsumer {
public:
    virtual ~ChunkConsumer() = default;
    // Once, before the first chunk: the size the file had when it was opened.
    virtual void begin(std::uint64_t statedSize) { static_cast<void>(statedSize); }
    // After every chunk: all bytes read so far, the newest at the end.
    // Returns false to stop reading.
    virtual bool take(std::span<const std::uint8_t> readSoFar) = 0;
};

// The first read is one page, so that a file refused for its first bytes is
// left after them; each later one twice as long, up to a size that keeps
// every chunk's read short.
inline constexpr std::size_t kFirstChunkSize = 4096;
inline constexpr std::size_t kLargestChunkSize = std::size_t{1} << 20;

// Reads a whole regular file, at most `limit` bytes of it, and never more
// than it held when it was opened (bytes appended meanwhile are not part of
// what was chosen). Opening never waits: a FIFO without a writer, a socket or
// a device node is refused without reading from it. `consumer`, when given,
// sees each chunk as it arrives and may stop the read.
FileReadResult readRegularFile(const std::filesystem::path& path,
                               std::size_t limit = std::numeric_limits<std::size_t>::max(),
                               ChunkConsumer* consumer = nullptr);

// What reads a whole file for a caller that may be handed another reader than
// the system's (readRegularFile), with the same arguments and results.
using FileReader = std::function<FileReadResult(const std::filesystem::path& path,
                                                std::size_t limit, ChunkConsumer* consumer)>;

}  // namespace dmx
