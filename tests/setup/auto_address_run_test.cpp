// The automatic setup's run: the first-address frame Setup prepares, as the
// interface receives it and puts it on the line.
#include "setup/auto_address_run.h"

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
        AutoAddressRun run(interface_);
        run.start(c.address);
        EXPECT_EQ(calls(*device_), c.prepared);
        EXPECT_TRUE(device_->frames().empty());
        EXPECT_EQ(run.tick(), Tick::Sending);
        // The frame is two slots long whatever else the frame image holds.
        EXPECT_EQ(frameHeads(*device_, 512), std::vector<std::string>{c.frame});
    }
}

}  // namespace
