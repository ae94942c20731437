// With no device open the library sends nothing and every transfer returns 0.
#include <array>
#include <functional>

#include "tests/support/bus_fixture.h"

namespace {

using testing_support::BusTest;

// Namespace scope lets the captureless lambdas below reach this storage. Five of the exports share
// it, which is fine because no test here looks at its contents.
std::array<uint8_t, PARLEC_PAGE_REPLY_SIZE> buffer{};

// Each call is wrapped in a lambda so that it runs when a test asks, not while the table is being
// built. An export that is missing here is not covered by any of the three tests.
const std::pair<const char*, std::function<int32_t()>> kTransferExports[] = {
    {"ParlecStandBy", [] { return ParlecStandBy(); }},
    {"ParlecSetMode", [] { return ParlecSetMode(0xA5, 0, 0, 512); }},
    {"ParlecTransmitSetChannelValue", [] { return ParlecTransmitSetChannelValue(1, 2); }},
    {"ParlecTransmitSetPageValue", [] { return ParlecTransmitSetPageValue(0, buffer.data()); }},
    {"ParlecTransmitStart", [] { return ParlecTransmitStart(); }},
    {"ParlecTransmitStartWithChannelValue",
     [] { return ParlecTransmitStartWithChannelValue(1, 2); }},
    {"ParlecTransmitStartWithPageValue",
     [] { return ParlecTransmitStartWithPageValue(0, buffer.data()); }},
    {"ParlecReceiveGet8ChannelValue",
     [] { return ParlecReceiveGet8ChannelValue(0, buffer.data()); }},
    {"ParlecReceiveGetInfo", [] { return ParlecReceiveGetInfo(buffer.data()); }},
    {"ParlecReceiveGetPageValue", [] { return ParlecReceiveGetPageValue(0, buffer.data()); }},
};

void expectEveryTransferReturnsZero() {
    for (const auto& [name, call] : kTransferExports) {
        // The name goes into the message because otherwise a failure inside the loop would not
        // tell which export returned something else.
        EXPECT_EQ(call(), 0) << name;
    }
}

class NoDeviceTest : public BusTest {};

TEST_F(NoDeviceTest, WithNoHidDevicePresentOpenFindsNothingAndTransfersReturnZero) {
    EXPECT_EQ(ParlecOpen(sim::kVendorId, sim::kKp30ProductId),
              PARLEC_OPEN_NOT_FOUND);
    expectEveryTransferReturnsZero();
    ParlecClose();  // does nothing
}

TEST_F(NoDeviceTest, BeforeOpenNothingReachesAPluggedInterface) {
    auto device = plugInterface(sim::kKp30ProductId);
    expectEveryTransferReturnsZero();
    ParlecClose();
    // A return value of 0 alone would not rule out a report that went out and was then called a
    // failure, so the records are checked as well.
    EXPECT_TRUE(device->reports().empty());
    EXPECT_TRUE(bus().events().empty());
}

TEST_F(NoDeviceTest, AfterCloseNothingIsSentUntilOpenSucceedsAgain) {
    auto device = plugInterface(sim::kKp30ProductId);
    ASSERT_EQ(ParlecOpen(sim::kVendorId, sim::kKp30ProductId), PARLEC_OPEN_OK);
    ParlecClose();
    // Taken after the close, so that its own report counts as the baseline and anything sent later
    // shows as growth.
    const auto afterClose = device->reports().size();
    EXPECT_EQ(afterClose, 1U);  // the stand-by of the close
    EXPECT_EQ(device->openHandles(), 0);

    expectEveryTransferReturnsZero();
    EXPECT_EQ(device->reports().size(), afterClose);

    // Opening again shows that the zeros came from the closed state and not from an interface that
    // had stopped answering.
    ASSERT_EQ(ParlecOpen(sim::kVendorId, sim::kKp30ProductId), PARLEC_OPEN_OK);
    EXPECT_EQ(ParlecTransmitStart(), 1);
}

}  // namespace
