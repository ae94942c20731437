#pragma once

// The fake hid.dll's side of the device paths its SetupAPI hands out. A fake
// cannot stand in for CreateFileW and CloseHandle, which are kernel32's, so each
// device on the virtual bus is an ordinary file of the test's own that
// CreateFileW opens; the fake HidD_* calls find the device again from the
// opened file's name.
#include <memory>
#include <string>
#include <vector>

#include "sim/virtual_hid_device.h"

namespace fake_hid {

struct DeviceInterface {
    std::wstring path;
    bool pathReadable = true;
};

// The devices on the bus in its order, each with the path that opens it: a
// file that exists for a device that opens now, one that does not otherwise.
std::vector<DeviceInterface> deviceInterfaces();

// The device whose file `handle` has open; nullptr when it left the bus.
std::shared_ptr<sim::VirtualHidDevice> deviceOf(void* handle);

}  // namespace fake_hid
