#include "firmware/firmware_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "dmx/byte_order.h"
#include "dmx/file_descriptor.h"

namespace firmware {

namespace {

// The two signatures a firmware file may begin with: 36 characters, a 0 byte
// and a line feed.
constexpr std::string_view kTorvanSignature{"Torvan product firmware upgrade file\0\n", 38};
constexpr std::string_view kMaskedSignature{"****** ******* firmware upgrade file\0\n", 38};
static_assert(kTorvanSignature.size() == kSignatureSize);
static_assert(kMaskedSignature.size() == kSignatureSize);

constexpr char kOpenErrorSuffix[] = "\" open error!";
constexpr char kFormatErrorMessage[] = "Upgrade file format error!";

// Offsets within a block header.
constexpr std::size_t kBlockCodeAOffset = 0;
constexpr std::size_t kBlockCodeBOffset = 1;
constexpr std::size_t kDataLengthOffset = 2;
constexpr std::size_t kChunkSizeOffset = 6;
constexpr std::size_t kEndValueOffset = 9;

std::uint16_t readU16(const std::uint8_t* at) {
    return dmx::getLittleEndian16({at, dmx::kWordBytes}, 0);
}

std::uint32_t readU32(const std::uint8_t* at) {
    return dmx::getLittleEndian32({at, dmx::kLongBytes}, 0);
}

BlockHeader decodeBlockHeader(const std::uint8_t* at) {
    BlockHeader header;
    header.codeA = at[kBlockCodeAOffset];
    header.codeB = at[kBlockCodeBOffset];
    header.dataLength = readU32(at + kDataLengthOffset);
    header.chunkSize = readU16(at + kChunkSizeOffset);
    std::copy_n(at + kEndValueOffset, kBlockEndValueSize, header.endValue.begin());
    return header;
}

bool beginsWithSignature(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSignatureSize) {
        return false;
    }
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()), kSignatureSize);
    return head == kTorvanSignature || head == kMaskedSignature;
}

std::string blockPlace(std::size_t number, std::size_t offset) {
    return "Block " + std::to_string(number) + " at byte " + std::to_string(offset) + ": ";
}

// What is wrong with one block, if anything. `left` counts the bytes from the
// block's first header byte to the end of the file.
std::optional<std::string> blockFault(const BlockHeader& header, std::size_t left) {
    if (header.dataLength > kMaxBlockLength) {
        return "data length " + std::to_string(header.dataLength) +
               " overflows the 3-byte length of its block end frame.";
    }
    if (header.chunkSize == 0 && header.dataLength > 0) {
        return "chunk size 0 with " + std::to_string(header.dataLength) + " data bytes.";
    }
    if (header.chunkSize > kMaxChunkSize) {
        return "chunk size " + std::to_string(header.chunkSize) + " is above the " +
               std::to_string(kMaxChunkSize) + " bytes a frame carries.";
    }
    const std::size_t needed = kBlockHeaderSize + header.dataLength;
    if (needed > left) {
        return "its " + std::to_string(header.dataLength) +
               " data bytes run past the end of the file by " + std::to_string(needed - left) +
               " bytes.";
    }
    return std::nullopt;
}

std::string systemMessage(int error) {
    return std::generic_category().message(error);
}

struct FileBytes {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// Reads the whole file, or says what the system said.
std::variant<FileBytes, std::string> readWholeFile(const std::string& path) {
    // Non-blocking, so that opening a FIFO cannot hang the caller; it is
    // refused below as not a regular file.
    const dmx::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.valid()) {
        return systemMessage(errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return systemMessage(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return systemMessage(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return std::string("Not a regular file");
    }
    FileBytes read;
    const auto expected = static_cast<std::size_t>(status.st_size);
    try {
        // Every byte is overwritten by the read: no need to clear 64 MiB first.
        read.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(expected);
    } catch (const std::bad_alloc&) {
        return systemMessage(ENOMEM);
    }
    // A file that shrinks while it is read ends where its data ends; bytes
    // appended meanwhile are not part of what was chosen.
    const ssize_t count = dmx::readUpTo(file.get(), {read.bytes.get(), expected});
    if (count < 0) {
        return systemMessage(errno);
    }
    read.size = static_cast<std::size_t>(count);
    return read;
}

}  // namespace

// Checks a file's bytes and, when they pass, makes them an image.
class ImageChecker {
public:
    static LoadResult check(const std::string& path, FileBytes file) {
        const std::span<const std::uint8_t> bytes(file.bytes.get(), file.size);
        if (!beginsWithSignature(bytes)) {
            return malformed(path, "The file does not begin with a firmware upgrade signature.");
        }
        if (bytes.size() < kFileHeadSize) {
            return malformed(path, "The file ends after " + std::to_string(bytes.size()) +
                                       " bytes, inside its " + std::to_string(kFileHeadSize) +
                                       "-byte head.");
        }
        if (bytes.size() == kFileHeadSize) {
            return malformed(path, "The file holds no block after its " +
                                       std::to_string(kFileHeadSize) + "-byte head.");
        }
        std::uint64_t dataLength = 0;
        std::size_t number = 1;
        for (std::size_t offset = kFileHeadSize; offset < bytes.size(); ++number) {
            const std::size_t left = bytes.size() - offset;
            if (left < kBlockHeaderSize) {
                return malformed(path, blockPlace(number, offset) + "the file ends " +
                                           std::to_string(left) + " bytes into its " +
                                           std::to_string(kBlockHeaderSize) + "-byte header.");
            }
            const BlockHeader header = decodeBlockHeader(bytes.data() + offset);
            if (auto fault = blockFault(header, left)) {
                return malformed(path, blockPlace(number, offset) + *fault);
            }
            dataLength += header.dataLength;
            offset += kBlockHeaderSize + header.dataLength;
        }
        return FirmwareImage(std::move(file.bytes), file.size, dataLength);
    }

private:
    static LoadError malformed(const std::string& path, std::string reason) {
        return {LoadError::Kind::Malformed, path, std::move(reason)};
    }
};

FirmwareImage::FirmwareImage(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size,
                             std::uint64_t dataLength)
    : bytes_(std::move(bytes)), size_(size), dataLength_(dataLength) {}

FileCode FirmwareImage::fileCode() const {
    FileCode code{};
    std::copy_n(bytes_.get() + kSignatureSize, kFileCodeSize, code.begin());
    return code;
}

BlockHeader FirmwareImage::blockAt(std::size_t offset) const {
    return decodeBlockHeader(bytes_.get() + offset);
}

std::string describe(const LoadError& error) {
    switch (error.kind) {
        case LoadError::Kind::Unreadable:
            return "\"" + error.path + kOpenErrorSuffix + "\n" + error.reason;
        case LoadError::Kind::Malformed:
            return kFormatErrorMessage + std::string("\n") + error.reason;
    }
    return error.reason;
}

LoadResult loadFirmwareFile(const std::string& path) {
    auto read = readWholeFile(path);
    if (auto* reason = std::get_if<std::string>(&read)) {
        return LoadError{LoadError::Kind::Unreadable, path, std::move(*reason)};
    }
    return ImageChecker::check(path, std::move(std::get<FileBytes>(read)));
}

LoadResult checkFirmwareBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    FileBytes copy{std::make_unique<std::uint8_t[]>(bytes.size()), bytes.size()};
    std::copy(bytes.begin(), bytes.end(), copy.bytes.get());
    return ImageChecker::check(path, std::move(copy));
}

}  // namespace firmware
