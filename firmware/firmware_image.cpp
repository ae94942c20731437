/*
 * Checks a firmware file while it is being read, and ends with either a FirmwareImage or a
 * LoadError. The reader hands the growing bytes to ImageChecker, which tests the signature once
 * and then steps from block header to block header, adding up sums as it goes. A fault or a stop
 * request makes take() answer false. After the read, finish() adds the checks that need the true
 * size, while refusedRead() decides which error a failed read stands for. Bytes already in memory
 * go through the same checker.
 */
#include "firmware/firmware_image.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "dmx/byte_order.h"

namespace firmware {

namespace {

// The two signatures a firmware file may begin with: 36 characters, a 0 byte
// and a line feed.
constexpr std::string_view kTorvanSignature{"Torvan product firmware upgrade file\0\n", 38};
constexpr std::string_view kMaskedSignature{"****** ******* firmware upgrade file\0\n", 38};
// The explicit 38 above matters: a view made from the bare literal would end at the 0 byte, with
// 36 characters.
static_assert(kTorvanSignature.size() == kSignatureSize);
static_assert(kMaskedSignature.size() == kSignatureSize);

constexpr char kOpenErrorSuffix[] = "\" open error!";
constexpr char kFormatErrorMessage[] = "Upgrade file format error!";

// Offsets within a block header.
constexpr std::size_t kBlockCodeAOffset = 0;
constexpr std::size_t kBlockCodeBOffset = 1;
constexpr std::size_t kDataLengthOffset = 2;
constexpr std::size_t kChunkSizeOffset = 6;
// The chunk size fills bytes 6 and 7; byte 8 is not decoded.
constexpr std::size_t kEndValueOffset = 9;

std::uint16_t readU16(const std::uint8_t* at) {
    return dmx::getLittleEndian16({at, dmx::kWordBytes}, 0);
}

std::uint32_t readU32(const std::uint8_t* at) {
    return dmx::getLittleEndian32({at, dmx::kLongBytes}, 0);
}

// Does no bounds check: the caller must have a whole header at `at`. Length bytes 00 20 00 00 give
// 0x2000 = 8192, and chunk size bytes 00 02 give 512.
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
    // Data cannot be split into chunks of 0 bytes; a block without data may state 0.
    if (header.chunkSize == 0 && header.dataLength > 0) {
        return "chunk size 0 with " + std::to_string(header.dataLength) + " data bytes.";
    }
    if (header.chunkSize > kMaxChunkSize) {
        return "chunk size " + std::to_string(header.chunkSize) + " is above the " +
               std::to_string(kMaxChunkSize) + " bytes a frame carries.";
    }
    // The length was bounded above, so this sum stays small. With 8192 data bytes stated and 100
    // left after the header, the overrun reported is 8092.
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

std::string unreadableReason(const dmx::FileReadFailure& failure) {
    if (failure.kind == dmx::FileReadFailure::Kind::NotRegular) {
        return "Not a regular file";
    }
    return systemMessage(failure.error);
}

}  // namespace

// Checks a firmware file's signature and block headers as its bytes arrive,
// so that a bad file is refused at its first fault; adds up what the
// transfer needs to know about the blocks on the way.
class ImageChecker : public dmx::ChunkConsumer {
public:
    ImageChecker(std::string path, std::function<bool()> stopRequested)
        : path_(std::move(path)), stopRequested_(std::move(stopRequested)) {}

    // Must come before take(): with a stated size of 0, the first block would seem to run past the
    // end of the file.
    void begin(std::uint64_t statedSize) override { statedSize_ = statedSize; }

    // Expects all bytes from the start of the file at each call, not just the new ones, since
    // nextHeader_ is an offset into the whole file.
    bool take(std::span<const std::uint8_t> readSoFar) override {
        // The function may be empty, as checkAll() passes it; calling an empty one would throw.
        if (stopRequested_ && stopRequested_()) {
            stopped_ = true;
            return false;
        }
        checkAvailable(readSoFar);
        return !fault_.has_value();
    }

