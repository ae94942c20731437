// The automatic setup's run: the first-address frame it prepares, and its 255
// frames, as the interface receives them and puts them on the line.
#include "setup/auto_address_run.h"

#include <algorithm>
#include <string>

#include "tests/setup/setup_calls.h"
#include "tests/setup/setup_logic_fixture.h"

namespace {

using setup::AutoAddressRun;
using setup_testing::calls;
using setup_testing::frameHeads;
using Tick = AutoAddressRun::Tick;
using AutoAddressRunTest = setup_testing::InterfaceTest;

struct FirstAddressCase {
    int address;
    std::vector<std::string> prepared;
    std::string frame;
};

TEST_F(AutoAddressRunTest, SetsBothAddressChannelsBeforeSelectingTheTwoChannelFrame) {
    const FirstAddressCase cases[] = {
        {1, {"set 0=0", "set 1=0", "mode FC 00 2"}, "FC 00 00"},
        {256, {"set 0=0", "set 1=255", "mode FC 00 2"}, "FC 00 FF"},
        {257, {"set 0=1", "set 1=0", "mode FC 00 2"}, "FC 01 00"},
        {512, {"set 0=1", "set 1=255", "mode FC 00 2"}, "FC 01 FF"},
    };
    for (const FirstAddressCase& c : cases) {
        SCOPED_TRACE(c.address);
        device_->clearRecords();
        device_->clearFrames();
        AutoAddressRun run;
        run.start(c.address);
        EXPECT_EQ(calls(*device_), c.prepared);
        EXPECT_TRUE(device_->frames().empty());
        EXPECT_EQ(run.tick(), Tick::Sending);
        // The frame is two slots long whatever else the frame image holds.
        EXPECT_EQ(frameHeads(*device_, 512), std::vector<std::string>{c.frame});
    }
}

TEST_F(AutoAddressRunTest, SendsExactly255FramesCountingThemAndThenStaysIdleUntilTheNextSetup) {
    AutoAddressRun run;
    EXPECT_EQ(run.tick(), Tick::Idle);
    EXPECT_TRUE(device_->sentReports().empty());

    run.start(100);
    device_->clearRecords();
    for (int frame = 1; frame < AutoAddressRun::kFrameCount; ++frame) {
        ASSERT_EQ(run.tick(), Tick::Sending) << frame;
        ASSERT_EQ(run.framesSent(), frame);
    }
    EXPECT_EQ(run.tick(), Tick::Finished);
    EXPECT_FALSE(run.sending());
    // Ticks while the end message is open send nothing; stand-by waits for it.
    EXPECT_EQ(run.tick(), Tick::Idle);
    EXPECT_EQ(calls(*device_), std::vector<std::string>(255, "start"));
    const std::vector<std::string> frames = frameHeads(*device_, 2);
    EXPECT_EQ(frames, std::vector<std::string>(255, "FC 00 63"));

    run.finish();
    EXPECT_EQ(calls(*device_).back(), "stand-by");
    EXPECT_EQ(run.framesSent(), 0);

    device_->clearRecords();
    run.start(2);
    int ticks = 1;
    while (run.tick() == Tick::Sending) {
        ++ticks;
    }
    EXPECT_EQ(ticks, AutoAddressRun::kFrameCount);
    const std::vector<std::string> second = calls(*device_);
    EXPECT_EQ(std::count(second.begin(), second.end(), "start"), 255);
}

}  // namespace
