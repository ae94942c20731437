#pragma once

#include <hidapi.h>

#include <atomic>
#include <mutex>

namespace parlec {

// The library's only state: the open interface, or nullptr. Set at start-up and
// exit, read by every transfer, possibly from the console's timer thread.
std::atomic<hid_device*>& openDevice();

// hidapi does not promise that one handle may be used from two threads at
// once (it keeps a per-handle error string), but the console tick sends from
// its own thread while the dialog sends too. Each transfer holds this lock.
std::mutex& transferMutex();

}  // namespace parlec
