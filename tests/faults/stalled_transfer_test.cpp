// The interface is slow to take a transfer, or holds it, while the console's
// tick thread sends: the tick skips the deadlines it misses instead of
// catching up in a burst, and the console's own handlers, which work on its
// storage only, complete meanwhile on the dialog's thread.
#include <QDeadlineTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/main_menu_dialog.h"
#include "app/menu_ids.h"
#include "console/console_dialog.h"
#include "console/console_output.h"
#include "console/periodic_timer.h"
#include "setup/setup_chooser_dialog.h"
#include "tests/console/console_fixture.h"
#include "tests/faults/fault_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace fault_testing;
using testing_support::hex;
using testing_support::ModalDriver;

constexpr auto kSlowTransfer = 200ms;
constexpr auto kTickPeriod = 25ms;
// While a tick's transfer takes kSlowTransfer, eight deadlines pass: the next
// tick takes one of them and the timer skips the others.
constexpr std::uint64_t kDeadlinesPerSlowTransfer = kSlowTransfer / kTickPeriod;

class StalledTransferTest : public FaultTest {
protected:
    void TearDown() override {
        device_->holdTransfers(false);
        FaultTest::TearDown();
    }
};

// The console as the main menu runs it: in its transmit mode, on the real
// tick thread, which its session stops when the console goes.
class RunningConsole {
public:
    // On the system's clock, or on `clock` when given.
    RunningConsole(dmx::DrivenInterface& interface, console::ConsoleStorage& storage,
                   console_testing::SteppedClock* clock = nullptr) {
        tick_.clock = clock;
        console_ = std::make_unique<console::ConsoleDialog>(interface, storage);
        console_->setTickTimerStarter(console_testing::watchedTickTimer(tick_));
        console_->show();
    }

    console::ConsoleDialog& dialog() { return *console_; }
    bool tickStarted() const { return tick_.started; }
    std::uint64_t skippedDeadlines() const {
        const console::PeriodicTimer* timer = tick_.timer;
        return timer == nullptr ? 0 : timer->skippedDeadlines();
    }

private:
    console_testing::TickTimerWatch tick_;
    std::unique_ptr<console::ConsoleDialog> console_;
};

TEST_F(StalledTransferTest, TheTickSkipsTheDeadlinesASlowTransferMissesAndSendsTheNewestPage) {
    console_testing::SteppedClock clock;
    RunningConsole console(interface_, consoleStorage_, &clock);
    ASSERT_TRUE(console.tickStarted());
    clock.pass();
    ASSERT_TRUE(clock.waitUntilIdle());
    EXPECT_EQ(console.skippedDeadlines(), 0U);

    device_->holdTransfers(true);
    clock.pass();
    ASSERT_TRUE(device_->waitForHeldTransfers(1, kHangLimit));
    // Chase channels go to the storage only: the held tick does not hold them up.
    setBankFaders(console.dialog(), 99);
    clock.pass(kDeadlinesPerSlowTransfer);
    device_->holdTransfers(false);
    ASSERT_TRUE(clock.waitUntilIdle());

    // One tick for all the deadlines that passed during the transfer.
    EXPECT_EQ(console.skippedDeadlines(), kDeadlinesPerSlowTransfer - 1);
    EXPECT_EQ(lastFrameHead(*device_, 32), sim::Bytes(32, 99));
}

struct HandlerCase {
    const char* name;
    std::function<void()> act;
    std::function<QString()> shown;
    QString expected;
};

