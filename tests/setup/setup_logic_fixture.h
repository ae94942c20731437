#pragma once

#include <memory>

#include "dmx/interface_ids.h"
#include "tests/support/bus_fixture.h"

namespace setup_testing {

// An interface on the bus, opened by the library, as the setup tools find it.
class InterfaceTest : public testing_support::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        device_ = plugInterface(dmx::kKp30ProductId);
        ASSERT_EQ(ParlecOpen(dmx::kInterfaceVendorId, dmx::kKp30ProductId), PARLEC_OPEN_OK);
    }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
};

}  // namespace setup_testing
