// The device search: walks the HID devices in list order and checks each one's
// ids and strings. ParlecOpen keeps the first that passes, ParlecListInterfaces
// lists every one, ParlecInterfaceOpen and ParlecOpenPath check one path.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "parlec/device_identity.h"
#include "parlec/open_device.h"
#include "parlec/parlec.h"
#include "parlec/string_conversion.h"

namespace parlec {
namespace {

constexpr std::uint32_t kIdMask = 0xFFFF;

enum class Verdict { Taken, Skipped };

using StringReader = int (*)(hid_device*, wchar_t*, size_t);
using IdsWanted = std::function<bool(std::uint16_t vendorId, std::uint16_t productId)>;

std::uint16_t sixteenBits(std::int32_t id) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(id) & kIdMask);
}

// A string the device does not report reads as success with an empty text on
// hidapi's Linux backend; only the device info shows that it is missing (no
// string, or an empty one). Both count as unreadable, as a failed read does.
bool reported(const wchar_t* infoString) {
    return infoString != nullptr && infoString[0] != 0;
}

// Reads a device string; returns false when the device could not report it.
bool readDeviceString(hid_device* device, StringReader reader,
                      wchar_t* hid_device_info::*infoString, std::string& text) {
    std::array<wchar_t, kStringBufferUnits> units{};
    if (reader(device, units.data(), units.size()) == -1) {
        return false;
    }
    const hid_device_info* info = hid_get_device_info(device);
    if (info == nullptr || !reported(info->*infoString)) {
        return false;
    }
    units.back() = 0;
    text = toEightBitText(units.data(), units.size());
    return true;
}

bool idsWanted(hid_device* device, const IdsWanted& wanted) {
    const hid_device_info* attributes = hid_get_device_info(device);
    return attributes != nullptr && wanted(attributes->vendor_id, attributes->product_id);
}

// Checks one opened device: its ids, then its maker and product strings. `result` carries the
// search's running result across devices.
Verdict examine(hid_device* device, const IdsWanted& wanted, std::int32_t& result) {
    if (!idsWanted(device, wanted)) {
        return Verdict::Skipped;
    }
    result = PARLEC_OPEN_NOT_FOUND;

    std::string text;
    if (!readDeviceString(device, hid_get_manufacturer_string,
                          &hid_device_info::manufacturer_string, text)) {
        result = PARLEC_OPEN_STRINGS_UNREADABLE;
        return Verdict::Skipped;
    }
    if (text != std::string_view(kExpectedManufacturer)) {
        return Verdict::Skipped;
    }
    if (!readDeviceString(device, hid_get_product_string, &hid_device_info::product_string, text)) {
        result = PARLEC_OPEN_STRINGS_UNREADABLE;
        return Verdict::Skipped;
    }
    return text == std::string_view(kExpectedProduct) ? Verdict::Taken : Verdict::Skipped;
}

// Opens `path` and keeps the device when it passes; otherwise closes it again.
hid_device* openChecked(const char* path, const IdsWanted& wanted, std::int32_t& result) {
    hid_device* device = hid_open_path(path);
    if (device == nullptr) {
        return nullptr;
    }
    if (examine(device, wanted, result) == Verdict::Taken) {
        return device;
    }
    hid_close(device);
    return nullptr;
}

// Visits the devices in list order until `visit` returns false. An entry
// without a path ends the walk: the interface's path could not be fetched.
template <typename Visit>
void walkDevices(Visit visit) {
    hid_device_info* devices = hid_enumerate(0, 0);
    for (const hid_device_info* entry = devices; entry != nullptr; entry = entry->next) {
        if (entry->path == nullptr || !visit(*entry)) {
            break;
        }
    }
    hid_free_enumeration(devices);
}

IdsWanted exactly(std::int32_t vendorId, std::int32_t productId) {
    return [vendor = sixteenBits(vendorId), product = sixteenBits(productId)](
               std::uint16_t v, std::uint16_t p) { return v == vendor && p == product; };
}

bool eitherInterface(std::uint16_t vendorId, std::uint16_t productId) {
    return vendorId == kInterfaceVendorId &&
           (productId == kKp30ProductId || productId == kClassicProductId);
}

