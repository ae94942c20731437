// Each tool opened from the main menu: its opening puts the interface into the
// tool's mode, its ticks reach the interface while it is open, and its closing
// ends with one stand-by after its last tick, with nothing after it.
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/main_menu_dialog.h"
#include "app/menu_ids.h"
#include "console/console_storage.h"
#include "firmware/upgrade_transfer.h"
#include "setup/setup_frames.h"
#include "setup/setup_ids.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_ticks.h"
#include "tests/support/widget_lookup.h"

namespace {

using testing_support::closeDialog;
using testing_support::ModalDriver;
using Mode = sim::VirtualDmxInterface::Mode;

// Compared as text with what hexEach makes of each report, so spacing and letter case have to
// match its output.
const char* const kStandBy = "01 55 00 00 00 00 00 56";
constexpr int kTicksWhileOpen = 5;
// Fills the start code column of rows whose mode is not Transmit; the loop does not compare it for
// them.
constexpr std::uint8_t kNoStartCode = 0;

struct ToolCase {
    const char* name;
    int command;
    int chooserButton;  // for a setup dialog: the chooser's button; 0 otherwise
    Mode modeAtOpening;
    std::uint8_t startCodeAtOpening;  // for a transmit mode
    // Runs inside the open tool after its mode is checked and before the first tick; left empty,
    // nothing is done.
    std::function<void(QWidget* tool)> beforeTheTicks;
    bool ticksSend = true;  // the standard setup's ticks have nothing to send
};

class ToolSessionTest : public testing_support::OpenInterfaceTest {
protected:
    void SetUp() override {
        OpenInterfaceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before a menu is built on an interface that may not be open.
        if (HasFatalFailure()) {
            return;
        }
        menu_ = std::make_unique<app::MainMenuDialog>(interface_, consoleStorage_);
        // Set before any tool opens, so that the tools' ticks come from ticks_ and a test decides
        // when they fire.
        menu_->setTickSourceMaker(ticks_.maker());
        menu_->show();
    }
    void TearDown() override {
        // The menu was built on interface_, so it goes before the base class takes the fixture
        // down.
        menu_.reset();
        OpenInterfaceTest::TearDown();
    }

    std::vector<std::string> sent() const {
        return testing_support::hexEach(device_->sentReports());
    }

    testing_support::TestTicks ticks_;
    // What the application would hand each console the menu opens.
    console::ConsoleStorage consoleStorage_;
    std::unique_ptr<app::MainMenuDialog> menu_;
};

void click(QWidget* dialog, int id) {
    QTest::mouseClick(testing_support::control<QPushButton>(*dialog, id), Qt::LeftButton);
}

TEST_F(ToolSessionTest, OpeningSelectsTheToolsModeAndClosingEndsWithItsStandByAfterItsLastTick) {
    const ToolCase cases[] = {
        {"viewer", app::kDmxViewer, 0, Mode::Receive, kNoStartCode, {}},
        {"firmware upgrade",
         app::kFirmwareUpgrade,
         0,
         Mode::Transmit,
         firmware::kUpgradeStartCode,
         {}},
        {"automatic setup", app::kFixtureSetup, setup::chooser_ids::kAutoSetup, Mode::StandBy,
         kNoStartCode, [](QWidget* tool) { click(tool, setup::auto_ids::kSetup); }},
        {"manual setup",
         app::kFixtureSetup,
         setup::chooser_ids::kManualSetup,
         Mode::Transmit,
         setup::kBlankFrameStartCode,
         {}},
        {"standard setup",
         app::kFixtureSetup,
         setup::chooser_ids::kStandardSetup,
         Mode::Transmit,
         setup::kBlankFrameStartCode,
         {},
         false},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One menu and one device serve all cases; without this, the stand-by that closed the
        // previous tool would be counted again below.
        device_->clearRecords();
        std::size_t reportsBeforeTheTicks = 0;
        std::size_t reportsAtTheClose = 0;
        int ticksDelivered = 0;
        // Runs while openTool is still waiting on the tool's window, so the counts it stores by
        // reference are ready once openTool returns.
        const auto useTheTool = [&](QWidget* tool) {
            EXPECT_EQ(device_->mode(), c.modeAtOpening);
            if (c.modeAtOpening == Mode::Transmit) {
                EXPECT_EQ(device_->startCode(), c.startCodeAtOpening);
            }
            if (c.beforeTheTicks) {
                c.beforeTheTicks(tool);
            }
            // Taken after beforeTheTicks, so reports caused by that click are not credited to the
            // ticks.
            reportsBeforeTheTicks = device_->sentReports().size();
            ticksDelivered = ticks_.fire(kTicksWhileOpen);
            reportsAtTheClose = device_->sentReports().size();
            closeDialog(tool);
        };
        ModalDriver driver;
        if (c.chooserButton != 0) {
            // The setup dialog opens from within this step, while the outer driver is still busy
            // with the chooser, so a second driver answers it. The chooser is closed only after
            // the click has returned.
            driver.then([&](QWidget* chooser) {
                ModalDriver inner;
                inner.then(useTheTool);
                click(chooser, c.chooserButton);
                closeDialog(chooser);
            });
        } else {
            driver.then(useTheTool);
        }
        menu_->openTool(c.command);

        EXPECT_EQ(driver.unexpected(), 0U);
        EXPECT_EQ(ticksDelivered, kTicksWhileOpen);
        // Checks both ways: a tool with ticksSend false must add no report during its five ticks,
        // the others at least one.
        EXPECT_EQ(reportsAtTheClose > reportsBeforeTheTicks, c.ticksSend)
            << "what the ticks sent while the tool was open";
        const std::vector<std::string> reports = sent();
        // With 7 reports at the close, exactly 8 must be there now. Fatal, since back() below
        // needs a report to read.
        ASSERT_EQ(reports.size(), reportsAtTheClose + 1) << "the stand-by, and nothing else";
        EXPECT_EQ(reports.back(), kStandBy);
        // Rules out a stand-by sent earlier as well. The automatic setup therefore opens in a
        // stand-by mode that was already in force, not one it sent.
        EXPECT_EQ(std::count(reports.begin(), reports.end(), kStandBy), 1);
        EXPECT_EQ(device_->mode(), Mode::StandBy);
        // ticks_ outlives each tool, so a tick source left behind would show up here as a
        // delivered tick.
        EXPECT_EQ(ticks_.fire(), 0) << "no tick once the tool is gone";
    }
}

}  // namespace
