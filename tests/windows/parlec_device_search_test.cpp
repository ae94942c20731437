// The device search of parlec.dll on the Windows HID API: SetupAPI's list of
// the HID class, each device opened by its interface path, its attributes and
// strings read with HidD_* calls.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/windows/windows_bus_fixture.h"

namespace {

using windows_testing::FakeBusTest;

using Setup = std::function<void(sim::VirtualDmxInterface&)>;

// A KP-30 in all but its two strings; std::nullopt stands for a device that has no such string,
// which is not the same as a wrong one.
sim::DeviceIdentity withStrings(std::optional<std::wstring> manufacturer,
                                std::optional<std::wstring> product) {
    sim::DeviceIdentity identity = sim::VirtualDmxInterface::interfaceIdentity(sim::kKp30ProductId);
    identity.manufacturer = std::move(manufacturer);
    identity.product = std::move(product);
    return identity;
}

// One row of the search table. The devices are factories, not objects, so each is made only when
// its row runs; they are plugged in the order listed, which is the order the search meets them.
struct SearchCase {
    const char* name;
    std::vector<std::function<std::shared_ptr<sim::VirtualDmxInterface>()>> devices;
    int32_t expected;
};

// Identity and setup are captured by value because the factory runs long after the arguments of
// this call are gone. An empty setup tests false and is skipped, leaving the device without
// faults.
std::function<std::shared_ptr<sim::VirtualDmxInterface>()> device(sim::DeviceIdentity identity,
                                                                  Setup setup = {}) {
    return [identity, setup] {
        auto made = std::make_shared<sim::VirtualDmxInterface>(identity);
        if (setup) {
            setup(*made);
        }
        return made;
    };
}

const sim::DeviceIdentity kKp30 = sim::VirtualDmxInterface::interfaceIdentity(sim::kKp30ProductId);

class DeviceSearchTest : public FakeBusTest {};

TEST_F(DeviceSearchTest, OpenGivesTheResultOfTheSearch) {
    // The rows fix how a search ends. A device with wrong strings, unreadable attributes or a
    // failing open is passed over as if absent. A matching one whose strings can't be read is
    // passed over too, but changes the final answer from PARLEC_OPEN_NOT_FOUND to
    // PARLEC_OPEN_STRINGS_UNREADABLE, unless a later device passes and gives PARLEC_OPEN_OK.
    const SearchCase cases[] = {
        {"no device", {}, PARLEC_OPEN_NOT_FOUND},
        {"the interface", {device(kKp30)}, PARLEC_OPEN_OK},
        {"another maker's strings",
         {device(withStrings(L"Other", L"USB-DMX512 Interface"))},
         PARLEC_OPEN_NOT_FOUND},
        {"another product string",
         {device(withStrings(L"Vantrel", L"USB-DMX512"))},
         PARLEC_OPEN_NOT_FOUND},
        {"no manufacturer string",
         {device(withStrings(std::nullopt, L"USB-DMX512 Interface"))},
         PARLEC_OPEN_STRINGS_UNREADABLE},
        {"no product string",
         {device(withStrings(L"Vantrel", std::nullopt))},
         PARLEC_OPEN_STRINGS_UNREADABLE},
        {"manufacturer unreadable",
         {device(kKp30, [](auto& d) { d.setManufacturerUnreadable(true); })},
         PARLEC_OPEN_STRINGS_UNREADABLE},
        {"product unreadable",
         {device(kKp30, [](auto& d) { d.setProductUnreadable(true); })},
         PARLEC_OPEN_STRINGS_UNREADABLE},
        {"attributes unreadable",
         {device(kKp30, [](auto& d) { d.setAttributesUnreadable(true); })},
         PARLEC_OPEN_NOT_FOUND},
        {"does not open",
         {device(kKp30, [](auto& d) { d.setOpenFails(true); })},
         PARLEC_OPEN_NOT_FOUND},
        {"unreadable strings, then the interface",
         {device(kKp30, [](auto& d) { d.setProductUnreadable(true); }), device(kKp30)},
         PARLEC_OPEN_OK},
        {"the other product only",
         {device(sim::VirtualDmxInterface::interfaceIdentity(sim::kClassicProductId))},
         PARLEC_OPEN_NOT_FOUND},
        // A device whose interface path can't be fetched ends the list.
        {"a device without a path before the interface",
         {device(kKp30, [](auto& d) { d.setPathUnreadable(true); }), device(kKp30)},
         PARLEC_OPEN_NOT_FOUND},
    };
    for (const SearchCase& c : cases) {
        // Without this the interface of an earlier row would still be on the bus and could answer
        // the search of a row that expects none.
        bus().reset();
        for (const auto& make : c.devices) {
            bus().plug(make());
        }
        EXPECT_EQ(ParlecOpen(sim::kVendorId, sim::kKp30ProductId), c.expected) << c.name;
        // Runs after failed opens as well, so no row starts with an interface still open from the
        // one before.
        ParlecClose();
    }
}

// Three devices match by id. The first fails on its manufacturer string, so the search has to go
// on, and then stop at the second without trying for a better one.
TEST_F(DeviceSearchTest, OpenTakesTheFirstInterfaceThatPasses) {
    auto skipped = std::make_shared<sim::VirtualDmxInterface>(kKp30);
    skipped->setManufacturerUnreadable(true);
    bus().plug(skipped);
    auto first = plugInterface(sim::kKp30ProductId);
    auto second = plugInterface(sim::kKp30ProductId);
    ASSERT_EQ(ParlecOpen(sim::kVendorId, sim::kKp30ProductId), PARLEC_OPEN_OK);

    // The export names no device, so the reports each one received tell which was opened. A count
    // of exactly one also shows that opening sends no report.
    ParlecTransmitStart();
    EXPECT_EQ(first->sentReports().size(), 1U);
    EXPECT_TRUE(second->sentReports().empty());
    EXPECT_TRUE(skipped->sentReports().empty());
}

TEST_F(DeviceSearchTest, ListNamesEachInterfaceWithItsPathAndStrings) {
    plugInterface(sim::kKp30ProductId);
    bus().plug(std::make_shared<sim::VirtualDmxInterface>(withStrings(L"Other", L"Thing")));
    sim::DeviceIdentity withSerial = kKp30;
    withSerial.serial = L"A-17";
    auto second = std::make_shared<sim::VirtualDmxInterface>(withSerial);
    bus().plug(second);

    std::array<ParlecInterfaceInfo, 4> infos{};
    // Three devices are plugged but two are listed: the one with other strings is left out, though
    // its ids match.
    ASSERT_EQ(ParlecListInterfaces(sim::kVendorId, sim::kKp30ProductId, infos.data(), 4), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(infos[i].manufacturer, "Vantrel") << i;
        EXPECT_STREQ(infos[i].product, "USB-DMX512 Interface") << i;
        EXPECT_EQ(infos[i].vendorId, sim::kVendorId) << i;
        EXPECT_EQ(infos[i].productId, sim::kKp30ProductId) << i;
    }
    // The first interface has the default identity and lists an empty serial; only the second was
    // given one.
    EXPECT_STREQ(infos[0].serial, "");
    EXPECT_STREQ(infos[1].serial, "A-17");
    // With no array and room for none the call still returns the full count, so a caller can ask
    // first and then make room.
    EXPECT_EQ(ParlecListInterfaces(sim::kVendorId, sim::kKp30ProductId, nullptr, 0), 2);

    // The listed path is what opens the interface.
    int32_t result = -1;
    ParlecInterface* handle = ParlecInterfaceOpen(infos[1].path, &result);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(result, PARLEC_OPEN_OK);
    EXPECT_EQ(ParlecInterfaceTransmitStart(handle), PARLEC_TRANSFER_DONE);
    ParlecInterfaceClose(handle);
    // The second report comes from ParlecInterfaceClose, which sends a stand-by. The last byte of
    // each is the sum of the others: 01 + BA = BB and 01 + 55 = 56.
    EXPECT_EQ(windows_testing::hexEach(second->sentReports()),
              (std::vector<std::string>{"01 BA 00 00 00 00 00 BB", "01 55 00 00 00 00 00 56"}));
}

// The path was good when it was listed; what is tested is that opening looks for the device again
// instead of relying on the listing.
TEST_F(DeviceSearchTest, APathIsRefusedOnceItsDeviceLeft) {
    auto device = plugInterface(sim::kKp30ProductId);
    std::array<ParlecInterfaceInfo, 1> infos{};
    ASSERT_EQ(ParlecListInterfaces(sim::kVendorId, sim::kKp30ProductId, infos.data(), 1), 1);
    bus().unplug(device);

    int32_t result = -1;
    EXPECT_EQ(ParlecInterfaceOpen(infos[0].path, &result), nullptr);
    EXPECT_EQ(result, PARLEC_OPEN_NOT_FOUND);
    // ParlecOpenPath has no result pointer and returns the code itself.
    EXPECT_EQ(ParlecOpenPath(infos[0].path), PARLEC_OPEN_NOT_FOUND);
    // A path that names no device at all is refused with a null handle, like one whose device has
    // left.
    EXPECT_EQ(ParlecInterfaceOpen("C:\\no\\such\\device", &result), nullptr);
}

}  // namespace
