// Several interfaces in one process: the search's list, a handle per interface,
// and the default handle the twelve default-handle functions drive.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/bus_fixture.h"

namespace {

using testing_support::BusTest;
using testing_support::hexEach;

constexpr uint16_t kVendor = sim::kVendorId;
constexpr uint16_t kKp30 = sim::kKp30ProductId;

// unique_ptr calls this only for a non-null pointer, so a refused open closes nothing.
struct HandleCloser {
    void operator()(ParlecInterface* handle) const { ParlecInterfaceClose(handle); }
};
using Handle = std::unique_ptr<ParlecInterface, HandleCloser>;

class InterfaceHandlesTest : public BusTest {
protected:
    Handle open(const std::shared_ptr<sim::VirtualHidDevice>& device, int32_t* result = nullptr) {
        return Handle(ParlecInterfaceOpen(bus().pathOf(device).c_str(), result));
    }
};

// The function returns how many interfaces it found, which may exceed the array: with 6 found,
// only the 4 filled entries are copied.
std::vector<ParlecInterfaceInfo> listKp30s() {
    std::array<ParlecInterfaceInfo, 4> infos{};
    const int32_t found = ParlecListInterfaces(kVendor, kKp30, infos.data(), infos.size());
    return {infos.begin(), infos.begin() + std::min<int32_t>(found, infos.size())};
}

// Two of the four devices must be left out: one has another product id, the other has the right
// ids and product string but a stranger's manufacturer string.
TEST_F(InterfaceHandlesTest, ListGivesTheInterfacesInSearchOrderWithPathsAndStrings) {
    auto first = plugInterface(kKp30);
    plugInterface(sim::kClassicProductId);
    plugDevice({kVendor, kKp30, L"Someone Else", sim::kProductString});
    auto second = plugInterface(kKp30);

    const std::vector<ParlecInterfaceInfo> infos = listKp30s();
    ASSERT_EQ(infos.size(), 2U);
    EXPECT_EQ(std::string(infos[0].path), bus().pathOf(first));
    EXPECT_EQ(std::string(infos[1].path), bus().pathOf(second));
    for (const ParlecInterfaceInfo& info : infos) {
        EXPECT_STREQ(info.manufacturer, "Vantrel");
        EXPECT_STREQ(info.product, "USB-DMX512 Interface");
        EXPECT_EQ(info.vendorId, kVendor);
        EXPECT_EQ(info.productId, kKp30);
    }
    // Listing must not leave a device open after reading its strings.
    EXPECT_EQ(first->openHandles(), 0);
    EXPECT_EQ(second->openHandles(), 0);
}

TEST_F(InterfaceHandlesTest, ListCountsBeyondItsCapacityAndFillsNoMore) {
    plugInterface(kKp30);
    plugInterface(kKp30);
    plugInterface(kKp30);
    std::array<ParlecInterfaceInfo, 2> infos{};
    // A marker in the second entry: with a capacity of 1 the call must leave it alone, yet still
    // return the full count of 3.
    infos[1].path[0] = 'x';
    EXPECT_EQ(ParlecListInterfaces(kVendor, kKp30, infos.data(), 1), 3);
    EXPECT_EQ(infos[1].path[0], 'x');
    // With a capacity of 0 the call only counts, and a null array is accepted.
    EXPECT_EQ(ParlecListInterfaces(kVendor, kKp30, nullptr, 0), 3);
}

TEST_F(InterfaceHandlesTest, EachHandleSendsToItsOwnInterfaceOnly) {
    auto a = plugInterface(kKp30);
    auto b = plugInterface(sim::kClassicProductId);
    Handle first = open(a);
    Handle second = open(b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    EXPECT_EQ(ParlecInterfaceTransmitStart(first.get()), PARLEC_TRANSFER_DONE);
    EXPECT_EQ(ParlecInterfaceTransmitStartWithChannelValue(second.get(), 3, 7),
              PARLEC_TRANSFER_DONE);
    // The last byte of each expected report is the sum of those before it: 01 + BA = BB here, and
    // 01 + AC + 03 + 07 = B7 below, where channel 3 and value 7 show up as 03 and 07.
    EXPECT_EQ(hexEach(a->sentReports()), (std::vector<std::string>{"01 BA 00 00 00 00 00 BB"}));
    EXPECT_EQ(hexEach(b->sentReports()), (std::vector<std::string>{"01 AC 03 00 07 00 00 B7"}));
    // The default handle holds neither.
    EXPECT_EQ(ParlecTransmitStart(), PARLEC_TRANSFER_FAILED);
}

TEST_F(InterfaceHandlesTest, CloseSendsStandByAndClosesTheDevice) {
    auto device = plugInterface(kKp30);
    Handle handle = open(device);
    ASSERT_EQ(device->openHandles(), 1);
    // Resetting the pointer runs HandleCloser, so the report and the closed device below both come
    // from ParlecInterfaceClose().
    handle.reset();
    EXPECT_EQ(hexEach(device->sentReports()),
              (std::vector<std::string>{"01 55 00 00 00 00 00 56"}));
    EXPECT_EQ(device->openHandles(), 0);
    // Closing a null handle must simply return.
    ParlecInterfaceClose(nullptr);
}

// Opening by path applies the same identity check as the search, and tells a device that is not an
// interface apart from one whose strings cannot be read.
TEST_F(InterfaceHandlesTest, OpenRefusesWhatTheSearchWouldNotTake) {
    auto keyboard = plugDevice({0x046D, 0xC31C, L"Logitech", L"USB Keyboard"});
    auto unreadable = plugInterface(kKp30);
    unreadable->setManufacturerUnreadable(true);
    const struct {
        const char* name;
        std::string path;
        int32_t result;
    } cases[] = {
        {"other device", bus().pathOf(keyboard), PARLEC_OPEN_NOT_FOUND},
        {"no such path", "/dev/virtual-hidraw99", PARLEC_OPEN_NOT_FOUND},
        {"strings unreadable", bus().pathOf(unreadable), PARLEC_OPEN_STRINGS_UNREADABLE},
    };
    for (const auto& c : cases) {
        // Starts as success, so a call that refused the device without writing its result would
        // fail the comparison below.
        int32_t result = PARLEC_OPEN_OK;
        EXPECT_EQ(ParlecInterfaceOpen(c.path.c_str(), &result), nullptr) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // The default handle's open by path must give the same code as the open that returns a new
        // handle.
        EXPECT_EQ(ParlecOpenPath(c.path.c_str()), c.result) << c.name;
    }
    // The result pointer is optional, so a null path must be refused without writing through it.
    EXPECT_EQ(ParlecInterfaceOpen(nullptr, nullptr), nullptr);
    EXPECT_EQ(keyboard->openHandles(), 0);
    EXPECT_EQ(unreadable->openHandles(), 0);
}

// Moving by path first takes leave of the old device: it gets the same stand-by report as on a
// close, and its handle count drops to 0.
TEST_F(InterfaceHandlesTest, OpenPathMovesTheDefaultHandleToAnotherInterface) {
    auto first = plugInterface(kKp30);
    auto second = plugInterface(kKp30);
    ASSERT_EQ(ParlecOpen(kVendor, kKp30), PARLEC_OPEN_OK);

    EXPECT_EQ(ParlecOpenPath(bus().pathOf(second).c_str()), PARLEC_OPEN_OK);
    EXPECT_EQ(first->openHandles(), 0);
    EXPECT_EQ(hexEach(first->sentReports()), (std::vector<std::string>{"01 55 00 00 00 00 00 56"}));
    EXPECT_EQ(ParlecTransmitStart(), PARLEC_TRANSFER_DONE);
    EXPECT_EQ(ParlecInterfaceTransmitStart(ParlecDefaultInterface()), PARLEC_TRANSFER_DONE);
    // One report came through the default-handle function and one through the pointer from
    // ParlecDefaultInterface(), which shows that both drive the same device.
    EXPECT_EQ(second->sentReports().size(), 2U);
}

// Unlike a move by path, a new search releases the held device without a stand-by report.
TEST_F(InterfaceHandlesTest, SearchingAgainReleasesTheDeviceHeldBeforeAndSendsItNothing) {
    auto device = plugInterface(kKp30);
    ASSERT_EQ(ParlecOpen(kVendor, kKp30), PARLEC_OPEN_OK);
    ASSERT_EQ(ParlecOpen(kVendor, kKp30), PARLEC_OPEN_OK);
    // A count of 2 here would mean that the second search opened the device without releasing the
    // first hold.
    EXPECT_EQ(device->openHandles(), 1);
    EXPECT_TRUE(device->sentReports().empty());

    // A search that finds nothing still releases the device held before, so the default handle
    // ends up without one.
    EXPECT_EQ(ParlecOpen(kVendor, sim::kClassicProductId), PARLEC_OPEN_NOT_FOUND);
    EXPECT_EQ(device->openHandles(), 0);
    EXPECT_TRUE(device->sentReports().empty());
}

TEST_F(InterfaceHandlesTest, ClosingTheDefaultHandleKeepsItUsable) {
    auto device = plugInterface(kKp30);
    ASSERT_EQ(ParlecOpen(kVendor, kKp30), PARLEC_OPEN_OK);
    // This pointer is kept across the close on purpose: closing the default handle releases its
    // device but leaves the handle itself valid, so the same pointer works again after the next
    // ParlecOpen().
    ParlecInterface* fallback = ParlecDefaultInterface();
    ParlecInterfaceClose(fallback);
    EXPECT_EQ(device->openHandles(), 0);
    EXPECT_EQ(ParlecDefaultInterface(), fallback);
    EXPECT_EQ(ParlecTransmitStart(), PARLEC_TRANSFER_FAILED);
    EXPECT_EQ(ParlecOpen(kVendor, kKp30), PARLEC_OPEN_OK);
    EXPECT_EQ(ParlecInterfaceTransmitStart(fallback), PARLEC_TRANSFER_DONE);
}

TEST_F(InterfaceHandlesTest, TransfersOnANullHandleFailAndSendNothing) {
    std::array<uint8_t, PARLEC_PAGE_REPLY_SIZE> buffer{};
    // The lambdas bring functions with different parameters into one callable form, so a single
    // loop can check them all. Those that pass a data pointer share the buffer, which leaves the
    // null handle as the reason to fail.
    const std::function<int32_t()> calls[] = {
        [] { return ParlecInterfaceStandBy(nullptr); },
        [] { return ParlecInterfaceSetMode(nullptr, 0xA5, 0, 0, 512); },
        [] { return ParlecInterfaceTransmitSetChannelValue(nullptr, 1, 2); },
        [&] { return ParlecInterfaceTransmitSetPageValue(nullptr, 0, buffer.data()); },
        [] { return ParlecInterfaceTransmitStart(nullptr); },
        [] { return ParlecInterfaceTransmitStartWithChannelValue(nullptr, 1, 2); },
        [&] { return ParlecInterfaceTransmitStartWithPageValue(nullptr, 0, buffer.data()); },
        [&] { return ParlecInterfaceReceiveGet8ChannelValue(nullptr, 0, buffer.data()); },
        [&] { return ParlecInterfaceReceiveGetInfo(nullptr, buffer.data()); },
        [&] { return ParlecInterfaceReceiveGetPageValue(nullptr, 0, buffer.data()); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(call(), PARLEC_TRANSFER_FAILED);
    }
}

}  // namespace
