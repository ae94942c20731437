// ParlecOpen: walks the HID devices in list order and keeps the first one whose
// ids and strings are the interface's.
#include <array>
#include <cstdint>
#include <cstring>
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

// Reads a device string; returns false when the device could not report it.
bool readDeviceString(hid_device* device, StringReader reader, std::string& text) {
    std::array<wchar_t, kStringBufferUnits> units{};
    if (reader(device, units.data(), units.size()) == -1) {
        return false;
    }
    units.back() = 0;
    text = toEightBitText(units.data(), units.size());
    return true;
}

bool idsMatch(hid_device* device, std::uint16_t vendorId, std::uint16_t productId) {
    const hid_device_info* attributes = hid_get_device_info(device);
    return attributes != nullptr && attributes->vendor_id == vendorId &&
           attributes->product_id == productId;
}

// Checks one opened device: its ids, then its maker and product strings. `result` carries the
// search's running result across devices.
Verdict examine(hid_device* device, std::uint16_t vendorId, std::uint16_t productId,
                std::int32_t& result) {
    if (!idsMatch(device, vendorId, productId)) {
        return Verdict::Skipped;
    }
    result = PARLEC_OPEN_NOT_FOUND;

    std::string text;
    if (!readDeviceString(device, hid_get_manufacturer_string, text)) {
        result = PARLEC_OPEN_STRINGS_UNREADABLE;
        return Verdict::Skipped;
    }
    if (text != std::string_view(kExpectedManufacturer)) {
        return Verdict::Skipped;
    }
    if (!readDeviceString(device, hid_get_product_string, text)) {
        result = PARLEC_OPEN_STRINGS_UNREADABLE;
        return Verdict::Skipped;
    }
    return text == std::string_view(kExpectedProduct) ? Verdict::Taken : Verdict::Skipped;
}

}  // namespace
}  // namespace parlec

extern "C" PARLEC_API int32_t ParlecOpen(int32_t vendorId, int32_t productId) {
    using namespace parlec;
    const auto vendor = static_cast<std::uint16_t>(static_cast<std::uint32_t>(vendorId) & kIdMask);
    const auto product =
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(productId) & kIdMask);

    std::int32_t result = PARLEC_OPEN_NOT_FOUND;
    hid_device* taken = nullptr;
    hid_device_info* devices = hid_enumerate(0, 0);
    for (const hid_device_info* entry = devices; entry != nullptr; entry = entry->next) {
        if (entry->path == nullptr) {
            break;  // the interface's path could not be fetched: the search ends here
        }
        hid_device* device = hid_open_path(entry->path);
        if (device == nullptr) {
            continue;
        }
        if (examine(device, vendor, product, result) == Verdict::Taken) {
            taken = device;
            break;
        }
        hid_close(device);
    }
    hid_free_enumeration(devices);

    OpenDevice& open = openDevice();
    {
        std::lock_guard lock(open.mutex);
        open.handle = taken;
    }
    return taken != nullptr ? PARLEC_OPEN_OK : result;
}
