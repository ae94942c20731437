#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_support {

inline constexpr std::size_t kFirmwareFileSize = 64 * 1024 * 1024;
inline constexpr std::uint16_t kFirmwareChunkSize = 512;
inline constexpr const char* kFirmwareSignature = "Torvan product firmware upgrade file\0\n";

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size);

// A well-formed 64 MiB firmware file in the temporary folder, written to the
// disk when made and removed when destroyed.
class FirmwareFile {
public:
    explicit FirmwareFile(const std::string& name = "ostrum-bench-64mib.mqv");
    ~FirmwareFile();
    FirmwareFile(const FirmwareFile&) = delete;
    FirmwareFile& operator=(const FirmwareFile&) = delete;

    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace bench_support
