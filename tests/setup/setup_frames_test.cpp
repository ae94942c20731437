// Setup frames as the fixtures read them: the two address encodings and the
// blank frame prepared when a setup dialog is created.
#include "setup/setup_frames.h"

#include <algorithm>
#include <vector>

#include "tests/setup/setup_calls.h"
#include "tests/setup/setup_logic_fixture.h"

namespace {

using setup::AddressBytes;
using Mode = sim::VirtualDmxInterface::Mode;

struct EncodingCase {
    int address;
    AddressBytes firstAddressFrame;
    AddressBytes slotFrame;
};

// The first-address frame carries the address less one, the slot frame the address itself. Address
// 300 is thus 299, or 01 2B, in the one and 01 2C in the other. Addresses 256 and 257 sit where
// the high byte changes: 256 gives 00 FF against 01 00.
TEST(SetupFrames, AddressesAreEncodedHighByteFirstEachFrameItsOwnWay) {
    const EncodingCase cases[] = {
        {1, {0x00, 0x00}, {0x00, 0x01}},   {100, {0x00, 0x63}, {0x00, 0x64}},
        {256, {0x00, 0xFF}, {0x01, 0x00}}, {257, {0x01, 0x00}, {0x01, 0x01}},
        {300, {0x01, 0x2B}, {0x01, 0x2C}}, {512, {0x01, 0xFF}, {0x02, 0x00}},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(setup::firstAddressBytes(c.address), c.firstAddressFrame);
        EXPECT_EQ(setup::slotAddressBytes(c.address), c.slotFrame);
        // And read back as a fixture reads them off the line.
        const std::vector<std::uint8_t> firstAddressFrame{c.firstAddressFrame.high,
                                                          c.firstAddressFrame.low};
        // Reading adds the one back: 01 2B is 299 and reads as 300. An empty result equals no
        // address, so it fails too.
        EXPECT_EQ(setup::readFirstAddressFrame(firstAddressFrame), c.address);
    }
}

// Each fixture has three bytes: address high, address low, light. Fixture n starts at 3 * (n - 1),
// so fixture 5 has bytes 12 to 14 and fixture 170 has bytes 507 to 509. The reading counts slots
// from 0, which makes these slots 4 and 169.
TEST(SetupFrames, SlotFrameReadsAsTheLitSlotsAndTheAddressesSet) {
    std::vector<std::uint8_t> frame(setup::kSlotFrameLength, 0);
    frame[12] = 0x01;  // fixture 5: address 300
    frame[13] = 0x2C;
    frame[14] = setup::kSlotSelected;
    frame[507] = 0x02;  // fixture 170: address 512
    frame[508] = 0x00;
    frame[510] = 0xFF;  // beyond the last slot: no fixture's
    const auto reading = setup::readSlotFrame(frame);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->litSlots, std::vector<int>{4});
    // Slots whose address bytes are both zero are left out, so only the two set above appear.
    ASSERT_EQ(reading->addresses.size(), 2U);
    EXPECT_EQ(reading->addresses[0].slot, 4);
    EXPECT_EQ(reading->addresses[0].address, 300);
    EXPECT_EQ(reading->addresses[1].slot, 169);
    EXPECT_EQ(reading->addresses[1].address, 512);

    // Neither reader takes the other's frame: two bytes are too short for slots, and a slot frame
    // is no first address.
    EXPECT_FALSE(setup::readSlotFrame(std::vector<std::uint8_t>(2, 0)).has_value());
    EXPECT_FALSE(setup::readFirstAddressFrame(frame).has_value());
}

using BlankSetupFrameTest = setup_testing::InterfaceTest;

TEST_F(BlankSetupFrameTest, IsFourZeroPagesThenTheBlankModeOverWhateverTheFrameHeld) {
    // What an earlier tool left in the interface's frame image must not leak
    // into setup frames.
    std::array<std::uint8_t, dmx::kPageSize> leftOver;
    leftOver.fill(0x5A);
    for (int page = 0; page < static_cast<int>(dmx::kPageCount); ++page) {
        ParlecInterfaceTransmitSetPageValue(interface_.handle(), page, leftOver.data());
    }
    // Forgets the page reports just sent, so that the comparison below sees only those of the call
    // under test.
    device_->clearRecords();
    dmx::UniverseBuffer buffer;
    // A nonzero filling, unlike the one in the interface, shows that the caller's buffer is
    // cleared as well.
    buffer.fill(0x77);

    setup::prepareBlankSetupFrame(interface_.handle(), buffer);

    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(setup_testing::calls(*device_), setup_testing::blankOpenSequence());
    const auto image = device_->frameImage();
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(device_->mode(), Mode::Transmit);
    EXPECT_EQ(device_->startCode(), setup::kBlankFrameStartCode);
    EXPECT_EQ(device_->secondModeByte(), 0);
    EXPECT_EQ(device_->frameLength(), 512);
    // Preparing puts nothing on the line; the first frame waits for a start.
    EXPECT_TRUE(device_->frames().empty());
}

}  // namespace
