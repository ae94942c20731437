// The held interface on a watch and an opener of the test's own: when it is
// counted lost, which arrival brings it back, and what the followers hear.
#include "dmx/held_interface.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dmx/interface_ids.h"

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

// Each test starts with first_ both plugged in and held. hold() itself neither calls the opener
// nor tells the follower anything, so opened_ and heard begin empty.
class HeldInterfaceTest : public ::testing::Test {
protected:
    HeldInterfaceTest() {
        watch_.plugged = {first_};
        held_.hold(first_);
    }

    // The list is emptied before the event is handled, so the watch and the event agree that the
    // interface is gone whichever of them is consulted.
    void unplugFirst() {
        watch_.plugged.clear();
        held_.handle(InterfaceEvent{InterfaceEventKind::Removed, first_});
    }

    // The order of these members matters. The opener given to held_ writes opened_ and reads
    // opens_, and following_ is built on follower_, so those come first; destruction runs the
    // other way and ends the following while its follower still exists.
    const InterfaceIdentity first_ = interfaceAt("/dev/hidraw3", "1-2", "0042");
    FakeWatch watch_;
    std::vector<std::string> opened_;
    bool opens_ = true;
    // The path is noted before the answer is given, so an attempt that fails is counted in opened_
    // as well.
    dmx::HeldInterface held_{watch_, [this](const std::string& path) {
                                 opened_.push_back(path);
                                 return opens_;
                             }};
    RecordingFollower follower_;
    std::optional<dmx::FollowingTheInterface> following_{std::in_place, follower_};
};

TEST_F(HeldInterfaceTest, ItsRemovalLosesItOnceAndNothingIsOpened) {
    unplugFirst();
    // The second removal finds the interface already lost. The followers must not hear of it
    // again, so the list below holds a single entry.
    held_.handle(InterfaceEvent{InterfaceEventKind::Removed, first_});
    EXPECT_TRUE(held_.lost());
    // This free function takes no object, yet it has to agree with what held_ itself reports.
    EXPECT_TRUE(dmx::interfaceLost());
    EXPECT_EQ(follower_.heard, std::vector<std::string>{"lost"});
    EXPECT_TRUE(opened_.empty());
}

TEST_F(HeldInterfaceTest, AnotherInterfaceGoingAwayChangesNothing) {
    // The event names an interface that differs from first_ in path, port and serial, while the
    // watch still lists first_ as present.
    held_.handle(InterfaceEvent{InterfaceEventKind::Removed, interfaceAt("/dev/hidraw4", "1-3")});
    EXPECT_FALSE(held_.lost());
    EXPECT_TRUE(follower_.heard.empty());
}

