// The library's HID calls on hidapi: the system's hidraw backend for
// libparlec.so, the virtual interface of sim/ for ostrum-virtual and the tests.
#include "parlec/hid_backend.h"

#include <hidapi.h>
#ifndef _WIN32
#include <locale.h>
#endif

#include <array>
#include <cwchar>
#include <memory>

#include "parlec/string_conversion.h"

struct parlec::hid::Device {
    hid_device* handle = nullptr;
};

namespace parlec::hid {
namespace {

constexpr int kHidError = -1;  // hidapi's only failure value; byte counts differ by backend

#ifndef _WIN32
locale_t utf8Locale() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

// hidapi's Linux backend turns the UTF-8 strings the system gives for a device
// into wide text with mbstowcs, which follows the calling thread's locale. In
// the C locale (a program that sets none, as the flasher and the bridge) a
// string with any character beyond ASCII comes back empty, and would read as
// one the device does not report. So hidapi is called in a UTF-8 locale of
// the calling thread's own for as long as this lives, whatever the program's
// locale is, and the thread's own is put back after.
class Utf8Conversions {
public:
    Utf8Conversions() : previous_(utf8Locale() != locale_t{} ? ::uselocale(utf8Locale()) : locale_t{}) {}
    ~Utf8Conversions() {
        if (previous_ != locale_t{}) {
            ::uselocale(previous_);
        }
    }
    Utf8Conversions(const Utf8Conversions&) = delete;
    Utf8Conversions& operator=(const Utf8Conversions&) = delete;

private:
    locale_t previous_;
};
#else
// In the Windows build this backend serves the virtual interface alone, whose
// strings do not pass through a locale.
class [[maybe_unused]] Utf8Conversions {
public:
    Utf8Conversions() {}
};
#endif

using StringReader = int (*)(hid_device*, wchar_t*, size_t);

// A string the device does not report reads as success with an empty text on
// hidapi's Linux backend; only the device info shows that it is missing (no
// string, or an empty one). Both count as unreadable, as a failed read does.
bool reported(const wchar_t* infoString) {
    return infoString != nullptr && infoString[0] != 0;
}

std::optional<std::string> readString(hid_device* device, StringReader reader,
                                      wchar_t* hid_device_info::*infoString) {
    std::array<wchar_t, kStringBufferUnits> units{};
    if (reader(device, units.data(), units.size()) == -1) {
        return std::nullopt;
    }
    const hid_device_info* info = hid_get_device_info(device);
    if (info == nullptr || !reported(info->*infoString)) {
        return std::nullopt;
    }
    units.back() = 0;
    return toEightBitText(units.data(), units.size());
}

// The serial as the device info lists it: empty when the device reports none.
std::optional<std::string> listedSerial(hid_device* device) {
    const hid_device_info* info = hid_get_device_info(device);
    if (info == nullptr) {
        return std::nullopt;
    }
    const wchar_t* serial = info->serial_number;
    return serial != nullptr ? toEightBitText(serial, std::wcslen(serial)) : std::string();
}

}  // namespace

std::vector<Entry> listDevices() {
    const Utf8Conversions conversions;
    std::vector<Entry> entries;
    hid_device_info* devices = hid_enumerate(0, 0);
    for (const hid_device_info* entry = devices; entry != nullptr; entry = entry->next) {
        if (entry->path == nullptr) {
            break;
        }
        entries.push_back({entry->path, {entry->vendor_id, entry->product_id}});
    }
    hid_free_enumeration(devices);
    return entries;
}

Device* openDevice(const char* path) {
    const Utf8Conversions conversions;
    hid_device* handle = hid_open_path(path);
    if (handle == nullptr) {
        return nullptr;
    }
    return std::make_unique<Device>(Device{handle}).release();  // freed by closeDevice
}

void closeDevice(Device* device) {
    if (device == nullptr) {
        return;
    }
    const std::unique_ptr<Device> owned(device);  // made by openDevice
    hid_close(owned->handle);
}

std::optional<Ids> deviceIds(Device* device) {
    const Utf8Conversions conversions;
    const hid_device_info* info = hid_get_device_info(device->handle);
    if (info == nullptr) {
        return std::nullopt;
    }
    return Ids{info->vendor_id, info->product_id};
}

std::optional<std::string> deviceString(Device* device, DeviceString which) {
    const Utf8Conversions conversions;
    switch (which) {
        case DeviceString::Manufacturer:
            return readString(device->handle, hid_get_manufacturer_string,
                              &hid_device_info::manufacturer_string);
        case DeviceString::Product:
            return readString(device->handle, hid_get_product_string,
                              &hid_device_info::product_string);
        case DeviceString::Serial:
            return listedSerial(device->handle);
    }
    return std::nullopt;
}

bool sendFeature(Device* device, const std::uint8_t* report, std::size_t size) {
    return hid_send_feature_report(device->handle, report, size) != kHidError;
}

bool getFeature(Device* device, std::uint8_t* reply, std::size_t size) {
    return hid_get_feature_report(device->handle, reply, size) != kHidError;
}

}  // namespace parlec::hid
