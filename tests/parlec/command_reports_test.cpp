// The bytes each transmit export puts on the USB, as the interface receives them.
#include <array>
#include <functional>
#include <numeric>

#include "tests/support/bus_fixture.h"

namespace {

using testing_support::BusTest;
using testing_support::bytesFromHex;
using testing_support::hex;

// Opens one simulated interface through the default handle before each test, so the tests can call
// the exports directly. The interface has to be on the bus before ParlecOpen searches it.
class ReportBytesTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        device_ = plugInterface(sim::kKp30ProductId);
        ASSERT_EQ(ParlecOpen(sim::kVendorId, sim::kKp30ProductId), PARLEC_OPEN_OK);
    }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
};

// One export call and the whole report it must send, as hex text.
struct CommandCase {
    const char* name;
    std::function<int32_t()> call;
    const char* expected;
};

// A command report is 01, the command code, five bytes of arguments and a checksum: the low 8 bits
// of the sum of the seven bytes before it. 16-bit arguments go low byte first. For channel index
// 300 (0x012C) and value 255 that is 01 AB 2C 01 FF 00 00, whose sum 0x1D8 leaves D8.
TEST_F(ReportBytesTest, CommandExportsSendEightByteReportsWithChecksum) {
    // Channel indexes count from 0, so 511 is channel 512; 512 is sent as 00 02 all the same,
    // without a range check. Arguments too wide are cut, not refused: 0x12345 becomes 0x2345 and
    // is sent as 45 23, and -1 becomes FF.
    const CommandCase cases[] = {
        {"stand-by", [] { return ParlecStandBy(); }, "01 55 00 00 00 00 00 56"},
        {"transmit mode 512 slots", [] { return ParlecSetMode(0xA5, 0, 0, 512); },
         "01 A5 00 00 00 02 00 A8"},
        {"set channel 301", [] { return ParlecTransmitSetChannelValue(300, 255); },
         "01 AB 2C 01 FF 00 00 D8"},
        {"start", [] { return ParlecTransmitStart(); }, "01 BA 00 00 00 00 00 BB"},
        {"start with channel 512", [] { return ParlecTransmitStartWithChannelValue(511, 0x12); },
         "01 AC FF 01 12 00 00 BF"},
        {"start with channel 513", [] { return ParlecTransmitStartWithChannelValue(512, 0); },
         "01 AC 00 02 00 00 00 AF"},
        {"any code through set mode", [] { return ParlecSetMode(0xFE, 0x10, 0x20, 0x4030); },
         "01 FE 10 20 30 40 00 9F"},
        // Byte arguments keep their low 8 bits, 16-bit ones bits 0 to 15.
        {"set mode arguments cut to width", [] { return ParlecSetMode(0x1A5, 0x1FF, -1, 0x12345); },
         "01 A5 FF FF 45 23 00 0C"},
        {"channel index cut to 16 bits",
         [] { return ParlecTransmitSetChannelValue(0x1FFFF, 0x1AB); }, "01 AB FF FF AB 00 00 55"},
    };
    for (const CommandCase& c : cases) {
        // Without this the count of one report below would include those of the earlier cases.
        device_->clearRecords();
        EXPECT_EQ(c.call(), 1) << c.name;
        const auto sent = device_->sentReports();
        ASSERT_EQ(sent.size(), 1U) << c.name;
        EXPECT_EQ(hex(sent[0]), c.expected) << c.name;
    }
    for (const sim::ReportRecord& record : device_->reports()) {
        EXPECT_EQ(record.status, sim::ReportStatus::Accepted);
    }
}

struct PageCase {
    const char* name;
    std::function<int32_t(const uint8_t*)> call;
    uint8_t pageByte;
};

// A page report is 02, the page byte and the caller's data. The start variant sets the top bit of
// the page byte, so page 3 gives 0x83, while the set variant sends plain 0x03. The page number is
// cut before use: 0x102 becomes 0x02.
TEST_F(ReportBytesTest, PageExportsSendTheCallersBytesBehindThePageByte) {
    std::array<uint8_t, PARLEC_PAGE_SIZE> page{};
    // Neighbouring bytes differ, so data shifted by one place would not compare equal.
    std::iota(page.begin(), page.end(), uint8_t{1});
    const PageCase cases[] = {
        {"start with page 0",
         [](const uint8_t* p) { return ParlecTransmitStartWithPageValue(0, p); }, 0x80},
        {"start with page 3",
         [](const uint8_t* p) { return ParlecTransmitStartWithPageValue(3, p); }, 0x83},
        {"set page 0", [](const uint8_t* p) { return ParlecTransmitSetPageValue(0, p); }, 0x00},
        {"set page 3", [](const uint8_t* p) { return ParlecTransmitSetPageValue(3, p); }, 0x03},
        {"page number cut to 8 bits",
         [](const uint8_t* p) { return ParlecTransmitSetPageValue(0x102, p); }, 0x02},
    };
    for (const PageCase& c : cases) {
        device_->clearRecords();
        EXPECT_EQ(c.call(page.data()), 1) << c.name;
        const auto sent = device_->sentReports();
        ASSERT_EQ(sent.size(), 1U) << c.name;
        ASSERT_EQ(sent[0].size(), 144U) << c.name;
        EXPECT_EQ(sent[0][0], 2) << c.name;
        EXPECT_EQ(sent[0][1], c.pageByte) << c.name;
        EXPECT_TRUE(std::equal(page.begin(), page.end(), sent[0].begin() + 2)) << c.name;
    }
}