// Only the same interface, on whatever path it comes back, is opened again.
TEST_F(HeldInterfaceTest, OnlyTheSameInterfaceComingBackIsOpenedAgain) {
    // Each arrival comes on /dev/hidraw7, a path that was not held before, so the path cannot
    // explain the difference between the cases: port, serial and product id decide.
    const struct {
        const char* name;
        InterfaceIdentity arriving;
        bool taken;
    } cases[] = {
        {"same port and serial, new path", interfaceAt("/dev/hidraw7", "1-2", "0042"), true},
        {"another port", interfaceAt("/dev/hidraw7", "1-4", "0042"), false},
        {"another serial", interfaceAt("/dev/hidraw7", "1-2", "0043"), false},
        {"the older product",
         [] {
             // The helper sets the newer product's id, so this case overwrites it and keeps port
             // and serial equal. The product id alone must be enough to refuse the arrival.
             InterfaceIdentity older = interfaceAt("/dev/hidraw7", "1-2", "0042");
             older.productId = dmx::kClassicProductId;
             return older;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that was taken leaves the new path held, and a refused one leaves the interface
        // lost, so first_ is held anew each time. The lists are cleared after that, so they count
        // only what the removal and the arrival cause.
        held_.hold(first_);
        follower_.heard.clear();
        opened_.clear();
        unplugFirst();
        held_.handle(InterfaceEvent{InterfaceEventKind::Arrived, c.arriving});
        EXPECT_EQ(held_.lost(), !c.taken);
        if (c.taken) {
            EXPECT_EQ(opened_, std::vector<std::string>{"/dev/hidraw7"});
            // The held identity takes over the new path, which is the one a later removal will
            // name.
            EXPECT_EQ(held_.identity().path, "/dev/hidraw7");
            EXPECT_EQ(follower_.heard, (std::vector<std::string>{"lost", "back"}));
        } else {
            EXPECT_TRUE(opened_.empty());
            EXPECT_EQ(follower_.heard, std::vector<std::string>{"lost"});
        }
    }
}

TEST_F(HeldInterfaceTest, AnInterfaceArrivingWhileTheHeldOneWorksIsNotTaken) {
    // Nothing has been lost here, so the arrival must lead neither to an opening nor to a change
    // of what is held.
    held_.handle(InterfaceEvent{InterfaceEventKind::Arrived, interfaceAt("/dev/hidraw5", "1-3")});
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(held_.identity().path, first_.path);
}

TEST_F(HeldInterfaceTest, AReturnThatDoesNotOpenIsTriedAgainAtTheNextArrival) {
    unplugFirst();
    InterfaceIdentity back = first_;
    // Only the path differs from first_, so the arrival counts as the same interface and the
    // opener's answer alone decides the result.
    back.path = "/dev/hidraw8";
    opens_ = false;
    held_.handle(InterfaceEvent{InterfaceEventKind::Arrived, back});
    EXPECT_TRUE(held_.lost());
    opens_ = true;
    held_.handle(InterfaceEvent{InterfaceEventKind::Arrived, back});
    EXPECT_FALSE(held_.lost());
    // Both attempts were made, but the refused one is not announced: the followers hear one
    // "back", after the opening that worked.
    EXPECT_EQ(opened_, (std::vector<std::string>{"/dev/hidraw8", "/dev/hidraw8"}));
    EXPECT_EQ(follower_.heard, (std::vector<std::string>{"lost", "back"}));
}

// A refused transfer is a loss only when the interface is no longer plugged
// in: one that refuses while it is there is still the one held.
TEST_F(HeldInterfaceTest, ARefusedTransferLosesItOnlyWhenItIsNoLongerPluggedIn) {
    dmx::noteRefusedTransfer();
    EXPECT_FALSE(held_.lost());
    // No removal event is sent here. The loss has to be discovered from the watch's list when the
    // next refused transfer is noted.
    watch_.plugged.clear();
    dmx::noteRefusedTransfer();
    EXPECT_TRUE(held_.lost());
    EXPECT_EQ(follower_.heard, std::vector<std::string>{"lost"});
}

TEST_F(HeldInterfaceTest, AToolOpenedWhileTheInterfaceIsGoneIsToldAtOnce) {
    unplugFirst();
    // This follower registers after the loss, so the "lost" it hears can come only from the
    // registration itself. Without that, a tool opened late would believe the interface works.
    RecordingFollower later;
    const dmx::FollowingTheInterface following(later);
    EXPECT_EQ(later.heard, std::vector<std::string>{"lost"});
}

TEST_F(HeldInterfaceTest, SwitchingHoldsTheChosenInterfaceOnlyWhenItOpens) {
    const InterfaceIdentity second = interfaceAt("/dev/hidraw5", "1-3", "0100");
    opens_ = false;
    // A switch that fails must leave the former interface held, so the user does not end up with
    // neither.
    EXPECT_FALSE(held_.switchTo(second));
    EXPECT_EQ(held_.identity().path, first_.path);
    opens_ = true;
    EXPECT_TRUE(held_.switchTo(second));
    EXPECT_EQ(held_.identity().path, second.path);
    // The one let go is not taken back when it is plugged in again.
    held_.handle(InterfaceEvent{InterfaceEventKind::Removed, first_});
    held_.handle(InterfaceEvent{InterfaceEventKind::Arrived, first_});
    // Both events name first_, which is no longer the one held. Its removal must not count as a
    // loss, and its arrival must not replace the chosen interface.
    EXPECT_FALSE(held_.lost());
    EXPECT_EQ(held_.identity().path, second.path);
    // The successful switch is silent as well: followers hear of losses and returns, not of a
    // change of choice.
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
