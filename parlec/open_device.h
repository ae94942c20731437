#pragma once

#include <hidapi.h>

#include <atomic>

namespace parlec {

// The library's only state: the open interface, or nullptr. Set at start-up and
// exit, read by every transfer, possibly from the console's timer thread.
std::atomic<hid_device*>& openDevice();

}  // namespace parlec
