// The held interface on a watch of the test's own over virtual interfaces:
// when the interface the tools drive is counted lost, which arrival brings it
// back, and what the followers hear.
#include "dmx/held_interface.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dmx/interface_ids.h"
#include "tests/support/bus_fixture.h"

namespace {

using dmx::InterfaceEvent;
using dmx::InterfaceEventKind;
using dmx::InterfaceIdentity;

// Builds an identity of the newer product in which only path, port and serial vary between
// callers, so a test that changes one of them knows which field decided the outcome. A serial left
// out stays empty.
InterfaceIdentity interfaceAt(const std::string& path, const std::string& port,
                              const std::string& serial = "") {
    InterfaceIdentity identity;
    identity.path = path;
    identity.vendorId = dmx::kInterfaceVendorId;
    identity.productId = dmx::kKp30ProductId;
    identity.manufacturer = "Vantrel";
    identity.product = "USB-DMX512 Interface";
    identity.port = port;
    identity.serial = serial;
    return identity;
}

// The plugged-in list is a plain field that the tests edit, and takeEvents() hands out nothing.
// Events therefore reach the held interface only through the handle() calls a test makes, and a
// test can also change what is present without sending an event.
class FakeWatch : public dmx::InterfaceWatch {
public:
    std::vector<InterfaceIdentity> present() const override { return plugged; }
    int fileDescriptor() const override { return -1; }
    std::vector<InterfaceEvent> takeEvents() override { return {}; }

    std::vector<InterfaceIdentity> plugged;
};

// Both calls write to one list, so a comparison with it checks how often each was heard and in
// what order.
class RecordingFollower : public dmx::InterfaceFollower {
public:
    void interfaceLost() override { heard.push_back("lost"); }
    void interfaceBack() override { heard.push_back("back"); }

    std::vector<std::string> heard;
};

class HeldInterfaceTest : public testing_support::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        device_ = plugInterface(dmx::kKp30ProductId);
        first_ = interfaceAt(bus().pathOf(device_), "1-2", "0042");
        watch_.plugged = {first_};
        openInterface(device_);
        held_.emplace(watch_, interface_);
        held_->hold(first_);
        following_.emplace(interface_, follower_);
    }

    void TearDown() override {
        following_.reset();
        held_.reset();
        BusTest::TearDown();
    }

    void unplugFirst() {
        bus().unplug(device_);
        watch_.plugged.clear();
        held_->handle(InterfaceEvent{InterfaceEventKind::Removed, first_});
    }

    // The same device at a new path, described as `arriving` says.
    InterfaceIdentity replugAs(InterfaceIdentity arriving) {
        arriving.path = bus().replug(device_);
        watch_.plugged = {arriving};
        return arriving;
    }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
    InterfaceIdentity first_;
    FakeWatch watch_;
    std::optional<dmx::HeldInterface> held_;
    RecordingFollower follower_;
    std::optional<dmx::DrivenInterface::Following> following_;
};

TEST_F(HeldInterfaceTest, ItsRemovalLosesItOnce) {
    unplugFirst();
    held_->handle(InterfaceEvent{InterfaceEventKind::Removed, first_});
    EXPECT_TRUE(held_->lost());
    EXPECT_TRUE(interface_.lost());
    EXPECT_EQ(follower_.heard, std::vector<std::string>{"lost"});
}

// A removal is matched by the path it went from: another interface going away,
// even one that looks the same in every way the system tells (no serial, no
// port), or a late word of the path the interface left when it came back
// elsewhere, leaves the held interface held.
TEST_F(HeldInterfaceTest, OnlyARemovalOfItsOwnPathLosesIt) {
    const InterfaceIdentity lookAlike = interfaceAt("", "");
    held_->hold([&] {
        InterfaceIdentity held = lookAlike;
        held.path = first_.path;
        return held;
    }());
    auto other = plugInterface(dmx::kKp30ProductId);
    InterfaceIdentity otherIdentity = lookAlike;
    otherIdentity.path = bus().pathOf(other);
    bus().unplug(other);
    held_->handle(InterfaceEvent{InterfaceEventKind::Removed, otherIdentity});
    EXPECT_FALSE(held_->lost());
    EXPECT_TRUE(follower_.heard.empty());

    InterfaceIdentity left = held_->identity();
    bus().unplug(device_);
    held_->handle(InterfaceEvent{InterfaceEventKind::Removed, left});
    const InterfaceIdentity back = replugAs(lookAlike);
    held_->handle(InterfaceEvent{InterfaceEventKind::Arrived, back});
    ASSERT_FALSE(held_->lost());
    held_->handle(InterfaceEvent{InterfaceEventKind::Removed, left});
    EXPECT_FALSE(held_->lost());
    EXPECT_EQ(held_->identity().path, back.path);
    EXPECT_EQ(follower_.heard, (std::vector<std::string>{"lost", "back"}));
}