// While the tick waits for its transfer, the technician composes and records a
// chase, sets speed and fade time, plays it, takes a step by hand, stops it and
// saves it; the tick is still held after each of these. Released, the tick
// sends the page the console holds now.
TEST_F(StalledTransferTest, WhileTheTicksTransferIsHeldTheConsolesStorageHandlersComplete) {
    const testing_support::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "held.mqk";
    console_testing::SteppedClock clock;
    RunningConsole console(interface_, consoleStorage_, &clock);
    console::ConsoleDialog& dialog = console.dialog();
    chooseChaseFile(&dialog, file);
    clock.pass();
    ASSERT_TRUE(clock.waitUntilIdle());
    device_->holdTransfers(true);
    clock.pass();
    ASSERT_TRUE(device_->waitForHeldTransfers(1, kHangLimit));

    const auto text = [&](int id) { return [&dialog, id] { return textOf(dialog, id); }; };
    const auto buttonText = [&](int id) {
        return [&dialog, id] { return control<QPushButton>(dialog, id)->text(); };
    };
    const auto enabled = [&](int id) {
        return [&dialog, id] {
            return QString(control<QWidget>(dialog, id)->isEnabled() ? "enabled" : "disabled");
        };
    };
    const HandlerCase cases[] = {
        {"chase faders", [&] { setBankFaders(dialog, 50); }, text(kFirstValueBox), "50"},
        {"Add", [&] { click(dialog, kAdd); }, text(kTotalSteps), "1"},
        {"more chase faders", [&] { setBankFaders(dialog, 150); }, text(kFirstValueBox), "150"},
        {"Add again", [&] { click(dialog, kAdd); }, text(kTotalSteps), "2"},
        {"Copy", [&] { click(dialog, kCopy); }, enabled(console::kPaste), "enabled"},
        {"Speed", [&] { control<QSlider>(dialog, kSpeed)->setValue(9); }, text(kSpeedText),
         "0'0.5\""},
        {"Fade Time", [&] { control<QSlider>(dialog, kFadeTime)->setValue(10); },
         text(kFadeTimeText), "0'1.0\""},
        {"Run", [&] { click(dialog, kRun); }, buttonText(kRun), "Stop"},
        {"a step by hand", [&] { control<QScrollBar>(dialog, kStepSelector)->setValue(0); },
         enabled(kSpeed), "disabled"},
        {"Stop", [&] { click(dialog, kRun); }, buttonText(kRun), "Run"},
        {"Save", [&] { click(dialog, kSave); }, [&] { return dialog.windowTitle(); },
         "DMX Console V1.1 - held.mqk"},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(c.shown(), c.expected);
        // A deadline passes with each: the held tick takes none of them.
        clock.pass();
        EXPECT_TRUE(device_->waitForHeldTransfers(1, 0ms)) << "the tick's transfer went through";
    }
    EXPECT_EQ(fileBytes(file), chaseFile(9, 10, {50, 150}));
    const int ticksAtRelease = ticksSeen();

    // No tick ran during play, so Stop left the chase on its first step. The
    // held page goes out, then one tick takes all the deadlines that passed
    // meanwhile.
    device_->holdTransfers(false);
    ASSERT_TRUE(clock.waitUntilIdle());
    EXPECT_EQ(ticksSeen(), ticksAtRelease + 2);
    EXPECT_EQ(console.skippedDeadlines(), std::size(cases) - 1);
    EXPECT_EQ(lastFrameHead(*device_, 32), sim::Bytes(32, 50));
}

// Closing the console while its tick waits for the interface: the main menu's
// stop of the tick waits for that transfer, and only then stands by, so no
// page follows the stand-by.
TEST_F(StalledTransferTest, ClosingTheConsoleWhileItsTickIsHeldStandsByAfterThatTick) {
    std::mutex eventsMutex;
    std::vector<std::string> events;  // as the interface took them
    device_->setReportObserver([&](std::span<const std::uint8_t> report) {
        const std::lock_guard lock(eventsMutex);
        if (hex({report.begin(), report.end()}) == kStandBy) {
            events.emplace_back("stand-by");
        } else if (testing_support::isStartedPage(report)) {
            events.emplace_back("page");
        }
    });
    const auto eventCount = [&] {
        const std::lock_guard lock(eventsMutex);
        return events.size();
    };

    console_testing::SteppedClock clock;
    console_testing::TickTimerWatch tick;
    tick.clock = &clock;
    std::size_t eventsAtHold = 0;
    std::atomic<bool> stopAskedWhileHeld{false};
    std::thread releaser;
    app::MainMenuDialog menu(interface_, consoleStorage_);
    menu.setConsoleTickStarter(console_testing::watchedTickTimer(tick));
    menu.show();
    ModalDriver driver;
    driver.then(thenClose([&](QWidget*) {
        clock.pass();
        ASSERT_TRUE(clock.waitUntilIdle());
        ASSERT_EQ(eventCount(), 1U);
        device_->holdTransfers(true);
        clock.pass();
        ASSERT_TRUE(device_->waitForHeldTransfers(1, kHangLimit));
        // Deadlines the held tick misses: a timer still running when the
        // transfer goes through ticks once more for them.
        clock.pass(kDeadlinesPerSlowTransfer);
        eventsAtHold = eventCount();
        // Lets the held transfer go once the console has begun to stop the
        // tick: the stop has been asked for, and waits for the held tick.
        releaser = std::thread([this, &tick, &stopAskedWhileHeld] {
            const QDeadlineTimer deadline(kHangLimit);
            while (!tick.stopping && !deadline.hasExpired()) {
                std::this_thread::yield();
            }
            stopAskedWhileHeld = tick.stopping.load();
            device_->holdTransfers(false);
        });
    }));
    menu.openTool(app::kDmxConsole);
    if (releaser.joinable()) {
        releaser.join();
    }
    device_->setReportObserver(nullptr);

    EXPECT_EQ(driver.unexpected(), 0U);
    EXPECT_FALSE(tick.running);
    EXPECT_TRUE(stopAskedWhileHeld) << "the console did not stop its tick before the stand-by";
    // The held page, then the stand-by.
    const std::vector<std::string> afterHold(events.begin() + static_cast<long>(eventsAtHold),
                                             events.end());
    EXPECT_EQ(afterHold, (std::vector<std::string>{"page", "stand-by"}));
    EXPECT_EQ(device_->mode(), sim::VirtualDmxInterface::Mode::StandBy);
}

