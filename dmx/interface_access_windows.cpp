// The device search and its diagnosis on Windows: the interface's HID
// devices are found through SetupAPI's list of the HID class, and one that
// does not open for reading and writing is held by another program (Windows
// gives a HID device to one writer at a time where its driver asks so).
// clang-format off
#include <windows.h>
#include <setupapi.h>
// mingw-w64's hidsdi.h does not declare C linkage itself.
extern "C" {
#include <hidsdi.h>
}
// clang-format on
// objbase.h makes "interface" a keyword; the project's headers use it as a name.
#undef interface

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "dmx/interface_access.h"
#include "dmx/interface_ids.h"
#include "parlec/parlec.h"

namespace dmx {

namespace {

namespace fs = std::filesystem;

constexpr DWORD kShareBoth = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Paths are shown and compared as UTF-8 text, as parlec gives them.
std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::optional<std::wstring> interfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& entry) {
    DWORD required = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &entry, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
        return std::nullopt;
    }
    std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, required, nullptr, nullptr)) {
        return std::nullopt;
    }
    return std::wstring(detail->DevicePath);
}

// Read with an open that asks for no access, which another program's hold
// does not refuse.
bool isInterfaceDevice(const std::wstring& path) {
    HANDLE handle = CreateFileW(path.c_str(), 0, kShareBoth, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof(attributes);
    const bool read = HidD_GetAttributes(handle, &attributes) != FALSE;
    CloseHandle(handle);
    return read && attributes.VendorID == kInterfaceVendorId &&
           (attributes.ProductID == kKp30ProductId || attributes.ProductID == kClassicProductId);
}

bool mayOpenForReadAndWrite(const std::wstring& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareBoth, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

}  // namespace

std::vector<InterfaceNode> findInterfaceNodes(const HidrawLocations& /*hidraw, Linux's*/) {
    std::vector<InterfaceNode> nodes;
    GUID hidClass{};
    HidD_GetHidGuid(&hidClass);
    HDEVINFO set =
        SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return nodes;
    }
    SP_DEVICE_INTERFACE_DATA entry{};
    entry.cbSize = sizeof(entry);
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, index, &entry);
         ++index) {
        const std::optional<std::wstring> path = interfacePath(set, entry);
        if (path && isInterfaceDevice(*path)) {
            nodes.push_back({fs::path(*path), mayOpenForReadAndWrite(*path)});
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return nodes;
}

std::string explainMissingInterface(const std::vector<InterfaceNode>& nodes) {
    for (const InterfaceNode& node : nodes) {
        if (!node.accessible) {
            return "The interface is plugged in (" + utf8(node.deviceFile) +
                   ") but another program is using it: close that program (another ostrum or "
                   "ostrum-upgrade among them), then try again.";
        }
    }
    if (nodes.empty()) {
        return "No USB-to-DMX interface (USB 8888:0102 or 8888:0101) is plugged in, or its "
               "driver is not Windows' HID class driver (Device Manager lists the interface "
               "under \"Human Interface Devices\" when it is).";
    }
    return "The interface is plugged in (" + utf8(nodes.front().deviceFile) +
           ") but did not identify itself with the expected USB strings (see the README's "
           "troubleshooting).";
}

}  // namespace dmx
