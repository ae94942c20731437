#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dmx/driven_interface.h"
#include "dmx/universe.h"
#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace testing_support {

// "01 55 00 ..." for readable failures.
std::string hex(const sim::Bytes& bytes);
sim::Bytes bytesFromHex(const std::string& text);
// Each report as hex(), in order.
std::vector<std::string> hexEach(const std::vector<sim::Bytes>& reports);

// The universe as the interface receives it: four page reports (report id,
// page byte without the start flag, 142 data bytes), each as hex().
std::vector<std::string> pageReports(const dmx::UniverseBuffer& universe);
// A page report with the start flag: the interface puts a frame on the line.
bool isStartedPage(std::span<const std::uint8_t> report);

// Received slots: `count` of them, all 0 but the channels given (1-based).
sim::Bytes receivedSlots(std::size_t count, const std::map<int, std::uint8_t>& channels);

// Starts each test with an empty virtual bus and no device open in the
// library, and leaves it so. `interface_` is what the tools are handed.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens `device` on interface_, as the program takes what it found.
    void openInterface(const std::shared_ptr<sim::VirtualHidDevice>& device);

    dmx::DrivenInterface interface_;

    static sim::Bus& bus() { return sim::Bus::instance(); }
    std::shared_ptr<sim::VirtualDmxInterface> plugInterface(std::uint16_t productId);
    std::shared_ptr<sim::VirtualHidDevice> plugDevice(sim::DeviceIdentity identity);
};

// A KP-30 on the bus, opened as the program finds it: `interface_` is what
// the tools are handed.
class OpenInterfaceTest : public BusTest {
protected:
    void SetUp() override;

    std::shared_ptr<sim::VirtualDmxInterface> device_;
};

}  // namespace testing_support
