// Devices for a program a test starts, which cannot reach the test's bus: the
// fake hid.dll plugs an interface for each product id (hex) listed in
// OSTRUM_FAKE_HID_PLUG ("0102,0101") as it loads, and when the program ends
// writes every report those interfaces got and every frame they put on the
// line to the file OSTRUM_FAKE_HID_RECORD names, one per line:
//   report <microseconds> <status> <bytes in hex>
//   frame <microseconds> <start code> <slots in hex>
// with times from the first report on.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

constexpr int kHexBase = 16;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string hex(const sim::Bytes& bytes) {
    std::string text;
    char digits[3];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        text += digits;
    }
    return text;
}

long long microseconds(sim::Clock::time_point time, sim::Clock::time_point origin) {
    return std::chrono::duration_cast<std::chrono::microseconds>(time - origin).count();
}

class EnvironmentDevices {
public:
    EnvironmentDevices() {
        std::stringstream list(environment("OSTRUM_FAKE_HID_PLUG"));
        for (std::string id; std::getline(list, id, ',');) {
            const auto productId = static_cast<std::uint16_t>(std::stoul(id, nullptr, kHexBase));
            devices_.push_back(std::make_shared<sim::VirtualDmxInterface>(productId));
            sim::Bus::instance().plug(devices_.back());
        }
    }

    ~EnvironmentDevices() {
        const std::string file = environment("OSTRUM_FAKE_HID_RECORD");
        if (file.empty() || devices_.empty()) {
            return;
        }
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr) {
            return;
        }
        for (const auto& device : devices_) {
            write(out, *device);
        }
        std::fclose(out);
    }

    EnvironmentDevices(const EnvironmentDevices&) = delete;
    EnvironmentDevices& operator=(const EnvironmentDevices&) = delete;

private:
    static void write(std::FILE* out, const sim::VirtualDmxInterface& device) {
        const auto reports = device.reports();
        if (reports.empty()) {
            return;
        }
        const sim::Clock::time_point origin = reports.front().time;
        for (const auto& report : reports) {
            std::fprintf(out, "report %lld %d %s\n", microseconds(report.time, origin),
                         static_cast<int>(report.status), hex(report.bytes).c_str());
        }
        for (const auto& frame : device.frames()) {
            std::fprintf(out, "frame %lld %02x %s\n", microseconds(frame.time, origin),
                         frame.startCode, hex(frame.dmxSlots).c_str());
        }
    }

    std::vector<std::shared_ptr<sim::VirtualDmxInterface>> devices_;
};

const EnvironmentDevices environmentDevices;

}  // namespace
