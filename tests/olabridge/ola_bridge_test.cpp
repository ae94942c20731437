// ostrum-ola-bridge end to end: a real olad of the test's own, another program
// on it through OLA's client, the bridge on its own thread, and the virtual
// interface's line and input.
#include "olabridge/ola_bridge.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "olabridge/interface_link.h"
#include "olabridge/polled_interface_watch.h"
#include "tests/olabridge/bridge_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using sim::VirtualDmxInterface;
using namespace testing_support;

TEST_F(OlaBridgeTest, EveryFrameOfABurstIsAWholeUniverseInOrderEndingWithTheLastAndStandByEndsIt) {
    startBridge(kOutputUniverse, std::nullopt);
    sendUntilOnLine(universeAt(0));
    device_->clearFrames();

    constexpr int kChanges = 200;
    for (int level = 1; level <= kChanges; ++level) {
        ASSERT_TRUE(client_->send(kOutputUniverse, universeAt(static_cast<std::uint8_t>(level))));
    }
    const auto last = universeAt(kChanges);
    ASSERT_TRUE(within(kOladAnswer, [&] { return lineShows(last); }))
        << "the burst's last change did not reach the line\n"
        << bridge_->transcript();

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

    // With nothing changing, the interface keeps sending the last values.
    const auto before = device_->framesPutOnLine();
    EXPECT_TRUE(within(kEventLoopTurn, [&] { return device_->framesPutOnLine() >= before + 5; }))
        << "the line was not refreshed while nothing changed";
    EXPECT_TRUE(lineShows(last));

    bridge_->stop();
    EXPECT_EQ(device_->mode(), VirtualDmxInterface::Mode::StandBy);
}

// Between two frames of the bridge's clock, whatever olad hands over starts
// no frame; the next frame carries the newest universe alone.
TEST_F(OlaBridgeTest, OneFrameStartsPerFramePeriodCarryingTheNewestUniverse) {
    startSteppedBridge(kOutputUniverse, std::nullopt);
    ASSERT_TRUE(within(kOladAnswer,
                       [&] {
                           return client_->send(kOutputUniverse, universeAt(0)) &&
                                  stepUntilOnLine(universeAt(0));
                       }))
        << "the first universe did not reach the line\n"
        << bridge_->transcript();
    device_->clearFrames();
    const auto before = device_->framesPutOnLine();

    constexpr int kChanges = 50;
    for (int level = 1; level <= kChanges; ++level) {
        ASSERT_TRUE(client_->send(kOutputUniverse, universeAt(static_cast<std::uint8_t>(level))));
    }
    const auto last = universeAt(kChanges);
    // olad holds the last change once it has passed it on to its listeners.
    ASSERT_TRUE(within(kOladAnswer, [&] { return client_->fetch(kOutputUniverse) == last; }))
        << "olad did not take the changes";
    EXPECT_EQ(device_->framesPutOnLine(), before) << "a change started a frame of its own";

    ASSERT_TRUE(stepOneFrame()) << "the frame clock's step put no frame on the line";
    const auto frames = device_->frames();
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].dmxSlots, last) << "the frame did not carry the newest universe";
    EXPECT_EQ(device_->framesPutOnLine(), before + 1);
}

TEST_F(OlaBridgeTest, WhatTheInterfaceReceivesAppearsInTheInputUniverseBesideTheOutput) {
    startBridge(kOutputUniverse, kInputUniverse);
    sim::DmxInput input;
    input.dmxSlots = universeAt(7);
    device_->setDmxInput(input);
    ASSERT_TRUE(
        within(kOladAnswer, [&] { return client_->fetch(kInputUniverse) == input.dmxSlots; }))
        << "what the interface received is not in the input universe\n"
        << bridge_->transcript();

    input.dmxSlots = testing_support::receivedSlots(24, {{1, 255}, {24, 9}});
    device_->setDmxInput(input);
    ASSERT_TRUE(
        within(kOladAnswer, [&] { return client_->fetch(kInputUniverse) == input.dmxSlots; }))
        << "a shorter frame received is not in the input universe\n"
        << bridge_->transcript();

    // The output goes on between the reads of the input.
    sendUntilOnLine(universeAt(40));
    bridge_->stop();
    EXPECT_EQ(device_->mode(), VirtualDmxInterface::Mode::StandBy);
}

// What the link reads is what the interface received, in a universe's worth
// of channel levels; anything else is no universe.
TEST_F(OlaBridgeTest, TheLinkReadsChannelLevelsOnlyAndAtMostAUniverse) {
    struct Case {
        const char* what;
        std::uint8_t startCode;
        std::vector<std::uint8_t> slots;
        std::optional<std::vector<std::uint8_t>> read;
    };
    const std::vector<std::uint8_t> whole = universeAt(3);
    std::vector<std::uint8_t> longer = whole;
    longer.resize(kChannels + 1, 9);
    const std::vector<Case> cases{
        {"a whole universe", dmx::kNullStartCode, whole, whole},
        {"three channels", dmx::kNullStartCode, {1, 2, 3}, std::vector<std::uint8_t>{1, 2, 3}},
        {"more slots than a universe", dmx::kNullStartCode, longer, whole},
        {"another start code", 0xCC, whole, std::nullopt},
        {"nothing received", dmx::kNullStartCode, {}, std::nullopt},
    };
    olabridge::InterfaceLink link(interface_);
    for (const Case& c : cases) {
        sim::DmxInput input;
        input.startCode = c.startCode;
        input.dmxSlots = c.slots;
        device_->setDmxInput(input);
        EXPECT_EQ(link.pollInput(), c.read) << c.what;
        EXPECT_FALSE(link.failed()) << c.what;
    }
}

