// The DMX line window of ostrum-virtual shows what each tool puts on the line,
// gives the viewer the input chosen in it, and never waits for the console.
#include "dmxline/dmx_line_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <chrono>
#include <mutex>

#include "console/console_dialog.h"
#include "console/console_ids.h"
#include "console/console_output.h"
#include "console/console_storage.h"
#include "dmxline/line_monitor.h"
#include "dmxline/slot_grid.h"
#include "firmware/firmware_upgrade_dialog.h"
#include "firmware/firmware_upgrade_ids.h"
#include "setup/auto_address_setup_dialog.h"
#include "setup/fixture_standard_setup_dialog.h"
#include "setup/manual_address_setup_dialog.h"
#include "setup/setup_ids.h"
#include "sim/virtual_interface_watch.h"
#include "tests/firmware/firmware_files.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_ticks.h"
#include "tests/support/widget_lookup.h"
#include "ui/fixed_layout_dialog.h"
#include "viewer/viewer_dialog.h"
#include "viewer/viewer_ids.h"
#include "viewer/viewer_input.h"

namespace {

using namespace std::chrono_literals;
using firmware_test::firmwareFile;
using testing_support::control;

// Each test opens a tool on interface_, which drives the same virtual device the window was built
// on. The test then calls refresh() and reads the window's labels and slot grid, so tool and
// window meet only through the device.
class DmxLineWindowTest : public testing_support::OpenInterfaceTest {
protected:
    void SetUp() override {
        OpenInterfaceTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // window would be built on a device that may never have been set up.
        if (HasFatalFailure()) {
            return;
        }
        window_ = std::make_unique<dmxline::DmxLineWindow>(device_);
    }
    // Reverse order of SetUp: the window goes first, while the device it was built on is still set
    // up.
    void TearDown() override {
        window_.reset();
        OpenInterfaceTest::TearDown();
    }