// Only the same interface, on whatever path it comes back, is opened again.
TEST_F(HeldInterfaceTest, OnlyTheSameInterfaceComingBackIsOpenedAgain) {
    const struct {
        const char* name;
        InterfaceIdentity arriving;
        bool taken;
    } cases[] = {
        {"same port and serial, new path", interfaceAt("", "1-2", "0042"), true},
        {"another port", interfaceAt("", "1-4", "0042"), false},
        {"another serial", interfaceAt("", "1-2", "0043"), false},
        {"the older product",
         [] {
             InterfaceIdentity older = interfaceAt("", "1-2", "0042");
             older.productId = dmx::kClassicProductId;
             return older;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        follower_.heard.clear();
        unplugFirst();
        const InterfaceIdentity arriving = replugAs(c.arriving);
        held_->handle(InterfaceEvent{InterfaceEventKind::Arrived, arriving});
        EXPECT_EQ(held_->lost(), !c.taken);
        if (c.taken) {
            EXPECT_EQ(held_->identity().path, arriving.path);
            EXPECT_EQ(interface_.path(), arriving.path);
            EXPECT_EQ(follower_.heard, (std::vector<std::string>{"lost", "back"}));
        } else {
            EXPECT_EQ(follower_.heard, std::vector<std::string>{"lost"});
            // As if it had been the held one all along, for the next case.
            ASSERT_TRUE(held_->switchTo(arriving).opened());
        }
        first_ = held_->identity();
        first_.port = "1-2";
        first_.serial = "0042";
        first_.productId = dmx::kKp30ProductId;
        held_->hold(first_);
        watch_.plugged = {first_};
    }
}

TEST_F(HeldInterfaceTest, AnInterfaceArrivingWhileTheHeldOneWorksIsNotTaken) {
    auto other = plugInterface(dmx::kKp30ProductId);
    held_->handle(
        InterfaceEvent{InterfaceEventKind::Arrived, interfaceAt(bus().pathOf(other), "1-3")});
    EXPECT_EQ(held_->identity().path, first_.path);
    EXPECT_EQ(interface_.path(), first_.path);
}

TEST_F(HeldInterfaceTest, AReturnThatDoesNotOpenIsTriedAgainAtTheNextArrival) {
    unplugFirst();
    device_->setOpenFails(true);
    const InterfaceIdentity back = replugAs(first_);
    held_->handle(InterfaceEvent{InterfaceEventKind::Arrived, back});
    EXPECT_TRUE(held_->lost());
    device_->setOpenFails(false);
    held_->handle(InterfaceEvent{InterfaceEventKind::Arrived, back});
    EXPECT_FALSE(held_->lost());
    EXPECT_EQ(interface_.path(), back.path);
    EXPECT_EQ(follower_.heard, (std::vector<std::string>{"lost", "back"}));
}

// A refused transfer is a loss only when the interface is no longer plugged
// in: one that refuses while it is there is still the one held.
TEST_F(HeldInterfaceTest, ARefusedTransferLosesItOnlyWhenItIsNoLongerPluggedIn) {
    interface_.transferRefused();
    EXPECT_FALSE(held_->lost());
    watch_.plugged.clear();
    interface_.transferRefused();
    EXPECT_TRUE(held_->lost());
    EXPECT_EQ(follower_.heard, std::vector<std::string>{"lost"});
}

TEST_F(HeldInterfaceTest, AToolOpenedWhileTheInterfaceIsGoneIsToldAtOnce) {
    unplugFirst();
    RecordingFollower later;
    const dmx::DrivenInterface::Following following(interface_, later);
    EXPECT_EQ(later.heard, std::vector<std::string>{"lost"});
}

TEST_F(HeldInterfaceTest, SwitchingHoldsTheChosenInterfaceOnlyWhenItOpens) {
    auto other = plugInterface(dmx::kKp30ProductId);
    const InterfaceIdentity second = interfaceAt(bus().pathOf(other), "1-3", "0100");
    other->setOpenFails(true);
    EXPECT_FALSE(held_->switchTo(second).opened());
    EXPECT_EQ(held_->identity().path, first_.path);
    other->setOpenFails(false);
    EXPECT_TRUE(held_->switchTo(second).opened());
    EXPECT_EQ(held_->identity().path, second.path);
    EXPECT_EQ(interface_.path(), second.path);
    // The one let go is not taken back when it is plugged in again.
    bus().unplug(device_);
    held_->handle(InterfaceEvent{InterfaceEventKind::Removed, first_});
    held_->handle(InterfaceEvent{InterfaceEventKind::Arrived, replugAs(first_)});
    EXPECT_FALSE(held_->lost());
    EXPECT_EQ(held_->identity().path, second.path);
    EXPECT_TRUE(follower_.heard.empty());
}

TEST(DescribeInterface, NamesProductPortAndSerialWhereKnown) {
    // With no port the text says "unknown", whereas a missing serial is left out altogether. The
    // older product also goes without the model name.
    InterfaceIdentity older = interfaceAt("/dev/hidraw1", "");
    older.productId = dmx::kClassicProductId;
    EXPECT_EQ(dmx::describeInterface(interfaceAt("/dev/hidraw3", "1-2.3", "0042")),
              "USB-DMX512 Interface KP-30, USB port 1-2.3, serial 0042");
    EXPECT_EQ(dmx::describeInterface(older), "USB-DMX512 Interface, USB port unknown");
}

}  // namespace
