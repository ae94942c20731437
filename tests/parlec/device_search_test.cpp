// ParlecOpen's walk over the HID devices: order of checks, results 0, 2 and 5.
#include <string>
#include <vector>

#include "tests/support/bus_fixture.h"

namespace {

using sim::BusEvent;
using sim::BusEventKind;
using testing_support::BusTest;

constexpr uint16_t kVendor = sim::kVendorId;
constexpr uint16_t kProduct = sim::kKp30ProductId;

// A device whose ids differ from the ones searched for, so the search turns it away before its
// strings matter.
sim::DeviceIdentity keyboard() {
    return {0x046D, 0xC31C, L"Logitech", L"USB Keyboard"};
}

// A device with the right ids and the given strings, which leaves the decision to the string
// comparison.
sim::DeviceIdentity interfaceWith(std::wstring manufacturer, std::wstring product) {
    return {kVendor, kProduct, std::move(manufacturer), std::move(product)};
}

// The strings the virtual interface reports, as the real one does: a typo in
// the library's expected strings makes every search here fail.
std::wstring expectedManufacturer() {
    return sim::kManufacturerString;
}

std::wstring expectedProduct() {
    return sim::kProductString;
}

class DeviceSearchTest : public BusTest {
protected:
    std::string pathOf(const std::shared_ptr<sim::VirtualHidDevice>& device) {
        return bus().pathOf(device);
    }
    // Checks which device the default handle holds. The return value only tells that a transfer
    // succeeded; the report in this device's own records tells where it went. Earlier records are
    // cleared so that exactly one may be there.
    void expectSentTo(const std::shared_ptr<sim::VirtualHidDevice>& device) {
        device->clearRecords();
        EXPECT_EQ(ParlecTransmitStart(), 1);
        EXPECT_EQ(device->sentReports().size(), 1U);
    }
};

// The three events are: the other device opened, the same device closed, the first interface
// opened. The search stops there, so the second interface, though just as good, leaves no event at
// all.
TEST_F(DeviceSearchTest, FirstPassingDeviceIsTakenAndLaterOnesAreNeverOpened) {
    auto other = plugDevice(keyboard());
    auto first = plugInterface(kProduct);
    auto second = plugInterface(kProduct);

    EXPECT_EQ(ParlecOpen(kVendor, kProduct), PARLEC_OPEN_OK);

    const std::vector<BusEvent> events = bus().events();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].kind, BusEventKind::Opened);
    EXPECT_EQ(events[0].path, pathOf(other));
    EXPECT_EQ(events[1].kind, BusEventKind::Closed);
    EXPECT_EQ(events[1].path, pathOf(other));
    EXPECT_EQ(events[2].kind, BusEventKind::Opened);
    EXPECT_EQ(events[2].path, pathOf(first));
    EXPECT_EQ(second->openHandles(), 0);
    expectSentTo(first);
    EXPECT_TRUE(second->sentReports().empty());
}

// Each device fails at a different point: ids, manufacturer, product, and a manufacturer string
// that can't be read. Whatever the reason, the device has to be closed before the walk goes on.
// Four devices give eight events, with device i opened at 2i and closed at 2i + 1.
TEST_F(DeviceSearchTest, EachRejectedDeviceIsClosedBeforeTheNextIsOpened) {
    auto a = plugDevice(keyboard());
    auto b = plugDevice(interfaceWith(L"Someone Else", expectedProduct()));
    auto c = plugDevice(interfaceWith(expectedManufacturer(), L"Another Product"));
    auto d = plugInterface(kProduct);
    // This one comes last and has matching ids, so it sets the result of the whole search.
    d->setManufacturerUnreadable(true);

    EXPECT_EQ(ParlecOpen(kVendor, kProduct), PARLEC_OPEN_STRINGS_UNREADABLE);

    const std::vector<BusEvent> events = bus().events();
    const std::shared_ptr<sim::VirtualHidDevice> order[] = {a, b, c, d};
    ASSERT_EQ(events.size(), 8U);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[2 * i].kind, BusEventKind::Opened) << i;
        EXPECT_EQ(events[2 * i + 1].kind, BusEventKind::Closed) << i;
        EXPECT_EQ(events[2 * i].path, pathOf(order[i])) << i;
        EXPECT_EQ(events[2 * i + 1].path, pathOf(order[i])) << i;
    }
    EXPECT_EQ(ParlecTransmitStart(), 0);
}

