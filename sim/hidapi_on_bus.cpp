// The hidapi functions that parlec uses, over the virtual bus instead of the
// kernel's hidraw nodes. Linked in place of the system hidapi.
#include <hidapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "sim/virtual_bus.h"

struct hid_device_ {
    std::shared_ptr<sim::VirtualHidDevice> device;
    std::string path;
    std::wstring manufacturer;
    std::wstring product;
    hid_device_info info{};
};

namespace {

constexpr int kFailed = -1;

const wchar_t* kNoError = L"Success";
const wchar_t* kTransferError = L"virtual device: transfer failed";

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

void fillInfo(hid_device_info& info, const sim::DeviceIdentity& identity) {
    info.vendor_id = identity.vendorId;
    info.product_id = identity.productId;
    info.interface_number = 0;
    info.bus_type = HID_API_BUS_USB;
}

int copyString(const std::wstring& text, wchar_t* out, size_t maxUnits) {
    if (maxUnits == 0) {
        return kFailed;
    }
    const size_t units = std::min(text.size(), maxUnits - 1);
    std::wmemcpy(out, text.c_str(), units);
    out[units] = 0;
    return 0;
}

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
    for (const auto& device : bus.devices()) {
        const sim::DeviceIdentity& identity = device->identity();
        if ((vendor_id != 0 && identity.vendorId != vendor_id) ||
            (product_id != 0 && identity.productId != product_id)) {
            continue;
        }
        auto* entry = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        entry->path = device->pathReadable() ? duplicate(bus.pathOf(device)) : nullptr;
        fillInfo(*entry, identity);
        entry->manufacturer_string = duplicate(identity.manufacturer);
        entry->product_string = duplicate(identity.product);
        entry->serial_number = duplicate(std::wstring());
        *tail = entry;
        tail = &entry->next;
    }
    return head;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs) {
    while (devs != nullptr) {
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
    const std::string wanted = path != nullptr ? path : "";
    auto device = bus.find(wanted);
    if (device == nullptr || !device->opensNow()) {
        bus.logEvent(sim::BusEventKind::OpenRefused, wanted);
        return nullptr;
    }
    auto handle = std::make_unique<hid_device>();
    handle->device = device;
    handle->path = wanted;
    handle->manufacturer = device->identity().manufacturer;
    handle->product = device->identity().product;
    fillInfo(handle->info, device->identity());
    handle->info.path = handle->path.data();
    handle->info.manufacturer_string = handle->manufacturer.data();
    handle->info.product_string = handle->product.data();
    device->handleOpened();
    bus.logEvent(sim::BusEventKind::Opened, wanted);
    return handle.release();
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short vendor_id,
                                                 unsigned short product_id,
                                                 const wchar_t* /*serial_number*/) {
    hid_device_info* devices = hid_enumerate(vendor_id, product_id);
    hid_device* opened = nullptr;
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
    std::unique_ptr<hid_device> handle(dev);
    handle->device->handleClosed();
    sim::Bus::instance().logEvent(sim::BusEventKind::Closed, handle->path);
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device* dev, const unsigned char* data,
                                                        size_t length) {
    if (!dev->device->sendFeatureReport({data, length})) {
        return kFailed;
    }
    return doneResult(*dev, length);
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device* dev, unsigned char* data,
                                                       size_t length) {
    if (!dev->device->getFeatureReport({data, length})) {
        return kFailed;
    }
    return doneResult(*dev, length);
}

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_get_device_info(hid_device* dev) {
    return dev->device->attributesReadable() ? &dev->info : nullptr;
}

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device* dev, wchar_t* string,
                                                    size_t maxlen) {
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

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev) {
    return (dev != nullptr && !dev->device->connected()) ? kTransferError : kNoError;
}

}  // extern "C"
