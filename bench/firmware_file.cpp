/*
 * Builds a firmware image in memory, a signature and three more bytes and then blocks of header
 * and data, and writes it out in one go. The constructor leaves the file on disk for other code to
 * open by path, and the destructor deletes it.
 */
#include "bench/firmware_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "firmware/firmware_image.h"

namespace bench_support {

namespace {

constexpr std::uint32_t kBlockDataLength = 60000;

}  // namespace

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        // Lowest byte first: 60000 (0xEA60) in 4 bytes gives 60 EA 00 00.
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

FirmwareFile::FirmwareFile(const std::string& name)
    : path_(std::filesystem::temp_directory_path() / name) {
    // Copied by length, as the signature has a zero byte inside.
    std::vector<std::uint8_t> bytes(kFirmwareSignature,
                                    kFirmwareSignature + firmware::kSignatureSize);
    bytes.insert(bytes.end(), {0x0A, 0x0B, 0x0C});
    bytes.reserve(kFirmwareFileSize);
    while (bytes.size() < kFirmwareFileSize) {
        // The header bytes appended below, 2 + 4 + 2 + 5 = 13, must match kBlockHeaderSize, or the
        // last, shortened block misses the exact file size.
        const std::size_t left = kFirmwareFileSize - bytes.size() - firmware::kBlockHeaderSize;
        const auto length =
            static_cast<std::uint32_t>(std::min<std::size_t>(left, kBlockDataLength));
        bytes.insert(bytes.end(), {0x01, 0x02});
        appendLittleEndian(bytes, length, 4);
        appendLittleEndian(bytes, kFirmwareChunkSize, 2);
        bytes.insert(bytes.end(), {0x00, 0x11, 0x22, 0x33, 0x44});
        for (std::uint32_t i = 0; i < length; ++i) {
            // The cast keeps the low byte, so the pattern repeats every 256 bytes.
            bytes.push_back(static_cast<std::uint8_t>(i * 31));
        }
    }
    // The temporary stream closes at the end of this statement, so its buffer is written out
    // before the fsync.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // On the disk, so that the page cache may drop it for a cold read.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

FirmwareFile::~FirmwareFile() {
    std::filesystem::remove(path_);
}

}  // namespace bench_support
