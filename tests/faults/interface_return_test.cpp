// The interface is unplugged while a tool works on it and plugged in again:
// the tool says so in its title, keeps what the technician did and sends
// nothing while it is gone; when the same interface is back the tool puts its
// output into it again and goes on. A transfer cut off in the middle never
// resumes by itself.
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <optional>
#include <string>
#include <vector>

#include "console/console_dialog.h"
#include "dmx/held_interface.h"
#include "dmx/interface_ids.h"
#include "firmware/firmware_upgrade_dialog.h"
#include "setup/auto_address_setup_dialog.h"
#include "setup/fixture_standard_setup_dialog.h"
#include "setup/manual_address_setup_dialog.h"
#include "setup/setup_frames.h"
#include "sim/virtual_interface_watch.h"
#include "tests/console/console_fixture.h"
#include "tests/faults/fault_fixture.h"
#include "tests/firmware/firmware_files.h"
#include "tests/support/temporary_folder.h"
#include "viewer/viewer_dialog.h"
#include "viewer/viewer_ids.h"

namespace {

using namespace fault_testing;
using testing_support::hex;
using testing_support::ModalDriver;

constexpr char kLostNote[] = " - interface unplugged, waiting for it";
constexpr char kTransmitMode512[] = "01 A5 00 00 00 02 00 A8";
constexpr char kReceiveSelectInfo[] = "01 AA FF FF 00 00 00 A9";
constexpr char kUpgradeMode[] = "01 A5 F9 06 2F 02 00 D6";
constexpr char kBlankFrameMode[] = "01 A5 FE 00 00 02 00 A6";
constexpr char kSlotFrameMode[] = "01 A5 FD 00 00 02 00 A5";
constexpr int kFirstLiveChannelIndex = 142;
constexpr int kDeadlineLimit = 1000;

// Every test holds the interface the fixture opened, as the program does once
// it has found it, and hands the held interface the watch's events itself, as
// the program's event loop would.
class InterfaceReturnTest : public FaultTest {
protected:
    void SetUp() override {
        FaultTest::SetUp();
        // On a USB port of its own, as on a real machine, so that another
        // interface can be told from it.
        device_->setReportObserver(nullptr);
        interface_.close();
        bus().reset();
        device_ = plugOnPort("1-1");
        openInterface(device_);
        watch_.emplace();
        held_.emplace(*watch_, interface_);
        for (const dmx::InterfaceIdentity& identity : watch_->present()) {
            if (identity.path == bus().pathOf(device_)) {
                held_->hold(identity);
            }
        }
        ASSERT_TRUE(held_->holds());
        watch_->takeEvents();
    }

    void TearDown() override {
        held_.reset();
        watch_.reset();
        FaultTest::TearDown();
    }

    void pull() {
        bus().unplug(device_);
        deliverEvents();
    }

    void plugBack() {
        bus().replug(device_);
        deliverEvents();
    }

    // Pulls the interface, checks that `dialog` says so and that `ticks` of
    // the window timer then send nothing; returns the reports' count at the
    // pull.
    std::size_t pullAndTickQuietly(const QWidget& dialog, int ticks) {
        pull();
        const std::size_t reportsAtPull = device_->reports().size();
        EXPECT_TRUE(dialog.windowTitle().endsWith(kLostNote)) << dialog.windowTitle().toStdString();
        windowTicks_.fire(ticks);
        EXPECT_EQ(device_->reports().size(), reportsAtPull);
        return reportsAtPull;
    }

    void deliverEvents() { held_->handle(watch_->takeEvents()); }

    std::shared_ptr<sim::VirtualDmxInterface> plugOnPort(const std::string& port) {
        sim::DeviceIdentity identity =
            sim::VirtualDmxInterface::interfaceIdentity(dmx::kKp30ProductId);
        identity.port = port;
        auto device = std::make_shared<sim::VirtualDmxInterface>(identity);
        bus().plug(device);
        return device;
    }

    // The reports the interface took from `first` on, as hex. Taking the
    // interface back closes the dead handle with a stand-by that is refused.
    std::vector<std::string> reportsFrom(std::size_t first) const {
        std::vector<std::string> taken;
        const std::vector<sim::ReportRecord> records = device_->reports();
        for (std::size_t i = first; i < records.size(); ++i) {
            if (records[i].status != sim::ReportStatus::Failed) {
                taken.push_back(hex(records[i].bytes));
            }
        }
        return taken;
    }

