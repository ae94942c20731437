// One handle, two threads receiving at once: one asks for the info reply, the
// other for a page reply, and each gets its own. A receive is a select and a
// read, and the interface answers a read with whatever was selected last, so
// no other select may come between the two. The first read is held until the
// other thread's select was tried, or until that thread waits on the handle:
// a select that could come in between always does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

using namespace std::chrono_literals;

// Only a thread that neither selects nor waits makes a test wait this long.
constexpr auto kPatience = 10s;
constexpr std::int32_t kPage = 1;
constexpr std::size_t kSlots = 512;

struct HandleCloser {
    void operator()(ParlecInterface* handle) const { ParlecInterfaceClose(handle); }
};
using Handle = std::unique_ptr<ParlecInterface, HandleCloser>;

// Whether the thread sleeps in the kernel: it waits on a lock (or a
// condition), where a running or runnable one does not.
bool threadSleeps(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    // "tid (name) S ...": the name may hold spaces and brackets.
    const std::size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        constexpr char kDigits[] = "0123456789ABCDEF";
        text += text.empty() ? "" : " ";
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

sim::DmxInput numberedInput() {
    sim::DmxInput input;
    input.markCode = 0x58;
    input.startCode = 0xCC;
    input.interval = 0x1234;
    input.dmxSlots.resize(kSlots);
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        input.dmxSlots[slot] = static_cast<std::uint8_t>(slot * 7 + 3);
    }
    return input;
}

// One of the two receives: its export, the selector it sends, and the reply
// it must get.
struct Receive {
    const char* name;
    std::uint16_t selector;
    std::function<std::int32_t(ParlecInterface*, std::vector<std::uint8_t>&)> call;
    std::function<std::vector<std::uint8_t>(const sim::DmxInput&)> reply;
};

Receive infoReceive() {
    return {"info", PARLEC_INFO_SELECTOR,
            [](ParlecInterface* handle, std::vector<std::uint8_t>& reply) {
                reply.assign(PARLEC_INFO_REPLY_SIZE, 0);
                return ParlecInterfaceReceiveGetInfo(handle, reply.data());
            },
            [](const sim::DmxInput& input) {
                const auto low = [](unsigned word) { return static_cast<std::uint8_t>(word & 0xFF); };
                const auto high = [](unsigned word) { return static_cast<std::uint8_t>(word >> 8); };
                return std::vector<std::uint8_t>{input.markCode,      input.startCode,
                                                 low(kSlots),         high(kSlots),
                                                 low(input.interval), high(input.interval),
                                                 0,                   0};
            }};
}

Receive pageReceive() {
    return {"page", kPage,
            [](ParlecInterface* handle, std::vector<std::uint8_t>& reply) {
                reply.assign(PARLEC_PAGE_REPLY_SIZE, 0);
                return ParlecInterfaceReceiveGetPageValue(handle, kPage, reply.data());
            },
            [](const sim::DmxInput& input) {
                const auto first = input.dmxSlots.begin() + kPage * PARLEC_PAGE_SIZE;
                return std::vector<std::uint8_t>(first, first + PARLEC_PAGE_REPLY_SIZE);
            }};
}

// Holds the first read on the device until the other thread's select came
// or that thread sleeps on its way to it.
class FirstReadHold {
public:
    void readStarts() {
        std::unique_lock lock(mutex_);
        if (readsSeen_++ > 0) {
            return;
        }
        held_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, kPatience, [this] { return otherStarted_; });
        lock.unlock();
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (!otherSelected_ && !threadSleeps(other_) &&
               std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
    }
    void waitUntilHeld() {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, kPatience, [this] { return held_; }))
            << "the first receive never read";
    }
    // Called on the other thread just before it receives.
    void otherStarts(pid_t thread) {
        std::lock_guard lock(mutex_);
        other_ = thread;
        otherStarted_ = true;
        changed_.notify_all();
    }
    void otherSelected() { otherSelected_ = true; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int readsSeen_ = 0;
    bool held_ = false;
    bool otherStarted_ = false;
    pid_t other_ = 0;
    std::atomic<bool> otherSelected_{false};
};

class OneHandleTwoThreadsTest : public ::testing::TestWithParam<bool> {
protected:
    static sim::Bus& bus() { return sim::Bus::instance(); }

    void SetUp() override {
        bus().reset();
        device_ = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
        device_->setDmxInput(numberedInput());
        bus().plug(device_);
        handle_.reset(ParlecInterfaceOpen(bus().pathOf(device_).c_str(), nullptr));
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override {
        device_->setReadGate(nullptr);
        device_->setReportObserver(nullptr);
        handle_.reset();
        bus().reset();
    }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
    Handle handle_;
};

// true: the info receive reads first, and the page receive tries to come in
// between; false: the other way round.
TEST_P(OneHandleTwoThreadsTest, EachReceiveGetsItsOwnReply) {
    const Receive first = GetParam() ? infoReceive() : pageReceive();
    const Receive second = GetParam() ? pageReceive() : infoReceive();
    FirstReadHold hold;
    device_->setReadGate([&hold] { hold.readStarts(); });
    device_->setReportObserver([&](std::span<const std::uint8_t> report) {
        const bool select = report[0] == PARLEC_COMMAND_REPORT_ID &&
                            report[1] == PARLEC_CMD_RECEIVE_SELECT;
        if (select && (report[2] | (report[3] << 8)) == second.selector) {
            hold.otherSelected();
        }
    });

    std::vector<std::uint8_t> firstReply;
    std::vector<std::uint8_t> secondReply;
    std::int32_t firstResult = PARLEC_TRANSFER_FAILED;
    std::int32_t secondResult = PARLEC_TRANSFER_FAILED;
    std::thread one([&] { firstResult = first.call(handle_.get(), firstReply); });
    hold.waitUntilHeld();
    std::thread two([&] {
        hold.otherStarts(gettid());
        secondResult = second.call(handle_.get(), secondReply);
    });
    one.join();
    two.join();

    const sim::DmxInput input = numberedInput();
    EXPECT_EQ(firstResult, PARLEC_TRANSFER_DONE) << first.name;
    EXPECT_EQ(hex(firstReply), hex(first.reply(input))) << first.name << " got another reply";
    EXPECT_EQ(secondResult, PARLEC_TRANSFER_DONE) << second.name;
    EXPECT_EQ(hex(secondReply), hex(second.reply(input))) << second.name << " got another reply";
}

INSTANTIATE_TEST_SUITE_P(InfoOrPageReadFirst, OneHandleTwoThreadsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "InfoReadFirst" : "PageReadFirst");
                         });

}  // namespace
