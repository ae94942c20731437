// ostrum-ola-bridge end to end: a real olad of the test's own, another program
// on it through OLA's client, the bridge on its own thread, and the virtual
// interface's line and input.
#include "olabridge/ola_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "olabridge/interface_link.h"
#include "olabridge/polled_interface_watch.h"
#include "parlec/parlec.h"
#include "sim/virtual_interface_watch.h"
#include "tests/olabridge/ola_test_client.h"
#include "tests/olabridge/olad_process.h"
#include "tests/support/bus_fixture.h"

namespace {

using namespace std::chrono_literals;
using sim::VirtualDmxInterface;
using testing_support::OladProcess;
using testing_support::OlaTestClient;

// Generous: the tests share a loaded two-core machine. None of them waits
// this long unless something is broken.
constexpr auto kPatience = 60s;
constexpr auto kPollPeriod = 5ms;
constexpr unsigned kOutputUniverse = 1;
constexpr unsigned kInputUniverse = 2;
constexpr std::size_t kChannels = 512;

bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    return true;
}

// A universe of 512 channels, every one of them set, from one level.
std::vector<std::uint8_t> universeAt(std::uint8_t level) {
    std::vector<std::uint8_t> values(kChannels);
    for (std::size_t channel = 0; channel < kChannels; ++channel) {
        values[channel] = static_cast<std::uint8_t>(level + channel);
    }
    return values;
}

// The bridge on its own thread, with what it says kept for the test.
class RunningBridge {
public:
    RunningBridge(olabridge::BridgeSettings settings, dmx::InterfaceWatch& watch,
                  dmx::DrivenInterface& interface, dmx::InterfaceIdentity identity)
        : bridge_(settings, watch, interface, std::move(identity),
                  [this](const std::string& line) { keep(line); }) {}

    ~RunningBridge() { stop(); }

    bool start() {
        if (!bridge_.connectToOlad()) {
            return false;
        }
        thread_ = std::thread([this] {
            bridge_.run();
            finished_ = true;
        });
        return true;
    }

    // The loop may not be running yet: ask until it has ended.
    void stop() {
        if (!thread_.joinable()) {
            return;
        }
        while (!finished_) {
            bridge_.requestStop();
            std::this_thread::sleep_for(kPollPeriod);
        }
        thread_.join();
    }

