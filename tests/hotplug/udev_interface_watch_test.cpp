// The udev watch, without hardware: what a hidraw record's USB parent says
// makes an interface identity or nothing, and the interfaces and events the
// watch makes of the records udev gives, fed to it in place of udev.
#include "hotplug/udev_interface_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Most records here grow from one valid record, with single fields changed to make the case under
// test. The first tests hand such records straight to interfaceFrom; the FedWatchTest ones put
// them in a FedRecords that the fixture shares with the FedRecordSource inside the watch. A test
// can therefore go on changing what is present or has changed after the watch has taken its
// source. eventsAfter queues changes, lets the watch take them and turns the events into short
// strings for comparison. The watch is built at the first call of watch(), so interfaces meant to
// be there at the start must be set before it.
hotplug::HidrawRecord kp30Record() {
    return {"/dev/hidraw3", "8888", "0102", "Vantrel", "USB-DMX512 Interface", "", "1-2.3"};
}

TEST(UdevInterfaceWatchTest, AnInterfacesRecordGivesItsIdentity) {
    hotplug::HidrawRecord record = kp30Record();
    record.serial = "KP30-0042";
    const std::optional<dmx::InterfaceIdentity> identity = hotplug::interfaceFrom(record);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->path, "/dev/hidraw3");
    EXPECT_EQ(identity->vendorId, 0x8888);
    EXPECT_EQ(identity->productId, 0x0102);
    EXPECT_EQ(identity->manufacturer, "Vantrel");
    EXPECT_EQ(identity->product, "USB-DMX512 Interface");
    EXPECT_EQ(identity->serial, "KP30-0042");
    EXPECT_EQ(identity->port, "1-2.3");
}

// The change functions capture nothing, so each converts to a plain function pointer. The vendor
// id 18888 is chosen with care: cut to 16 bits, 0x18888 would become 0x8888, the accepted vendor,
// so the case fails if the parser truncates instead of refusing.
TEST(UdevInterfaceWatchTest, RecordsThatAreNoInterfaceGiveNothing) {
    const struct {
        const char* name;
        void (*change)(hotplug::HidrawRecord&);
        bool interface;
    } cases[] = {
        {"the KP-30", [](hotplug::HidrawRecord&) {}, true},
        {"the older product", [](hotplug::HidrawRecord& r) { r.productId = "0101"; }, true},
        {"another maker's device", [](hotplug::HidrawRecord& r) { r.vendorId = "046d"; }, false},
        {"no USB parent",
         [](hotplug::HidrawRecord& r) {
             // Both ids are emptied together, since both are read from the same parent.
             r.vendorId.clear();
             r.productId.clear();
         },
         false},
        {"ids that are no hex", [](hotplug::HidrawRecord& r) { r.productId = "01x2"; }, false},
        {"id beyond 16 bits", [](hotplug::HidrawRecord& r) { r.vendorId = "18888"; }, false},
        {"no device node", [](hotplug::HidrawRecord& r) { r.devnode.clear(); }, false},
    };
    for (const auto& c : cases) {
        // A fresh record for each case, so that one case's change does not carry over into the
        // next.
        hotplug::HidrawRecord record = kp30Record();
        c.change(record);
        EXPECT_EQ(hotplug::interfaceFrom(record).has_value(), c.interface) << c.name;
    }
}

TEST(UdevInterfaceWatchTest, TheSameInterfaceOnAnotherNodeIsRecognised) {
    hotplug::HidrawRecord before = kp30Record();
    hotplug::HidrawRecord after = kp30Record();
    after.devnode = "/dev/hidraw5";
    EXPECT_TRUE(hotplug::interfaceFrom(after)->sameInterfaceAs(*hotplug::interfaceFrom(before)));
    after.usbSysname = "1-1";
    EXPECT_FALSE(hotplug::interfaceFrom(after)->sameInterfaceAs(*hotplug::interfaceFrom(before)));
}

// Records as udev would give them, fed to the watch in place of its monitor.
struct FedRecords {
    // Copied out at each presentRecords call, so an edit shows at the next one.
    std::vector<hotplug::HidrawRecord> present;
    // Waiting changes, oldest first; takeChanges empties the list.
    std::vector<hotplug::HidrawChange> changes;
};

