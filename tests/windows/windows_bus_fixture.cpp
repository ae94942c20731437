#include "tests/windows/windows_bus_fixture.h"

#include <cstdio>

namespace windows_testing {

std::string hex(const sim::Bytes& bytes) {
    std::string text;
    char digits[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof(digits), "%02X ", byte);
        text += digits;
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

std::vector<std::string> hexEach(const std::vector<sim::Bytes>& reports) {
    std::vector<std::string> texts;
    for (const auto& report : reports) {
        texts.push_back(hex(report));
    }
    return texts;
}

void FakeBusTest::SetUp() {
    ParlecClose();
    bus().reset();
}

void FakeBusTest::TearDown() {
    ParlecClose();
    bus().reset();
}

std::shared_ptr<sim::VirtualDmxInterface> FakeBusTest::plugInterface(std::uint16_t productId) {
    auto device = std::make_shared<sim::VirtualDmxInterface>(productId);
    bus().plug(device);
    return device;
}

}  // namespace windows_testing
