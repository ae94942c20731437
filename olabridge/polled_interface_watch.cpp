/*
 * Finds arrivals and removals by comparing two listings of the interfaces. A periodic timer makes
 * the watch's descriptor readable; takeEvents() then drains the timer, lists afresh through
 * present() and reports the difference from known_, which it replaces with the new listing. The
 * constructor fills known_ first, so interfaces already plugged in at the start raise no arrival.
 * Each identity gets its USB port from sysfs on the way.
 */
#include "olabridge/polled_interface_watch.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "dmx/interface_access.h"

namespace olabridge {

namespace {

// The USB device a hidraw node belongs to is the nearest folder above it
// named as the kernel names USB ports ("1-2", "1-2.3"); its name is the port.
bool namesUsbPort(const std::string& name) {
    const std::size_t dash = name.find('-');
    // Digits, a dash, then digits and dots to the end: "1-2.3" passes, "1-2:1.0" fails at the
    // colon, "usb1" has no dash.
    return dash != std::string::npos && dash > 0 && dash + 1 < name.size() &&
           name.find_first_not_of("0123456789") == dash &&
           name.find_first_not_of("0123456789.", dash + 1) == std::string::npos;
}

std::string usbPortOf(const std::filesystem::path& sysClassHidraw, const std::string& path) {
    std::error_code error;
    // Resolves the links first, so that the climb goes up the real device tree and not up the
    // class folder.
    std::filesystem::path device = std::filesystem::canonical(
        sysClassHidraw / std::filesystem::path(path).filename() / "device", error);
    // Ends at the root, or at once on an error; the port is then empty.
    for (; !error && device.has_relative_path(); device = device.parent_path()) {
        if (namesUsbPort(device.filename().string())) {
            return device.filename().string();
        }
    }
    return {};
}

bool listsPath(const std::vector<dmx::InterfaceIdentity>& interfaces, const std::string& path) {
    return std::any_of(
        interfaces.begin(), interfaces.end(),
        [&](const dmx::InterfaceIdentity& interface) { return interface.path == path; });
}

}  // namespace

PolledInterfaceWatch::PolledInterfaceWatch(std::filesystem::path sysClassHidraw)
    : sysClassHidraw_(std::move(sysClassHidraw)),
      timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      known_(present()) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(kPollPeriod);
    constexpr long kNanosecondsPerSecond = 1'000'000'000;
    itimerspec every{};
    // tv_nsec must stay below one second: 250 ms gives 0 s and 250,000,000 ns.
    every.it_interval.tv_sec = static_cast<time_t>(nanoseconds.count() / kNanosecondsPerSecond);
    every.it_interval.tv_nsec = static_cast<long>(nanoseconds.count() % kNanosecondsPerSecond);
    // A zero first expiry would leave the timer disarmed.
    every.it_value = every.it_interval;
    ::timerfd_settime(timer_, 0, &every, nullptr);
}

PolledInterfaceWatch::~PolledInterfaceWatch() {
    if (timer_ >= 0) {
        ::close(timer_);
    }
}

std::vector<dmx::InterfaceIdentity> PolledInterfaceWatch::present() const {
    std::vector<dmx::InterfaceIdentity> interfaces = dmx::listInterfaces();
    for (dmx::InterfaceIdentity& interface : interfaces) {
        interface.port = usbPortOf(sysClassHidraw_, interface.path);
    }
    return interfaces;
}

std::vector<dmx::InterfaceEvent> PolledInterfaceWatch::takeEvents() {
    std::uint64_t expirations = 0;
    if (::read(timer_, &expirations, sizeof expirations) < 0) {
        // Nothing to drain: asked between two polls, which is fine.
    }
    const std::vector<dmx::InterfaceIdentity> now = present();
    std::vector<dmx::InterfaceEvent> events;
    // Removals come first, with the identity from known_, whose port was read while the interface
    // was still there.
    for (const auto& interface : known_) {
        if (!listsPath(now, interface.path)) {
            events.push_back({dmx::InterfaceEventKind::Removed, interface});
        }
    }
    for (const auto& interface : now) {
        if (!listsPath(known_, interface.path)) {
            events.push_back({dmx::InterfaceEventKind::Arrived, interface});
        }
    }
    known_ = now;
    return events;
}

}  // namespace olabridge
