#pragma once

#include <hidapi.h>

#include <mutex>

namespace parlec {

// The library's only state: the open interface, or none. The console tick sends
// from its own thread while the dialog sends too, and hidapi does not promise
// that one handle may be used from two threads at once (it keeps a per-handle
// error string). So the handle is read, used and replaced only under `mutex`,
// which a transfer holds for that one transfer: a transfer can never use a
// handle that is being closed.
struct OpenDevice {
    std::mutex mutex;
    hid_device* handle = nullptr;
};

OpenDevice& openDevice();

}  // namespace parlec
