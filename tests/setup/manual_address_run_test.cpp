// The manual setup's slot phase: which fixture is lit and which is given an
// address, as the interface receives it and puts it on the line.
#include "setup/manual_address_run.h"

#include <string>

#include "setup/setup_frames.h"
#include "tests/setup/setup_calls.h"
#include "tests/setup/setup_logic_fixture.h"

namespace {

using setup::ManualAddressRun;
using setup_testing::calls;
using Lines = std::vector<std::string>;

// Drives the run directly, without a dialog, and reads the outcome from the simulated interface. A
// slot n owns three channels: 3n and 3n+1 hold the address, high byte first, and 3n+2 is the
// light.
class ManualAddressRunTest : public setup_testing::InterfaceTest {
protected:
    // Leaves slot 0 lit and both records empty, so a test sees only what it causes itself. Reports
    // and line frames are kept separately and need clearing separately.
    void passWaitingPhase(ManualAddressRun& run) {
        for (int tick = 0; tick < ManualAddressRun::kWaitingTicks; ++tick) {
            run.tick();
        }
        device_->clearRecords();
        device_->clearFrames();
    }

    sim::Bytes lastFrame() const {
        const auto frames = device_->frames();
        EXPECT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().startCode, setup::kSlotFrameStartCode);
        return frames.empty() ? sim::Bytes{} : frames.back().dmxSlots;
    }
};

TEST_F(ManualAddressRunTest,
       TheLitSlotFollowsTheSelectionAtTheNextTickAndSetAddressesStayInTheFrame) {
    ManualAddressRun run(interface_);
    passWaitingPhase(run);

    run.select(4);
    EXPECT_TRUE(device_->sentReports().empty());
    run.tick();
    // Slot 0's select channel goes dark, slot 4's lights with the frame.
    EXPECT_EQ(calls(*device_), (Lines{"set 2=0", "start with 14=255"}));

    device_->clearRecords();
    run.setAddress(300);
    EXPECT_EQ(calls(*device_), (Lines{"set 12=1", "set 13=44"}));
    EXPECT_EQ(device_->frames().size(), 1U);  // Setup sends no frame itself
    run.tick();
    sim::Bytes frame = lastFrame();
    EXPECT_EQ((sim::Bytes{frame[2], frame[12], frame[13], frame[14]}),
              (sim::Bytes{0x00, 0x01, 0x2C, 0xFF}));

    device_->clearRecords();
    run.select(1);
    run.tick();
    EXPECT_EQ(calls(*device_), (Lines{"set 14=0", "start with 5=255"}));
    frame = lastFrame();
    EXPECT_EQ((sim::Bytes{frame[5], frame[12], frame[13], frame[14]}),
              (sim::Bytes{0xFF, 0x01, 0x2C, 0x00}));
    EXPECT_EQ(run.recordedAddress(4), 300);
    EXPECT_EQ(run.recordedAddress(1), setup::kNoAddress);

    // Choosing the slot that is already lit clears nothing.
    device_->clearRecords();
    run.select(1);
    run.tick();
    EXPECT_EQ(calls(*device_), Lines{"start with 5=255"});
}

TEST_F(ManualAddressRunTest, SetupRightAfterANewChoiceAddressesTheChosenFixtureNotTheOneStillLit) {
    ManualAddressRun run(interface_);
    passWaitingPhase(run);
    run.select(4);
    run.setAddress(300);
    run.tick();
    EXPECT_EQ(calls(*device_), (Lines{"set 12=1", "set 13=44", "set 2=0", "start with 14=255"}));
    EXPECT_EQ(run.recordedAddress(4), 300);
    EXPECT_EQ(run.recordedAddress(0), setup::kNoAddress);
}

}  // namespace
