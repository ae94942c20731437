// One whole run of the program as a technician would have it: every tool
// opened from the main menu and used to its end, then the menu closed. Each
// tool's window is answered by a driver of its own, so the session reads in
// the order the technician works. Under the asan preset LeakSanitizer checks
// the process when it ends: whatever the run allocated and lost shows there.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_menu_dialog.h"
#include "app/menu_ids.h"
#include "console/console_dialog.h"
#include "console/console_ids.h"
#include "dmx/interface_ids.h"
#include "firmware/firmware_upgrade_dialog.h"
#include "firmware/firmware_upgrade_ids.h"
#include "setup/auto_address_run.h"
#include "setup/manual_address_run.h"
#include "setup/setup_dialog.h"
#include "setup/setup_frames.h"
#include "setup/setup_ids.h"
#include "tests/console/console_fixture.h"
#include "tests/firmware/firmware_files.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_ticks.h"
#include "tests/support/widget_lookup.h"
#include "ui/fixed_layout_dialog.h"
#include "viewer/viewer_dialog.h"
#include "viewer/viewer_ids.h"

namespace {

using testing_support::click;
using testing_support::clickOk;
using testing_support::closeDialog;
using testing_support::control;
using testing_support::ModalDriver;
using testing_support::SeenModal;
using testing_support::textOf;
using Mode = sim::VirtualDmxInterface::Mode;

// Far more of the console's deadlines than a chase of two steps needs to come
// round.
constexpr int kConsoleDeadlineLimit = 1000;
constexpr int kFirmwareTickLimit = 100000;
constexpr int kAutoSetupTickLimit = 2 * setup::AutoAddressRun::kFrameCount;

// Console controls.
constexpr int kFirstFader = console::faderId(0);
constexpr int kFirstValueBox = console::valueBoxId(0);
constexpr int kIdsPerFaderColumn = console::kIdsPerFaderColumn;
constexpr int kDeleteStep = console::kDelete;
constexpr int kAddStep = console::kAdd;
constexpr int kRunStop = console::kRun;
constexpr int kOpenChase = console::kOpen;
constexpr int kSaveChase = console::kSave;
constexpr int kTotalSteps = console::kTotalSteps;
constexpr int kStepNumber = console::kStepNumber;

// The chase: two steps on channels 1 and 2.
constexpr int kStep1Channel1 = 200;
constexpr int kStep1Channel2 = 10;
constexpr int kStep2Channel1 = 50;
constexpr int kStep2Channel2 = 100;

constexpr std::uintmax_t kChaseFileHeadSize = 36;
constexpr std::uintmax_t kChaseChannels = 142;

// The viewer's figures and two of its channel boxes (channels 2 and 128).
constexpr int kMarkCodeBox = viewer::kMarkCodeBox;
constexpr int kLengthBox = viewer::kLengthBox;
constexpr int kIntervalBox = viewer::kIntervalBox;
constexpr int kChannel2Box = viewer::channelBoxId(2);
constexpr int kChannel128Box = viewer::channelBoxId(128);
constexpr std::uint8_t kReceivedMarkCode = 12;
constexpr std::uint16_t kReceivedInterval = 23;
constexpr std::size_t kReceivedSlots = 512;

constexpr int kAutoFirstAddress = 17;
constexpr int kManualAddress = 33;
constexpr int kStandardOptionCount = 5;

void chooseFromWindowMenu(QWidget* menu, const QString& entry) {
    auto* mainMenu = qobject_cast<app::MainMenuDialog*>(menu);
    ASSERT_NE(mainMenu, nullptr);
    for (QAction* action : mainMenu->systemMenu()->actions()) {
        if (action->text() == entry) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no entry " << entry.toStdString() << " in the window menu";
}

// Does `action`, answering the modal windows it brings up with `steps`, in
// order. A step that gave up half-way leaves its window open; it is closed
// here, so that the session goes on.
std::vector<SeenModal> answering(std::initializer_list<ModalDriver::Step> steps,
                                 const std::function<void()>& action) {
    ModalDriver driver;
    for (const ModalDriver::Step& step : steps) {
        driver.then([step](QWidget* window) {
            const QPointer<QWidget> guard(window);
            step(window);
            if (guard != nullptr && guard->isVisible()) {
                closeDialog(guard);
            }
        });
    }
    action();
    EXPECT_EQ(driver.unexpected(), 0U);
    EXPECT_EQ(driver.seen().size(), steps.size()) << [&driver] {
        std::string shown = "windows that came up:";
        for (const SeenModal& window : driver.seen()) {
            shown += " " + window.className.toStdString() + " \"" + window.title.toStdString() +
                     "\" \"" + window.text.toStdString() + "\";";
        }
        return shown;
    }();
    return driver.seen();
}

// Ticks a dialog until the message that ends its run has come up and been
// answered, at most `limit` times.
std::vector<SeenModal> tickUntilItsMessage(const std::function<void()>& tick, int limit) {
    bool answered = false;
    return answering({[&answered](QWidget* message) {
                         answered = true;
                         clickOk(message);
                     }},
                     [&] {
                         for (int i = 0; i < limit && !answered; ++i) {
                             tick();
                         }
                     });
}

ModalDriver::Step chooseFile(const std::string& path, QFileDialog::AcceptMode mode) {
    return [path, mode](QWidget* window) {
        auto* files = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->acceptMode(), mode);
        files->selectFile(QString::fromStdString(path));
        // Public as QDialog's, as a click on the dialog's own button reaches it.
        static_cast<QDialog*>(files)->accept();
    };
}

// What the fixtures on the line saw last.
sim::Bytes lastFrameSlots(const sim::VirtualDmxInterface& device) {
    const std::optional<sim::FrameRecord> frame = device.lastFrame();
    return frame ? frame->dmxSlots : sim::Bytes{};
}

// The kinds of firmware frames on the line in order, each however often it
// went out: "idle", "data 02.03 @0 n512", ...
std::vector<std::string> firmwareFramesOnLine(const sim::VirtualDmxInterface& device) {
    std::vector<std::string> kinds;
    for (const firmware_test::LineSlot& slot : firmware_test::slotsOnLine(device)) {
        const std::string summary = firmware_test::summary(slot);
        kinds.push_back(summary.substr(0, summary.rfind(" x")));
    }
    return kinds;
}

class ScriptedSessionTest : public testing_support::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        consoleTick_.clock = &consoleClock_;
        device_ = plugInterface(dmx::kKp30ProductId);
        sim::DmxInput received;
        received.markCode = kReceivedMarkCode;
        received.interval = kReceivedInterval;
        received.dmxSlots.resize(kReceivedSlots);
        for (std::size_t i = 0; i < received.dmxSlots.size(); ++i) {
            received.dmxSlots[i] = static_cast<std::uint8_t>(i);
        }
        device_->setDmxInput(received);
    }

    // The technician's whole session on the open main menu, which it closes.
    void workThroughEveryTool(QWidget* menu);

    void recordPlaySaveAndOpenAChase(QWidget* console);
    void recordStep(QWidget* console, int channel1, int channel2);
    void waitForTheLine(int channel1Value);
    void upgradeASmallFirmwareFile(QWidget* upgrade);
    void runEachSetup(QWidget* chooser);
    void runTheAutomaticSetup(QWidget* dialog);
    void setUpOneFixtureByHand(QWidget* dialog);
    void lookAtTheStandardSetup(QWidget* dialog);
    void pollTheViewer(QWidget* viewer);

    std::shared_ptr<sim::VirtualDmxInterface> device_;
    testing_support::TemporaryFolder folder_;
    // The window ticks of the tools the menu opens, fired by the session.
    testing_support::TestTicks windowTicks_;
    // The console's tick runs on its own thread, on time the session steps.
    console_testing::SteppedClock consoleClock_;
    console_testing::TickTimerWatch consoleTick_;
};

