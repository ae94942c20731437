// The reports parlec.dll sends with HidD_SetFeature and reads with
// HidD_GetFeature, as the interface receives them and as they reach the line.
#include <array>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "tests/windows/windows_bus_fixture.h"

namespace {

using windows_testing::hex;

// Each test starts with one KP-30 plugged and opened through the exports that take no handle.
// Opening sends no report, so the device's record holds only what the test itself causes.
class ReportsTest : public windows_testing::FakeBusTest {
protected:
    void SetUp() override {
        FakeBusTest::SetUp();
        device_ = plugInterface(sim::kKp30ProductId);
        // A fatal failure here keeps GoogleTest from running the test body, which would otherwise
        // work on an interface that never opened.
        ASSERT_EQ(ParlecOpen(sim::kVendorId, sim::kKp30ProductId), PARLEC_OPEN_OK);
    }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
};

struct CommandCase {
    const char* name;
    std::function<int32_t()> call;
    const char* expected;
};

// Each report is 01, the command, five argument bytes and a checksum, the low byte of the sum of
// the seven before it. Values of two bytes go low byte first. Channel 301 is index 300 = 0x012C,
// sent as 2C 01, and 01 + AB + 2C + 01 + FF = 0x1D8 leaves D8. In the last row 0x1A5 is cut to A5,
// 0x1FF and -1 to FF, and 0x12345 to 0x2345, sent as 45 23.
TEST_F(ReportsTest, CommandExportsSendEightByteReportsWithChecksum) {
    const CommandCase cases[] = {
        {"stand-by", [] { return ParlecStandBy(); }, "01 55 00 00 00 00 00 56"},
        {"transmit mode 512 slots", [] { return ParlecSetMode(0xA5, 0, 0, 512); },
         "01 A5 00 00 00 02 00 A8"},
        {"set channel 301", [] { return ParlecTransmitSetChannelValue(300, 255); },
         "01 AB 2C 01 FF 00 00 D8"},
        {"start", [] { return ParlecTransmitStart(); }, "01 BA 00 00 00 00 00 BB"},
        {"start with channel 512", [] { return ParlecTransmitStartWithChannelValue(511, 0x12); },
         "01 AC FF 01 12 00 00 BF"},
        {"arguments cut to width", [] { return ParlecSetMode(0x1A5, 0x1FF, -1, 0x12345); },
         "01 A5 FF FF 45 23 00 0C"},
    };
    for (const CommandCase& c : cases) {
        // Drops the reports of the rows before, so exactly one report is expected per call.
        device_->clearRecords();
        EXPECT_EQ(c.call(), PARLEC_TRANSFER_DONE) << c.name;
        EXPECT_EQ(windows_testing::hexEach(device_->sentReports()),
                  std::vector<std::string>{c.expected})
            << c.name;
    }
}

TEST_F(ReportsTest, PagesAndStartsPutTheFrameOnTheLine) {
    std::array<uint8_t, PARLEC_PAGE_SIZE> page{};
    // The bytes count up from 1, so index n holds n + 1 and a page shifted by one slot would show.
    std::iota(page.begin(), page.end(), uint8_t{1});
    ParlecSetMode(0xA5, 0, 0, 512);
    EXPECT_EQ(ParlecTransmitSetPageValue(3, page.data()), PARLEC_TRANSFER_DONE);
    EXPECT_EQ(ParlecTransmitStartWithPageValue(0, page.data()), PARLEC_TRANSFER_DONE);

    const auto sent = device_->sentReports();
    ASSERT_EQ(sent.size(), 3U);
    ASSERT_EQ(sent[2].size(), std::size_t{PARLEC_PAGE_REPORT_SIZE});
    // sent[0] is the mode report. The byte after the leading 01 is the page: 03 for page 3 merely
    // stored, and 80 for page 0 with the top bit set, which starts the frame.
    EXPECT_EQ(sent[1][1], 0x03);
    EXPECT_EQ(sent[2][1], 0x80);
    EXPECT_TRUE(std::equal(page.begin(), page.end(), sent[2].begin() + 2));
    const auto frames = device_->frames();
    // Two pages were sent but only one frame goes out, because storing a page does not start one.
    ASSERT_EQ(frames.size(), 1U);
    ASSERT_EQ(frames[0].dmxSlots.size(), 512U);
    EXPECT_EQ(frames[0].dmxSlots[0], 1);
    EXPECT_EQ(frames[0].dmxSlots[141], 142);
    // The first slot of page 3 comes from the earlier call: the interface kept that page until the
    // start.
    EXPECT_EQ(frames[0].dmxSlots[3 * PARLEC_PAGE_SIZE], 1);
}

TEST_F(ReportsTest, ReceiveSelectsThenReadsTheReply) {
    device_->setDmxInput({12, 0, 25, {0x10, 0x20, 0x30}});
    ParlecSetMode(PARLEC_CMD_RECEIVE_SELECT, 0, 0, 0);
    std::array<uint8_t, PARLEC_PAGE_REPLY_SIZE> reply{};
    ASSERT_EQ(ParlecReceiveGetPageValue(0, reply.data()), PARLEC_TRANSFER_DONE);
    EXPECT_EQ(reply[0], 0x10);  // the reply carries slots from its first byte on
    EXPECT_EQ(reply[2], 0x30);
    const auto records = device_->reports();
    // Looked at from the end, since ParlecSetMode has put a report of its own before these two.
    ASSERT_GE(records.size(), 2U);
    EXPECT_EQ(records[records.size() - 2].kind, sim::ReportKind::SetFeature);
    EXPECT_EQ(hex(records[records.size() - 2].bytes), "01 AA 00 00 00 00 00 AB");
    EXPECT_EQ(records.back().kind, sim::ReportKind::GetFeature);
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), records.back().bytes.begin()));

    // Now the reply can't be read, and the export has to report that as a failed transfer.
    device_->setReadsFail(true);
    EXPECT_EQ(ParlecReceiveGetPageValue(0, reply.data()), PARLEC_TRANSFER_FAILED);
}