    std::vector<sim::FrameRecord> framesFrom(std::size_t first) const {
        const std::vector<sim::FrameRecord> frames = device_->frames();
        return {frames.begin() + static_cast<std::ptrdiff_t>(first), frames.end()};
    }

    std::optional<sim::VirtualInterfaceWatch> watch_;
    std::optional<dmx::HeldInterface> held_;
};

std::vector<std::string> modeAndPages(const char* mode, const dmx::UniverseBuffer& universe) {
    std::vector<std::string> reports{mode};
    const std::vector<std::string> pages = testing_support::pageReports(universe);
    reports.insert(reports.end(), pages.begin(), pages.end());
    return reports;
}

std::vector<std::string> pagesAndMode(const dmx::UniverseBuffer& universe, const char* mode) {
    std::vector<std::string> reports = testing_support::pageReports(universe);
    reports.emplace_back(mode);
    return reports;
}

bool stepNumberShows(console_testing::SteppedClock& clock, const QWidget& console,
                     const QString& text) {
    for (int deadline = 0; deadline < kDeadlineLimit; ++deadline) {
        clock.pass();
        if (!clock.waitUntilIdle()) {
            return false;
        }
        QCoreApplication::processEvents();
        if (textOf(console, kStepNumber) == text) {
            return true;
        }
    }
    return false;
}

// The line goes quiet while the console plays without its interface; once it
// is back, its mode and all four pages go in again and the frames go on as
// they were before the pull.
TEST_F(InterfaceReturnTest, ConsolePlayGoesQuietWhileUnpluggedAndResumesWithItsPagesLoadedAgain) {
    console_testing::SteppedClock clock;
    console_testing::TickTimerWatch tick;
    tick.clock = &clock;
    console::ConsoleDialog dialog(interface_, consoleStorage_);
    dialog.setTickTimerStarter(console_testing::watchedTickTimer(tick));
    dialog.setUpdatesEnabled(false);  // state is looked at, not pixels
    dialog.show();
    control<QScrollBar>(dialog, kBank)->setValue(kFirstLiveChannelIndex);
    control<QSlider>(dialog, kFirstFader)->setValue(99);
    control<QScrollBar>(dialog, kBank)->setValue(0);
    recordSteps(dialog, {10, 200});
    click(dialog, kRun);
    ASSERT_TRUE(stepNumberShows(clock, dialog, "2"));
    const sim::FrameRecord lastBeforePull = *device_->lastFrame();
    ASSERT_EQ(lastBeforePull.dmxSlots.at(0), 200);
    ASSERT_EQ(lastBeforePull.dmxSlots.at(kFirstLiveChannelIndex), 99);

    pull();
    const std::size_t reportsAtPull = device_->reports().size();
    EXPECT_TRUE(dialog.windowTitle().endsWith(kLostNote)) << dialog.windowTitle().toStdString();
    // No tick runs to send anything; the dialog's own handlers send nothing.
    EXPECT_FALSE(tick.running);
    QCoreApplication::processEvents();
    EXPECT_EQ(device_->reports().size(), reportsAtPull);
    // Everything the technician did is still there.
    EXPECT_EQ(textOf(dialog, kTotalSteps), "2");
    EXPECT_EQ(textOf(dialog, kStepNumber), "2");
    EXPECT_EQ(control<QPushButton>(dialog, kRun)->text(), "Stop");

    const std::size_t framesAtReturn = device_->frames().size();
    plugBack();
    EXPECT_EQ(dialog.windowTitle(), "DMX512 V1.0");
    ASSERT_TRUE(tick.running);
    dmx::UniverseBuffer universe{};
    std::fill_n(universe.begin(), 32, std::uint8_t{200});
    universe[kFirstLiveChannelIndex] = 99;
    const std::vector<std::string> restored = reportsFrom(reportsAtPull);
    const std::vector<std::string> modeAndAllPages = modeAndPages(kTransmitMode512, universe);
    // Then the page the first tick sends.
    ASSERT_EQ(restored.size(), modeAndAllPages.size() + 1);
    EXPECT_EQ(std::vector<std::string>(
                  restored.begin(),
                  restored.begin() + static_cast<std::ptrdiff_t>(modeAndAllPages.size())),
              modeAndAllPages);

    // The first frame is on the line at once, before the tick's timer has
    // ticked once.
    const std::vector<sim::FrameRecord> after = framesFrom(framesAtReturn);
    ASSERT_EQ(after.size(), 1U);
    EXPECT_EQ(after[0].startCode, lastBeforePull.startCode);
    EXPECT_EQ(after[0].dmxSlots, lastBeforePull.dmxSlots);
    // And the chase plays on.
    EXPECT_TRUE(stepNumberShows(clock, dialog, "1"));
}

// Stand Alone gives the line to the fixtures; the interface is pulled and
// plugged in again (in stand-by, its frame image empty), then DMX Out takes
// the line back: the console's mode and all four pages go into the interface
// on its new node, so that channels 143 to 512 are lit again, as the console
// shows them.
TEST_F(InterfaceReturnTest, DmxOutAfterAReturnDuringStandAlonePutsAllFourPagesBack) {
    console_testing::SteppedClock clock;
    console_testing::TickTimerWatch tick;
    tick.clock = &clock;
    console::ConsoleDialog dialog(interface_, consoleStorage_);
    dialog.setTickTimerStarter(console_testing::watchedTickTimer(tick));
    dialog.setUpdatesEnabled(false);
    dialog.show();
    control<QScrollBar>(dialog, kBank)->setValue(kFirstLiveChannelIndex);
    control<QSlider>(dialog, kFirstFader)->setValue(99);
    control<QScrollBar>(dialog, kBank)->setValue(480);
    control<QSlider>(dialog, console::faderId(31))->setValue(77);
    click(dialog, console::kStandAlone);
    ASSERT_EQ(control<QPushButton>(dialog, console::kStandAlone)->text(), "DMX Out");

    pull();
    plugBack();
    ASSERT_FALSE(held_->lost());
    EXPECT_EQ(interface_.path(), bus().pathOf(device_));
    const std::size_t reportsAtDmxOut = device_->reports().size();
    click(dialog, console::kStandAlone);

    dmx::UniverseBuffer universe{};
    universe[kFirstLiveChannelIndex] = 99;
    universe[511] = 77;
    EXPECT_EQ(reportsFrom(reportsAtDmxOut), modeAndPages(kTransmitMode512, universe));
    EXPECT_EQ(device_->frameImage()[kFirstLiveChannelIndex], 99);
    EXPECT_EQ(device_->frameImage()[511], 77);
    clock.pass();
    ASSERT_TRUE(clock.waitUntilIdle());
    ASSERT_TRUE(device_->lastFrame().has_value());
    EXPECT_EQ(device_->lastFrame()->dmxSlots.at(kFirstLiveChannelIndex), 99);
    EXPECT_EQ(device_->lastFrame()->dmxSlots.at(511), 77);

    // Without a return in between, DMX Out selects the mode alone, as before:
    // the frame image kept the pages.
    click(dialog, console::kStandAlone);
    const std::size_t reportsAtSecondDmxOut = device_->reports().size();
    click(dialog, console::kStandAlone);
    EXPECT_EQ(reportsFrom(reportsAtSecondDmxOut), std::vector<std::string>{kTransmitMode512});
}

// Cut off halfway, the transfer stops and the title says it must be started
// again; when the interface is back only the idle frame goes out until
// Upgrade is pressed, and the new transfer sends the file from its start.
TEST_F(InterfaceReturnTest, AFirmwareTransferCutOffStopsAndANewUpgradeRunsFromTheStart) {
    const testing_support::TemporaryFolder folder;
    const QString path = QString::fromStdString(
        folder.write("fixture.mqv",
                     firmware_test::firmwareFile(
                         {firmware_test::block(0x01, 0x02, 512, firmware_test::patternedData(1000)),
                          firmware_test::block(0x03, 0x04, 8, {})})));
    firmware::FirmwareUpgradeDialog dialog(interface_, nullptr, windowTicks_.maker());
    dialog.setUpdatesEnabled(false);
    dialog.show();
    control<QLineEdit>(dialog, kFirmwarePath)->setText(path);
    const std::size_t framesAtFirstUpgrade = device_->frames().size();
    click(dialog, kUpgrade);
    windowTicks_.fire(60);
    const std::vector<sim::FrameRecord> firstRun = framesFrom(framesAtFirstUpgrade);
    ASSERT_GT(control<QProgressBar>(dialog, kProgress)->value(), 0);

    pull();
    const std::size_t reportsAtPull = device_->reports().size();
    EXPECT_EQ(dialog.windowTitle(),
              "Firmware Upgrade V1.0 - interface unplugged: the upgrade did not finish and must "
              "be started again");
    EXPECT_FALSE(control<QPushButton>(dialog, kUpgrade)->isEnabled());
    EXPECT_FALSE(control<QProgressBar>(dialog, kProgress)->isVisible());
    EXPECT_EQ(control<QLineEdit>(dialog, kFirmwarePath)->text(), path);
    ModalDriver driver;
    windowTicks_.fire(kFirmwareTickLimit);
    EXPECT_EQ(device_->reports().size(), reportsAtPull);

    const std::size_t framesAtReturn = device_->frames().size();
    plugBack();
    dmx::UniverseBuffer idle{};
    idle[0] = 0x01;
    idle[558] = 0x01;
    EXPECT_EQ(reportsFrom(reportsAtPull), modeAndPages(kUpgradeMode, idle));
    EXPECT_EQ(dialog.windowTitle(),
              "Firmware Upgrade V1.0 - the upgrade did not finish: press Upgrade to start it "
              "again");
    EXPECT_TRUE(control<QPushButton>(dialog, kUpgrade)->isEnabled());
    windowTicks_.fire(kFirmwareTickLimit);
    for (const sim::FrameRecord& frame : framesFrom(framesAtReturn)) {
        EXPECT_EQ(frame.dmxSlots, firmware_test::idleFrame());
    }
    EXPECT_TRUE(driver.seen().empty());

    const std::size_t framesAtNewUpgrade = device_->frames().size();
    driver.then(testing_support::clickOk);
    click(dialog, kUpgrade);
    EXPECT_EQ(dialog.windowTitle(), "Firmware Upgrade V1.0");
    for (int tick = 0; tick < kFirmwareTickLimit && driver.seen().empty(); ++tick) {
        windowTicks_.fire();
    }
    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].text, "    Firmware upgrade finish!");
    const std::vector<sim::FrameRecord> secondRun = framesFrom(framesAtNewUpgrade);
    ASSERT_GE(secondRun.size(), firstRun.size());
    for (std::size_t i = 0; i < firstRun.size(); ++i) {
        EXPECT_EQ(secondRun[i].dmxSlots, firstRun[i].dmxSlots) << "frame " << i;
    }
}

