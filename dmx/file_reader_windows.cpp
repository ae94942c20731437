// The whole-file reader on Windows: CreateFileW and ReadFile, in the same
// chunks as on Linux, refusing whatever GetFileType says is not a disk file.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "dmx/file_reader.h"
#include "dmx/windows_error.h"

namespace dmx {

namespace {

// A block this large is taken from the system's pages rather than the heap.
constexpr std::size_t kPageBlockSize = std::size_t{2} << 20;

FileReadFailure systemFailure(int error) {
    return {FileReadFailure::Kind::System, error};
}

FileReadFailure lastSystemFailure() {
    return systemFailure(errnoFromWindowsError(GetLastError()));
}

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Opening never waits on Windows: a named pipe without a free instance fails
// at once instead of blocking.
HANDLE openForReading(const std::filesystem::path& path) {
    return CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A folder does not open for reading (Windows refuses access to it), and a
// named pipe's path names no file: both are told as what they are.
std::optional<FileReadFailure> notAFile(const std::filesystem::path& path, DWORD openError) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileReadFailure{FileReadFailure::Kind::Folder, EISDIR};
    }
    constexpr std::wstring_view kPipeFolder = L"\\\\.\\pipe\\";
    const std::wstring& text = path.native();
    if (openError != ERROR_FILE_NOT_FOUND && text.size() > kPipeFolder.size() &&
        CompareStringOrdinal(text.c_str(), static_cast<int>(kPipeFolder.size()), kPipeFolder.data(),
                             static_cast<int>(kPipeFolder.size()), TRUE) == CSTR_EQUAL) {
        return FileReadFailure{FileReadFailure::Kind::NotRegular, 0};
    }
    return std::nullopt;
}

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

// ReadFile takes a 32-bit count.
DWORD readLength(std::size_t wanted) {
    return static_cast<DWORD>(std::min<std::size_t>(wanted, MAXDWORD));
}

}  // namespace

void ByteBlockRelease::operator()(std::uint8_t* bytes) const {
    if (mappedLength > 0) {
        VirtualFree(bytes, 0, MEM_RELEASE);
    } else {
        delete[] bytes;
    }
}

ByteBlock allocateByteBlock(std::size_t size) {
    if (size >= kPageBlockSize) {
        void* pages = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (pages == nullptr) {
            return nullptr;
        }
        return ByteBlock(static_cast<std::uint8_t*>(pages), ByteBlockRelease{size});
    }
    // An empty block is still a block, so that a file of no bytes reads as one.
    return ByteBlock(new (std::nothrow) std::uint8_t[std::max<std::size_t>(size, 1)]);
}

FileReadResult readRegularFile(const std::filesystem::path& path, std::size_t limit,
                               ChunkConsumer* consumer) {
    const FileHandle file(openForReading(path));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (const std::optional<FileReadFailure> refused = notAFile(path, error)) {
            return *refused;
        }
        return systemFailure(errnoFromWindowsError(error));
    }
    // A pipe, a console, a device: nothing is read from it.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        return FileReadFailure{FileReadFailure::Kind::NotRegular, 0};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information)) {
        return lastSystemFailure();
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileReadFailure{FileReadFailure::Kind::Folder, EISDIR};
    }

    const std::uint64_t statedSize =
        (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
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
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data.get() + bytes.size, readLength(wanted), &got,
                      nullptr)) {
            return lastSystemFailure();
        }
        if (got == 0) {
            break;  // the file shrank while it was read: it ends here
        }
        bytes.size += got;
        if (consumer != nullptr && !consumer->take(bytes.view())) {
            return FileReadFailure{FileReadFailure::Kind::Stopped, 0};
        }
        chunk = std::min(chunk * 2, kLargestChunkSize);
    }
    return bytes;
}

}  // namespace dmx
