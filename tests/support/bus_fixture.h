#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace testing_support {

// "01 55 00 ..." for readable failures.
std::string hex(const sim::Bytes& bytes);
sim::Bytes bytesFromHex(const std::string& text);
// Each report as hex(), in order.
std::vector<std::string> hexEach(const std::vector<sim::Bytes>& reports);

// Starts each test with an empty virtual bus and no device open in the
// library, and leaves it so.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static sim::Bus& bus() { return sim::Bus::instance(); }
    std::shared_ptr<sim::VirtualDmxInterface> plugInterface(std::uint16_t productId);
    std::shared_ptr<sim::VirtualHidDevice> plugDevice(sim::DeviceIdentity identity);
};

// A KP-30 on the bus, opened by the library, as the program finds it.
class OpenInterfaceTest : public BusTest {
protected:
    void SetUp() override;

    std::shared_ptr<sim::VirtualDmxInterface> device_;
};

}  // namespace testing_support
