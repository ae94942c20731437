// On Windows a program holds an interface alone through a lock file of its
// own, one per device path, in the machine's ProgramData (else the temporary
// folder): opened for writing with the others allowed to read only, so that a
// second program's (or a second opening's) open for writing is refused with a
// sharing violation, and the system lets it go when the holder ends, however
// it ends. The holder writes its name and pid in it, which the refused one
// reads. The device itself stays shared: the library's own device search, in
// the holder too, still opens it.
// clang-format off
#include <windows.h>
// clang-format on

#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <string>

#include "dmx/interface_lock.h"

namespace dmx {

namespace {

namespace fs = std::filesystem;

constexpr DWORD kNameUnits = 32768;
constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
constexpr DWORD kHolderRoom = 512;

std::wstring environmentFolder(const wchar_t* name) {
    std::wstring value(kNameUnits, L'\0');
    const DWORD units = GetEnvironmentVariableW(name, value.data(), kNameUnits);
    value.resize(units < kNameUnits ? units : 0);
    return value;
}

fs::path lockFolder() {
    const std::wstring shared = environmentFolder(L"ProgramData");
    fs::path folder = shared.empty() ? fs::temp_directory_path() : fs::path(shared) / L"ostrum";
    std::error_code error;
    fs::create_directories(folder, error);
    return error ? fs::temp_directory_path() : folder;
}

// Windows' device paths are one path in either case: the name is the same.
fs::path lockFileFor(const std::string& path) {
    std::uint64_t hash = kFnvOffset;
    for (const unsigned char c : path) {
        hash = (hash ^ static_cast<unsigned char>(std::towupper(c))) * kFnvPrime;
    }
    return lockFolder() / (L"interface-" + std::to_wstring(hash) + L".lock");
}

std::string thisProgram() {
    std::wstring name(kNameUnits, L'\0');
    name.resize(GetModuleFileNameW(nullptr, name.data(), kNameUnits));
    const std::u8string stem = fs::path(name).stem().u8string();
    return std::string(stem.begin(), stem.end()) + " (pid " +
           std::to_string(GetCurrentProcessId()) + ")";
}

std::string holderIn(const fs::path& file) {
    HANDLE reader = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (reader == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string holder(kHolderRoom, '\0');
    DWORD got = 0;
    ReadFile(reader, holder.data(), kHolderRoom, &got, nullptr);
    CloseHandle(reader);
    holder.resize(got);
    return holder;
}

}  // namespace

void InterfaceLock::release() {
    if (native_ != kNone) {
        CloseHandle(reinterpret_cast<HANDLE>(native_));
        native_ = kNone;
    }
}

LockAttempt lockInterface(const std::string& path) {
    const fs::path file = lockFileFor(path);
    HANDLE held = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        LockAttempt refused;
        refused.refused = GetLastError() == ERROR_SHARING_VIOLATION;
        if (refused.refused) {
            refused.holder = holderIn(file);
        }
        return refused;
    }
    const std::string holder = thisProgram();
    DWORD written = 0;
    SetEndOfFile(held);
    WriteFile(held, holder.data(), static_cast<DWORD>(holder.size()), &written, nullptr);
    LockAttempt taken;
    taken.lock = InterfaceLock(reinterpret_cast<std::intptr_t>(held));
    return taken;
}

}  // namespace dmx