    // The name is the label's object name. It has to match one in the window, because the pointer
    // found is used without a null check.
    QString text(const char* name) const {
        return window_->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // The slots of the last frame without its start code, so index 0 is channel 1. Empty until a
    // frame has been sent.
    const std::vector<std::uint8_t>& lineSlots() const {
        return window_->findChild<dmxline::SlotGrid*>(QStringLiteral("slots"))->values();
    }
    std::unique_ptr<dmxline::DmxLineWindow> window_;
};

TEST_F(DmxLineWindowTest, ShowsTheChannelLevelsTheConsolePutsOnTheLine) {
    std::function<void()> tick;
    console::ConsoleStorage storage;
    console::ConsoleDialog dmxConsole(interface_, storage);
    // Keeps the console's tick function instead of starting a timer, so ticks come only when the
    // test calls them. It is set before show(), and tick must have been filled by the time it is
    // called, since calling an empty std::function throws.
    dmxConsole.setTickTimerStarter([&](std::chrono::milliseconds, std::function<void()> started) {
        tick = std::move(started);
        return std::unique_ptr<console::PeriodicTimer>();
    });
    dmxConsole.show();
    control<QSlider>(dmxConsole, console::faderId(0))->setValue(255);  // channel 1
    control<QSlider>(dmxConsole, console::faderId(5))->setValue(100);  // channel 6
    tick();
    window_->refresh();

    EXPECT_EQ(text("mode"), "Transmitting: start code 0x00, 512 slots");
    EXPECT_EQ(text("lastFrame"), "start code 0x00, 512 slots");
    ASSERT_EQ(lineSlots().size(), 512U);
    EXPECT_EQ(lineSlots()[0], 255);
    EXPECT_EQ(lineSlots()[5], 100);
    // The two faders moved, at 255 and 100, are the only channels above 0.
    EXPECT_EQ(text("description"), "Channel levels (null start code)\n2 of 512 channels above 0");
}

TEST_F(DmxLineWindowTest, ShowsTheUpgradeFramesFieldsAndChecks) {
    testing_support::TemporaryFolder folder;
    testing_support::TestTicks ticks;
    firmware::FirmwareUpgradeDialog upgrade(interface_, nullptr, ticks.maker());
    upgrade.show();
    control<QLineEdit>(upgrade, firmware::kFilePath)
        ->setText(QString::fromStdString(
            folder.write("f.mqv", firmwareFile({firmware_test::knownBlock()}))));
    control<QPushButton>(upgrade, firmware::kUpgrade)->click();
    ticks.fire(3);  // the first two ticks of a slot start nothing
    window_->refresh();

    EXPECT_EQ(text("mode"), "Transmitting: start code 0xF9, 559 slots");
    // The frame worked out by hand, so that the window's "checks hold" is
    // not merely the program agreeing with itself.
    EXPECT_EQ(lineSlots(), firmware_test::frameBytes(firmware_test::kKnownFrames[0]));
    EXPECT_EQ(text("description"),
              "Upgrade data frame\nfile code 0A 0B 0C, block codes 0x02 0x03\n"
              "block offset 0, 512 data bytes\nchecks hold");
}

TEST_F(DmxLineWindowTest, ShowsTheFirstAddressTheAutomaticSetupSends) {
    testing_support::TestTicks ticks;
    setup::AutoAddressSetupDialog setup(interface_, nullptr, ticks.maker());
    setup.show();
    // The bar counts from 0, so position 16 stands for address 17.
    control<QScrollBar>(setup, setup::auto_ids::kFirstAddressBar)->setValue(17 - 1);
    control<QPushButton>(setup, setup::auto_ids::kSetup)->click();
    ticks.fire();
    window_->refresh();

    EXPECT_EQ(text("mode"), "Transmitting: start code 0xFC, 2 slots");
    // This frame carries the address less one, high byte first: 17 becomes 16, sent as 0x00 0x10.
    // The description adds the one back.
    EXPECT_EQ(lineSlots(), (std::vector<std::uint8_t>{0x00, 0x10}));
    EXPECT_EQ(text("description"), "First-address frame\nfirst address 17");
}

TEST_F(DmxLineWindowTest, ShowsTheManualSetupsSelectedFixtureAndItsAddress) {
    testing_support::TestTicks ticks;
    setup::ManualAddressSetupDialog setup(interface_, nullptr, ticks.maker());
    setup.show();
    // Enough ticks to have the slot frame on the line before anything is chosen; the later changes
    // need just one tick each.
    ticks.fire(200);
    window_->refresh();
    EXPECT_EQ(text("description"),
              "Slot frame: 170 fixture slots\nselected: fixture 1\naddresses: none set");

    control<QScrollBar>(setup, setup::manual_ids::kFixtureBar)->setValue(5 - 1);
    control<QScrollBar>(setup, setup::manual_ids::kAddressBar)->setValue(300 - 1);
    ticks.fire();
    control<QPushButton>(setup, setup::manual_ids::kSetup)->click();
    ticks.fire();
    window_->refresh();
    EXPECT_EQ(text("mode"), "Transmitting: start code 0xFD, 512 slots");
    // Each fixture has three slots, so fixture 5 starts at index (5 - 1) * 3 = 12, and 170
    // fixtures fill 510 of the 512 slots. The first two hold the address, high byte first and not
    // reduced by one: 300 is 0x012C. The third is 255 here, on the selected fixture.
    EXPECT_EQ(lineSlots()[12], 0x01);
    EXPECT_EQ(lineSlots()[13], 0x2C);
    EXPECT_EQ(lineSlots()[14], 255);
    EXPECT_EQ(text("description"),
              "Slot frame: 170 fixture slots\nselected: fixture 5\naddresses: fixture 5 at 300");
}

TEST_F(DmxLineWindowTest, ManyAddressesWrapInTheWindowInsteadOfWideningIt) {
    constexpr int kFixtures = 14;
    // Taken while the description is still short, to compare with the width once it is long.
    const int widthBefore = window_->sizeHint().width();
    testing_support::TestTicks ticks;
    setup::ManualAddressSetupDialog setup(interface_, nullptr, ticks.maker());
    setup.show();
    ticks.fire(200);
    for (int fixture = 1; fixture <= kFixtures; ++fixture) {
        control<QScrollBar>(setup, setup::manual_ids::kFixtureBar)->setValue(fixture - 1);
        // Fixture n gets address n * 10, so the addresses run from 10 to 140 and each entry in the
        // description can be told apart.
        control<QScrollBar>(setup, setup::manual_ids::kAddressBar)->setValue(fixture * 10 - 1);
        ticks.fire();
        control<QPushButton>(setup, setup::manual_ids::kSetup)->click();
        ticks.fire();
    }
    window_->refresh();

    // The description names at most twelve fixtures here and counts the others: 14 - 12 leaves 2,
    // and the last one named is fixture 12 at 12 * 10 = 120.
    EXPECT_TRUE(text("description").endsWith("fixture 12 at 120, and 2 more"));
    EXPECT_EQ(window_->sizeHint().width(), widthBefore);
}

TEST_F(DmxLineWindowTest, ShowsTheStandardSetupsBlankFrameSelectedButNeverSent) {
    testing_support::TestTicks ticks;
    setup::StandardSetupDialog setup(interface_, nullptr, ticks.maker());
    setup.show();
    ticks.fire();
    window_->refresh();
    // The mode tells what the interface is set to transmit, not what has gone out. That is why it
    // can name a start code and 512 slots while the last frame, the slots and the description are
    // all still empty.
    EXPECT_EQ(text("mode"), "Transmitting: start code 0xFE, 512 slots");
    EXPECT_EQ(text("lastFrame"), "none yet");
    EXPECT_TRUE(lineSlots().empty());
    EXPECT_EQ(text("description"), "");
}

TEST_F(DmxLineWindowTest, TheOutputLoopedBackIsWhatTheViewerShows) {
    window_->findChild<QComboBox*>(QStringLiteral("inputChoice"))->setCurrentIndex(1);
    // Asks the device itself, so the choice is known to have reached it and not just the combo
    // box.
    EXPECT_EQ(device_->inputSource(), sim::VirtualDmxInterface::InputSource::Loopback);

    // A frame of the console's on the line, then the viewer opened as the
    // main menu does it.
    console::selectConsoleOutput(interface_.handle());
    // Page 0 begins at channel 1, so index 0 is channel 1 and index 31 is channel 32.
    std::vector<std::uint8_t> page(142, 0);
    page[0] = 200;
    page[31] = 31;
    ParlecInterfaceTransmitStartWithPageValue(interface_.handle(), 0, page.data());
    // Transmitting ends before the viewer opens, so what the viewer shows is the frame the
    // loopback kept from earlier.
    ParlecInterfaceStandBy(interface_.handle());
    testing_support::TestTicks ticks;
    viewer::ViewerDialog viewer(interface_, nullptr, ticks.maker());
    viewer.show();
    ticks.fire(2);  // the info reply, then the page reply
    window_->refresh();

    // The length is that of the whole frame, though the page supplied only 142 values.
    EXPECT_EQ(control<QLineEdit>(viewer, viewer::kLengthBox)->text(), "512");
    EXPECT_EQ(control<QLineEdit>(viewer, viewer::channelBoxId(1))->text(), "200");
    EXPECT_EQ(control<QLineEdit>(viewer, viewer::channelBoxId(32))->text(), "31");
    EXPECT_EQ(text("mode"), "Receiving");
    EXPECT_EQ(text("inputFigures"), "mark code 12, start code 0x00, length 512, interval 0");
}

TEST_F(DmxLineWindowTest, RefreshingNeverWaitsForTheConsoleStorage) {
    console::ConsoleStorage storage;
    {
        // The dialog lives only in this block, so it is gone before the lock is taken and the
        // refresh alone runs under it. The storage is declared outside because its mutex is needed
        // afterwards.
        console::ConsoleDialog dmxConsole(interface_, storage);
        dmxConsole.setTickTimerStarter([](std::chrono::milliseconds, std::function<void()>) {
            return std::unique_ptr<console::PeriodicTimer>();
        });
        dmxConsole.show();
    }
    // Held by this very thread: a refresh that took the console's lock would
    // never return.
    const std::lock_guard consoleHeld(storage.mutex);
    window_->refresh();
    EXPECT_EQ(text("mode"), "Stand-by");
}

TEST_F(DmxLineWindowTest, FramesPerSecondAreCountedBetweenSamples) {
    // A monitor of the test's own, apart from the window's, so the test can pass in the sample
    // times and need not sleep.
    dmxline::LineMonitor monitor(device_);
    const sim::Clock::time_point start{};
    // The first sample has no earlier one to count from, so its rate is 0.
    EXPECT_EQ(monitor.sample(start).framesPerSecond, 0.0);
    console::selectConsoleOutput(interface_.handle());
    for (int frame = 0; frame < 20; ++frame) {
        ParlecInterfaceTransmitStart(interface_.handle());
    }
    // 20 frames in half a second make 40 per second.
    EXPECT_DOUBLE_EQ(monitor.sample(start + 500ms).framesPerSecond, 40.0);
    // Counted from the previous sample, not the first: no frames in the last second give 0, where
    // counting from the start would give 20 / 1.5, about 13.3.
    EXPECT_DOUBLE_EQ(monitor.sample(start + 1500ms).framesPerSecond, 0.0);
}

TEST_F(DmxLineWindowTest, PluggedInSwitchPullsTheInterfaceAndPlugsItInAgain) {
    // Made before the first click, so that it is there for both the removal and the arrival.
    sim::VirtualInterfaceWatch watch;
    auto* pluggedIn = window_->findChild<QCheckBox*>(QStringLiteral("pluggedIn"));
    ASSERT_NE(pluggedIn, nullptr);
    EXPECT_EQ(pluggedIn->text(), QStringLiteral("Plugged in"));
    EXPECT_TRUE(pluggedIn->isChecked());
    // A value other than 0, so that finding 0 in the frame image after the return shows that the
    // interface lost it.
    ASSERT_EQ(ParlecInterfaceTransmitSetChannelValue(interface_.handle(), 0, 200), 1);
    const std::string firstPath = bus().pathOf(device_);

    pluggedIn->click();
    EXPECT_FALSE(pluggedIn->isChecked());
    EXPECT_TRUE(bus().pathOf(device_).empty());
    // The program still holds its handle, but a transfer on it is now refused, which the call
    // reports as 0.
    EXPECT_EQ(ParlecInterfaceTransmitStart(interface_.handle()), 0);

    pluggedIn->click();
    EXPECT_TRUE(pluggedIn->isChecked());
    const std::string secondPath = bus().pathOf(device_);
    EXPECT_NE(secondPath, firstPath);
    // The interface came back without what it held: the program must open and
    // set it up again.
    EXPECT_EQ(device_->frameImage()[0], 0);
    // Plugging in again does not revive the old handle; transfers work only after an open at the
    // new path.
    EXPECT_EQ(ParlecInterfaceTransmitStart(interface_.handle()), 0);
    EXPECT_TRUE(interface_.open(secondPath).opened());
    EXPECT_EQ(ParlecInterfaceTransmitStart(interface_.handle()), 1);

    // Both changes are taken in one go, in the order they happened, each with the path that was in
    // force at the time.
    const std::vector<dmx::InterfaceEvent> events = watch.takeEvents();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, dmx::InterfaceEventKind::Removed);
    EXPECT_EQ(events[0].identity.path, firstPath);
    EXPECT_EQ(events[1].kind, dmx::InterfaceEventKind::Arrived);
    EXPECT_EQ(events[1].identity.path, secondPath);
}

TEST_F(DmxLineWindowTest, PluggedInSwitchFollowsAnUnplugMadeElsewhere) {
    auto* pluggedIn = window_->findChild<QCheckBox*>(QStringLiteral("pluggedIn"));
    // Goes through the bus rather than the check box, so the box can learn of it only from the
    // device's state when the window refreshes.
    bus().unplug(device_);
    window_->refresh();
    EXPECT_FALSE(pluggedIn->isChecked());
    bus().replug(device_);
    window_->refresh();
    EXPECT_TRUE(pluggedIn->isChecked());
}

}  // namespace