void ScriptedSessionTest::workThroughEveryTool(QWidget* menu) {
    EXPECT_EQ(menu->windowTitle(), "Ostrum V1.0");
    static_cast<app::MainMenuDialog*>(menu)->setTickSourceMaker(windowTicks_.maker());
    // What a tool leaves under the menu would pile up over a day's work and
    // go only when the program ends, out of a leak checker's sight. Counted
    // with the window menu, which is built the first time it is asked for.
    static_cast<app::MainMenuDialog*>(menu)->systemMenu();
    const qsizetype menuObjects = menu->findChildren<QObject*>().size();
    const auto nothingLeftUnderTheMenu = [&](const char* tool) {
        EXPECT_EQ(menu->findChildren<QObject*>().size(), menuObjects) << "after " << tool;
    };

    answering({[this](QWidget* w) { recordPlaySaveAndOpenAChase(w); }},
              [menu] { click(menu, app::kDmxConsole); });
    nothingLeftUnderTheMenu("the console");
    // The console stopped its tick before it put the interface into
    // stand-by: nothing goes out any more.
    EXPECT_TRUE(consoleTick_.started);
    EXPECT_FALSE(consoleTick_.running);
    EXPECT_EQ(device_->mode(), Mode::StandBy);

    device_->clearRecords();
    device_->clearFrames();
    answering({[this](QWidget* w) { upgradeASmallFirmwareFile(w); }},
              [menu] { click(menu, app::kFirmwareUpgrade); });
    nothingLeftUnderTheMenu("the firmware upgrade");
    EXPECT_EQ(device_->mode(), Mode::StandBy);

    answering({[this](QWidget* w) { runEachSetup(w); }},
              [menu] { chooseFromWindowMenu(menu, QStringLiteral("Fixture Setup")); });
    nothingLeftUnderTheMenu("the fixture setup");
    EXPECT_EQ(device_->mode(), Mode::StandBy);

    answering({[this](QWidget* w) { pollTheViewer(w); }},
              [menu] { chooseFromWindowMenu(menu, QStringLiteral("DMX Viewer")); });
    nothingLeftUnderTheMenu("the viewer");
    EXPECT_EQ(device_->mode(), Mode::StandBy);

    const auto about = answering({[](QWidget* box) { click(box, app::kOkButton); }}, [menu] {
        chooseFromWindowMenu(menu, QString::fromLatin1(app::kAboutText));
    });
    ASSERT_EQ(about.size(), 1U);
    EXPECT_EQ(about[0].title, "About Ostrum");
    nothingLeftUnderTheMenu("the about box");
    closeDialog(menu);
}