TEST_F(ReportsTest, AFailedSelectLeavesTheBufferUntouched) {
    device_->setTransfersFail(true);
    std::array<uint8_t, PARLEC_INFO_REPLY_SIZE> reply{};
    // Filled with a value that is not zero, so that even clearing the buffer would be noticed.
    reply.fill(0xEE);
    EXPECT_EQ(ParlecReceiveGetInfo(reply.data()), PARLEC_TRANSFER_FAILED);
    for (const uint8_t byte : reply) {
        EXPECT_EQ(byte, 0xEE);
    }
    device_->setTransfersFail(false);
    device_->setDmxInput({12, 0, 25, {0x10, 0x20, 0x30}});
    EXPECT_EQ(ParlecReceiveGetInfo(reply.data()), PARLEC_TRANSFER_DONE);
    // The input set above shows in the reply: 12 as 0C, its three slots as 03, and 25 as 19.
    EXPECT_EQ(hex({reply.begin(), reply.end()}), "0C 00 03 00 19 00 00 00");
}

TEST_F(ReportsTest, AnUnpluggedInterfaceFailsEveryTransferUntilSearchedAgain) {
    bus().unplug(device_);
    EXPECT_EQ(ParlecTransmitStart(), PARLEC_TRANSFER_FAILED);
    bus().replug(device_);
    // Plugged in again it has a new path; the old handle stays dead.
    EXPECT_EQ(ParlecTransmitStart(), PARLEC_TRANSFER_FAILED);
    // Opening again needs no ParlecClose first, even with the dead handle still held.
    ASSERT_EQ(ParlecOpen(sim::kVendorId, sim::kKp30ProductId), PARLEC_OPEN_OK);
    EXPECT_EQ(ParlecTransmitStart(), PARLEC_TRANSFER_DONE);
}

TEST_F(ReportsTest, CloseSendsStandByAndLaterTransfersFail) {
    ParlecClose();
    EXPECT_EQ(windows_testing::hexEach(device_->sentReports()),
              std::vector<std::string>{"01 55 00 00 00 00 00 56"});
    EXPECT_EQ(ParlecTransmitStart(), PARLEC_TRANSFER_FAILED);
    // Still only the stand-by: the failed start never reached the device.
    EXPECT_EQ(device_->sentReports().size(), 1U);
}

}  // namespace