// The first call fills argument bytes with 2C 01 FF. Any of them left over in a shared buffer
// would show up in the stand-by report, whose arguments must all be 0.
TEST_F(ReportBytesTest, EachCallBuildsItsReportAfresh) {
    ParlecTransmitSetChannelValue(300, 255);
    ParlecStandBy();
    const auto sent = device_->sentReports();
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(hex(sent[1]), "01 55 00 00 00 00 00 56");
}

// Of the four start calls only the two between the mode change and the second stand-by give a
// frame. The second of these changes slot 511 alone, so the page sent before it must still be
// there in both frames.
TEST_F(ReportBytesTest, FramesReachTheLineOnlyInTransmitMode) {
    std::array<uint8_t, PARLEC_PAGE_SIZE> page{};
    page[0] = 0x11;
    page[141] = 0x22;
    ParlecTransmitStartWithPageValue(0, page.data());  // stand-by: nothing goes out
    ParlecSetMode(0xA5, 0, 0, 512);
    ParlecTransmitStartWithPageValue(0, page.data());
    ParlecTransmitStartWithChannelValue(511, 0x33);
    ParlecStandBy();
    ParlecTransmitStart();

    const auto frames = device_->frames();
    ASSERT_EQ(frames.size(), 2U);
    for (const sim::FrameRecord& frame : frames) {
        EXPECT_EQ(frame.startCode, 0);
        ASSERT_EQ(frame.dmxSlots.size(), 512U);
        EXPECT_EQ(frame.dmxSlots[0], 0x11);
        EXPECT_EQ(frame.dmxSlots[141], 0x22);
    }
    EXPECT_EQ(frames[0].dmxSlots[511], 0);
    EXPECT_EQ(frames[1].dmxSlots[511], 0x33);
}

// Different hidapi backends report a done transfer with different byte counts;
// only -1 means failure.
TEST_F(ReportBytesTest, AnyByteCountButMinusOneIsSuccess) {
    std::array<uint8_t, PARLEC_PAGE_SIZE> page{};
    std::array<uint8_t, PARLEC_INFO_REPLY_SIZE> reply{};
    // None, too few and too many: 9 and 145 are one more than the 8 bytes of a command report and
    // the 144 of a page report.
    for (int count : {0, 7, 9, 145}) {
        device_->setDoneByteCount(count);
        EXPECT_EQ(ParlecStandBy(), 1) << count;
        EXPECT_EQ(ParlecTransmitSetPageValue(1, page.data()), 1) << count;
        EXPECT_EQ(ParlecReceiveGetInfo(reply.data()), 1) << count;
    }
    device_->setDoneByteCount(-1);
    EXPECT_EQ(ParlecStandBy(), 0);
}

// A failed transfer must not close the device: once transfers work again, the next call succeeds
// without another ParlecOpen.
TEST_F(ReportBytesTest, FailedTransferReturnsZeroAndTheDeviceStaysOpen) {
    device_->setTransfersFail(true);
    EXPECT_EQ(ParlecTransmitStart(), 0);
    EXPECT_EQ(ParlecSetMode(0xA5, 0, 0, 512), 0);
    device_->setTransfersFail(false);
    EXPECT_EQ(ParlecTransmitStart(), 1);
    EXPECT_EQ(device_->openHandles(), 1);
}

// The handle was opened before the unplugging, so these are failures of the transfers, both
// sending and receiving, and not of the search.
TEST_F(ReportBytesTest, UnpluggedDeviceMakesEveryTransferFail) {
    bus().unplug(device_);
    std::array<uint8_t, PARLEC_PAGE_REPLY_SIZE> buffer{};
    EXPECT_EQ(ParlecTransmitStart(), 0);
    EXPECT_EQ(ParlecTransmitStartWithPageValue(0, buffer.data()), 0);
    EXPECT_EQ(ParlecReceiveGetPageValue(0, buffer.data()), 0);
}

TEST_F(ReportBytesTest, CloseSendsStandByThenClosesEvenWhenTheSendFails) {
    device_->setTransfersFail(true);
    ParlecClose();
    EXPECT_EQ(device_->openHandles(), 0);
    // reports() lists the failed attempt too, which shows that the stand-by was tried before the
    // device was closed.
    const auto reports = device_->reports();
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(hex(reports[0].bytes), "01 55 00 00 00 00 00 56");
    EXPECT_EQ(reports[0].status, sim::ReportStatus::Failed);
}

}  // namespace
