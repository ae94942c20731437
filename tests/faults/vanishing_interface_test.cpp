// The interface fails or is unplugged while a tool runs: the tool goes on as
// before, the technician's work in it is kept, nothing reaches the line any
// more, and closing the tool and the program does no harm. An interface
// plugged in again is taken when the program starts again.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_menu_dialog.h"
#include "app/menu_ids.h"
#include "console/console_dialog.h"
#include "console/periodic_timer.h"
#include "dmx/interface_ids.h"
#include "firmware/firmware_upgrade_dialog.h"
#include "setup/auto_address_setup_dialog.h"
#include "setup/fixture_standard_setup_dialog.h"
#include "setup/manual_address_setup_dialog.h"
#include "tests/console/console_fixture.h"
#include "tests/faults/fault_fixture.h"
#include "tests/firmware/firmware_files.h"
#include "tests/support/temporary_folder.h"
#include "viewer/viewer_dialog.h"
#include "viewer/viewer_ids.h"
#include "viewer/viewer_input.h"

namespace {

using testing_support::TemporaryFolder;
using namespace fault_testing;
using testing_support::clickOk;
using testing_support::hex;
using testing_support::ModalDriver;

constexpr Fault kFaults[] = {Fault::Unplugged, Fault::TransfersFail};

constexpr int kFirstLiveChannelIndex = 142;

class VanishingInterfaceTest : public fault_testing::FaultTest {};

// The chase plays on the tick's own thread, with the test stepping its time;
// the interface goes, the chase plays
// on regardless; stopped, it takes one more step and a live channel, and the
// file saved afterwards holds all three steps. The menu then stops the tick and
// stands by as always.
TEST_F(VanishingInterfaceTest, ConsolePlayGoesOnWithoutTheInterfaceAndTheChaseIsSavedAfterwards) {
    for (const Fault fault : kFaults) {
        SCOPED_TRACE(nameOf(fault));
        replugFreshInterface();
        // As at program start for each fault.
        console::ConsoleStorage consoleStorage;
        const TemporaryFolder folder;
        const std::filesystem::path file = folder.path() / "show.mqk";
        console_testing::SteppedClock clock;
        console_testing::TickTimerWatch tick;
        tick.clock = &clock;
        std::uint64_t framesAtFault = 0;
        std::size_t firstRecordAfterFault = 0;
        int ticksAtFault = 0;

        app::MainMenuDialog menu(interface_, consoleStorage);
        menu.setConsoleTickStarter(console_testing::watchedTickTimer(tick));
        menu.show();
        ModalDriver driver;
        driver.then(thenClose([&](QWidget* console) {
            chooseChaseFile(console, file);
            recordSteps(*console, {10, 200});
            click(*console, kRun);
            ASSERT_TRUE(stepNumberRunsThrough(clock, *console, {"2", "1"}));

            inflict(fault);
            framesAtFault = device_->framesPutOnLine();
            firstRecordAfterFault = recordCount();
            ticksAtFault = ticksSeen();
            // The chase comes round twice more: the tick neither stops nor
            // stalls on the refused pages.
            ASSERT_TRUE(stepNumberRunsThrough(clock, *console, {"2", "1", "2", "1"}));
            click(*console, kRun);
            EXPECT_EQ(control<QPushButton>(*console, kRun)->text(), "Run");

            // One more step at the end of the chase.
            control<QScrollBar>(*console, kStepSelector)->setValue(0);
            control<QScrollBar>(*console, kStepSelector)->setValue(2);
            recordSteps(*console, {77});
            EXPECT_EQ(textOf(*console, kTotalSteps), "3");
            // A live channel: its command is refused, its fader and value box
            // show the value all the same.
            control<QScrollBar>(*console, kBank)->setValue(kFirstLiveChannelIndex);
            control<QSlider>(*console, kFirstFader)->setValue(99);
            EXPECT_EQ(textOf(*console, kFirstValueBox), "99");
            control<QScrollBar>(*console, kBank)->setValue(0);

            click(*console, kSave);
            EXPECT_EQ(console->windowTitle(), "DMX Console V1.1 - show.mqk");
        }));
        menu.openTool(app::kDmxConsole);

        EXPECT_EQ(driver.seen().size(), 1U);
        EXPECT_EQ(driver.unexpected(), 0U);
        EXPECT_TRUE(menu.isVisible());
        ASSERT_TRUE(tick.started);
        EXPECT_FALSE(tick.running);
        // Four step changes, three ticks apart: every one of these ticks
        // tried its page.
        EXPECT_GE(ticksSeen(), ticksAtFault + 10);
        EXPECT_EQ(fileBytes(file), chaseFile(0, 0, {10, 200, 77}));
        // Nothing went out since; the menu's stand-by was tried last.
        EXPECT_EQ(device_->framesPutOnLine(), framesAtFault);
        EXPECT_TRUE(everyTransferRefusedFrom(firstRecordAfterFault));
        ASSERT_FALSE(device_->reports().empty());
        EXPECT_EQ(hex(device_->reports().back().bytes), kStandBy);
        // The library holds its handle until the program closes it.
        EXPECT_EQ(device_->openHandles(), 1);
    }
}

// Unplugged and plugged in again while the console plays: the library keeps
// its dead handle, which the program replaces only at start-up, so the
// interface that came back gets nothing while the program runs. Closing the
// program closes the dead handle; started again, the program finds the
// interface, and the chase saved without an interface plays on it.
TEST_F(VanishingInterfaceTest, AnInterfacePluggedInAgainIsTakenWhenTheProgramStartsAgain) {
    const TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "show.mqk";
    const std::string firstPath = bus().pathOf(device_);
    std::shared_ptr<sim::VirtualDmxInterface> returned;
    closeInterfaceForTheProgram();
    const auto openConsole = [](QWidget* menu) {
        static_cast<app::MainMenuDialog*>(menu)->openTool(app::kDmxConsole);
    };

    {
        console_testing::SteppedClock firstClock;
        console_testing::TickTimerWatch firstTick;
        firstTick.clock = &firstClock;
        ModalDriver firstRun;
        firstRun.then(clickOk);  // "find device "KP-30""
        firstRun.then(thenClose(openConsole));
        firstRun.then(thenClose([&](QWidget* console) {
            chooseChaseFile(console, file);
            recordSteps(*console, {10, 200});
            click(*console, kRun);
            ASSERT_TRUE(stepNumberRunsThrough(firstClock, *console, {"2"}));
            bus().unplug(device_);
            returned = plugInterface(dmx::kKp30ProductId);
            ASSERT_TRUE(stepNumberRunsThrough(firstClock, *console, {"1", "2", "1"}));
            click(*console, kRun);
            click(*console, kSave);
        }));
        app::Application firstApp;
        firstApp.setConsoleTickStarter(console_testing::watchedTickTimer(firstTick));
        firstApp.run();

        EXPECT_EQ(firstApp.exitCode(), 0);
        EXPECT_TRUE(firstTick.started);
        EXPECT_FALSE(firstTick.running);
        EXPECT_EQ(firstRun.seen().size(), 3U);
        EXPECT_EQ(firstRun.unexpected(), 0U);
        EXPECT_EQ(fileBytes(file), chaseFile(0, 0, {10, 200}));
        // ParlecClose tried its stand-by on the dead handle and closed it.
        EXPECT_EQ(device_->openHandles(), 0);
        EXPECT_EQ(hex(device_->reports().back().bytes), kStandBy);
        ASSERT_FALSE(bus().events().empty());
        EXPECT_EQ(bus().events().back().kind, sim::BusEventKind::Closed);
        EXPECT_EQ(bus().events().back().path, firstPath);
        ASSERT_NE(returned, nullptr);
        EXPECT_TRUE(returned->reports().empty());
        EXPECT_EQ(returned->openHandles(), 0);
    }
    {  // started again
        console_testing::SteppedClock secondClock;
        console_testing::TickTimerWatch secondTick;
        secondTick.clock = &secondClock;
        ModalDriver secondRun;
        secondRun.then(clickOk);
        secondRun.then(thenClose(openConsole));
        secondRun.then(thenClose([&](QWidget* console) {
            chooseChaseFile(console, file);
            click(*console, kOpen);
            EXPECT_EQ(textOf(*console, kTotalSteps), "2");
            click(*console, kRun);
            ASSERT_TRUE(stepNumberRunsThrough(secondClock, *console, {"2", "1"}));
        }));
        app::Application secondApp;
        secondApp.setConsoleTickStarter(console_testing::watchedTickTimer(secondTick));
        secondApp.run();

        EXPECT_EQ(secondApp.exitCode(), 0);
        EXPECT_TRUE(secondTick.started);
        EXPECT_FALSE(secondTick.running);
        EXPECT_EQ(secondRun.seen().size(), 3U);
        EXPECT_EQ(secondRun.unexpected(), 0U);
    }
    std::set<std::uint8_t> channelOneOnTheLine;
    for (const sim::FrameRecord& frame : returned->frames()) {
        channelOneOnTheLine.insert(frame.dmxSlots.at(0));
    }
    EXPECT_TRUE(channelOneOnTheLine.contains(10));
    EXPECT_TRUE(channelOneOnTheLine.contains(200));
    EXPECT_EQ(returned->mode(), sim::VirtualDmxInterface::Mode::StandBy);
    EXPECT_EQ(returned->openHandles(), 0);
}

// The firmware upgrade.
constexpr int kTicksAfterFinish = 10;
constexpr std::uint8_t kUpgradeStartCode = 0xF9;

struct TransferRun {
    std::vector<std::string> progress;  // after each tick: "value/maximum", or "hidden"
    int finishedAtTick = 0;             // when the finish message came
    std::vector<QString> messages;
};

struct FirmwareCase {
    const char* name;
    std::optional<Fault> fault;  // from kFaultTick on
    int recoverAtTick;           // 0: for good
};

constexpr int kFaultTick = 40;

// The transfer of two blocks runs its course tick for tick as it would with
// the interface: the same progress, the same finish message at the same tick,
// then the idle frame. Nothing reaches the line while the interface refuses;
// once it takes transfers again, the frames it puts out are whole ones.
TEST_F(VanishingInterfaceTest, FirmwareTransferRunsToItsFinishAsWithAWorkingInterface) {
    const FirmwareCase cases[] = {
        {"working interface", std::nullopt, 0},
        {"unplugged", Fault::Unplugged, 0},
        {"every transfer fails", Fault::TransfersFail, 0},
        {"transfers fail for a while", Fault::TransfersFail, 130},
    };
    const testing_support::TemporaryFolder folder;
    const QString path = QString::fromStdString(
        folder.write("fixture.mqv",
                     firmware_test::firmwareFile(
                         {firmware_test::block(0x01, 0x02, 512, firmware_test::patternedData(1000)),
                          firmware_test::block(0x03, 0x04, 8, firmware_test::patternedData(8))})));
    std::optional<TransferRun> reference;
    for (const FirmwareCase& c : cases) {
        SCOPED_TRACE(c.name);
        replugFreshInterface();
        auto dialog = std::make_unique<firmware::FirmwareUpgradeDialog>(interface_, nullptr,
                                                                        windowTicks_.maker());
        dialog->setUpdatesEnabled(false);  // state is looked at, not pixels
        dialog->show();
        control<QLineEdit>(*dialog, kFirmwarePath)->setText(path);
        click(*dialog, kUpgrade);

        ModalDriver driver;
        driver.then(clickOk);
        TransferRun run;
        std::uint64_t framesAtFault = 0;
        std::size_t firstRecordAfterFault = 0;
        for (int tick = 1; tick <= kFirmwareTickLimit; ++tick) {
            if (c.fault.has_value() && tick == kFaultTick) {
                inflict(*c.fault);
                framesAtFault = device_->framesPutOnLine();
                firstRecordAfterFault = recordCount();
            }
            if (tick == c.recoverAtTick) {
                EXPECT_EQ(device_->framesPutOnLine(), framesAtFault);
                device_->setTransfersFail(false);
            }
            windowTicks_.fire();
            const auto* progress = control<QProgressBar>(*dialog, kProgress);
            run.progress.push_back(progress->isVisible() ? std::to_string(progress->value()) + "/" +
                                                               std::to_string(progress->maximum())
                                                         : "hidden");
            if (run.finishedAtTick == 0 && !driver.seen().empty()) {
                run.finishedAtTick = tick;
            } else if (run.finishedAtTick != 0 && tick == run.finishedAtTick + kTicksAfterFinish) {
                break;
            }
        }
        for (const testing_support::SeenModal& seen : driver.seen()) {
            run.messages.push_back(seen.text);
        }
        ASSERT_NE(run.finishedAtTick, 0) << "the transfer never finished";
        EXPECT_EQ(run.messages, std::vector<QString>{"    Firmware upgrade finish!"});
        if (!reference.has_value()) {
            reference = run;
        } else {
            EXPECT_EQ(run.finishedAtTick, reference->finishedAtTick);
            EXPECT_EQ(run.progress, reference->progress);
        }

        const std::vector<sim::FrameRecord> frames = device_->frames();
        if (c.fault.has_value() && c.recoverAtTick == 0) {
            EXPECT_EQ(device_->framesPutOnLine(), framesAtFault);
            EXPECT_TRUE(everyTransferRefusedFrom(firstRecordAfterFault));
        } else {
            ASSERT_GT(frames.size(), framesAtFault);
            for (std::size_t i = framesAtFault; i < frames.size(); ++i) {
                EXPECT_EQ(frames[i].startCode, kUpgradeStartCode) << "frame " << i;
                EXPECT_TRUE(firmware_test::checksHold(frames[i].dmxSlots)) << "frame " << i;
            }
            EXPECT_EQ(frames.back().dmxSlots, firmware_test::idleFrame());
        }

        dialog.reset();
        EXPECT_EQ(hex(device_->reports().back().bytes), kStandBy);
        if (c.fault.has_value() && c.recoverAtTick == 0) {
            EXPECT_EQ(device_->reports().back().status, sim::ReportStatus::Failed);
        } else {
            EXPECT_EQ(device_->mode(), sim::VirtualDmxInterface::Mode::StandBy);
        }
    }
}

// The viewer.
constexpr int kFigureIds[] = {viewer::kMarkCodeBox, viewer::kStartCodeBox, viewer::kLengthBox,
                              viewer::kIntervalBox};
constexpr int kShownChannels = 32;

sim::DmxInput receivedSignal(std::uint8_t markCode, std::uint16_t interval, std::size_t slotCount,
                             std::uint8_t firstValue) {
    sim::DmxInput input;
    input.markCode = markCode;
    input.interval = interval;
    input.dmxSlots.resize(slotCount);
    for (std::size_t i = 0; i < slotCount; ++i) {
        input.dmxSlots[i] = static_cast<std::uint8_t>(firstValue + i);
    }
    return input;
}

// The four figures, then channels 1 to 32, as the viewer shows them.
std::vector<QString> shownByViewer(const viewer::ViewerDialog& viewer) {
    std::vector<QString> shown;
    for (const int id : kFigureIds) {
        shown.push_back(textOf(viewer, id));
    }
    for (int channel = 1; channel <= kShownChannels; ++channel) {
        shown.push_back(textOf(viewer, viewer::channelBoxId(channel)));
    }
    return shown;
}

struct ViewerCase {
    const char* name;
    std::function<void()> inflict;
    std::function<void()> repair;  // empty: gone for good
};

// While the interface does not answer, the viewer keeps showing the last
// values it received and asks again at every poll; once the interface answers
// again, the next polls show what it receives now.
TEST_F(VanishingInterfaceTest, ViewerKeepsItsLastValuesWhileTheInterfaceDoesNotAnswer) {
    const ViewerCase cases[] = {
        {"replies fail", [this] { device_->setReadsFail(true); },
         [this] { device_->setReadsFail(false); }},
        {"every transfer fails", [this] { inflict(Fault::TransfersFail); },
         [this] { device_->setTransfersFail(false); }},
        {"unplugged", [this] { inflict(Fault::Unplugged); }, {}},
    };
    for (const ViewerCase& c : cases) {
        SCOPED_TRACE(c.name);
        replugFreshInterface();
        device_->setDmxInput(receivedSignal(12, 25, 512, 1));
        viewer::ViewerDialog viewer(interface_, nullptr, windowTicks_.maker());
        viewer.show();
        windowTicks_.fire(2);
        const std::vector<QString> before = shownByViewer(viewer);
        ASSERT_EQ(before[0], "12");
        ASSERT_EQ(before[2], "512");
        ASSERT_EQ(before[4], "1");

        device_->setDmxInput(receivedSignal(40, 30, 24, 100));
        c.inflict();
        const std::size_t firstRecordAfterFault = recordCount();
        for (int poll = 0; poll < 4; ++poll) {
            windowTicks_.fire();
            EXPECT_TRUE(windowTicks_.running()) << "poll " << poll;
        }
        EXPECT_EQ(shownByViewer(viewer), before);
        const std::vector<sim::ReportRecord> records = device_->reports();
        int selects = 0;
        for (std::size_t i = firstRecordAfterFault; i < records.size(); ++i) {
            if (records[i].kind == sim::ReportKind::SetFeature &&
                records[i].bytes.at(1) == PARLEC_CMD_RECEIVE_SELECT) {
                ++selects;
            } else {
                EXPECT_EQ(records[i].status, sim::ReportStatus::Failed) << "record " << i;
            }
        }
        EXPECT_EQ(selects, 4);

        if (c.repair) {
            c.repair();
        }
        windowTicks_.fire(2);
        const std::vector<QString> after = shownByViewer(viewer);
        if (c.repair) {
            EXPECT_EQ(after[0], "40");
            EXPECT_EQ(after[2], "24");
            EXPECT_EQ(after[3], "30");
            EXPECT_EQ(after[4], "100");
            EXPECT_EQ(after[4 + kShownChannels - 1], "0");  // beyond the 24 slots received
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

// The setup dialogs.
constexpr int kFixtureEdit = setup::manual_ids::kFixture;

template <typename Dialog>
std::unique_ptr<Dialog> openSetupDialog(dmx::DrivenInterface& interface,
                                        const testing_support::TestTicks& ticks) {
    auto dialog = std::make_unique<Dialog>(interface, nullptr, ticks.maker());
    dialog->setUpdatesEnabled(false);  // state is looked at, not pixels
    dialog->show();
    return dialog;
}

int commandsSentFrom(const sim::VirtualDmxInterface& device, std::size_t first, std::uint8_t code) {
    const std::vector<sim::ReportRecord> records = device.reports();
    int count = 0;
    for (std::size_t i = first; i < records.size(); ++i) {
        count +=
            records[i].bytes.at(0) == PARLEC_COMMAND_REPORT_ID && records[i].bytes.at(1) == code;
    }
    return count;
}

// A run cut off from the interface goes on at its pace to its end message and
// gives the controls back, and the next run does the same.
TEST_F(VanishingInterfaceTest, AutomaticSetupRunsToItsEndMessageAndRunsAgainWithoutTheInterface) {
    for (const Fault fault : kFaults) {
        SCOPED_TRACE(nameOf(fault));
        replugFreshInterface();
        auto dialog = openSetupDialog<setup::AutoAddressSetupDialog>(interface_, windowTicks_);
        control<QLineEdit>(*dialog, kAddressEdit)->setText("300");
        click(*dialog, kSetup);
        windowTicks_.fire(100);

        inflict(fault);
        const std::uint64_t framesAtFault = device_->framesPutOnLine();
        const std::size_t firstRecordAfterFault = recordCount();
        ModalDriver driver;
        driver.then(clickOk);
        windowTicks_.fire(kSetupFrames - 100 - 1);
        EXPECT_TRUE(driver.seen().empty());
        windowTicks_.fire(1);
        ASSERT_EQ(driver.seen().size(), 1U);
        EXPECT_EQ(driver.seen()[0].text, "The Fixture DMX Address Setup Finish");
        EXPECT_TRUE(control<QPushButton>(*dialog, kSetup)->isVisible());
        EXPECT_FALSE(control<QProgressBar>(*dialog, kProgress)->isVisible());
        EXPECT_EQ(textOf(*dialog, kAddressEdit), "300");

        driver.then(clickOk);
        click(*dialog, kSetup);
        windowTicks_.fire(kSetupFrames);
        EXPECT_EQ(driver.seen().size(), 2U);
        EXPECT_EQ(driver.unexpected(), 0U);
        EXPECT_EQ(commandsSentFrom(*device_, firstRecordAfterFault, PARLEC_CMD_START),
                  kSetupFrames - 100 + kSetupFrames);
        dialog.reset();
        EXPECT_EQ(hex(device_->reports().back().bytes), kStandBy);
        EXPECT_TRUE(everyTransferRefusedFrom(firstRecordAfterFault));
        EXPECT_EQ(device_->framesPutOnLine(), framesAtFault);
    }
}

struct ManualCase {
    const char* name;
    Fault fault;
    int faultAtTick;  // in the waiting phase, or after it
};

// Whichever phase the interface goes in, the slot phase comes at its time, and
// every address given to a fixture, before the fault or after, is shown again
// when that fixture is chosen again.
TEST_F(VanishingInterfaceTest, ManualSetupKeepsTheAddressesGivenWhileTheInterfaceIsGone) {
    const ManualCase cases[] = {
        {"unplugged while waiting", Fault::Unplugged, 100},
        {"transfers fail while waiting", Fault::TransfersFail, 100},
        {"unplugged in the slot phase", Fault::Unplugged, 250},
        {"transfers fail in the slot phase", Fault::TransfersFail, 250},
    };
    for (const ManualCase& c : cases) {
        SCOPED_TRACE(c.name);
        replugFreshInterface();
        auto dialog = openSetupDialog<setup::ManualAddressSetupDialog>(interface_, windowTicks_);
        const auto chooseFixture = [&](int number) {
            control<QScrollBar>(*dialog, kFixtureBar)->setValue(number - 1);
        };
        const auto giveAddress = [&](const QString& address) {
            control<QLineEdit>(*dialog, kAddressEdit)->setText(address);
            click(*dialog, kSetup);
            windowTicks_.fire(1);
        };
        const bool faultWhileWaiting = c.faultAtTick < kWaitingTicks;
        windowTicks_.fire(c.faultAtTick);
        if (!faultWhileWaiting) {
            chooseFixture(3);
            giveAddress("100");
        }

        inflict(c.fault);
        const std::uint64_t framesAtFault = device_->framesPutOnLine();
        const std::size_t firstRecordAfterFault = recordCount();
        if (faultWhileWaiting) {
            windowTicks_.fire(kWaitingTicks - c.faultAtTick - 1);
            EXPECT_FALSE(control<QPushButton>(*dialog, kSetup)->isVisible());
            windowTicks_.fire(1);
        }
        EXPECT_TRUE(control<QPushButton>(*dialog, kSetup)->isVisible());
        EXPECT_FALSE(control<QProgressBar>(*dialog, kProgress)->isVisible());

        chooseFixture(5);
        EXPECT_EQ(textOf(*dialog, kFixtureEdit), "5");
        giveAddress("300");
        chooseFixture(3);
        EXPECT_EQ(textOf(*dialog, kAddressEdit), faultWhileWaiting ? "" : "100");
        windowTicks_.fire(1);
        chooseFixture(5);
        EXPECT_EQ(textOf(*dialog, kAddressEdit), "300");
        windowTicks_.fire(10);
        // Every slot-phase tick still tried its frame.
        EXPECT_GE(commandsSentFrom(*device_, firstRecordAfterFault, PARLEC_CMD_START_WITH_CHANNEL),
                  12);

        dialog.reset();
        EXPECT_EQ(hex(device_->reports().back().bytes), kStandBy);
        EXPECT_TRUE(everyTransferRefusedFrom(firstRecordAfterFault));
        EXPECT_EQ(device_->framesPutOnLine(), framesAtFault);
    }
}

TEST_F(VanishingInterfaceTest, StandardSetupFormWorksAndClosesWithoutTheInterface) {
    for (const Fault fault : kFaults) {
        SCOPED_TRACE(nameOf(fault));
        replugFreshInterface();
        auto dialog = openSetupDialog<setup::StandardSetupDialog>(interface_, windowTicks_);
        inflict(fault);
        const std::size_t firstRecordAfterFault = recordCount();
        windowTicks_.fire(5);
        control<QScrollBar>(*dialog, kAddressBar)->setValue(511);
        EXPECT_EQ(textOf(*dialog, kAddressEdit), "512");
        click(*dialog, kSetup);  // "Save", which does nothing
        dialog.reset();
        ASSERT_EQ(recordCount(), firstRecordAfterFault + 1);
        EXPECT_EQ(hex(device_->reports().back().bytes), kStandBy);
        EXPECT_TRUE(everyTransferRefusedFrom(firstRecordAfterFault));
    }
}

}  // namespace
