// The bridge follows its interface as ostrum does: a removal of its own path
// loses it, never one of a look-alike; a transfer refused while the interface
// is no longer plugged in loses it too, also where no removal is ever told.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "olabridge/polled_interface_watch.h"
#include "tests/olabridge/bridge_fixture.h"

namespace {

using namespace testing_support;

// The bridge's watch, counting the removals it hands on; a silent one hands
// on none at all, as a system without device events.
class CountingWatch : public dmx::InterfaceWatch {
public:
    CountingWatch(dmx::InterfaceWatch& inner, bool silent) : inner_(inner), silent_(silent) {}

    std::vector<dmx::InterfaceIdentity> present() const override { return inner_.present(); }
    int fileDescriptor() const override { return silent_ ? -1 : inner_.fileDescriptor(); }
    std::vector<dmx::InterfaceEvent> takeEvents() override {
        if (silent_) {
            return {};
        }
        std::vector<dmx::InterfaceEvent> events = inner_.takeEvents();
        for (const dmx::InterfaceEvent& event : events) {
            if (event.kind == dmx::InterfaceEventKind::Removed) {
                ++removals;
            }
        }
        return events;
    }

    std::atomic<int> removals{0};

private:
    dmx::InterfaceWatch& inner_;
    bool silent_;
};

class BridgeFollowsInterfaceTest : public OlaBridgeTest {
protected:
    void startOn(dmx::InterfaceWatch& inner, bool silent) {
        counting_ = std::make_unique<CountingWatch>(inner, silent);
        dmx::InterfaceIdentity identity;
        for (const dmx::InterfaceIdentity& present : inner.present()) {
            if (present.path == identity_.path) {
                identity = present;
            }
        }
        ASSERT_EQ(identity.path, identity_.path);
        olabridge::BridgeSettings settings;
        settings.outputUniverse = kOutputUniverse;
        settings.oladPort = olad_.rpcPort();
        bridge_ = std::make_unique<RunningBridge>(settings, *counting_, interface_, identity,
                                                  olabridge::lineFrameTimer());
        ASSERT_TRUE(bridge_->start()) << "the bridge did not connect to olad";
        sendUntilOnLine(universeAt(10));
    }

    void TearDown() override {
        bridge_.reset();
        counting_.reset();
        polled_.reset();
        OlaBridgeTest::TearDown();
    }

    // Outlive the bridge, which watches them from its own thread.
    std::unique_ptr<olabridge::PolledInterfaceWatch> polled_;
    std::unique_ptr<CountingWatch> counting_;
};

// Through the polled watch two interfaces without a serial number, on a
// system that gives no port, look alike: unplugging the one not bridged
// leaves the bridge on its own, which goes on carrying the universe.
TEST_F(BridgeFollowsInterfaceTest, ALookAlikeUnpluggedThroughThePolledWatchLeavesTheBridgeOn) {
    const auto lookAlike = plugInterface(sim::kKp30ProductId);
    polled_ = std::make_unique<olabridge::PolledInterfaceWatch>();
    const auto present = polled_->present();
    ASSERT_EQ(present.size(), 2U);
    ASSERT_TRUE(present[0].sameInterfaceAs(present[1])) << "the two must look alike";
    startOn(*polled_, false);

    bus().unplug(lookAlike);
    ASSERT_TRUE(within(kEventLoopTurn, [&] { return counting_->removals.load() > 0; }))
        << "the polled watch did not tell of the removal";
    sendUntilOnLine(universeAt(20));
    EXPECT_FALSE(bridge_->said("unplugged")) << bridge_->transcript();
    EXPECT_EQ(lookAlike->openHandles(), 0);
    EXPECT_TRUE(lookAlike->reports().empty()) << "the bridge took the other interface";
}

// With no removal ever told, the frame the bridge cannot put on the line is
// enough: the interface is no longer plugged in, and the bridge says so
// instead of writing into nothing; plugged in again, it is taken back.
TEST_F(BridgeFollowsInterfaceTest, TransfersRefusedWithNoRemovalEventSayTheInterfaceIsGone) {
    startOn(*watch_, true);
    bus().unplug(device_);
    ASSERT_TRUE(within(kEventLoopTurn, [&] { return bridge_->said("unplugged"); }))
        << "the bridge did not say the interface is gone\n"
        << bridge_->transcript();
    bus().replug(device_);
    ASSERT_TRUE(within(kOladAgain, [&] { return bridge_->said("the interface is back"); }))
        << bridge_->transcript();
    sendUntilOnLine(universeAt(30));
}

}  // namespace