void ScriptedSessionTest::recordStep(QWidget* console, int channel1, int channel2) {
    control<QSlider>(console, kFirstFader)->setValue(channel1);
    control<QSlider>(console, kFirstFader + kIdsPerFaderColumn)->setValue(channel2);
    click(console, kAddStep);
}

// Lets the console's deadlines pass one at a time, its tick thread taking
// each and the dialog what the tick posted, until the line carries
// `channel1Value` on channel 1.
void ScriptedSessionTest::waitForTheLine(int channel1Value) {
    bool seen = false;
    for (int deadline = 0; deadline < kConsoleDeadlineLimit && !seen; ++deadline) {
        consoleClock_.pass();
        ASSERT_TRUE(consoleClock_.waitUntilIdle());
        QCoreApplication::processEvents();
        const sim::Bytes onLine = lastFrameSlots(*device_);
        seen = !onLine.empty() && onLine[0] == channel1Value;
    }
    EXPECT_TRUE(seen) << "channel 1 never went out at " << channel1Value;
}

void ScriptedSessionTest::recordPlaySaveAndOpenAChase(QWidget* console) {
    EXPECT_EQ(console->windowTitle(), "DMX512 V1.0");
    ASSERT_TRUE(consoleTick_.running);
    recordStep(console, kStep1Channel1, kStep1Channel2);
    recordStep(console, kStep2Channel1, kStep2Channel2);
    EXPECT_EQ(textOf(console, kTotalSteps), "2");

    click(console, kRunStop);
    EXPECT_EQ(control<QPushButton>(console, kRunStop)->text(), "Stop");
    // Round the chase and back again, on the tick's own thread.
    waitForTheLine(kStep2Channel1);
    waitForTheLine(kStep1Channel1);
    waitForTheLine(kStep2Channel1);
    EXPECT_EQ(lastFrameSlots(*device_).at(1), kStep2Channel2);
    EXPECT_EQ(textOf(console, kStepNumber), "2") << "the step number did not follow the chase";
    click(console, kRunStop);
    EXPECT_EQ(control<QPushButton>(console, kRunStop)->text(), "Run");

    const std::string chase = (folder_.path() / "round.mqk").string();
    answering({chooseFile(chase, QFileDialog::AcceptSave)}, [&] { click(console, kSaveChase); });
    EXPECT_EQ(console->windowTitle(), "DMX Console V1.1 - round.mqk");
    // The file's head, then the two steps' chase channels.
    EXPECT_EQ(std::filesystem::file_size(chase), kChaseFileHeadSize + 2 * kChaseChannels);

    click(console, kDeleteStep);
    EXPECT_EQ(textOf(console, kTotalSteps), "1");
    answering({chooseFile(chase, QFileDialog::AcceptOpen)}, [&] { click(console, kOpenChase); });
    EXPECT_EQ(textOf(console, kTotalSteps), "2");
    EXPECT_EQ(textOf(console, kStepNumber), "1");
    // The first step, as saved, on the faders.
    EXPECT_EQ(control<QSlider>(console, kFirstFader)->value(), kStep1Channel1);
    EXPECT_EQ(textOf(console, kFirstValueBox), QString::number(kStep1Channel1));
    EXPECT_EQ(control<QSlider>(console, kFirstFader + kIdsPerFaderColumn)->value(), kStep1Channel2);
    closeDialog(console);
}