constexpr int kFigureIds[] = {viewer::kMarkCodeBox, viewer::kStartCodeBox, viewer::kLengthBox,
                              viewer::kIntervalBox};

std::vector<QString> shownFigures(const QWidget& viewer) {
    std::vector<QString> shown;
    for (const int id : kFigureIds) {
        shown.push_back(textOf(viewer, id));
    }
    shown.push_back(textOf(viewer, viewer::channelBoxId(1)));
    return shown;
}

sim::DmxInput signalOf(std::uint8_t markCode, std::uint16_t interval, std::uint8_t firstValue) {
    sim::DmxInput input;
    input.markCode = markCode;
    input.interval = interval;
    input.dmxSlots.assign(24, firstValue);
    return input;
}

// The viewer asks nothing while the interface is gone and keeps what it
// shows; back, it selects its receive mode first and shows the new signal.
TEST_F(InterfaceReturnTest, ViewerPollsStopWhileUnpluggedAndItsReceiveModeIsSelectedAgain) {
    device_->setDmxInput(signalOf(12, 23, 7));
    viewer::ViewerDialog dialog(interface_, nullptr, windowTicks_.maker());
    dialog.setUpdatesEnabled(false);
    dialog.show();
    windowTicks_.fire(2);
    const std::vector<QString> before = shownFigures(dialog);
    ASSERT_EQ(before, (std::vector<QString>{"12", "", "24", "23", "7"}));

    const std::size_t reportsAtPull = pullAndTickQuietly(dialog, 6);
    EXPECT_TRUE(windowTicks_.running());
    EXPECT_EQ(shownFigures(dialog), before);

    device_->setDmxInput(signalOf(40, 30, 9));
    plugBack();
    EXPECT_EQ(dialog.windowTitle(), "DMX Viewer V1.0");
    EXPECT_EQ(reportsFrom(reportsAtPull), std::vector<std::string>{kReceiveSelectInfo});
    windowTicks_.fire(2);
    EXPECT_EQ(shownFigures(dialog), (std::vector<QString>{"40", "", "24", "30", "9"}));
}

