/*
 * Watches for interfaces on Windows through a message-only window. On WM_DEVICECHANGE,
 * watchProcedure finds the watch stored with the window and calls notified, which has events_ list
 * the interfaces again and signals waiting_ when there are events to fetch; takeEvents clears the
 * signal and hands them over. The window belongs to the thread that constructs the watch, so that
 * thread must dispatch messages for events to come, and must also be the one to destroy the watch.
 */
#include "hotplug/windows_interface_watch.h"

// clang-format off
#include <windows.h>
#include <dbt.h>
// mingw-w64's hidsdi.h does not declare C linkage itself.
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include <algorithm>
#include <array>
#include <cstdint>

#include "dmx/interface_ids.h"
#include "parlec/parlec.h"

namespace hotplug {

namespace {

// More interfaces than any bench holds; a longer list is cut.
constexpr std::int32_t kListRoom = 64;
constexpr wchar_t kWindowClass[] = L"OstrumInterfaceWatch";

void addInterfaces(std::uint16_t productId, std::vector<dmx::InterfaceIdentity>& interfaces) {
    std::array<ParlecInterfaceInfo, kListRoom> infos{};
    const std::int32_t found =
        ParlecListInterfaces(dmx::kInterfaceVendorId, productId, infos.data(), kListRoom);
    // The count found is held to the room in the array: 70 found would still read 64 entries. The
    // last field, where the udev watch puts the USB device's name, stays empty here.
    for (std::int32_t i = 0; i < std::min(found, kListRoom); ++i) {
        const ParlecInterfaceInfo& info = infos[static_cast<std::size_t>(i)];
        interfaces.push_back({info.path,
                              static_cast<std::uint16_t>(info.vendorId),
                              static_cast<std::uint16_t>(info.productId),
                              info.manufacturer,
                              info.product,
                              info.serial,
                              {}});
    }
}

// The KP-30s first, then the older ones, each in the device search's order.
std::vector<dmx::InterfaceIdentity> listInterfaces() {
    std::vector<dmx::InterfaceIdentity> interfaces;
    addInterfaces(dmx::kKp30ProductId, interfaces);
    addInterfaces(dmx::kClassicProductId, interfaces);
    return interfaces;
}

// A notification for a device interface of the HID class: arrived or removed,
// and its path; nothing for any other.
bool readNotification(WPARAM kind, LPARAM data, DeviceChange& change, std::wstring& path) {
    if (kind != DBT_DEVICEARRIVAL && kind != DBT_DEVICEREMOVECOMPLETE) {
        return false;
    }
    // The common header is checked first, because the larger structure with class and name is
    // there only for the device interface type.
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
        return false;
    }
    const auto* deviceInterface = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(data);
    GUID hidClass{};
    HidD_GetHidGuid(&hidClass);
    if (!IsEqualGUID(deviceInterface->dbcc_classguid, hidClass)) {
        return false;
    }
    change = kind == DBT_DEVICEARRIVAL ? DeviceChange::Arrived : DeviceChange::Removed;
    // The name is copied, since the message's data is valid only while the message is handled.
    path = deviceInterface->dbcc_name;
    return true;
}

LRESULT CALLBACK watchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE) {
        // The pointer is null until the constructor has stored it, so a message that comes earlier
        // is answered without a watch.
        auto* watch =
            reinterpret_cast<WindowsInterfaceWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        DeviceChange change{};
        std::wstring path;
        if (watch != nullptr && readNotification(wParam, lParam, change, path)) {
            watch->notified(change, path);
        }
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = watchProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when already registered
}

}  // namespace

WindowsInterfaceWatch::WindowsInterfaceWatch()
    : events_(listInterfaces), waiting_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    registerWindowClass();
    // A message-only window receives no broadcasts, so device changes reach it through the
    // registration below.
    HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return;  // no notifications: the list alone
    }
    window_ = window;
    // The watch is stored before the registration, so that the first notification already finds
    // it.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    HidD_GetHidGuid(&filter.dbcc_classguid);
    registration_ = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

// Notifications stop first, then the window goes, and the event handle is closed last, because
// notified signals it.
WindowsInterfaceWatch::~WindowsInterfaceWatch() {
    if (registration_ != nullptr) {
        UnregisterDeviceNotification(registration_);
    }
    if (window_ != nullptr) {
        DestroyWindow(static_cast<HWND>(window_));
    }
    if (waiting_ != nullptr) {
        CloseHandle(waiting_);
    }
}

std::vector<dmx::InterfaceIdentity> WindowsInterfaceWatch::present() const {
    return events_.present();
}

std::vector<dmx::InterfaceEvent> WindowsInterfaceWatch::takeEvents() {
    // The event is a manual-reset one and stays signalled until this call, however many
    // notifications came before.
    ResetEvent(waiting_);
    return events_.take();
}

void WindowsInterfaceWatch::notified(DeviceChange change, const std::wstring& path) {
    events_.notified(change, path);
    // Another HID device, such as a mouse, also causes a new listing, but it adds no event and so
    // doesn't wake the waiting side by itself.
    if (events_.waiting()) {
        SetEvent(waiting_);
    }
}

}  // namespace hotplug
