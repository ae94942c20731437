#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>

#include "dmx/file_reader.h"

namespace firmware {

// A fixture firmware file: a 38-byte signature, a 3-byte file code, then one
// or more blocks that tile the rest of the file exactly. Each block is a
// 13-byte header and its data. Numbers are little-endian.
inline constexpr std::size_t kSignatureSize = 38;
inline constexpr std::size_t kFileCodeSize = 3;
inline constexpr std::size_t kFileHeadSize = kSignatureSize + kFileCodeSize;
inline constexpr std::size_t kBlockHeaderSize = 13;
inline constexpr std::size_t kBlockEndValueSize = 4;
// One frame's data area: no chunk can be larger.
inline constexpr std::uint16_t kMaxChunkSize = 512;
// The block end frame states a block's length in three bytes.
inline constexpr std::uint32_t kMaxBlockLength = 0xFFFFFF;

using FileCode = std::array<std::uint8_t, kFileCodeSize>;
using BlockEndValue = std::array<std::uint8_t, kBlockEndValueSize>;

// A block's header, as the transfer needs it.
struct BlockHeader {
    std::uint8_t codeA = 0;
    std::uint8_t codeB = 0;
    std::uint32_t dataLength = 0;
    std::uint16_t chunkSize = 0;
    BlockEndValue endValue{};
};

// What the checks add up while they walk the blocks, once, so that nothing
// needs to walk them again.
struct ImageSums {
    // Data bytes of all blocks together: what the transfer will send.
    std::uint64_t dataLength = 0;
    std::size_t blockCount = 0;
    // Data frames of all blocks: one per chunk, one for an empty block.
    std::uint64_t dataFrameCount = 0;
    // What the transfer sends: every block up to the last that holds data (at
    // least the first), and their data frames. The transfer starts a block
    // only while data is left, so empty blocks after the last data stay
    // unsent.
    std::size_t sentBlockCount = 0;
    std::uint64_t sentDataFrameCount = 0;
};

// Data frames a block is sent as: one per chunk, and one without data for an
// empty block.
constexpr std::uint64_t dataFramesOfBlock(std::uint32_t dataLength, std::uint16_t chunkSize) {
    if (dataLength == 0) {
        return 1;
    }
    return (std::uint64_t{dataLength} + chunkSize - 1) / chunkSize;
}

// A firmware file read whole into memory whose signature and blocks have been
// checked: every block lies inside the image, the blocks end exactly at its
// end, and every chunk size fits a frame. Only the checks make one, so a
// transfer never reads outside it.
class FirmwareImage {
public:
    FirmwareImage(FirmwareImage&&) noexcept = default;
    FirmwareImage& operator=(FirmwareImage&&) noexcept = default;

    std::span<const std::uint8_t> bytes() const { return file_.view(); }
    FileCode fileCode() const;
    std::uint64_t dataLength() const { return sums_.dataLength; }
    const ImageSums& sums() const { return sums_; }

    // Offset of the first block's header.
    static constexpr std::size_t firstBlockOffset() { return kFileHeadSize; }
    // The header of the block that starts at `offset`, which must be the first
    // block's offset or the end of a block before it.
    BlockHeader blockAt(std::size_t offset) const;

private:
    friend class ImageChecker;
    FirmwareImage(dmx::FileBytes file, const ImageSums& sums);

    dmx::FileBytes file_;
    ImageSums sums_;
};

// Why a file was refused.
struct LoadError {
    enum class Kind {
        Unreadable,  // `reason` is what the system said
        Malformed,   // `reason` says what is wrong, and in which block
        Stopped,     // the caller stopped the load before it ended
    };
    Kind kind;
    std::string path;
    std::string reason;
};

// The text a technician is shown: the message of the failure, then the reason
// on a line of its own.
std::string describe(const LoadError& error);

using LoadResult = std::variant<FirmwareImage, LoadError>;

// Reads the file whole and checks it as it is read: a file is refused at the
// chunk that holds its first fault, without reading on. Nothing else is kept
// open or touched. `stopRequested` is asked after every chunk; when it says
// yes the load ends there with LoadError::Kind::Stopped.
LoadResult loadFirmwareFile(const std::string& path,
                            const std::function<bool()>& stopRequested = {},
                            const dmx::FileReader& reader = dmx::readRegularFile);

// Checks bytes already in memory as if they were the file `path`, and makes a
// copy of them the image when they pass.
LoadResult checkFirmwareBytes(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace firmware