    // The whole check of bytes already in memory.
    static LoadResult checkAll(const std::string& path, dmx::FileBytes file) {
        ImageChecker checker(path, {});
        checker.begin(file.size);
        // The answer can be ignored, because finish() looks at the fault that take() recorded.
        checker.take(file.view());
        return checker.finish(std::move(file));
    }

    // After the read: the image, or what was wrong with the file.
    LoadResult finish(dmx::FileBytes file) {
        if (!fault_) {
            checkEnd(file.size);
        }
        if (fault_) {
            return LoadError{LoadError::Kind::Malformed, path_, std::move(*fault_)};
        }
        return FirmwareImage(std::move(file), sums_);
    }

    LoadResult refusedRead(const dmx::FileReadFailure& failure) {
        // The fault goes first: it is what made take() end the read, and the reader's failure
        // would otherwise hide a malformed file behind another kind.
        if (fault_) {
            return LoadError{LoadError::Kind::Malformed, path_, std::move(*fault_)};
        }
        if (stopped_ || failure.kind == dmx::FileReadFailure::Kind::Stopped) {
            return LoadError{LoadError::Kind::Stopped, path_, "The load was stopped."};
        }
        return LoadError{LoadError::Kind::Unreadable, path_, unreadableReason(failure)};
    }

private:
    // Checks what the bytes read so far allow. The size the file was opened
    // with tells early whether a block runs past its end.
    void checkAvailable(std::span<const std::uint8_t> bytes) {
        if (!headChecked_) {
            // Too few bytes to judge yet, so no fault; if the file ends here, checkEnd() reports
            // it.
            if (bytes.size() < kSignatureSize) {
                return;
            }
            if (!beginsWithSignature(bytes)) {
                fault_ = "The file does not begin with a firmware upgrade signature.";
                return;
            }
            headChecked_ = true;
        }
        // Goes on where the previous call left off, so each header is decoded once. nextHeader_
        // may lie beyond the bytes read so far; the loop then waits for a later call. The block's
        // data is skipped unexamined.
        while (nextHeader_ + kBlockHeaderSize <= bytes.size()) {
            const BlockHeader header = decodeBlockHeader(bytes.data() + nextHeader_);
            // The min keeps the unsigned subtraction from wrapping round if the offset lies past
            // the stated size; `left` is then 0.
            const std::uint64_t left =
                statedSize_ - std::min(statedSize_, std::uint64_t{nextHeader_});
            if (auto fault = blockFault(header, left)) {
                // This block is not counted yet, hence the + 1 for a number that starts at 1.
                fault_ = blockPlace(sums_.blockCount + 1, nextHeader_) + *fault;
                return;
            }
            noteBlock(header);
        }
    }

    // Takes only headers that blockFault() has passed, so a block with data has a usable chunk
    // size here.
    void noteBlock(const BlockHeader& header) {
        lastHeader_ = header;
        lastHeaderOffset_ = nextHeader_;
        ++sums_.blockCount;
        sums_.dataLength += header.dataLength;
        sums_.dataFrameCount += dataFramesOfBlock(header.dataLength, header.chunkSize);
        // The sent sums stop at the last block with data, though the first block counts even when
        // empty. Lengths 8192, 0, 512, 0 give a sentBlockCount of 1, 1, 3, 3, while blockCount
        // ends at 4.
        if (header.dataLength > 0 || sums_.blockCount == 1) {
            sums_.sentBlockCount = sums_.blockCount;
            sums_.sentDataFrameCount = sums_.dataFrameCount;
        }
        nextHeader_ += kBlockHeaderSize + header.dataLength;
    }