TEST_F(OlaBridgeTest, OladStoppedPutsTheInterfaceIntoStandByUntilItIsBack) {
    startBridge(kOutputUniverse, std::nullopt);
    sendUntilOnLine(universeAt(10));

    olad_.stop();
    ASSERT_TRUE(within(kEventLoopTurn, [&] { return bridge_->said("olad went away"); }))
        << "the bridge did not notice olad going\n"
        << bridge_->transcript();
    EXPECT_EQ(device_->mode(), VirtualDmxInterface::Mode::StandBy);

    ASSERT_TRUE(olad_.start());
    ASSERT_TRUE(within(kOladAgain, [&] { return bridge_->said("connected to olad again"); }))
        << "the bridge did not connect to the olad that came back\n"
        << bridge_->transcript();
    sendUntilOnLine(universeAt(20));
    bridge_->stop();
    EXPECT_EQ(device_->mode(), VirtualDmxInterface::Mode::StandBy);
}

// Plugged in again, the interface comes back under a new path, as it came
// from power: in stand-by, its frame image blank. The frame after its return
// carries the universe again, and so does every frame after it.
TEST_F(OlaBridgeTest, AnInterfacePulledAndPluggedAgainGoesOnWithTheCurrentUniverse) {
    startSteppedBridge(kOutputUniverse, std::nullopt);
    const auto values = universeAt(30);
    ASSERT_TRUE(
        within(kOladAnswer,
               [&] { return client_->send(kOutputUniverse, values) && stepUntilOnLine(values); }))
        << "the universe did not reach the line\n"
        << bridge_->transcript();

    bus().unplug(device_);
    ASSERT_TRUE(within(kEventLoopTurn, [&] { return bridge_->said("unplugged"); }))
        << "the bridge did not notice the interface going\n"
        << bridge_->transcript();
    bus().replug(device_);
    ASSERT_TRUE(within(kEventLoopTurn, [&] { return bridge_->said("the interface is back"); }))
        << "the bridge did not take the interface back\n"
        << bridge_->transcript();
    // Only what the line carries from now on counts.
    device_->clearFrames();
    constexpr int kFramesAfterReturn = 3;
    for (int frame = 0; frame < kFramesAfterReturn; ++frame) {
        ASSERT_TRUE(stepOneFrame()) << "frame " << frame << " after the return did not go out\n"
                                    << bridge_->transcript();
    }
    const auto frames = device_->frames();
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFramesAfterReturn));
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.dmxSlots, values) << "a frame after the return lost the universe";
    }

    const auto next = universeAt(31);
    ASSERT_TRUE(within(
        kOladAnswer, [&] { return client_->send(kOutputUniverse, next) && stepUntilOnLine(next); }))
        << "a change after the return did not reach the line\n"
        << bridge_->transcript();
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
    // What was plugged in before the watch began is listed by present and is not reported as an
    // arrival.
    EXPECT_TRUE(watch.takeEvents().empty());

    // Unplugging and plugging fall between two polls, and the new path still makes them two
    // events, removal first.
    bus().replug(device);
    const auto events = watch.takeEvents();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, dmx::InterfaceEventKind::Removed);
    EXPECT_EQ(events[0].identity.path, before[0].path);
    EXPECT_EQ(events[1].kind, dmx::InterfaceEventKind::Arrived);
    EXPECT_NE(events[1].identity.path, before[0].path);
    // The path changed, yet the identity still matches, which lets a returning interface be told
    // from a different one.
    EXPECT_TRUE(events[1].identity.sameInterfaceAs(before[0]));
    EXPECT_TRUE(watch.takeEvents().empty());
}

// Where the kernel lists the node, the polled watch gives the interface's
// USB port as the udev watch does: the USB device's folder above the node.
TEST_F(PolledInterfaceWatchTest, GivesTheUsbPortTheKernelListsTheNodeUnder) {
    const testing_support::TemporaryFolder sys;
    const auto device = plugInterface(sim::kKp30ProductId);
    const std::filesystem::path node = std::filesystem::path(bus().pathOf(device)).filename();
    const std::filesystem::path usb = sys.path() / "devices/pci0000:00/usb1/1-2/1-2.3";
    std::filesystem::create_directories(usb / "1-2.3:1.0/0003:8888:0102.0001");
    std::filesystem::create_directories(sys.path() / "class/hidraw" / node);
    std::filesystem::create_directory_symlink(usb / "1-2.3:1.0/0003:8888:0102.0001",
                                              sys.path() / "class/hidraw" / node / "device");
    olabridge::PolledInterfaceWatch watch(sys.path() / "class/hidraw");
    const auto present = watch.present();
    ASSERT_EQ(present.size(), 1U);
    EXPECT_EQ(present[0].port, "1-2.3");
    // Without the kernel's word, as on the virtual bus alone: no port.
    EXPECT_EQ(olabridge::PolledInterfaceWatch(sys.path() / "nowhere").present()[0].port, "");
}

}  // namespace
