#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dmx/interface_watch.h"

namespace hotplug {

// What a device-interface notification of the HID class says: that the
// device at `path` arrived or left, and nothing about what it is.
enum class DeviceChange { Arrived, Removed };

// Turns those notifications into the watch's events: on each, the interfaces
// present are listed again and compared with those known, by path (which
// Windows gives in either case), so that only interfaces show, with the
// identity they were listed with, and a removal names the interface that went.
class DeviceChangeEvents {
public:
    using Lister = std::function<std::vector<dmx::InterfaceIdentity>()>;

    explicit DeviceChangeEvents(Lister list);

    std::vector<dmx::InterfaceIdentity> present() const { return list_(); }
    void notified(DeviceChange change, const std::wstring& path);
    std::vector<dmx::InterfaceEvent> take();
    bool waiting() const { return !events_.empty(); }

private:
    Lister list_;
    std::map<std::string, dmx::InterfaceIdentity> known_;  // by path, in upper case
    std::vector<dmx::InterfaceEvent> events_;
};

// The interface watch on Windows: the interfaces present are those the device
// search finds in SetupAPI's list of the HID class, and arrivals and removals
// come as device-interface notifications for the HID class to a message-only
// window on the thread that makes the watch, whose message loop (Qt's event
// loop in the program) must run for them to arrive. Windows gives no
// descriptor: the watch's event handle is set while events wait.
class WindowsInterfaceWatch : public dmx::InterfaceWatch {
public:
    WindowsInterfaceWatch();
    ~WindowsInterfaceWatch() override;
    WindowsInterfaceWatch(const WindowsInterfaceWatch&) = delete;
    WindowsInterfaceWatch& operator=(const WindowsInterfaceWatch&) = delete;

    std::vector<dmx::InterfaceIdentity> present() const override;
    int fileDescriptor() const override { return -1; }
    std::vector<dmx::InterfaceEvent> takeEvents() override;

    // Set while events wait (a manual-reset event); for the event loop.
    void* eventHandle() const override { return waiting_; }
    // The message-only window the notifications come to.
    void* window() const { return window_; }

    // Called by the window's procedure.
    void notified(DeviceChange change, const std::wstring& path);

private:
    DeviceChangeEvents events_;
    void* waiting_ = nullptr;
    void* window_ = nullptr;
    void* registration_ = nullptr;
};

}  // namespace hotplug
