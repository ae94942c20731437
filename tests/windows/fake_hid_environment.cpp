// Devices for a program a test starts, which cannot reach the test's bus: the
// fake hid.dll plugs an interface for each product id (hex) listed in
// OSTRUM_FAKE_HID_PLUG ("0102,0101") as it loads, and when the program ends
// writes every report those interfaces got and every frame they put on the
// line to the file OSTRUM_FAKE_HID_RECORD names (sim/recording.h).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/recording.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

constexpr int kHexBase = 16;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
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
            sim::writeRecording(out, *device);
        }
        std::fclose(out);
    }

    EnvironmentDevices(const EnvironmentDevices&) = delete;
    EnvironmentDevices& operator=(const EnvironmentDevices&) = delete;

private:
    std::vector<std::shared_ptr<sim::VirtualDmxInterface>> devices_;
};

const EnvironmentDevices environmentDevices;

}  // namespace
