#pragma once

// The HID calls the library's device search and transfers make, with one side
// per platform: parlec/hidapi/ on the system's hidapi (and on the virtual
// interface, which stands in for it), parlec/windows/ on the Windows HID API
// and SetupAPI.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parlec::hid {

// One open HID device; each side defines it.
struct Device;

struct Ids {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

struct Entry {
    std::string path;  // what openDevice takes, as 8-bit (UTF-8 on Windows) text
    Ids ids;
};

// The HID devices in the system's order. A device whose path could not be
// fetched ends the list: what comes after it is not searched.
std::vector<Entry> listDevices();

// nullptr when the path does not open.
Device* openDevice(const char* path);
void closeDevice(Device* device);

// nullopt when the device's attributes could not be read.
std::optional<Ids> deviceIds(Device* device);

enum class DeviceString { Manufacturer, Product, Serial };

// The string in the library's 8-bit form; nullopt when the device could not
// report it. A serial the device does not report may read as empty text.
std::optional<std::string> deviceString(Device* device, DeviceString which);

// One feature-report transfer each; false when it failed.
bool sendFeature(Device* device, const std::uint8_t* report, std::size_t size);
bool getFeature(Device* device, std::uint8_t* reply, std::size_t size);

}  // namespace parlec::hid