template <typename Dialog>
std::unique_ptr<Dialog> openSetupDialog(dmx::DrivenInterface& interface,
                                        const testing_support::TestTicks& ticks) {
    auto dialog = std::make_unique<Dialog>(interface, nullptr, ticks.maker());
    dialog->setUpdatesEnabled(false);
    dialog->show();
    return dialog;
}

// The automatic setup's run goes back into the interface with its address and
// sends its frames again from the first.
TEST_F(InterfaceReturnTest, AutomaticSetupRunRestartsItsFrameWhenTheInterfaceIsBack) {
    auto dialog = openSetupDialog<setup::AutoAddressSetupDialog>(interface_, windowTicks_);
    control<QLineEdit>(*dialog, kAddressEdit)->setText("300");
    click(*dialog, kSetup);
    windowTicks_.fire(100);

    const std::size_t reportsAtPull = pullAndTickQuietly(*dialog, 20);
    EXPECT_EQ(control<QProgressBar>(*dialog, kProgress)->value(), 100);

    const std::size_t framesAtReturn = device_->frames().size();
    plugBack();
    // 300 goes out as 299: high byte 0x01, low byte 0x2B.
    EXPECT_EQ(reportsFrom(reportsAtPull),
              (std::vector<std::string>{"01 AB 00 00 01 00 00 AD", "01 AB 01 00 2B 00 00 D8",
                                        "01 A5 FC 00 02 00 00 A4"}));
    EXPECT_EQ(control<QProgressBar>(*dialog, kProgress)->value(), 0);
    ModalDriver driver;
    driver.then(testing_support::clickOk);
    windowTicks_.fire(kSetupFrames);
    ASSERT_EQ(driver.seen().size(), 1U);
    const std::vector<sim::FrameRecord> frames = framesFrom(framesAtReturn);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kSetupFrames));
    for (const sim::FrameRecord& frame : frames) {
        EXPECT_EQ(setup::readFirstAddressFrame(frame.dmxSlots), 300);
    }
}