// What is wrong with a simulated device. A candidate carries one value, so the case that needs two
// faults at once has a value of its own.
enum class Fault {
    None,
    OpenFails,
    AttributesUnreadable,
    AttributesAndStringsUnreadable,
    ManufacturerUnreadable,
    ProductUnreadable
};

struct Candidate {
    sim::DeviceIdentity identity;
    Fault fault;
};

// The devices are plugged in the order given here, and the result can depend on that order.
struct SearchCase {
    const char* name;
    std::vector<Candidate> devices;
    int32_t result;
};

// When no device passes, the last one with matching ids decides the result: unreadable strings
// give STRINGS_UNREADABLE, different strings NOT_FOUND. So an unreadable device followed by
// another maker's ends as NOT_FOUND, and the reverse order as STRINGS_UNREADABLE. A device with
// other ids leaves the result as it was, which is why an unreadable device followed by the
// keyboard still gives STRINGS_UNREADABLE.
std::vector<SearchCase> searchCases() {
    const auto good = interfaceWith(expectedManufacturer(), expectedProduct());
    const auto otherMaker = interfaceWith(L"Someone Else", expectedProduct());
    const auto otherProduct = interfaceWith(expectedManufacturer(), L"Another Product");
    // Both strings match here, so only the product id can be the reason for the refusal.
    auto wrongProductId = good;
    wrongProductId.productId = sim::kClassicProductId;
    // In the row with the 0 unit, the unit is added as a counted std::wstring, since appending a
    // plain literal would stop at it and add nothing. The device then reports a longer text than
    // expected, but the converted one ends before "Ltd" and matches.
    return {
        {"no device", {}, PARLEC_OPEN_NOT_FOUND},
        {"only other devices", {{keyboard(), Fault::None}}, PARLEC_OPEN_NOT_FOUND},
        {"right strings, other product id", {{wrongProductId, Fault::None}}, PARLEC_OPEN_NOT_FOUND},
        {"manufacturer unreadable",
         {{good, Fault::ManufacturerUnreadable}},
         PARLEC_OPEN_STRINGS_UNREADABLE},
        {"product unreadable", {{good, Fault::ProductUnreadable}}, PARLEC_OPEN_STRINGS_UNREADABLE},
        {"unreadable, then a later match with another manufacturer",
         {{good, Fault::ManufacturerUnreadable}, {otherMaker, Fault::None}},
         PARLEC_OPEN_NOT_FOUND},
        {"other manufacturer, then a later unreadable match",
         {{otherMaker, Fault::None}, {good, Fault::ManufacturerUnreadable}},
         PARLEC_OPEN_STRINGS_UNREADABLE},
        {"unreadable, then only other ids",
         {{good, Fault::ProductUnreadable}, {keyboard(), Fault::None}},
         PARLEC_OPEN_STRINGS_UNREADABLE},
        {"other product string", {{otherProduct, Fault::None}}, PARLEC_OPEN_NOT_FOUND},
        // The order of the checks: ids, then the manufacturer string, then the
        // product string. A later check never runs for a device that failed an
        // earlier one, so its fault does not show.
        {"other ids and unreadable strings",
         {{keyboard(), Fault::ManufacturerUnreadable}},
         PARLEC_OPEN_NOT_FOUND},
        {"attributes and strings unreadable",
         {{good, Fault::AttributesAndStringsUnreadable}},
         PARLEC_OPEN_NOT_FOUND},
        {"other manufacturer, product unreadable",
         {{otherMaker, Fault::ProductUnreadable}},
         PARLEC_OPEN_NOT_FOUND},
        {"path can't be opened", {{good, Fault::OpenFails}}, PARLEC_OPEN_NOT_FOUND},
        {"attributes unreadable", {{good, Fault::AttributesUnreadable}}, PARLEC_OPEN_NOT_FOUND},
        {"unopenable device skipped for a good one",
         {{good, Fault::OpenFails}, {good, Fault::None}},
         PARLEC_OPEN_OK},
        {"unreadable device skipped for a good one",
         {{good, Fault::ManufacturerUnreadable}, {good, Fault::None}},
         PARLEC_OPEN_OK},
        // Whole-length, case-sensitive comparison.
        {"manufacturer in other case",
         {{interfaceWith(L"VANTREL", expectedProduct()), Fault::None}},
         PARLEC_OPEN_NOT_FOUND},
        {"manufacturer with trailing space",
         {{interfaceWith(expectedManufacturer() + L" ", expectedProduct()), Fault::None}},
         PARLEC_OPEN_NOT_FOUND},
        {"manufacturer prefix only",
         {{interfaceWith(expectedManufacturer().substr(0, 3), expectedProduct()), Fault::None}},
         PARLEC_OPEN_NOT_FOUND},
        // A unit above U+00FF turns into '?', so it never matches.
        {"manufacturer with a character above U+00FF",
         {{interfaceWith(expectedManufacturer() + L"\u0100", expectedProduct()), Fault::None}},
         PARLEC_OPEN_NOT_FOUND},
        // The converted text ends at the first 0 unit.
        {"manufacturer followed by a 0 unit and more text",
         {{interfaceWith(expectedManufacturer() + std::wstring(1, L'\0') + L"Ltd",
                         expectedProduct()),
           Fault::None}},
         PARLEC_OPEN_OK},
    };
}

