// A hid.dll of the tests' own: the HidD_* calls the library makes, answered by
// the virtual bus of sim/ that this DLL carries (and shares with the test
// programs, which link it, so a test plugs devices and reads what reached them
// as it does on Linux). A program started by a test learns its devices from
// the environment instead: see fake_hid_environment.cpp.
// clang-format off
#include <windows.h>
// mingw-w64's hidsdi.h does not declare C linkage itself.
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "sim/virtual_bus.h"
#include "tests/windows/fake_device_files.h"

namespace fake_hid {
namespace {

// GUID_DEVINTERFACE_HID, as Windows gives it.
constexpr GUID kHidClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr std::size_t kPathUnits = 1024;
constexpr char kBusFolder[] = "/dev/";

std::wstring folder() {
    std::wstring temp(MAX_PATH + 1, L'\0');
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
    return temp + L"ostrum-fake-hid-" + std::to_wstring(GetCurrentProcessId());
}

// The device files go with the process that made them (what is still open
// then stays behind in the Wine prefix's temporary folder).
class DeviceFolder {
public:
    DeviceFolder() : path_(folder()) { CreateDirectoryW(path_.c_str(), nullptr); }
    ~DeviceFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    DeviceFolder(const DeviceFolder&) = delete;
    DeviceFolder& operator=(const DeviceFolder&) = delete;

    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

const std::wstring& deviceFolder() {
    static const DeviceFolder made;
    return made.path();
}

std::wstring fileName(const std::string& busPath) {
    const std::string name = busPath.substr(busPath.rfind('/') + 1);
    return std::wstring(name.begin(), name.end());
}

std::wstring fileFor(const std::string& busPath, bool opens) {
    // A device that must not open gets a path in a folder that is never made.
    const std::wstring where = opens ? deviceFolder() : deviceFolder() + L"\\closed";
    return where + L"\\" + fileName(busPath);
}

void makeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
}

std::optional<std::string> busPathOf(HANDLE handle) {
    std::wstring path(kPathUnits, L'\0');
    const DWORD units =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (units == 0 || units >= path.size()) {
        return std::nullopt;
    }
    path.resize(units);
    const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    return std::string(kBusFolder) + std::string(name.begin(), name.end());
}

BOOLEAN notConnected() {
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return FALSE;
}

BOOLEAN copyString(const std::optional<std::wstring>& text, bool readable, PVOID buffer,
                   ULONG bytes) {
    if (!readable || !text || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::size_t room = bytes / sizeof(wchar_t);
    if (room == 0) {
        return FALSE;
    }
    const std::size_t units = std::min(text->size(), room - 1);
    auto* out = static_cast<wchar_t*>(buffer);
    std::memcpy(out, text->c_str(), units * sizeof(wchar_t));
    out[units] = 0;
    return TRUE;
}

}  // namespace

std::vector<DeviceInterface> deviceInterfaces() {
    std::vector<DeviceInterface> interfaces;
    sim::Bus& bus = sim::Bus::instance();
    for (const auto& device : bus.devices()) {
        const bool opens = device->opensNow();
        DeviceInterface entry{fileFor(bus.pathOf(device), opens), device->pathReadable()};
        if (opens) {
            makeFile(entry.path);
        }
        interfaces.push_back(std::move(entry));
    }
    return interfaces;
}

std::shared_ptr<sim::VirtualHidDevice> deviceOf(void* handle) {
    const std::optional<std::string> path = busPathOf(handle);
    if (!path) {
        return nullptr;
    }
    auto device = sim::Bus::instance().find(*path);
    return device != nullptr && device->connected() ? device : nullptr;
}

}  // namespace fake_hid

using fake_hid::deviceOf;

extern "C" {

void NTAPI HidD_GetHidGuid(LPGUID hidGuid) {
    *hidGuid = fake_hid::kHidClass;
}

BOOLEAN NTAPI HidD_GetAttributes(HANDLE handle, PHIDD_ATTRIBUTES attributes) {
    const auto device = deviceOf(handle);
    if (device == nullptr) {
        return fake_hid::notConnected();
    }
    if (!device->attributesReadable() || attributes->Size != sizeof(HIDD_ATTRIBUTES)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    attributes->VendorID = device->identity().vendorId;
    attributes->ProductID = device->identity().productId;
    attributes->VersionNumber = 1;
    return TRUE;
}

BOOLEAN NTAPI HidD_GetManufacturerString(HANDLE handle, PVOID buffer, ULONG bytes) {
    const auto device = deviceOf(handle);
    if (device == nullptr) {
        return fake_hid::notConnected();
    }
    return fake_hid::copyString(device->identity().manufacturer, device->manufacturerReadable(),
                                buffer, bytes);
}

BOOLEAN NTAPI HidD_GetProductString(HANDLE handle, PVOID buffer, ULONG bytes) {
    const auto device = deviceOf(handle);
    if (device == nullptr) {
        return fake_hid::notConnected();
    }
    return fake_hid::copyString(device->identity().product, device->productReadable(), buffer,
                                bytes);
}

BOOLEAN NTAPI HidD_GetSerialNumberString(HANDLE handle, PVOID buffer, ULONG bytes) {
    const auto device = deviceOf(handle);
    if (device == nullptr) {
        return fake_hid::notConnected();
    }
    return fake_hid::copyString(device->identity().serial, device->attributesReadable(), buffer,
                                bytes);
}

BOOLEAN NTAPI HidD_SetFeature(HANDLE handle, PVOID report, ULONG bytes) {
    const auto device = deviceOf(handle);
    if (device == nullptr) {
        return fake_hid::notConnected();
    }
    return device->sendFeatureReport({static_cast<const std::uint8_t*>(report), bytes}) ? TRUE
                                                                                        : FALSE;
}

BOOLEAN NTAPI HidD_GetFeature(HANDLE handle, PVOID reply, ULONG bytes) {
    const auto device = deviceOf(handle);
    if (device == nullptr) {
        return fake_hid::notConnected();
    }
    return device->getFeatureReport({static_cast<std::uint8_t*>(reply), bytes}) ? TRUE : FALSE;
}

}  // extern "C"
