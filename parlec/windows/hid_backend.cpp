// The library's HID calls on the Windows HID API: the HID devices are found
// through SetupAPI's device-interface enumeration of the HID class, opened by
// their deviceInterface path with CreateFileW, and spoken to with HidD_* calls.
#include "parlec/hid_backend.h"

// clang-format off
#include <windows.h>
#include <setupapi.h>
// mingw-w64's hidsdi.h does not declare C linkage itself.
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "parlec/string_conversion.h"

struct parlec::hid::Device {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

namespace parlec::hid {
namespace {

constexpr DWORD kShareBoth = FILE_SHARE_READ | FILE_SHARE_WRITE;
// An open for the attributes alone asks for no access, so that a device held
// by another program still shows its ids in the list.
constexpr DWORD kQueryOnly = 0;

std::wstring wideText(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
    return wide;
}

std::string utf8Text(const wchar_t* wide) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) {
        return {};
    }
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
    text.pop_back();  // the closing 0
    return text;
}

HANDLE openHandle(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, kShareBoth, nullptr, OPEN_EXISTING, 0, nullptr);
}

std::optional<Ids> readIds(HANDLE handle) {
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof(attributes);
    if (!HidD_GetAttributes(handle, &attributes)) {
        return std::nullopt;
    }
    return Ids{attributes.VendorID, attributes.ProductID};
}

// The ids of the device at `path`, or 0 and 0 when they can't be read: such a
// device matches no search, as on Linux one whose open fails.
Ids idsAt(const std::wstring& path) {
    HANDLE handle = openHandle(path, kQueryOnly);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    const std::optional<Ids> ids = readIds(handle);
    CloseHandle(handle);
    return ids.value_or(Ids{});
}

// The deviceInterface path of one enumerated device; nullopt when it can't be fetched.
std::optional<std::wstring> interfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& deviceInterface) {
    DWORD required = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
        return std::nullopt;
    }
    // The detail is a header followed by the path; DWORD-sized storage keeps
    // the header aligned.
    std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, detail, required, nullptr,
                                          nullptr)) {
        return std::nullopt;
    }
    return std::wstring(detail->DevicePath);
}

using StringReader = BOOLEAN(__stdcall*)(HANDLE, PVOID, ULONG);

std::optional<std::string> readString(HANDLE handle, StringReader reader) {
    std::array<wchar_t, kStringBufferUnits> units{};
    if (!reader(handle, units.data(), static_cast<ULONG>(units.size() * sizeof(wchar_t)))) {
        return std::nullopt;
    }
    units.back() = 0;
    return toEightBitText(units.data(), units.size());
}

}  // namespace

std::vector<Entry> listDevices() {
    GUID hidClass{};
    HidD_GetHidGuid(&hidClass);
    HDEVINFO set =
        SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    std::vector<Entry> entries;
    if (set == INVALID_HANDLE_VALUE) {
        return entries;
    }
    SP_DEVICE_INTERFACE_DATA deviceInterface{};
    deviceInterface.cbSize = sizeof(deviceInterface);
    for (DWORD index = 0;
         SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, index, &deviceInterface); ++index) {
        const std::optional<std::wstring> path = interfacePath(set, deviceInterface);
        if (!path) {
            break;
        }
        entries.push_back({utf8Text(path->c_str()), idsAt(*path)});
    }
    SetupDiDestroyDeviceInfoList(set);
    return entries;
}

Device* openDevice(const char* path) {
    HANDLE handle = openHandle(wideText(path), GENERIC_READ | GENERIC_WRITE);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<Device>(Device{handle}).release();  // freed by closeDevice
}

void closeDevice(Device* device) {
    if (device == nullptr) {
        return;
    }
    const std::unique_ptr<Device> owned(device);  // made by openDevice
    CloseHandle(owned->handle);
}

std::optional<Ids> deviceIds(Device* device) {
    return readIds(device->handle);
}

std::optional<std::string> deviceString(Device* device, DeviceString which) {
    switch (which) {
        case DeviceString::Manufacturer:
            return readString(device->handle, HidD_GetManufacturerString);
        case DeviceString::Product:
            return readString(device->handle, HidD_GetProductString);
        case DeviceString::Serial:
            // A device without a serial fails the read; it is listed as empty.
            return readString(device->handle, HidD_GetSerialNumberString).value_or(std::string());
    }
    return std::nullopt;
}

bool sendFeature(Device* device, const std::uint8_t* report, std::size_t size) {
    // HidD_SetFeature takes a writable buffer, though it only reads it.
    std::vector<std::uint8_t> copy(report, report + size);
    return HidD_SetFeature(device->handle, copy.data(), static_cast<ULONG>(copy.size())) != FALSE;
}

bool getFeature(Device* device, std::uint8_t* reply, std::size_t size) {
    return HidD_GetFeature(device->handle, reply, static_cast<ULONG>(size)) != FALSE;
}

}  // namespace parlec::hid