// Window ticks each tool takes on the slow interface before it is closed.
constexpr int kToolTicks = 2;

struct SlowToolCase {
    const char* name;
    int menuCommand;
    // Queues the steps that answer the tool's windows; `runTicks` fires the
    // tool's window ticks on the slow interface.
    std::function<void(ModalDriver&, const std::function<void(QWidget*)>& runTicks)> drive;
};

// The other tools send from the dialog's thread, so each of their ticks takes
// as long as its transfers. On an interface that takes longer for each
// transfer than a tick's period, the next tick is due when one returns, and
// the event loop runs it at once: the tools read no clock, so ticks fired back
// to back are all such an interface makes of them. They still close when the
// technician closes them, and no tick follows their stand-by, however often
// their window ticks are fired after.
TEST_F(StalledTransferTest, OnASlowInterfaceEveryOtherToolStillClosesWhenAsked) {
    const auto chooser = [](void (setup::SetupChooserDialog::*open)()) {
        return thenClose([open](QWidget* window) {
            (static_cast<setup::SetupChooserDialog*>(window)->*open)();
        });
    };
    const SlowToolCase cases[] = {
        {"viewer", app::kDmxViewer,
         [](ModalDriver& driver, const auto& runTicks) { driver.then(thenClose(runTicks)); }},
        {"firmware upgrade", app::kFirmwareUpgrade,
         [](ModalDriver& driver, const auto& runTicks) { driver.then(thenClose(runTicks)); }},
        {"manual setup", app::kFixtureSetup,
         [&](ModalDriver& driver, const auto& runTicks) {
             driver.then(chooser(&setup::SetupChooserDialog::onManualSetupClicked));
             driver.then(thenClose(runTicks));
         }},
        {"automatic setup under way", app::kFixtureSetup,
         [&](ModalDriver& driver, const auto& runTicks) {
             driver.then(chooser(&setup::SetupChooserDialog::onAutoSetupClicked));
             driver.then(thenClose([runTicks](QWidget* automatic) {
                 click(*automatic, kSetup);
                 runTicks(automatic);
             }));
         }},
    };
    for (const SlowToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        replugFreshInterface();
        std::atomic<int> toolTicks{0};  // start commands and receive selects
        std::atomic<int> toolTicksAtStandBy{-1};
        device_->setReportObserver([&](std::span<const std::uint8_t> report) {
            if (report[0] != PARLEC_COMMAND_REPORT_ID) {
                return;
            }
            switch (report[1]) {
                case PARLEC_CMD_START:
                case PARLEC_CMD_START_WITH_CHANNEL:
                case PARLEC_CMD_RECEIVE_SELECT:
                    ++toolTicks;
                    break;
                case PARLEC_CMD_STAND_BY:
                    toolTicksAtStandBy = toolTicks.load();
                    break;
                default:
                    break;
            }
        });
        const auto runTicks = [&](QWidget*) {
            const int commandsBefore = toolTicks;
            EXPECT_EQ(windowTicks_.fire(kToolTicks), kToolTicks);
            EXPECT_GE(toolTicks, commandsBefore + kToolTicks);
        };

        app::MainMenuDialog menu(interface_, consoleStorage_);
        menu.setTickSourceMaker(windowTicks_.maker());
        menu.show();
        ModalDriver driver;
        c.drive(driver, runTicks);
        menu.openTool(c.menuCommand);
        EXPECT_EQ(windowTicks_.fire(kToolTicks), 0) << "a closed tool still ticks";
        device_->setReportObserver(nullptr);

        EXPECT_EQ(driver.unexpected(), 0U);
        EXPECT_GE(toolTicks, kToolTicks);
        EXPECT_EQ(hex(device_->reports().back().bytes), kStandBy);
        EXPECT_EQ(toolTicksAtStandBy, toolTicks) << "a tick after the stand-by";
    }
}

}  // namespace
