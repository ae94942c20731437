// The atomic save on Windows: the new content is written to a temporary file
// in the same folder and flushed to disk, then takes the old file's place
// with ReplaceFileW, which gives the new file the old one's access list and
// attributes, or, where there was no file, with MoveFileExW writing through.
#include <windows.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "dmx/file_replacement.h"
#include "dmx/windows_error.h"

namespace dmx {

namespace {

namespace fs = std::filesystem;

// GetTempFileNameW's three-letter prefix for the temporary file.
constexpr wchar_t kTemporaryPrefix[] = L"ost";
constexpr DWORD kWriteLimit = 1U << 30;  // WriteFile takes a 32-bit count

ReplacementStatus systemFault(DWORD error) {
    return {ReplacementFault::System, errnoFromWindowsError(error)};
}

// The file a save replaces: through a symbolic link, the one it points to.
fs::path savedFile(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        const fs::path target = fs::canonical(path, error);
        if (!error) {
            return target;
        }
    }
    return path;
}

bool writeAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kWriteLimit));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), wanted, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

// Writes and flushes the temporary file; false with the last error set.
bool writeTemporary(const std::wstring& temporary, std::span<const std::uint8_t> bytes) {
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool written = writeAll(file, bytes) && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return written;
}

// Whether this user may write the file that is there: a save does only what a
// plain write may.
bool mayWrite(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() != ERROR_ACCESS_DENIED;
    }
    CloseHandle(file);
    return true;
}

bool takePlace(const fs::path& path, const std::wstring& temporary, bool exists) {
    if (exists) {
        return ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != FALSE;
    }
    return MoveFileExW(temporary.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace

ReplacementStatus replaceFileContent(const fs::path& requested,
                                     std::span<const std::uint8_t> bytes) {
    const fs::path path = savedFile(requested);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status)) {
        return {ReplacementFault::NotAFile, 0};
    }
    if (exists && !mayWrite(path)) {
        return {ReplacementFault::FileNotWritable, EACCES};
    }

    fs::path folder = path.parent_path();
    if (folder.empty()) {
        folder = L".";
    }
    std::wstring temporary(MAX_PATH, L'\0');
    if (GetTempFileNameW(folder.c_str(), kTemporaryPrefix, 0, temporary.data()) == 0) {
        const DWORD reason = GetLastError();
        return reason == ERROR_ACCESS_DENIED
                   ? ReplacementStatus{ReplacementFault::FolderNotWritable, EACCES}
                   : systemFault(reason);
    }
    temporary.resize(temporary.find(L'\0'));

    if (!writeTemporary(temporary, bytes) || !takePlace(path, temporary, exists)) {
        const DWORD reason = GetLastError();
        DeleteFileW(temporary.c_str());
        return systemFault(reason);
    }
    return {};
}

}  // namespace dmx