void ScriptedSessionTest::upgradeASmallFirmwareFile(QWidget* upgrade) {
    constexpr int kOpenFile = firmware::kOpen;
    constexpr int kUpgrade = firmware::kUpgrade;
    constexpr int kFilePath = firmware::kFilePath;
    constexpr int kProgress = firmware::kProgress;
    EXPECT_EQ(upgrade->windowTitle(), "Firmware Upgrade V1.0");
    const std::string firmware =
        folder_.write("fixture.mqv", firmware_test::firmwareFile({firmware_test::block(
                                         0x02, 0x03, 512, firmware_test::patternedData(1000))}));
    answering({chooseFile(firmware, QFileDialog::AcceptOpen)}, [&] { click(upgrade, kOpenFile); });
    EXPECT_EQ(textOf(upgrade, kFilePath), QString::fromStdString(firmware));

    click(upgrade, kUpgrade);
    EXPECT_TRUE(control<QProgressBar>(upgrade, kProgress)->isVisible());
    const auto finished = tickUntilItsMessage([this] { windowTicks_.fire(); }, kFirmwareTickLimit);
    ASSERT_EQ(finished.size(), 1U);
    EXPECT_EQ(finished[0].text, "    Firmware upgrade finish!");
    EXPECT_TRUE(control<QProgressBar>(upgrade, kProgress)->isHidden());
    EXPECT_EQ(firmwareFramesOnLine(*device_),
              (std::vector<std::string>{"idle", "data 02.03 @0 n512", "data 02.03 @512 n488",
                                        "end 02.03 L1000", "idle"}));
    closeDialog(upgrade);
}

void ScriptedSessionTest::runEachSetup(QWidget* chooser) {
    constexpr int kAutoSetup = setup::chooser_ids::kAutoSetup;
    constexpr int kManualSetup = setup::chooser_ids::kManualSetup;
    constexpr int kStandardSetup = setup::chooser_ids::kStandardSetup;
    EXPECT_EQ(chooser->windowTitle(), "Fixture Setup V1.0");
    answering({[this](QWidget* w) { runTheAutomaticSetup(w); }},
              [chooser] { click(chooser, kAutoSetup); });
    EXPECT_EQ(device_->mode(), Mode::StandBy);
    answering({[this](QWidget* w) { setUpOneFixtureByHand(w); }},
              [chooser] { click(chooser, kManualSetup); });
    EXPECT_EQ(device_->mode(), Mode::StandBy);
    answering({[this](QWidget* w) { lookAtTheStandardSetup(w); }},
              [chooser] { click(chooser, kStandardSetup); });
    EXPECT_EQ(device_->mode(), Mode::StandBy);
    closeDialog(chooser);
}

void ScriptedSessionTest::runTheAutomaticSetup(QWidget* dialog) {
    constexpr int kSetup = setup::auto_ids::kSetup;
    constexpr int kFirstAddress = setup::auto_ids::kFirstAddress;
    constexpr int kProgress = setup::auto_ids::kProgress;
    EXPECT_EQ(dialog->windowTitle(), "DMX Address Auto Remote Setup V1.0");
    control<QLineEdit>(dialog, kFirstAddress)->setText(QString::number(kAutoFirstAddress));
    click(dialog, kSetup);
    EXPECT_TRUE(control<QProgressBar>(dialog, kProgress)->isVisible());

    const auto finished = tickUntilItsMessage([this] { windowTicks_.fire(); }, kAutoSetupTickLimit);
    ASSERT_EQ(finished.size(), 1U);
    EXPECT_EQ(finished[0].text, "The Fixture DMX Address Setup Finish");
    EXPECT_EQ(setup::readFirstAddressFrame(lastFrameSlots(*device_)), kAutoFirstAddress);
    EXPECT_FALSE(control<QProgressBar>(dialog, kProgress)->isVisible());
    closeDialog(dialog);
}