void copyText(std::string_view text, char (&out)[PARLEC_TEXT_SIZE]) {
    const std::size_t length = std::min(text.size(), sizeof(out) - 1);
    std::memcpy(out, text.data(), length);
    out[length] = 0;
}

std::string eightBitOrEmpty(const wchar_t* text) {
    return text != nullptr ? toEightBitText(text, std::wcslen(text)) : std::string();
}

ParlecInterfaceInfo describe(hid_device* device, const char* path) {
    ParlecInterfaceInfo info{};
    copyText(path, info.path);
    const hid_device_info* attributes = hid_get_device_info(device);
    if (attributes == nullptr) {
        return info;  // gone since it was checked
    }
    copyText(eightBitOrEmpty(attributes->manufacturer_string), info.manufacturer);
    copyText(eightBitOrEmpty(attributes->product_string), info.product);
    copyText(eightBitOrEmpty(attributes->serial_number), info.serial);
    info.vendorId = attributes->vendor_id;
    info.productId = attributes->product_id;
    return info;
}

hid_device* openPath(const char* path, std::int32_t& result) {
    result = PARLEC_OPEN_NOT_FOUND;
    if (path == nullptr) {
        return nullptr;
    }
    hid_device* device = openChecked(path, eitherInterface, result);
    if (device != nullptr) {
        result = PARLEC_OPEN_OK;
    }
    return device;
}

// The default handle takes `device` (or none), closing with stand-by what it held.
void replaceDefaultDevice(hid_device* device) {
    ParlecInterface& handle = defaultInterface();
    std::lock_guard lock(handle.mutex);
    closeDeviceLocked(handle);
    handle.device = device;
}

}  // namespace
}  // namespace parlec

using namespace parlec;

extern "C" {

PARLEC_API int32_t ParlecOpen(int32_t vendorId, int32_t productId) {
    const IdsWanted wanted = exactly(vendorId, productId);
    std::int32_t result = PARLEC_OPEN_NOT_FOUND;
    hid_device* taken = nullptr;
    walkDevices([&](const hid_device_info& entry) {
        taken = openChecked(entry.path, wanted, result);
        return taken == nullptr;
    });

    // An earlier device is dropped without a word, as it always was: the
    // program opens once and closes before it opens again.
    ParlecInterface& handle = defaultInterface();
    {
        std::lock_guard lock(handle.mutex);
        handle.device = taken;
    }
    return taken != nullptr ? PARLEC_OPEN_OK : result;
}

PARLEC_API int32_t ParlecListInterfaces(int32_t vendorId, int32_t productId,
                                        ParlecInterfaceInfo* infos, int32_t capacity) {
    const IdsWanted wanted = exactly(vendorId, productId);
    std::int32_t found = 0;
    walkDevices([&](const hid_device_info& entry) {
        // Only candidates are opened: a listing leaves other devices alone.
        if (!wanted(entry.vendor_id, entry.product_id)) {
            return true;
        }
        std::int32_t ignored = PARLEC_OPEN_NOT_FOUND;
        hid_device* device = openChecked(entry.path, wanted, ignored);
        if (device == nullptr) {
            return true;
        }
        if (infos != nullptr && found < capacity) {
            infos[found] = describe(device, entry.path);
        }
        ++found;
        hid_close(device);
        return true;
    });
    return found;
}

PARLEC_API ParlecInterface* ParlecInterfaceOpen(const char* path, int32_t* result) {
    std::int32_t outcome = PARLEC_OPEN_NOT_FOUND;
    hid_device* device = openPath(path, outcome);
    if (result != nullptr) {
        *result = outcome;
    }
    if (device == nullptr) {
        return nullptr;
    }
    auto handle = std::make_unique<ParlecInterface>();
    handle->device = device;
    return handle.release();  // the caller's until ParlecInterfaceClose
}

PARLEC_API int32_t ParlecOpenPath(const char* path) {
    replaceDefaultDevice(nullptr);
    std::int32_t result = PARLEC_OPEN_NOT_FOUND;
    hid_device* device = openPath(path, result);
    replaceDefaultDevice(device);
    return result;
}

}  // extern "C"