// In the slot phase, the slot frame goes back in with every address given and
// the chosen fixture lit; while waiting, the five seconds of blank frames
// begin again.
TEST_F(InterfaceReturnTest, ManualSetupPutsItsFrameBackWhenTheInterfaceIsBack) {
    {
        SCOPED_TRACE("slot phase");
        auto dialog = openSetupDialog<setup::ManualAddressSetupDialog>(interface_, windowTicks_);
        windowTicks_.fire(kWaitingTicks);
        control<QScrollBar>(*dialog, kFixtureBar)->setValue(2);
        control<QLineEdit>(*dialog, kAddressEdit)->setText("100");
        click(*dialog, kSetup);
        control<QScrollBar>(*dialog, kFixtureBar)->setValue(4);
        windowTicks_.fire(1);

        const std::size_t reportsAtPull = pullAndTickQuietly(*dialog, 5);

        const std::size_t framesAtReturn = device_->frames().size();
        plugBack();
        dmx::UniverseBuffer slotFrame{};
        slotFrame[setup::slotAddressChannel(2) + 1] = 100;
        std::vector<std::string> expected = testing_support::pageReports(slotFrame);
        expected.emplace_back("01 AB 0E 00 FF 00 00 B9");  // fixture 5's select channel lit
        expected.emplace_back(kSlotFrameMode);
        EXPECT_EQ(reportsFrom(reportsAtPull), expected);
        windowTicks_.fire(1);
        const std::vector<sim::FrameRecord> frames = framesFrom(framesAtReturn);
        ASSERT_EQ(frames.size(), 1U);
        const std::optional<setup::SlotFrameReading> reading =
            setup::readSlotFrame(frames[0].dmxSlots);
        ASSERT_TRUE(reading.has_value());
        EXPECT_EQ(reading->litSlots, std::vector<int>{4});
        ASSERT_EQ(reading->addresses.size(), 1U);
        EXPECT_EQ(reading->addresses[0].slot, 2);
        EXPECT_EQ(reading->addresses[0].address, 100);
        EXPECT_EQ(textOf(*dialog, setup::manual_ids::kFixture), "5");
    }
    {
        SCOPED_TRACE("waiting");
        auto dialog = openSetupDialog<setup::ManualAddressSetupDialog>(interface_, windowTicks_);
        windowTicks_.fire(100);
        pull();
        const std::size_t reportsAtPull = device_->reports().size();
        plugBack();
        EXPECT_EQ(reportsFrom(reportsAtPull), pagesAndMode(dmx::UniverseBuffer{}, kBlankFrameMode));
        EXPECT_EQ(control<QProgressBar>(*dialog, kProgress)->value(), 0);
        windowTicks_.fire(kWaitingTicks - 1);
        EXPECT_FALSE(control<QPushButton>(*dialog, kSetup)->isVisible());
        windowTicks_.fire(1);
        EXPECT_TRUE(control<QPushButton>(*dialog, kSetup)->isVisible());
    }
}

