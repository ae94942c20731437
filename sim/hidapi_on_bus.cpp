// The hidapi functions that parlec uses, over the virtual bus instead of the
// kernel's hidraw nodes. Linked in place of the system hidapi, and behaving as
// hidapi 0.13's Linux backend does where the device strings are concerned: the
// system keeps them as UTF-8 text, hidapi turns them into wide text through
// the process's locale (mbstowcs; text the locale can't take becomes empty),
// a string the device does not report is no string in the device info, and
// the string calls then succeed with an empty text.
#include <hidapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>

#include "sim/system_text.h"
#include "sim/virtual_bus.h"

// The info strings are owned by the handle; NULL where the device reports none.
struct hid_device_ {
    // Shared with the bus, so the device object outlives an unplug for as long as a handle is
    // open.
    std::shared_ptr<sim::VirtualHidDevice> device;
    // The device's plugging at the time of opening. It goes along with each report, so that the
    // device can tell a handle from before a replug from a current one.
    unsigned plugging = 0;
    std::string path;
    std::optional<std::wstring> manufacturer;
    std::optional<std::wstring> product;
    std::wstring serial;
    // Its string pointers point into the members above, so the handle must not be copied or moved
    // once they are set, and callers must not free them.
    hid_device_info info{};
};

namespace {

constexpr int kFailed = -1;

const wchar_t* kNoError = L"Success";
const wchar_t* kTransferError = L"virtual device: transfer failed";

// Allocated with malloc because hid_free_enumeration releases it with free; the extra byte takes
// the terminating 0.
char* duplicate(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

wchar_t* duplicate(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// hidapi's conversion of a system string: through the locale, empty when the
// locale can't take it.
std::wstring throughLocale(const std::string& utf8) {
    // The first pass only counts the wide characters, without the terminator, and returns -1 for
    // text the locale refuses.
    const std::size_t units = std::mbstowcs(nullptr, utf8.c_str(), 0);
    if (units == static_cast<std::size_t>(-1)) {
        return {};
    }
    std::wstring wide(units, L'\0');
    // One unit more than the counted length lets mbstowcs write its terminator, which falls on the
    // string's own closing 0.
    std::mbstowcs(wide.data(), utf8.c_str(), units + 1);
    return wide;
}

// Keeps two cases apart: a string the device doesn't report stays nullopt and becomes a null
// pointer in the info, while one the locale refuses becomes an empty string.
std::optional<std::wstring> asHidapiSeesIt(const std::optional<std::wstring>& reported) {
    if (!reported) {
        return std::nullopt;
    }
    return throughLocale(sim::systemText(*reported));
}

// hidapi's serial comes from the HID record, which lists an empty one when the
// device reports none.
std::wstring serialAsHidapiSeesIt(const sim::DeviceIdentity& identity) {
    return asHidapiSeesIt(identity.serial).value_or(std::wstring());
}

wchar_t* duplicateOrNull(const std::optional<std::wstring>& text) {
    return text ? duplicate(*text) : nullptr;
}

wchar_t* dataOrNull(std::optional<std::wstring>& text) {
    return text ? text->data() : nullptr;
}

void fillInfo(hid_device_info& info, const sim::DeviceIdentity& identity) {
    info.vendor_id = identity.vendorId;
    info.product_id = identity.productId;
    info.interface_number = 0;
    info.bus_type = HID_API_BUS_USB;
}

int copyString(const std::optional<std::wstring>& text, wchar_t* out, size_t maxUnits) {
    // Without room for the terminator nothing can be written; this also keeps maxUnits - 1 below
    // from wrapping around.
    if (out == nullptr || maxUnits == 0) {
        return kFailed;
    }
    const std::wstring shown = text.value_or(std::wstring());
    // Longer text is cut and still terminated: with maxUnits 4, "Serial" comes out as "Ser" and
    // the call succeeds.
    const size_t units = std::min(shown.size(), maxUnits - 1);
    std::wmemcpy(out, shown.c_str(), units);
    out[units] = 0;
    return 0;
}

// The byte count a successful transfer reports: the device's own figure where it has one set,
// otherwise the full length asked for.
int doneResult(const hid_device& dev, size_t length) {
    return dev.device->doneByteCount().value_or(static_cast<int>(length));
}

}  // namespace

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void) {
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void) {
    return 0;
}

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                  unsigned short product_id) {
    sim::Bus& bus = sim::Bus::instance();
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    // devices() hands out a copy of the list, so the loop runs without the bus's lock and pathOf
    // can take it for each entry.
    for (const auto& device : bus.devices()) {
        const sim::DeviceIdentity& identity = device->identity();
        // As in hidapi, 0 for either ID matches every device.
        if ((vendor_id != 0 && identity.vendorId != vendor_id) ||
            (product_id != 0 && identity.productId != product_id)) {
            continue;
        }
        // Zeroed memory leaves next null, so the newest entry always ends the list.
        auto* entry = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        // A device whose path can't be read is still listed, with a null path; hid_open checks for
        // that before opening.
        entry->path = device->pathReadable() ? duplicate(bus.pathOf(device)) : nullptr;
        fillInfo(*entry, identity);
        entry->manufacturer_string = duplicateOrNull(asHidapiSeesIt(identity.manufacturer));
        entry->product_string = duplicateOrNull(asHidapiSeesIt(identity.product));
        entry->serial_number = duplicate(serialAsHidapiSeesIt(identity));
        *tail = entry;
        // tail points at the link to fill next, first head and then the last entry's next, which
        // keeps the bus's order without a special case for the first entry.
        tail = &entry->next;
    }
    return head;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs) {
    while (devs != nullptr) {
        // Read before the entry is freed. Strings left null by hid_enumerate need no check, as
        // free takes null.
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs->serial_number);
        std::free(devs);
        devs = next;
    }
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path) {
    sim::Bus& bus = sim::Bus::instance();
    // A null path becomes an empty one, so that it can be looked up and logged like any other.
    const std::string wanted = path != nullptr ? path : "";
    auto device = bus.find(wanted);
    // An unknown path and a device that won't open now are refused alike, and both leave an
    // OpenRefused event in the log.
    if (device == nullptr || !device->opensNow()) {
        bus.logEvent(sim::BusEventKind::OpenRefused, wanted);
        return nullptr;
    }
    auto handle = std::make_unique<hid_device>();
    handle->device = device;
    handle->plugging = device->plugging();
    handle->path = wanted;
    handle->manufacturer = asHidapiSeesIt(device->identity().manufacturer);
    handle->product = asHidapiSeesIt(device->identity().product);
    handle->serial = serialAsHidapiSeesIt(device->identity());
    fillInfo(handle->info, device->identity());
    // Set only now that the strings are in their final place on the heap; releasing the unique_ptr
    // below hands over the same object, so the pointers stay valid.
    handle->info.path = handle->path.data();
    handle->info.manufacturer_string = dataOrNull(handle->manufacturer);
    handle->info.product_string = dataOrNull(handle->product);
    handle->info.serial_number = handle->serial.data();
    device->handleOpened();
    bus.logEvent(sim::BusEventKind::Opened, wanted);
    // The caller owns the handle from here until hid_close takes it back.
    return handle.release();
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short vendor_id,
                                                 unsigned short product_id,
                                                 const wchar_t* /*serial_number*/) {
    hid_device_info* devices = hid_enumerate(vendor_id, product_id);
    hid_device* opened = nullptr;
    // Only the first match in bus order is tried. If it has no path or refuses to open, the result
    // is null even when a later device would match.
    if (devices != nullptr && devices->path != nullptr) {
        opened = hid_open_path(devices->path);
    }
    hid_free_enumeration(devices);
    return opened;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev) {
    if (dev == nullptr) {
        return;
    }
    // Takes ownership back, and the handle is deleted at the end of the function, after its device
    // and path have been used for the last time.
    std::unique_ptr<hid_device> handle(dev);
    handle->device->handleClosed();
    sim::Bus::instance().logEvent(sim::BusEventKind::Closed, handle->path);
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device* dev, const unsigned char* data,
                                                        size_t length) {
    if (!dev->device->sendFeatureReport({data, length}, dev->plugging)) {
        return kFailed;
    }
    return doneResult(*dev, length);
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device* dev, unsigned char* data,
                                                       size_t length) {
    // The caller puts the report ID in data[0] before the call, and the reply is written over the
    // same buffer.
    if (!dev->device->getFeatureReport({data, length}, dev->plugging)) {
        return kFailed;
    }
    return doneResult(*dev, length);
}

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_get_device_info(hid_device* dev) {
    // The info belongs to the handle, so the pointer is good only until hid_close.
    return dev->device->attributesReadable() ? &dev->info : nullptr;
}

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device* dev, wchar_t* string,
                                                    size_t maxlen) {
    // Whether the string can be read is asked at each call, while the text itself is the one
    // converted when the handle was opened.
    if (!dev->device->manufacturerReadable()) {
        return kFailed;
    }
    return copyString(dev->manufacturer, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    if (!dev->device->productReadable()) {
        return kFailed;
    }
    return copyString(dev->product, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device* dev, wchar_t* string,
                                                     size_t maxlen) {
    if (!dev->device->attributesReadable()) {
        return kFailed;
    }
    return copyString(dev->serial, string, maxlen);
}

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev) {
    // Goes by whether the device is connected now, not by how the last call ended; a null handle
    // gives the success text.
    return (dev != nullptr && !dev->device->connected()) ? kTransferError : kNoError;
}

}  // extern "C"
