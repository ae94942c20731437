// A setupapi.dll of the tests' own: the device-interface enumeration of the
// HID class over the fake hid.dll's virtual bus. Loaded in place of Wine's
// with WINEDLLOVERRIDES=setupapi=n,b (run_under_wine.sh).
#define _SETUPAPI_
// clang-format off
#include <windows.h>
#include <setupapi.h>
// mingw-w64's hidsdi.h does not declare C linkage itself.
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/windows/fake_device_files.h"

namespace {

// What one SetupDiGetClassDevsW call saw, until its list is destroyed.
struct Snapshot {
    // Filled once by SetupDiGetClassDevsW and not changed after, so an index handed out by the
    // enumeration keeps naming the same entry while the list lives.
    std::vector<fake_hid::DeviceInterface> interfaces;
};

Snapshot* snapshotOf(HDEVINFO set) {
    return static_cast<Snapshot*>(set);
}

// A null GUID is no HID class: the null test comes before memcmp, which must not be given one.
bool isHidClass(const GUID* guid) {
    GUID hid{};
    HidD_GetHidGuid(&hid);
    return guid != nullptr && std::memcmp(guid, &hid, sizeof(GUID)) == 0;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

extern "C" {

// Another class, or flags without DIGCF_DEVICEINTERFACE, gives an empty list and not
// INVALID_HANDLE_VALUE, so the caller's enumeration ends at index 0 and the list still has to be
// destroyed.
HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR /*enumerator*/, HWND /*parent*/,
                                     DWORD flags) {
    auto snapshot = std::make_unique<Snapshot>();
    if (isHidClass(classGuid) && (flags & DIGCF_DEVICEINTERFACE) != 0) {
        snapshot->interfaces = fake_hid::deviceInterfaces();
    }
    return snapshot.release();  // freed by SetupDiDestroyDeviceInfoList
}

BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA /*device*/,
                                        const GUID* classGuid, DWORD index,
                                        PSP_DEVICE_INTERFACE_DATA deviceInterface) {
    if (set == nullptr || set == INVALID_HANDLE_VALUE || deviceInterface == nullptr ||
        deviceInterface->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        return fail(ERROR_INVALID_PARAMETER);
    }
    // With two interfaces in the snapshot, indices 0 and 1 succeed and 2 gives
    // ERROR_NO_MORE_ITEMS, the error by which a caller knows the list has ended.
    if (!isHidClass(classGuid) || index >= snapshotOf(set)->interfaces.size()) {
        return fail(ERROR_NO_MORE_ITEMS);
    }
    deviceInterface->InterfaceClassGuid = *classGuid;
    deviceInterface->Flags = SPINT_ACTIVE;
    // The index is all that ties this structure to its snapshot entry;
    // SetupDiGetDeviceInterfaceDetailW reads it back from here.
    deviceInterface->Reserved = index;
    return TRUE;
}

BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO set,
                                             PSP_DEVICE_INTERFACE_DATA deviceInterface,
                                             PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail,
                                             DWORD detailSize, PDWORD requiredSize,
                                             PSP_DEVINFO_DATA /*device*/) {
    if (set == nullptr || set == INVALID_HANDLE_VALUE || deviceInterface == nullptr) {
        return fail(ERROR_INVALID_PARAMETER);
    }
    const auto& interfaces = snapshotOf(set)->interfaces;
    const std::size_t index = deviceInterface->Reserved;
    // Checked before any size is worked out, so an interface with an unreadable path already fails
    // the caller's size query, and with another error than ERROR_INSUFFICIENT_BUFFER.
    if (index >= interfaces.size() || !interfaces[index].pathReadable) {
        return fail(ERROR_NO_SUCH_DEVINST);
    }
    const std::wstring& path = interfaces[index].path;
    // Counted in bytes from where DevicePath starts, with the terminator: a path of 10 characters
    // needs 4 + 11 * 2 = 26.
    const DWORD required =
        static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                           (path.size() + 1) * sizeof(wchar_t));
    // Written before the buffer is judged, because a first call with no buffer fails and yet has
    // to tell the size.
    if (requiredSize != nullptr) {
        *requiredSize = required;
    }
    if (detail == nullptr || detailSize < required) {
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // cbSize holds the fixed size of the structure, not the length of the buffer, which comes in
    // detailSize.
    if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
        return fail(ERROR_INVALID_USER_BUFFER);
    }
    std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return TRUE;
}

BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO set) {
    if (set == nullptr || set == INVALID_HANDLE_VALUE) {
        return fail(ERROR_INVALID_HANDLE);
    }
    // Deletes the snapshot on return; the handle must not be used after this call.
    const std::unique_ptr<Snapshot> owned(snapshotOf(set));
    return TRUE;
}

}  // extern "C"