class FedRecordSource : public hotplug::HidrawRecordSource {
public:
    explicit FedRecordSource(std::shared_ptr<FedRecords> records) : records_(std::move(records)) {}
    std::vector<hotplug::HidrawRecord> presentRecords() const override { return records_->present; }
    // The exchange leaves an empty list behind, so each queued change is handed over once and a
    // second call without new changes gives nothing.
    std::vector<hotplug::HidrawChange> takeChanges() override {
        return std::exchange(records_->changes, {});
    }
    int fileDescriptor() const override { return kFedDescriptor; }

    // Only a number to recognise when the watch passes it on; no descriptor is opened for it.
    static constexpr int kFedDescriptor = 42;

private:
    std::shared_ptr<FedRecords> records_;
};

hotplug::HidrawRecord interfaceAt(const std::string& node, const std::string& serial,
                                  const std::string& productId = "0102") {
    hotplug::HidrawRecord record = kp30Record();
    record.devnode = node;
    record.serial = serial;
    record.productId = productId;
    return record;
}

// Keeps the accepted product id, so the vendor id alone makes this device no interface.
hotplug::HidrawRecord otherDeviceAt(const std::string& node) {
    hotplug::HidrawRecord record = interfaceAt(node, "M");
    record.vendorId = "046d";
    return record;
}

// What udev leaves of a removed node: its USB parent is gone.
hotplug::HidrawRecord removedNode(const std::string& node) {
    hotplug::HidrawRecord record;
    record.devnode = node;
    return record;
}

hotplug::HidrawChange added(hotplug::HidrawRecord record) {
    return {hotplug::HidrawAction::Added, std::move(record)};
}

// The record holds nothing but the node, so the serial number in a removal event can only come
// from what the watch remembered of that node.
hotplug::HidrawChange removed(const std::string& node) {
    return {hotplug::HidrawAction::Removed, removedNode(node)};
}

// "+ node serial" for an arrival, "- node serial" for a removal.
std::vector<std::string> told(const std::vector<dmx::InterfaceEvent>& events) {
    std::vector<std::string> lines;
    for (const dmx::InterfaceEvent& event : events) {
        // Any kind other than Arrived is written as a removal.
        lines.push_back((event.kind == dmx::InterfaceEventKind::Arrived ? "+ " : "- ") +
                        event.identity.path + ' ' + event.identity.serial);
    }
    return lines;
}

class FedWatchTest : public ::testing::Test {
protected:
    // Built late so that a test can fill records_->present first; later calls return the same
    // watch, with what it remembers of earlier changes.
    hotplug::UdevInterfaceWatch& watch() {
        if (!watch_) {
            watch_ = std::make_unique<hotplug::UdevInterfaceWatch>(
                std::make_unique<FedRecordSource>(records_));
        }
        return *watch_;
    }
    std::vector<std::string> eventsAfter(std::vector<hotplug::HidrawChange> changes) {
        // Replaces the queue rather than adding to it.
        records_->changes = std::move(changes);
        return told(watch().takeEvents());
    }

    std::shared_ptr<FedRecords> records_ = std::make_shared<FedRecords>();
    std::unique_ptr<hotplug::UdevInterfaceWatch> watch_;
};

// The system may give a node to another interface before the first one's
// removal was read: the removal then names the interface last seen there.
TEST_F(FedWatchTest, ARemovalNamesTheInterfaceLastAddedAtItsNode) {
    // All three changes go in as one batch. Y takes the node without a removal of X being made up,
    // and the single removal then names Y.
    EXPECT_EQ(eventsAfter({added(interfaceAt("/dev/hidraw3", "X")),
                           added(interfaceAt("/dev/hidraw3", "Y")), removed("/dev/hidraw3")}),
              (std::vector<std::string>{"+ /dev/hidraw3 X", "+ /dev/hidraw3 Y",
                                        "- /dev/hidraw3 Y"}));
    // The removal before made the watch forget the node, so a second one has nothing to name.
    EXPECT_EQ(eventsAfter({removed("/dev/hidraw3")}), std::vector<std::string>{});
}

