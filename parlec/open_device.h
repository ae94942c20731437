#pragma once

#include <hidapi.h>

#include <mutex>

// One interface the library talks to, or none. The console tick sends from its
// own thread while the dialog sends too, and hidapi does not promise that one
// handle may be used from two threads at once (it keeps a per-handle error
// string). So `device` is read, used and replaced only under `mutex`, which a
// transfer holds for that one transfer: a transfer can never use a device that
// is being closed. Two handles share nothing, so their transfers run at once.
struct ParlecInterface {
    std::mutex mutex;
    hid_device* device = nullptr;
};

namespace parlec {

// The handle the twelve original functions drive; it lives as long as the process.
ParlecInterface& defaultInterface();

// Sends stand-by and closes the handle's device; the caller holds its lock.
void closeDeviceLocked(ParlecInterface& handle);

}  // namespace parlec