    bool said(const std::string& words) const {
        std::lock_guard lock(mutex_);
        for (const auto& line : lines_) {
            if (line.find(words) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::string transcript() const {
        std::lock_guard lock(mutex_);
        std::string text;
        for (const auto& line : lines_) {
            text += line + '\n';
        }
        return text;
    }

private:
    void keep(const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    }

    olabridge::OlaBridge bridge_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class OlaBridgeTest : public testing_support::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        std::signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(olad_.start()) << "olad did not start; see " << olad_.folder() / "olad.log";
        EXPECT_TRUE(olad_.unknownPluginFiles().empty())
            << "olad ran a plugin the test did not disable: " << olad_.unknownPluginFiles().front();
        device_ = plugInterface(sim::kKp30ProductId);
        watch_ = std::make_unique<sim::VirtualInterfaceWatch>();
        const auto present = watch_->present();
        ASSERT_EQ(present.size(), 1U);
        identity_ = present.front();
        ASSERT_TRUE(interface_.open(identity_.path).opened());
        client_ = std::make_unique<OlaTestClient>(olad_.rpcPort());
    }

    void TearDown() override {
        bridge_.reset();
        watch_.reset();
        client_.reset();
        olad_.stop();
        BusTest::TearDown();
    }

    void startBridge(std::optional<unsigned> output, std::optional<unsigned> input) {
        olabridge::BridgeSettings settings;
        settings.outputUniverse = output;
        settings.inputUniverse = input;
        settings.oladPort = olad_.rpcPort();
        bridge_ = std::make_unique<RunningBridge>(settings, *watch_, interface_, identity_);
        ASSERT_TRUE(bridge_->start());
    }

    bool lineShows(const std::vector<std::uint8_t>& values) const {
        const auto frame = device_->lastFrame();
        return frame.has_value() && frame->startCode == dmx::kNullStartCode &&
               frame->dmxSlots == values;
    }

    // Sends until it is taken: the bridge may not have registered yet.
    void sendUntilOnLine(const std::vector<std::uint8_t>& values) {
        EXPECT_TRUE(eventually([&] {
            return client_->send(kOutputUniverse, values) && lineShows(values);
        })) << bridge_->transcript();
    }

    OladProcess olad_;
    std::unique_ptr<sim::VirtualInterfaceWatch> watch_;
    std::shared_ptr<VirtualDmxInterface> device_;
    dmx::InterfaceIdentity identity_;
    std::unique_ptr<OlaTestClient> client_;
    std::unique_ptr<RunningBridge> bridge_;
};

TEST_F(OlaBridgeTest, EveryChangeOfTheUniverseReachesTheLineInOrderAndStandByEndsIt) {
    startBridge(kOutputUniverse, std::nullopt);
    sendUntilOnLine(universeAt(0));
    device_->clearFrames();

    constexpr int kChanges = 200;
    for (int level = 1; level <= kChanges; ++level) {
        ASSERT_TRUE(client_->send(kOutputUniverse, universeAt(static_cast<std::uint8_t>(level))));
    }
    const auto last = universeAt(kChanges);
    ASSERT_TRUE(eventually([&] { return lineShows(last); })) << bridge_->transcript();

    // Each frame is a whole universe as one change left it, never older than
    // the frame before it; the last change is on the line.
    const auto frames = device_->frames();
    ASSERT_FALSE(frames.empty());
    int previous = 0;
    for (const auto& frame : frames) {
        ASSERT_EQ(frame.startCode, dmx::kNullStartCode);
        ASSERT_EQ(frame.dmxSlots.size(), kChannels);
        const int level = frame.dmxSlots[0];
        EXPECT_EQ(frame.dmxSlots, universeAt(static_cast<std::uint8_t>(level)));
        EXPECT_GE(level, previous);
        previous = level;
    }
    EXPECT_EQ(frames.back().dmxSlots, last);

    // With nothing changing, the interface keeps sending the last values.
    const auto before = device_->framesPutOnLine();
    ASSERT_TRUE(eventually([&] { return device_->framesPutOnLine() >= before + 5; }));
    EXPECT_TRUE(lineShows(last));

    bridge_->stop();
    EXPECT_EQ(device_->mode(), VirtualDmxInterface::Mode::StandBy);
}

TEST_F(OlaBridgeTest, WhatTheInterfaceReceivesAppearsInTheInputUniverseBesideTheOutput) {
    startBridge(kOutputUniverse, kInputUniverse);
    sim::DmxInput input;
    input.dmxSlots = universeAt(7);
    device_->setDmxInput(input);
    ASSERT_TRUE(eventually([&] { return client_->fetch(kInputUniverse) == input.dmxSlots; }))
        << bridge_->transcript();

    input.dmxSlots = testing_support::receivedSlots(24, {{1, 255}, {24, 9}});
    device_->setDmxInput(input);
    ASSERT_TRUE(eventually([&] { return client_->fetch(kInputUniverse) == input.dmxSlots; }))
        << bridge_->transcript();

    // The output goes on between the reads of the input.
    sendUntilOnLine(universeAt(40));
    bridge_->stop();
    EXPECT_EQ(device_->mode(), VirtualDmxInterface::Mode::StandBy);
}

TEST_F(OlaBridgeTest, InputFramesThatDidNotChangeAreNotPublishedAgain) {
    olabridge::InterfaceLink link(interface_);
    sim::DmxInput input;
    input.dmxSlots = universeAt(3);
    device_->setDmxInput(input);
    const auto first = link.pollInput();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, input.dmxSlots);
    EXPECT_FALSE(link.pollInput().has_value());
    input.dmxSlots[511] = 0;
    device_->setDmxInput(input);
    EXPECT_EQ(link.pollInput(), input.dmxSlots);
    link.forgetReceived();
    EXPECT_EQ(link.pollInput(), input.dmxSlots);
}

TEST_F(OlaBridgeTest, OladStoppedPutsTheInterfaceIntoStandByUntilItIsBack) {
    startBridge(kOutputUniverse, std::nullopt);
    sendUntilOnLine(universeAt(10));

    olad_.stop();
    ASSERT_TRUE(eventually([&] { return bridge_->said("olad went away"); }))
        << bridge_->transcript();
    EXPECT_EQ(device_->mode(), VirtualDmxInterface::Mode::StandBy);

    ASSERT_TRUE(olad_.start());
    ASSERT_TRUE(eventually([&] { return bridge_->said("connected to olad again"); }))
        << bridge_->transcript();
    sendUntilOnLine(universeAt(20));
    bridge_->stop();
    EXPECT_EQ(device_->mode(), VirtualDmxInterface::Mode::StandBy);
}

TEST_F(OlaBridgeTest, AnInterfacePulledAndPluggedAgainGoesOnWithTheCurrentUniverse) {
    startBridge(kOutputUniverse, std::nullopt);
    const auto values = universeAt(30);
    sendUntilOnLine(values);

    bus().unplug(device_);
    ASSERT_TRUE(eventually([&] { return bridge_->said("unplugged"); })) << bridge_->transcript();
    // Plugged in again it comes back under a new path, as it came from power:
    // in stand-by, its frame image blank.
    bus().replug(device_);
    ASSERT_TRUE(eventually([&] { return bridge_->said("the interface is back"); }))
        << bridge_->transcript();
    EXPECT_TRUE(eventually([&] { return lineShows(values); })) << bridge_->transcript();

    sendUntilOnLine(universeAt(31));
    bridge_->stop();
    EXPECT_EQ(device_->mode(), VirtualDmxInterface::Mode::StandBy);
}

// The watch the bridge falls back on where udev cannot be reached.
using PolledInterfaceWatchTest = testing_support::BusTest;

TEST_F(PolledInterfaceWatchTest, TellsOfAnInterfacePulledAndPluggedAgain) {
    const auto device = plugInterface(sim::kKp30ProductId);
    olabridge::PolledInterfaceWatch watch;
    const auto before = watch.present();
    ASSERT_EQ(before.size(), 1U);
    EXPECT_TRUE(watch.takeEvents().empty());

    bus().replug(device);
    const auto events = watch.takeEvents();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, dmx::InterfaceEventKind::Removed);
    EXPECT_EQ(events[0].identity.path, before[0].path);
    EXPECT_EQ(events[1].kind, dmx::InterfaceEventKind::Arrived);
    EXPECT_NE(events[1].identity.path, before[0].path);
    EXPECT_TRUE(events[1].identity.sameInterfaceAs(before[0]));
    EXPECT_TRUE(watch.takeEvents().empty());
}

}  // namespace
