// The receive exports: a receive-select command, then a read into the caller's buffer.
#include <array>

#include "tests/support/bus_fixture.h"

namespace {

using testing_support::BusTest;
using testing_support::hex;

// Differs from 0 and from the report numbers 1 and 2, so a single byte written by the library
// shows up.
constexpr uint8_t kUntouched = 0xEE;

template <std::size_t N>
std::array<uint8_t, N> untouchedBuffer() {
    std::array<uint8_t, N> buffer;
    buffer.fill(kUntouched);
    return buffer;
}

class ReceiveTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        // Plugged before the open, which looks for an interface already on the bus.
        device_ = plugInterface(sim::kClassicProductId);
        ASSERT_EQ(ParlecOpen(sim::kVendorId, sim::kClassicProductId),
                  PARLEC_OPEN_OK);
        sim::DmxInput input;
        input.markCode = 0x58;
        input.startCode = 0xCC;
        input.interval = 0xFFFF;
        input.dmxSlots.resize(512);
        for (std::size_t i = 0; i < input.dmxSlots.size(); ++i) {
            // The cast keeps the product modulo 256. Neighbouring slots differ and so do the page
            // starts: slot 284 holds 1988 mod 256 = 196, while slot 142 holds 226, so a reply from
            // the wrong page is noticed.
            input.dmxSlots[i] = static_cast<uint8_t>(i * 7);
        }
        device_->setDmxInput(input);
        input_ = input;
    }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
    sim::DmxInput input_;
};

TEST_F(ReceiveTest, InfoSelectsWithFfffThenReadsEightBytesAsReportOne) {
    std::array<uint8_t, 8> reply{};
    EXPECT_EQ(ParlecReceiveGetInfo(reply.data()), 1);

    const auto records = device_->reports();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].kind, sim::ReportKind::SetFeature);
    // The last byte is the low byte of the sum of the seven before it: 01 + AA + FF + FF = 2A9,
    // which leaves A9.
    EXPECT_EQ(hex(records[0].bytes), "01 AA FF FF 00 00 00 A9");
    EXPECT_EQ(records[1].kind, sim::ReportKind::GetFeature);
    EXPECT_EQ(records[1].bytes.size(), 8U);
    // mark code, start code, length 512 and interval 65535, low byte first
    EXPECT_EQ(hex({reply.begin(), reply.end()}), "58 CC 00 02 FF FF 00 00");
}

TEST_F(ReceiveTest, PageSelectsThePageThenReads144BytesAsReportTwo) {
    std::array<uint8_t, 144> reply{};
    EXPECT_EQ(ParlecReceiveGetPageValue(2, reply.data()), 1);

    const auto records = device_->reports();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(hex(records[0].bytes), "01 AA 02 00 00 00 00 AD");
    EXPECT_EQ(records[1].bytes.size(), 144U);
    // Page 2 starts at slot 2 * 142 = 284, yet the reply carries 144 slots, so its last byte is
    // slot 284 + 143 = 427. Byte zero holds slot data here, the reply having replaced the report
    // number that was put there for the read.
    EXPECT_EQ(reply[0], input_.dmxSlots[284]);
    EXPECT_EQ(reply[143], input_.dmxSlots[427]);
}

TEST_F(ReceiveTest, EightChannelsUseTheChannelIndexAsSixteenBitSelector) {
    std::array<uint8_t, 8> reply{};
    // The selector keeps the low 16 bits of the index: 0x11234 becomes 0x1234 and travels low byte
    // first, as 34 12.
    EXPECT_EQ(ParlecReceiveGet8ChannelValue(0x11234, reply.data()), 1);
    const auto records = device_->reports();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(hex(records[0].bytes), "01 AA 34 12 00 00 00 F1");
    EXPECT_EQ(records[1].bytes.size(), 8U);
    EXPECT_EQ(records[1].bytes[0], 0);  // 0x1234 lies beyond the 512 received slots
}

TEST_F(ReceiveTest, ReportNumberIsWrittenIntoByteZeroBeforeTheRead) {
    // Only the reads fail, so the select goes through and the buffer keeps what was written into
    // it ahead of the read. A successful reply would cover that byte.
    device_->setReadsFail(true);
    auto page = untouchedBuffer<144>();
    auto info = untouchedBuffer<8>();

    EXPECT_EQ(ParlecReceiveGetPageValue(0, page.data()), 0);
    EXPECT_EQ(ParlecReceiveGetInfo(info.data()), 0);

    EXPECT_EQ(page[0], 2);
    EXPECT_EQ(info[0], 1);
    const auto records = device_->reports();
    // Failed reads are recorded too: the selects stand at 0 and 2, the reads at 1 and 3.
    ASSERT_EQ(records.size(), 4U);
    EXPECT_EQ(records[1].bytes[0], 2);
    EXPECT_EQ(records[3].bytes[0], 1);
}

TEST_F(ReceiveTest, FailedSelectLeavesTheBufferUntouchedAndReadsNothing) {
    // Here the select itself fails, so the export must return before it writes the report number
    // or tries the read.
    device_->setTransfersFail(true);
    auto page = untouchedBuffer<144>();
    auto info = untouchedBuffer<8>();
    auto channels = untouchedBuffer<8>();

    EXPECT_EQ(ParlecReceiveGetPageValue(0, page.data()), 0);
    EXPECT_EQ(ParlecReceiveGetInfo(info.data()), 0);
    EXPECT_EQ(ParlecReceiveGet8ChannelValue(5, channels.data()), 0);

    EXPECT_EQ(page, untouchedBuffer<144>());
    EXPECT_EQ(info, untouchedBuffer<8>());
    EXPECT_EQ(channels, untouchedBuffer<8>());
    // A GetFeature record would mean that a read was tried although its select had failed.
    for (const sim::ReportRecord& record : device_->reports()) {
        EXPECT_EQ(record.kind, sim::ReportKind::SetFeature);
    }
}

}  // namespace