TEST_F(InterfaceReturnTest, StandardSetupLoadsTheBlankFrameAgainWhenTheInterfaceIsBack) {
    auto dialog = openSetupDialog<setup::StandardSetupDialog>(interface_, windowTicks_);
    control<QScrollBar>(*dialog, kAddressBar)->setValue(299);
    pull();
    const std::size_t reportsAtPull = device_->reports().size();
    EXPECT_TRUE(dialog->windowTitle().endsWith(kLostNote));
    plugBack();
    EXPECT_EQ(reportsFrom(reportsAtPull), pagesAndMode(dmx::UniverseBuffer{}, kBlankFrameMode));
    EXPECT_FALSE(dialog->windowTitle().endsWith(kLostNote));
    EXPECT_EQ(textOf(*dialog, kAddressEdit), "300");
}

// Another interface plugged in, before or after the held one goes, is left
// alone: the console stays without an interface rather than drive the wrong
// line.
TEST_F(InterfaceReturnTest, ADifferentInterfacePluggedInIsNotTaken) {
    console_testing::SteppedClock clock;
    console_testing::TickTimerWatch tick;
    tick.clock = &clock;
    console::ConsoleDialog dialog(interface_, consoleStorage_);
    dialog.setTickTimerStarter(console_testing::watchedTickTimer(tick));
    dialog.setUpdatesEnabled(false);
    dialog.show();

    const auto other = plugOnPort("1-2");
    deliverEvents();
    pull();
    const auto another = plugOnPort("1-3");
    deliverEvents();
    EXPECT_TRUE(held_->lost());
    EXPECT_TRUE(dialog.windowTitle().endsWith(kLostNote));
    EXPECT_FALSE(tick.running);
    for (const auto& stranger : {other, another}) {
        EXPECT_EQ(stranger->openHandles(), 0);
        EXPECT_TRUE(stranger->reports().empty());
    }
}

// Before the system's word comes, a page the console's tick could not send is
// enough to find that the interface is gone; one refused while the interface
// is still plugged in changes nothing, and the tick goes on.
TEST_F(InterfaceReturnTest, ARefusedPageTellsTheConsoleItsInterfaceIsGoneOnlyWhenItIs) {
    for (const Fault fault : {Fault::TransfersFail, Fault::Unplugged}) {
        SCOPED_TRACE(nameOf(fault));
        console_testing::SteppedClock clock;
        console_testing::TickTimerWatch tick;
        tick.clock = &clock;
        console::ConsoleDialog dialog(interface_, consoleStorage_);
        dialog.setTickTimerStarter(console_testing::watchedTickTimer(tick));
        dialog.setUpdatesEnabled(false);
        dialog.show();
        inflict(fault);  // the watch's events are not handed on
        clock.pass();
        ASSERT_TRUE(clock.waitUntilIdle());
        QCoreApplication::processEvents();
        const bool gone = fault == Fault::Unplugged;
        EXPECT_EQ(held_->lost(), gone);
        EXPECT_EQ(dialog.windowTitle().endsWith(kLostNote), gone);
        EXPECT_EQ(tick.running, !gone);
        device_->setTransfersFail(false);
    }
}

}  // namespace
