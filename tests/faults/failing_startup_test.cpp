// The whole program on an interface that is found, its strings read, but that
// refuses every transfer from start-up on, or that leaves the bus while the
// start-up message is shown: the main menu opens and every tool runs its
// course as with a working interface, the chase the technician records is
// saved, and the program closes the interface and ends as usual.
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_menu_dialog.h"
#include "app/menu_ids.h"
#include "firmware/firmware_upgrade_dialog.h"
#include "setup/setup_chooser_dialog.h"
#include "setup/setup_dialog.h"
#include "tests/console/console_fixture.h"
#include "tests/faults/fault_fixture.h"
#include "tests/firmware/firmware_files.h"
#include "tests/support/temporary_folder.h"
#include "viewer/viewer_dialog.h"
#include "viewer/viewer_ids.h"

namespace {

using namespace fault_testing;
using testing_support::clickOk;
using testing_support::ModalDriver;

// The viewer's four figures and its first channel box.
constexpr int kViewerBoxes[] = {viewer::kMarkCodeBox, viewer::kStartCodeBox, viewer::kLengthBox,
                                viewer::kIntervalBox, viewer::channelBoxId(1)};

// One pass through the whole program. The driver's steps and the expected window list are both
// built from these fields, so a new case must fit both.
struct StartupCase {
    const char* name;
    std::int32_t productId;
    // Takes effect only together with the KP-30 id: the pull happens while the start-up message is
    // answered, and that step is queued for the KP-30 alone.
    bool unpluggedDuringStartUpMessage;  // else: found, but refusing every transfer
};

class FailingStartupTest : public FaultTest {};

TEST_F(FailingStartupTest, EveryToolRunsItsCourseOnAnInterfaceThatRefusesEveryTransfer) {
    const StartupCase cases[] = {
        {"KP-30 refusing every transfer", dmx::kKp30ProductId, false},
        {"older interface refusing every transfer", dmx::kClassicProductId, false},
        {"KP-30 unplugged while the start-up message shows", dmx::kKp30ProductId, true},
    };
    // Made outside the loop because all the cases read the same firmware file by its path.
    const testing_support::TemporaryFolder firmwareFolder;
    const QString firmwareFile = QString::fromStdString(firmwareFolder.write(
        "fixture.mqv", firmware_test::firmwareFile({firmware_test::block(
                           0x01, 0x02, 512, firmware_test::patternedData(700))})));
    for (const StartupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture opens the new interface in the library itself, so it is closed again before
        // the program runs. That also empties the records, which makes record 0 the program's own
        // first transfer.
        replugFreshInterface(c.productId);
        closeInterfaceForTheProgram();
        // Set before the program starts, so that even its first transfer is refused.
        if (!c.unpluggedDuringStartUpMessage) {
            inflict(Fault::TransfersFail);
        }
        // A folder for each case: a chase saved by an earlier case can't pass for this one's.
        const testing_support::TemporaryFolder chaseFolder;
        const std::filesystem::path chase = chaseFolder.path() / "show.mqk";
        // Filled by the steps below while app.run() is under way and compared after it returns.
        std::vector<QString> viewerShows;
        std::vector<QString> manualSetupShows;
        // The clock and the watch are declared before the application, so they outlive it and the
        // console tick that uses them.
        console_testing::SteppedClock consoleClock;
        console_testing::TickTimerWatch consoleTick;
        consoleTick.clock = &consoleClock;

        // Steps are queued in the order in which the windows open. A step added, dropped or moved
        // here needs the same change in the expected list further down.
        ModalDriver driver;
        if (c.productId == dmx::kKp30ProductId) {
            driver.then([&](QWidget* message) {
                if (c.unpluggedDuringStartUpMessage) {
                    inflict(Fault::Unplugged);
                }
                clickOk(message);
            });
        }
        driver.then(thenClose([this](QWidget* menu) {
            // Must come before the tools are opened: the viewer, firmware upgrade and setup
            // windows then tick only when this test fires them.
            static_cast<app::MainMenuDialog*>(menu)->setTickSourceMaker(windowTicks_.maker());
            for (const int command :
                 {app::kDmxConsole, app::kDmxViewer, app::kFirmwareUpgrade, app::kFixtureSetup}) {
                static_cast<app::MainMenuDialog*>(menu)->openTool(command);
            }
        }));
        driver.then(thenClose([&](QWidget* console) {
            // With the file chosen beforehand, Save opens no file dialog, which would otherwise
            // take the step meant for the viewer.
            chooseChaseFile(console, chase);
            recordSteps(*console, {10, 200});
            click(*console, kRun);
            // The two-step chase has to come round: step 2, back to 1, then 2 again. A failed
            // assertion leaves only this lambda, and thenClose still closes the console so that
            // the run can go on.
            ASSERT_TRUE(stepNumberRunsThrough(consoleClock, *console, {"2", "1", "2"}));
            // The second click on the same button stops the chase before it is saved.
            click(*console, kRun);
            click(*console, kSave);
        }));
        driver.then(thenClose([&](QWidget* viewer) {
            windowTicks_.fire(4);
            for (const int id : kViewerBoxes) {
                viewerShows.push_back(textOf(*viewer, id));
            }
        }));
        driver.then(thenClose([&](QWidget* upgrade) {
            control<QLineEdit>(*upgrade, kFirmwarePath)->setText(firmwareFile);
            click(*upgrade, kUpgrade);
            const auto* progress = control<QProgressBar>(*upgrade, kProgress);
            // The limit stops a stuck upgrade from looping here for ever. The bar must be visible
            // at the start, or the loop below would end without a single tick.
            EXPECT_TRUE(progress->isVisible());
            // Hidden once the finish message has been answered.
            for (int tick = 0; tick < kFirmwareTickLimit && progress->isVisible(); ++tick) {
                windowTicks_.fire();
            }
        }));
        driver.then(clickOk);  // "    Firmware upgrade finish!"
        // Opens the three setup windows in the order of the steps that follow: manual, automatic,
        // standard.
        driver.then(thenClose([](QWidget* chooser) {
            auto* setups = static_cast<setup::SetupChooserDialog*>(chooser);
            setups->onManualSetupClicked();
            setups->onAutoSetupClicked();
            setups->onStandardSetupClicked();
        }));
        driver.then(thenClose([&](QWidget* window) {
            auto& manual = static_cast<setup::SetupDialog&>(*window);
            // The Setup button appears only once the waiting ticks have passed, so they are fired
            // before anything is entered.
            windowTicks_.fire(kWaitingTicks);
            control<QScrollBar>(manual, kFixtureBar)->setValue(4);
            control<QLineEdit>(manual, kAddressEdit)->setText("300");
            click(manual, kSetup);
            windowTicks_.fire(1);
            // Fixture position 2 was given no address and must show an empty box; going back to
            // position 4 must bring back the 300 entered there. The two readings are therefore ""
            // and "300".
            control<QScrollBar>(manual, kFixtureBar)->setValue(2);
            manualSetupShows.push_back(textOf(manual, kAddressEdit));
            control<QScrollBar>(manual, kFixtureBar)->setValue(4);
            manualSetupShows.push_back(textOf(manual, kAddressEdit));
        }));
        driver.then(thenClose([this](QWidget* window) {
            auto& automatic = static_cast<setup::SetupDialog&>(*window);
            control<QLineEdit>(automatic, kAddressEdit)->setText("100");
            click(automatic, kSetup);
            // One tick for each frame of the run; its end brings up the message that the next step
            // answers.
            windowTicks_.fire(kSetupFrames);
        }));
        driver.then(clickOk);  // "The Fixture DMX Address Setup Finish"
        driver.then(thenClose([](QWidget* standard) {
            // The bar counts from 0 and the address from 1, so its position 511 shows as 512.
            control<QScrollBar>(*standard, kAddressBar)->setValue(511);
            EXPECT_EQ(textOf(*standard, kAddressEdit), "512");
        }));

        app::Application app;
        app.setConsoleTickStarter(console_testing::watchedTickTimer(consoleTick));
        EXPECT_FALSE(app.run());
        // The console's tick has to start although the interface takes nothing, and must no longer
        // run once the program has ended.
        EXPECT_TRUE(consoleTick.started);
        EXPECT_FALSE(consoleTick.running);

        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_EQ(driver.unexpected(), 0U);
        std::vector<std::string> windows;
        // Windows with a text are listed as class name, colon, space and text. The firmware
        // message begins with four spaces of its own, which is why its entry has five after the
        // colon.
        for (const testing_support::SeenModal& seen : driver.seen()) {
            windows.push_back(seen.className.toStdString() +
                              (seen.text.isEmpty() ? "" : ": " + seen.text.toStdString()));
        }
        std::vector<std::string> expected{
            "app::MainMenuDialog",
            "console::ConsoleDialog",
            "viewer::ViewerDialog",
            "firmware::FirmwareUpgradeDialog",
            "QMessageBox:     Firmware upgrade finish!",
            "setup::SetupChooserDialog",
            "setup::ManualAddressSetupDialog",
            "setup::AutoAddressSetupDialog",
            "QMessageBox: The Fixture DMX Address Setup Finish",
            "setup::StandardSetupDialog",
        };
        // The older interface brings up no start-up message, so its list begins with the main
        // menu.
        if (c.productId == dmx::kKp30ProductId) {
            expected.insert(expected.begin(), "QMessageBox: find device \"KP-30\"");
        }
        EXPECT_EQ(windows, expected);

        // The technician's work, as with a working interface.
        EXPECT_EQ(fileBytes(chase), chaseFile(0, 0, {10, 200}));
        // One empty string for each of the five boxes.
        EXPECT_EQ(viewerShows, std::vector<QString>(std::size(kViewerBoxes)));  // nothing received
        EXPECT_EQ(manualSetupShows, (std::vector<QString>{"", "300"}));
        // Every tool tried the interface; it took nothing and sent nothing,
        // and the program closed it. Unplugged only once the start-up message
        // showed, it took the stand-by that the program sends as it takes it.
        EXPECT_GT(recordCount(), 0U);
        // Starting at 1 skips record 0, the one accepted stand-by of the unplugged case; in the
        // other cases record 0 must be refused too.
        EXPECT_TRUE(everyTransferRefusedFrom(c.unpluggedDuringStartUpMessage ? 1 : 0));
        EXPECT_EQ(device_->framesPutOnLine(), 0U);
        EXPECT_EQ(device_->openHandles(), 0);
    }
}

}  // namespace
