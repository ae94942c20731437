#pragma once

#include <mutex>

#include "parlec/hid_backend.h"

// One interface the library talks to, or none. The console tick sends from its
// own thread while the dialog sends too, and neither hidapi nor the Windows HID
// API promises that one device may be used from two threads at once (hidapi
// keeps a per-handle error string). So `device` is read, used and replaced only under `mutex`,
// which a transfer holds for that one transfer: a transfer can never use a device that is being
// closed. Two handles share nothing, so their transfers run at once.
struct ParlecInterface {
    std::mutex mutex;
    parlec::hid::Device* device = nullptr;
};

namespace parlec {

// The handle the twelve default-handle functions drive; it lives as long as the process.
ParlecInterface& defaultInterface();

// Sends stand-by and closes the handle's device; the caller holds its lock.
void closeDeviceLocked(ParlecInterface& handle);

}  // namespace parlec