    // The checks that need the file's true end: a file that changed size
    // while it was read is judged by what was read.
    void checkEnd(std::size_t size) {
        if (!headChecked_) {
            fault_ = "The file does not begin with a firmware upgrade signature.";
        } else if (size < kFileHeadSize) {
            fault_ = "The file ends after " + std::to_string(size) + " bytes, inside its " +
                     std::to_string(kFileHeadSize) + "-byte head.";
        } else if (size == kFileHeadSize) {
            fault_ = "The file holds no block after its " + std::to_string(kFileHeadSize) +
                     "-byte head.";
        } else if (nextHeader_ > size) {
            // The last block was within the stated size but not the size read. blockFault() is
            // sure to return a text here, since the block's end, nextHeader_, lies past `size`.
            // The block is already counted, so its number needs no + 1.
            fault_ = blockPlace(sums_.blockCount, lastHeaderOffset_) +
                     *blockFault(lastHeader_, size - lastHeaderOffset_);
        } else if (nextHeader_ < size) {
            // Some bytes remain, but too few for a header. Had nextHeader_ landed exactly on
            // `size`, the file would have passed.
            const std::size_t left = size - nextHeader_;
            fault_ = blockPlace(sums_.blockCount + 1, nextHeader_) + "the file ends " +
                     std::to_string(left) + " bytes into its " + std::to_string(kBlockHeaderSize) +
                     "-byte header.";
        }
    }

    std::string path_;
    std::function<bool()> stopRequested_;
    std::uint64_t statedSize_ = 0;
    bool headChecked_ = false;
    bool stopped_ = false;
    // Offset in the file of the next header to decode; the first follows the file head directly.
    std::size_t nextHeader_ = kFileHeadSize;
    std::size_t lastHeaderOffset_ = 0;
    // Kept with its offset so that checkEnd() can judge the last block again by the true size.
    BlockHeader lastHeader_;
    ImageSums sums_;
    std::optional<std::string> fault_;
};

FirmwareImage::FirmwareImage(dmx::FileBytes file, const ImageSums& sums)
    : file_(std::move(file)), sums_(sums) {}

FileCode FirmwareImage::fileCode() const {
    FileCode code{};
    // Stays within the file because finish() builds an image only from one longer than its head.
    std::copy_n(file_.data.get() + kSignatureSize, kFileCodeSize, code.begin());
    return code;
}

// The offset must be that of a block header; nothing checks it. From one block to the next it
// grows by kBlockHeaderSize plus the block's dataLength.
BlockHeader FirmwareImage::blockAt(std::size_t offset) const {
    return decodeBlockHeader(file_.data.get() + offset);
}

std::string describe(const LoadError& error) {
    switch (error.kind) {
        case LoadError::Kind::Unreadable:
            return "\"" + error.path + kOpenErrorSuffix + "\n" + error.reason;
        case LoadError::Kind::Malformed:
            return kFormatErrorMessage + std::string("\n") + error.reason;
        case LoadError::Kind::Stopped:
            return error.reason;
    }
    return error.reason;
}

LoadResult loadFirmwareFile(const std::string& path, const std::function<bool()>& stopRequested,
                            const dmx::FileReader& reader) {
    ImageChecker checker(path, stopRequested);
    // The checker works during this call, so its fault or stop is already recorded when the result
    // is examined.
    dmx::FileReadResult read = reader(path, std::numeric_limits<std::size_t>::max(), &checker);
    if (const auto* failure = std::get_if<dmx::FileReadFailure>(&read)) {
        return checker.refusedRead(*failure);
    }
    return checker.finish(std::get<dmx::FileBytes>(std::move(read)));
}

LoadResult checkFirmwareBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    // The image owns its bytes, so the caller's span need not outlive this call.
    dmx::FileBytes copy{dmx::allocateByteBlock(bytes.size()), bytes.size()};
    if (!copy.data) {
        return LoadError{LoadError::Kind::Unreadable, path, systemMessage(ENOMEM)};
    }
    std::copy(bytes.begin(), bytes.end(), copy.data.get());
    return ImageChecker::checkAll(path, std::move(copy));
}

}  // namespace firmware
