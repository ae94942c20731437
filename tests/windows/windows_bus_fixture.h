#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace windows_testing {

// "01 55 00 ..." for readable failures.
std::string hex(const sim::Bytes& bytes);
std::vector<std::string> hexEach(const std::vector<sim::Bytes>& reports);

// Each test starts with an empty virtual bus behind the fake hid.dll and
// setupapi.dll, and no device open in the library, and leaves it so.
class FakeBusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static sim::Bus& bus() { return sim::Bus::instance(); }
    std::shared_ptr<sim::VirtualDmxInterface> plugInterface(std::uint16_t productId);
};

}  // namespace windows_testing
