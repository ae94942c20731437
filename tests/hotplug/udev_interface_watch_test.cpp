// The udev watch, without hardware: what a hidraw record's USB parent says
// makes an interface identity or nothing, and the watch runs on a machine
// with no interface plugged in.
#include "hotplug/udev_interface_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fields are filled by position: device node, vendor id, product id, manufacturer, product,
// serial, USB name. The ids are hex text without a prefix, and the serial is empty unless a test
// sets it.
hotplug::HidrawRecord kp30Record() {
    return {"/dev/hidraw3", "8888", "0102", "Vantrel", "USB-DMX512 Interface", "", "1-2.3"};
}

TEST(UdevInterfaceWatchTest, AnInterfacesRecordGivesItsIdentity) {
    hotplug::HidrawRecord record = kp30Record();
    record.serial = "KP30-0042";
    const std::optional<dmx::InterfaceIdentity> identity = hotplug::interfaceFrom(record);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->path, "/dev/hidraw3");
    // The text is read in base 16: "8888" gives 0x8888, where a decimal reading would give 0x22B8.
    EXPECT_EQ(identity->vendorId, 0x8888);
    EXPECT_EQ(identity->productId, 0x0102);
    EXPECT_EQ(identity->manufacturer, "Vantrel");
    EXPECT_EQ(identity->product, "USB-DMX512 Interface");
    EXPECT_EQ(identity->serial, "KP30-0042");
    // The port is the USB name of the record, taken over unchanged.
    EXPECT_EQ(identity->port, "1-2.3");
}

TEST(UdevInterfaceWatchTest, RecordsThatAreNoInterfaceGiveNothing) {
    // Each row starts from the valid KP-30 record and spoils one aspect of it, so a wrong result
    // points to that aspect. The id "18888" matters because cutting it to 16 bits would leave
    // 0x8888, a vendor that is accepted. "01x2" must likewise be refused whole, not read up to the
    // x.
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(hotplug::HidrawRecord&);
        bool interface;
    } cases[] = {
        {"the KP-30", [](hotplug::HidrawRecord&) {}, true},
        {"the older product", [](hotplug::HidrawRecord& r) { r.productId = "0101"; }, true},
        {"another maker's device", [](hotplug::HidrawRecord& r) { r.vendorId = "046d"; }, false},
        {"no USB parent",
         [](hotplug::HidrawRecord& r) {
             r.vendorId.clear();
             r.productId.clear();
         },
         false},
        {"ids that are no hex", [](hotplug::HidrawRecord& r) { r.productId = "01x2"; }, false},
        {"id beyond 16 bits", [](hotplug::HidrawRecord& r) { r.vendorId = "18888"; }, false},
        {"no device node", [](hotplug::HidrawRecord& r) { r.devnode.clear(); }, false},
    };
    for (const auto& c : cases) {
        hotplug::HidrawRecord record = kp30Record();
        c.change(record);
        EXPECT_EQ(hotplug::interfaceFrom(record).has_value(), c.interface) << c.name;
    }
}

TEST(UdevInterfaceWatchTest, TheSameInterfaceOnAnotherNodeIsRecognised) {
    hotplug::HidrawRecord before = kp30Record();
    hotplug::HidrawRecord after = kp30Record();
    // Only the node differs here, and the node does not count towards being the same interface.
    after.devnode = "/dev/hidraw5";
    EXPECT_TRUE(hotplug::interfaceFrom(after)->sameInterfaceAs(*hotplug::interfaceFrom(before)));
    // Neither record has a serial, so a different port is enough to make it another interface.
    after.usbSysname = "1-1";
    EXPECT_FALSE(hotplug::interfaceFrom(after)->sameInterfaceAs(*hotplug::interfaceFrom(before)));
}

// This machine has no interface: the watch lists none and reads no event,
// whether or not udev can be reached here.
TEST(UdevInterfaceWatchTest, RunsWithNoInterfacePluggedIn) {
    hotplug::UdevInterfaceWatch watch;
    // The loop also passes on an empty list; if something is listed, it must at least be an
    // interface.
    for (const dmx::InterfaceIdentity& identity : watch.present()) {
        EXPECT_TRUE(dmx::isInterface(identity.vendorId, identity.productId));
    }
    // -1 is accepted as well as a real descriptor, so the test does not depend on udev.
    EXPECT_GE(watch.fileDescriptor(), -1);
    for (const dmx::InterfaceEvent& event : watch.takeEvents()) {
        EXPECT_TRUE(dmx::isInterface(event.identity.vendorId, event.identity.productId));
    }
}

}  // namespace
