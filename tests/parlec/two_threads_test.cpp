// Two interfaces driven at once from two threads, each through its own handle:
// each interface gets exactly its own reports, in its thread's order, and a
// transfer that waits on one interface holds up nothing on the other. Runs
// under ThreadSanitizer too, and so links the library and the virtual bus alone.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 300;
constexpr auto kPatience =
    10s;  // only a lock shared by the two handles makes a test wait this long

struct HandleCloser {
    void operator()(ParlecInterface* handle) const { ParlecInterfaceClose(handle); }
};
using Handle = std::unique_ptr<ParlecInterface, HandleCloser>;

// What one thread sends: a channel, a page and a frame start per round, the
// values telling the rounds (and the threads) apart.
void drive(ParlecInterface* handle, std::uint8_t mark) {
    std::array<std::uint8_t, PARLEC_PAGE_SIZE> page{};
    for (int round = 0; round < kRounds; ++round) {
        const auto value = static_cast<std::uint8_t>(round);
        page.fill(mark);
        page[0] = value;
        EXPECT_EQ(ParlecInterfaceTransmitSetChannelValue(handle, mark, value),
                  PARLEC_TRANSFER_DONE);
        EXPECT_EQ(ParlecInterfaceTransmitStartWithPageValue(handle, 1, page.data()),
                  PARLEC_TRANSFER_DONE);
        std::array<std::uint8_t, PARLEC_INFO_REPLY_SIZE> reply{};
        EXPECT_EQ(ParlecInterfaceReceiveGetInfo(handle, reply.data()), PARLEC_TRANSFER_DONE);
    }
}

std::vector<std::uint8_t> channelValuesSent(const sim::VirtualDmxInterface& device,
                                            std::uint8_t mark) {
    std::vector<std::uint8_t> values;
    for (const sim::Bytes& report : device.sentReports()) {
        if (report[0] == PARLEC_COMMAND_REPORT_ID && report[1] == PARLEC_CMD_SET_CHANNEL) {
            EXPECT_EQ(report[2], mark);
            values.push_back(report[4]);
        } else if (report[0] == PARLEC_PAGE_REPORT_ID) {
            EXPECT_EQ(report[3], mark);  // no byte of the other thread's page
        }
    }
    return values;
}

std::shared_ptr<sim::VirtualDmxInterface> plugInterface() {
    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
    sim::Bus::instance().plug(device);
    return device;
}

int repliesRead(const sim::VirtualDmxInterface& device) {
    int replies = 0;
    for (const sim::ReportRecord& record : device.reports()) {
        replies += record.kind == sim::ReportKind::GetFeature &&
                   record.status == sim::ReportStatus::Accepted;
    }
    return replies;
}

class TwoThreadsTest : public ::testing::Test {
protected:
    static sim::Bus& bus() { return sim::Bus::instance(); }

    void SetUp() override {
        ParlecClose();
        bus().reset();
        a_ = plugInterface();
        b_ = plugInterface();
        first_.reset(ParlecInterfaceOpen(bus().pathOf(a_).c_str(), nullptr));
        second_.reset(ParlecInterfaceOpen(bus().pathOf(b_).c_str(), nullptr));
        ASSERT_NE(first_, nullptr);
        ASSERT_NE(second_, nullptr);
    }
    void TearDown() override {
        first_.reset();
        second_.reset();
        ParlecClose();
        bus().reset();
    }

    std::shared_ptr<sim::VirtualDmxInterface> a_;
    std::shared_ptr<sim::VirtualDmxInterface> b_;
    Handle first_;
    Handle second_;
};

TEST_F(TwoThreadsTest, EachInterfaceGetsItsOwnReportsInItsThreadsOrder) {
    std::thread one([this] { drive(first_.get(), 0x11); });
    std::thread two([this] { drive(second_.get(), 0x22); });
    one.join();
    two.join();

    std::vector<std::uint8_t> rounds(kRounds);
    for (int round = 0; round < kRounds; ++round) {
        rounds[static_cast<std::size_t>(round)] = static_cast<std::uint8_t>(round);
    }
    EXPECT_EQ(channelValuesSent(*a_, 0x11), rounds);
    EXPECT_EQ(channelValuesSent(*b_, 0x22), rounds);
    EXPECT_EQ(repliesRead(*a_), kRounds);
    EXPECT_EQ(repliesRead(*b_), kRounds);
}

TEST_F(TwoThreadsTest, ADefaultHandleAndASecondOneRunAtOnce) {
    ParlecInterfaceClose(first_.release());
    ASSERT_EQ(ParlecOpenPath(bus().pathOf(a_).c_str()), PARLEC_OPEN_OK);
    std::thread one([] { drive(ParlecDefaultInterface(), 0x11); });
    std::thread two([this] { drive(second_.get(), 0x22); });
    one.join();
    two.join();
    EXPECT_EQ(channelValuesSent(*a_, 0x11).size(), static_cast<std::size_t>(kRounds));
    EXPECT_EQ(channelValuesSent(*b_, 0x22).size(), static_cast<std::size_t>(kRounds));
}

TEST_F(TwoThreadsTest, ATransferThatWaitsOnOneInterfaceHoldsUpNothingOnTheOther) {
    a_->holdTransfers(true);
    auto held = std::async(std::launch::async,
                           [this] { return ParlecInterfaceTransmitStart(first_.get()); });
    ASSERT_TRUE(a_->waitForHeldTransfers(1, kPatience));

    auto other = std::async(std::launch::async,
                            [this] { return ParlecInterfaceTransmitStart(second_.get()); });
    ASSERT_EQ(other.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(other.get(), PARLEC_TRANSFER_DONE);

    a_->holdTransfers(false);
    EXPECT_EQ(held.get(), PARLEC_TRANSFER_DONE);
}

}  // namespace