void ScriptedSessionTest::setUpOneFixtureByHand(QWidget* dialog) {
    constexpr int kSetup = setup::manual_ids::kSetup;
    constexpr int kAddress = setup::manual_ids::kAddress;
    constexpr int kFixture = setup::manual_ids::kFixture;
    constexpr int kFixtureBar = setup::manual_ids::kFixtureBar;
    constexpr int kProgress = setup::manual_ids::kProgress;
    EXPECT_EQ(dialog->windowTitle(), "DMX Address Manual Remote Setup V1.0");
    // The waiting phase, behind the progress bar.
    EXPECT_TRUE(control<QProgressBar>(dialog, kProgress)->isVisible());
    EXPECT_FALSE(control<QPushButton>(dialog, kSetup)->isVisible());
    windowTicks_.fire(setup::ManualAddressRun::kWaitingTicks);
    EXPECT_FALSE(control<QProgressBar>(dialog, kProgress)->isVisible());
    EXPECT_TRUE(control<QPushButton>(dialog, kSetup)->isVisible());
    EXPECT_EQ(textOf(dialog, kFixture), "1");

    // Fixture 2, one click along its scroll bar, gets its address.
    control<QScrollBar>(dialog, kFixtureBar)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(textOf(dialog, kFixture), "2");
    control<QLineEdit>(dialog, kAddress)->setText(QString::number(kManualAddress));
    click(dialog, kSetup);
    windowTicks_.fire();
    const auto reading = setup::readSlotFrame(lastFrameSlots(*device_));
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->litSlots, std::vector<int>{1});
    ASSERT_EQ(reading->addresses.size(), 1U);
    EXPECT_EQ(reading->addresses[0].slot, 1);
    EXPECT_EQ(reading->addresses[0].address, kManualAddress);
    closeDialog(dialog);
}

void ScriptedSessionTest::lookAtTheStandardSetup(QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Fixture Standard Setup");
    EXPECT_EQ(dialog->findChildren<QCheckBox*>().size(), kStandardOptionCount);
    // The blank setup frame stands ready in the interface.
    EXPECT_EQ(device_->mode(), Mode::Transmit);
    EXPECT_EQ(device_->startCode(), setup::kBlankFrameStartCode);
    closeDialog(dialog);
}

void ScriptedSessionTest::pollTheViewer(QWidget* viewer) {
    EXPECT_EQ(viewer->windowTitle(), "DMX Viewer V1.0");
    // An info poll and a page poll.
    windowTicks_.fire(2);
    EXPECT_EQ(textOf(viewer, kMarkCodeBox), QString::number(kReceivedMarkCode));
    EXPECT_EQ(textOf(viewer, kLengthBox), QString::number(kReceivedSlots));
    EXPECT_EQ(textOf(viewer, kIntervalBox), QString::number(kReceivedInterval));
    EXPECT_EQ(textOf(viewer, kChannel2Box), "1");
    EXPECT_EQ(textOf(viewer, kChannel128Box), "127");
    closeDialog(viewer);
}

TEST_F(ScriptedSessionTest, EveryToolUsedToItsEndInOneRunThenTheInterfaceIsClosedInStandBy) {
    ModalDriver driver;
    driver.then(clickOk);  // "find device "KP-30""
    driver.then([this](QWidget* menu) {
        workThroughEveryTool(menu);
        if (menu->isVisible()) {
            closeDialog(menu);
        }
    });
    app::Application app;
    app.setConsoleTickStarter(console_testing::watchedTickTimer(consoleTick_));
    app.run();

    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(driver.unexpected(), 0U);
    ASSERT_EQ(driver.seen().size(), 2U);
    EXPECT_EQ(driver.seen()[0].text, "find device \"KP-30\"");
    EXPECT_EQ(driver.seen()[1].className, "app::MainMenuDialog");
    EXPECT_EQ(device_->mode(), Mode::StandBy);
    EXPECT_EQ(device_->openHandles(), 0);
    QStringList windowsLeft;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        windowsLeft << QString::fromLatin1(window->metaObject()->className());
    }
    EXPECT_TRUE(windowsLeft.isEmpty()) << windowsLeft.join(' ').toStdString();
}

}  // namespace
