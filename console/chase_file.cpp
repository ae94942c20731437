#include "console/chase_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "console/console_storage.h"
#include "dmx/byte_order.h"
#include "dmx/file_descriptor.h"
#include "dmx/file_reader.h"

namespace console {

namespace {

namespace fs = std::filesystem;
using dmx::FileDescriptor;

constexpr std::size_t kStepCountOffset = kChaseFileTypeSize;
constexpr std::size_t kChaseSpeedOffset = 32;
constexpr std::size_t kFadeTimeOffset = 34;
constexpr std::size_t kMaxChaseFileSize = kChaseFileHeaderSize + kMaxStepCount * kChaseChannelCount;

// A new file gets what the umask leaves of read and write for everybody, as
// any program's new file does.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;
constexpr int kTemporaryNameAttempts = 100;

ChaseFileStatus systemFault(int error) {
    return {ChaseFileFault::System, error};
}

void putWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    dmx::putLittleEndian16(bytes, offset, value);
}

std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return dmx::getLittleEndian16(bytes, offset);
}

int writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

// A hidden name beside the target that no other save uses at the same time.
fs::path temporaryNameFor(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const std::string name = "." + target.filename().string() + ".saving-" +
                             std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return target.parent_path() / name;
}

FileDescriptor createTemporaryBeside(const fs::path& target, fs::path& temporary) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporary = temporaryNameFor(target);
        FileDescriptor file(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
        if (file.valid() || errno != EEXIST) {
            return file;
        }
    }
    errno = EEXIST;
    return FileDescriptor();
}

// The file being replaced keeps its owner and permissions where the system
// lets us; a file that keeps neither is still written whole.
void keepAttributes(int fd, const struct stat& existing) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        // Only the owner's own group, or root, may keep them.
    }
    if (::fchmod(fd, existing.st_mode & kPermissionBits) != 0) {
        // The umask's default stays.
    }
}

// Makes the rename itself durable. The file is already in place when this
// runs, so a folder that cannot be synced does not undo the save.
void syncFolder(const fs::path& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid() && ::fsync(directory.get()) != 0) {
        // Some file systems cannot sync a folder; the data is on disk already.
    }
}

fs::path resolvedTarget(const fs::path& chosen) {
    // Saving through a symbolic link replaces the file it points to, not the link.
    std::error_code error;
    if (fs::is_symlink(chosen, error)) {
        fs::path resolved = fs::weakly_canonical(chosen, error);
        if (!error) {
            return resolved;
        }
    }
    return chosen;
}

ChaseFileStatus replaceFile(const fs::path& chosen, std::span<const std::uint8_t> bytes) {
    const fs::path target = fs::absolute(resolvedTarget(chosen));
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        return {ChaseFileFault::NotAFile};
    }

    fs::path temporary;
    FileDescriptor file = createTemporaryBeside(target, temporary);
    if (!file.valid()) {
        return systemFault(errno);
    }
    if (exists) {
        keepAttributes(file.get(), existing);
    }
    int error = writeAll(file.get(), bytes);
    if (error == 0 && ::fsync(file.get()) != 0) {
        error = errno;
    }
    if (const int closeError = file.close(); error == 0) {
        error = closeError;
    }
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return systemFault(error);
    }
    syncFolder(target.parent_path());
    return {};
}

// The file type as the console writes it: the text, then zero bytes.
bool hasChaseFileType(std::span<const std::uint8_t> bytes) {
    const std::string_view type(kChaseFileType);
    const auto field = bytes.first(kChaseFileTypeSize);
    return std::equal(type.begin(), type.end(), field.begin()) &&
           std::all_of(field.begin() + static_cast<std::ptrdiff_t>(type.size()), field.end(),
                       [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace

std::string describe(const ChaseFileStatus& status) {
    switch (status.fault) {
        case ChaseFileFault::None:
            return {};
        case ChaseFileFault::System:
            return std::generic_category().message(status.error);
        case ChaseFileFault::NotAFile:
            return "it is not a file";
        case ChaseFileFault::Truncated:
            return "the file is shorter than a chase with its step count";
        case ChaseFileFault::Declined:
            return "it is not a chase file";
    }
    return {};
}

std::vector<std::uint8_t> encodeChaseFile(const ChaseFileContent& content) {
    const std::size_t stepCount = std::min<std::size_t>(content.steps.size(), kMaxStepCount);
    std::vector<std::uint8_t> bytes(kChaseFileHeaderSize + stepCount * kChaseChannelCount, 0);
    const std::string_view type(kChaseFileType);
    std::copy(type.begin(), type.end(), bytes.begin());
    bytes[kStepCountOffset] = static_cast<std::uint8_t>(stepCount);
    putWord(bytes, kChaseSpeedOffset, content.chaseSpeed);
    putWord(bytes, kFadeTimeOffset, content.fadeTime);
    auto out = bytes.begin() + kChaseFileHeaderSize;
    for (std::size_t s = 0; s < stepCount; ++s) {
        out = std::copy(content.steps[s].begin(), content.steps[s].end(), out);
    }
    return bytes;
}

ChaseFileStatus decodeChaseFile(std::span<const std::uint8_t> bytes, ChaseFileContent& content) {
    if (bytes.size() < kChaseFileHeaderSize) {
        return {ChaseFileFault::Truncated};
    }
    const std::size_t stepCount = bytes[kStepCountOffset];
    if (bytes.size() < kChaseFileHeaderSize + stepCount * kChaseChannelCount) {
        return {ChaseFileFault::Truncated};
    }
    ChaseFileContent decoded;
    decoded.typeRecognised = hasChaseFileType(bytes);
    decoded.chaseSpeed = wordAt(bytes, kChaseSpeedOffset);
    decoded.fadeTime = wordAt(bytes, kFadeTimeOffset);
    decoded.steps.resize(stepCount);
    auto in = bytes.begin() + kChaseFileHeaderSize;
    for (ChasePage& step : decoded.steps) {
        std::copy_n(in, kChaseChannelCount, step.begin());
        in += kChaseChannelCount;
    }
    content = std::move(decoded);
    return {};
}

ChaseFileStatus writeChaseFile(const fs::path& path, const ChaseFileContent& content) {
    return replaceFile(path, encodeChaseFile(content));
}

ChaseFileStatus readChaseFile(const fs::path& path, ChaseFileContent& content) {
    // Whatever a file holds beyond the longest chase is never read.
    dmx::FileReadResult read = dmx::readRegularFile(path, kMaxChaseFileSize);
    if (const auto* failure = std::get_if<dmx::FileReadFailure>(&read)) {
        if (failure->kind == dmx::FileReadFailure::Kind::System) {
            return systemFault(failure->error);
        }
        return {ChaseFileFault::NotAFile};
    }
    return decodeChaseFile(std::get<dmx::FileBytes>(read).view(), content);
}

}  // namespace console