TEST_F(FedWatchTest, ANodePresentAtTheStartAndAddedAgainIsRemovedAsTheNewOne) {
    records_->present = {interfaceAt("/dev/hidraw3", "X")};
    // Builds the watch while X is at the node and no change is queued yet.
    watch();
    EXPECT_EQ(eventsAfter({added(interfaceAt("/dev/hidraw3", "Y"))}),
              std::vector<std::string>{"+ /dev/hidraw3 Y"});
    EXPECT_EQ(eventsAfter({removed("/dev/hidraw3")}),
              std::vector<std::string>{"- /dev/hidraw3 Y"});
}

// The steps run on one watch and build on each other: the removal of /dev/hidraw0 gives an event
// only because the watch has known that node since the start and no earlier step removed it.
// Reordering steps can change what is expected.
TEST_F(FedWatchTest, OnlyInterfacesComeAndGoAndEachRemovalCarriesWhatArrived) {
    records_->present = {interfaceAt("/dev/hidraw0", "A"), otherDeviceAt("/dev/hidraw1")};
    const struct {
        const char* name;
        std::vector<hotplug::HidrawChange> changes;
        std::vector<std::string> events;
    } steps[] = {
        {"another maker's device comes and goes",
         {added(otherDeviceAt("/dev/hidraw2")), removed("/dev/hidraw1"), removed("/dev/hidraw2")},
         {}},
        {"a change that is neither an add nor a remove",
         {{hotplug::HidrawAction::Other, interfaceAt("/dev/hidraw4", "C")}},
         {}},
        {"a node never seen goes", {removed("/dev/hidraw9")}, {}},
        {"the interface there at the start goes, then another comes and goes",
         {removed("/dev/hidraw0"), added(interfaceAt("/dev/hidraw5", "B", "0101")),
          removed("/dev/hidraw5")},
         {"- /dev/hidraw0 A", "+ /dev/hidraw5 B", "- /dev/hidraw5 B"}},
        {"nothing more happened", {}, {}},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(eventsAfter(step.changes), step.events) << step.name;
    }
}

TEST_F(FedWatchTest, ARemovalCarriesTheWholeIdentityThatArrived) {
    hotplug::HidrawRecord record = interfaceAt("/dev/hidraw3", "KP30-0042");
    // Differs from the builder's default port, so the check below cannot pass on a default value.
    record.usbSysname = "1-4";
    records_->changes = {added(record), removed("/dev/hidraw3")};
    const std::vector<dmx::InterfaceEvent> events = watch().takeEvents();
    // Stops the test here if an event is lacking, since the lines below index the second one.
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[1].kind, dmx::InterfaceEventKind::Removed);
    EXPECT_EQ(events[1].identity.path, "/dev/hidraw3");
    EXPECT_EQ(events[1].identity.port, "1-4");
    EXPECT_EQ(events[1].identity.product, "USB-DMX512 Interface");
    EXPECT_TRUE(events[1].identity.sameInterfaceAs(*hotplug::interfaceFrom(record)));
}

// The source lists the 0101 product first and the 0102 one last, so the expected order shows that
// the watch sorts by product and does not keep the order it was given.
TEST_F(FedWatchTest, PresentListsTheInterfacesThereNowKp30sFirst) {
    records_->present = {interfaceAt("/dev/hidraw0", "old", "0101"), otherDeviceAt("/dev/hidraw1"),
                         interfaceAt("/dev/hidraw2", "new")};
    std::vector<std::string> paths;
    for (const dmx::InterfaceIdentity& identity : watch().present()) {
        paths.push_back(identity.path + ' ' + identity.serial);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/dev/hidraw2 new", "/dev/hidraw0 old"}));

    // Drops the 0102 interface without queueing a removal: present() has to ask the source again,
    // and the other maker's device still there must stay out of the list.
    records_->present.pop_back();
    ASSERT_EQ(watch().present().size(), 1U);
    EXPECT_EQ(watch().present().front().serial, "old");
    EXPECT_EQ(watch().fileDescriptor(), FedRecordSource::kFedDescriptor);
}

}  // namespace