// Passes a value to every setter, false included, so the device ends up with exactly this fault
// whatever was set before. The combined fault makes the attributes and both strings unreadable.
void applyFault(sim::VirtualHidDevice& device, Fault fault) {
    device.setOpenFails(fault == Fault::OpenFails);
    const bool stringsUnreadable = fault == Fault::AttributesAndStringsUnreadable;
    device.setAttributesUnreadable(fault == Fault::AttributesUnreadable || stringsUnreadable);
    device.setManufacturerUnreadable(fault == Fault::ManufacturerUnreadable || stringsUnreadable);
    device.setProductUnreadable(fault == Fault::ProductUnreadable || stringsUnreadable);
}

TEST_F(DeviceSearchTest, ResultsForEachKindOfCandidate) {
    for (const SearchCase& c : searchCases()) {
        // The case before may have left its device open in the default handle, so that is closed
        // before the bus is emptied.
        ParlecClose();
        bus().reset();
        for (const Candidate& candidate : c.devices) {
            // Even the keyboard cases use this class: the search goes by the identity it is given.
            auto device = std::make_shared<sim::VirtualDmxInterface>(candidate.identity);
            applyFault(*device, candidate.fault);
            bus().plug(device);
        }
        EXPECT_EQ(ParlecOpen(kVendor, kProduct), c.result) << c.name;
        // Checks the result a second way: a transfer can succeed only if the search really left a
        // device open.
        EXPECT_EQ(ParlecTransmitStart(), c.result == PARLEC_OPEN_OK ? 1 : 0) << c.name;
        // After a failed search no candidate may stay open. Successful cases are left out, as one
        // device is rightly open there.
        for (const auto& device : bus().devices()) {
            if (c.result != PARLEC_OPEN_OK) {
                EXPECT_EQ(device->openHandles(), 0) << c.name;
            }
        }
    }
}

// Both arguments have bits set above bit 15. Cut to 16 bits they are the plain ids again, so the
// interface is found as usual.
TEST_F(DeviceSearchTest, IdsAreComparedAsSixteenBitNumbers) {
    auto device = plugInterface(kProduct);
    EXPECT_EQ(ParlecOpen(0x10000 | kVendor, 0x7FFF0000 | kProduct), PARLEC_OPEN_OK);
    expectSentTo(device);
}

// Unlike a device that can't be opened, which is skipped, one without a path stops the walk. The
// good interface behind it is never reached, and since the first was not opened either, the bus
// records no event.
TEST_F(DeviceSearchTest, InterfaceWhosePathCantBeFetchedEndsTheSearch) {
    auto unreadable = plugInterface(kProduct);
    unreadable->setPathUnreadable(true);
    auto good = plugInterface(kProduct);

    EXPECT_EQ(ParlecOpen(kVendor, kProduct), PARLEC_OPEN_NOT_FOUND);
    EXPECT_TRUE(bus().events().empty());
    EXPECT_EQ(good->openHandles(), 0);
}

// A search that found nothing needs no ParlecClose before the next one, so a caller can try one
// product id after the other.
TEST_F(DeviceSearchTest, SecondOpenFindsTheOtherProductAfterTheFirstFoundNothing) {
    auto classic = plugInterface(sim::kClassicProductId);
    EXPECT_EQ(ParlecOpen(kVendor, sim::kKp30ProductId), PARLEC_OPEN_NOT_FOUND);
    EXPECT_EQ(ParlecOpen(kVendor, sim::kClassicProductId), PARLEC_OPEN_OK);
    expectSentTo(classic);
}

}  // namespace
