// ostrum-upgrade when the interface fails or is unplugged during the upgrade:
// a script or a production line must not be told that the fixtures have
// their firmware when frames never reached the line. The run stops at once,
// says why on one line and ends with a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>

#include "dmx/interface_ids.h"
#include "flasher/flasher.h"
#include "tests/firmware/firmware_files.h"
#include "tests/flasher/counting_pacer.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using firmware_test::block;
using firmware_test::firmwareFile;
using firmware_test::patternedData;
using flasher_testing::CountingPacer;

constexpr int kNever = -1;

struct LossCase {
    const char* name;
    bool unplugged;     // else: the interface stays but refuses every transfer
    int atTick;         // kNever: refusing from the start
    int expectedTicks;  // ticks the run took
};

class FlasherInterfaceLossTest : public testing_support::BusTest {};

TEST_F(FlasherInterfaceLossTest, AnUpgradeThatLosesTheInterfaceStopsAndFails) {
    const LossCase cases[] = {
        {"unplugged in the first frame's slot", true, 50, 50},
        {"refusing from the second block on", false, 96, 96},
        {"refusing from the start", false, kNever, 0},
    };
    const testing_support::TemporaryFolder folder;
    const std::string file = folder.write(
        "fixture.mqv",
        firmwareFile({block(0x01, 0x02, 512, patternedData(1000)), block(0x03, 0x04, 8, {})}));
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        bus().reset();
        auto device = plugInterface(dmx::kKp30ProductId);
        const auto loseInterface = [&] {
            if (c.unplugged) {
                bus().unplug(device);
            } else {
                device->setTransfersFail(true);
            }
        };
        if (c.atTick == kNever) {
            loseInterface();
        }
        CountingPacer pacer([&](int tick) {
            if (tick == c.atTick) {
                loseInterface();
            }
        });
        std::ostringstream out;
        std::ostringstream err;
        const std::atomic<int> noSignal{0};
        flasher::Options options;
        options.file = file;

        const int status = flasher::runUpgrade(options, pacer, noSignal, {out, err, false});

        EXPECT_EQ(status, flasher::kExitFailed);
        EXPECT_EQ(pacer.ticks(), c.expectedTicks);
        EXPECT_EQ(out.str().find("finish"), std::string::npos) << out.str();
        EXPECT_EQ(err.str(),
                  "ostrum-upgrade: the interface refused a transfer (was it unplugged?); the "
                  "upgrade did not finish and must be started again\n");
        // The interface was still closed, with the stand-by tried last.
        EXPECT_EQ(device->openHandles(), 0);
        ASSERT_FALSE(device->reports().empty());
        EXPECT_EQ(device->reports().back().bytes.at(1), PARLEC_CMD_STAND_BY);
    }
}

}  // namespace
