// The device search: walks the HID devices in list order and checks each one's
// ids and strings. ParlecOpen keeps the first that passes, ParlecListInterfaces
// lists every one, ParlecInterfaceOpen and ParlecOpenPath check one path.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "parlec/device_identity.h"
#include "parlec/hid_backend.h"
#include "parlec/open_device.h"
#include "parlec/parlec.h"

namespace parlec {
namespace {

constexpr std::uint32_t kIdMask = 0xFFFF;

enum class Verdict { Taken, Skipped };

using IdsWanted = std::function<bool(std::uint16_t vendorId, std::uint16_t productId)>;

std::uint16_t sixteenBits(std::int32_t id) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(id) & kIdMask);
}

bool idsWanted(hid::Device* device, const IdsWanted& wanted) {
    const std::optional<hid::Ids> ids = hid::deviceIds(device);
    return ids && wanted(ids->vendorId, ids->productId);
}

// Checks one opened device: its ids, then its maker and product strings. `result` carries the
// search's running result across devices.
Verdict examine(hid::Device* device, const IdsWanted& wanted, std::int32_t& result) {
    if (!idsWanted(device, wanted)) {
        return Verdict::Skipped;
    }
    result = PARLEC_OPEN_NOT_FOUND;

    const std::optional<std::string> manufacturer =
        hid::deviceString(device, hid::DeviceString::Manufacturer);
    if (!manufacturer) {
        result = PARLEC_OPEN_STRINGS_UNREADABLE;
        return Verdict::Skipped;
    }
    if (*manufacturer != std::string_view(kExpectedManufacturer)) {
        return Verdict::Skipped;
    }
    const std::optional<std::string> product =
        hid::deviceString(device, hid::DeviceString::Product);
    if (!product) {
        result = PARLEC_OPEN_STRINGS_UNREADABLE;
        return Verdict::Skipped;
    }
    return *product == std::string_view(kExpectedProduct) ? Verdict::Taken : Verdict::Skipped;
}

// Opens `path` and keeps the device when it passes; otherwise closes it again.
hid::Device* openChecked(const char* path, const IdsWanted& wanted, std::int32_t& result) {
    hid::Device* device = hid::openDevice(path);
    if (device == nullptr) {
        return nullptr;
    }
    if (examine(device, wanted, result) == Verdict::Taken) {
        return device;
    }
    hid::closeDevice(device);
    return nullptr;
}

// Visits the devices in list order until `visit` returns false.
template <typename Visit>
void walkDevices(Visit visit) {
    for (const hid::Entry& entry : hid::listDevices()) {
        if (!visit(entry)) {
            break;
        }
    }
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

ParlecInterfaceInfo describe(hid::Device* device, const char* path) {
    ParlecInterfaceInfo info{};
    copyText(path, info.path);
    const std::optional<hid::Ids> ids = hid::deviceIds(device);
    if (!ids) {
        return info;  // gone since it was checked
    }
    const auto text = [device](hid::DeviceString which) {
        return hid::deviceString(device, which).value_or(std::string());
    };
    copyText(text(hid::DeviceString::Manufacturer), info.manufacturer);
    copyText(text(hid::DeviceString::Product), info.product);
    copyText(text(hid::DeviceString::Serial), info.serial);
    info.vendorId = ids->vendorId;
    info.productId = ids->productId;
    return info;
}

hid::Device* openPath(const char* path, std::int32_t& result) {
    result = PARLEC_OPEN_NOT_FOUND;
    if (path == nullptr) {
        return nullptr;
    }
    hid::Device* device = openChecked(path, eitherInterface, result);
    if (device != nullptr) {
        result = PARLEC_OPEN_OK;
    }
    return device;
}

// The default handle takes `device` (or none), closing with stand-by what it held.
void replaceDefaultDevice(hid::Device* device) {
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
    hid::Device* taken = nullptr;
    walkDevices([&](const hid::Entry& entry) {
        taken = openChecked(entry.path.c_str(), wanted, result);
        return taken == nullptr;
    });

    // A device the default handle held before is released, not leaked: a
    // program that searches again after its interface went away would
    // otherwise keep the old node open. Nothing is sent to it, as before.
    hid::Device* released = nullptr;
    ParlecInterface& handle = defaultInterface();
    {
        std::lock_guard lock(handle.mutex);
        released = std::exchange(handle.device, taken);
    }
    if (released != nullptr) {
        hid::closeDevice(released);
    }
    return taken != nullptr ? PARLEC_OPEN_OK : result;
}

PARLEC_API int32_t ParlecListInterfaces(int32_t vendorId, int32_t productId,
                                        ParlecInterfaceInfo* infos, int32_t capacity) {
    const IdsWanted wanted = exactly(vendorId, productId);
    std::int32_t found = 0;
    walkDevices([&](const hid::Entry& entry) {
        // Only candidates are opened: a listing leaves other devices alone.
        if (!wanted(entry.ids.vendorId, entry.ids.productId)) {
            return true;
        }
        std::int32_t ignored = PARLEC_OPEN_NOT_FOUND;
        hid::Device* device = openChecked(entry.path.c_str(), wanted, ignored);
        if (device == nullptr) {
            return true;
        }
        if (infos != nullptr && found < capacity) {
            infos[found] = describe(device, entry.path.c_str());
        }
        ++found;
        hid::closeDevice(device);
        return true;
    });
    return found;
}

PARLEC_API ParlecInterface* ParlecInterfaceOpen(const char* path, int32_t* result) {
    std::int32_t outcome = PARLEC_OPEN_NOT_FOUND;
    hid::Device* device = openPath(path, outcome);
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
    hid::Device* device = openPath(path, result);
    replaceDefaultDevice(device);
    return result;
}

}  // extern "C"
