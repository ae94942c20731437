// The main menu: its controls, the window menu, and the interface calls around
// each tool, as the virtual interface received them.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>
#include <span>

#include "app/main_menu_dialog.h"
#include "app/menu_ids.h"
#include "console/console_dialog.h"
#include "console/console_storage.h"
#include "dmx/universe.h"
#include "tests/console/console_fixture.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/widget_lookup.h"

namespace {

using testing_support::closeDialog;
using testing_support::hex;
using testing_support::ModalDriver;
using Mode = sim::VirtualDmxInterface::Mode;

// In each of these reports the last byte is the sum of the seven before it, modulo 256: for
// kReceiveSelectInfo, 01 + AA + FF + FF = 2A9, which leaves A9.
const char* const kStandBy = "01 55 00 00 00 00 00 56";
const char* const kTransmitMode512 = "01 A5 00 00 00 02 00 A8";
const char* const kReceiveSelectInfo = "01 AA FF FF 00 00 00 A9";
const char* const kUpgradeMode = "01 A5 F9 06 2F 02 00 D6";
const char* const kStart = "01 BA 00 00 00 00 00 BB";

// Frame starts left out (start commands, and pages with the start flag): a
// tool's timer starts frames at its own pace while a test looks, and they
// change nothing in the interface's state.
std::vector<std::string> hexReports(const sim::VirtualDmxInterface& device) {
    std::vector<std::string> reports;
    for (const auto& bytes : device.sentReports()) {
        if (hex(bytes) != kStart && !testing_support::isStartedPage(bytes)) {
            reports.push_back(hex(bytes));
        }
    }
    return reports;
}

// The mode report has to come first: the tests compare whole lists, so the order in which the
// interface received the reports counts as much as their content.
std::vector<std::string> modeAndPages(const char* mode, const dmx::UniverseBuffer& universe) {
    std::vector<std::string> reports{mode};
    const std::vector<std::string> pages = testing_support::pageReports(universe);
    reports.insert(reports.end(), pages.begin(), pages.end());
    return reports;
}

// The firmware upgrade's transmit mode, then its idle frame as four pages:
// 0x01 in slot 0 and the frame sum's high byte 0x01 in slot 558.
std::vector<std::string> upgradeModeAndIdleFrame() {
    dmx::UniverseBuffer frame{};
    frame[0] = 0x01;
    frame[558] = 0x01;
    return modeAndPages(kUpgradeMode, frame);
}

// The console's four zero pages, sent as it is built.
std::vector<std::string> consoleModeAndZeroPages() {
    return modeAndPages(kTransmitMode512, dmx::UniverseBuffer{});
}

// Works on its own copy, so one expected list can serve both as what was sent before the tool and,
// with `last` added, as what was sent in all.
std::vector<std::string> followedBy(std::vector<std::string> reports, const char* last) {
    reports.emplace_back(last);
    return reports;
}

// Matches the whole text, the mnemonic's ampersand included, and gives nullptr when no entry has
// it. The callers use the result directly, so the text must be one the menu lists.
QAction* menuAction(app::MainMenuDialog& menu, const QString& text) {
    for (QAction* action : menu.systemMenu()->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

class MainMenuTest : public testing_support::OpenInterfaceTest {
protected:
    void SetUp() override {
        OpenInterfaceTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the menu would be built on an interface that failed to open.
        if (HasFatalFailure()) {
            return;
        }
        menu_ = std::make_unique<app::MainMenuDialog>(interface_, consoleStorage_);
        menu_->setConsoleTickStarter(console_testing::watchedTickTimer(consoleTick_));
        menu_->show();
    }
    void TearDown() override {
        // The menu works on the fixture's interface, so it is destroyed before the base class
        // tears the fixture down.
        menu_.reset();
        OpenInterfaceTest::TearDown();
    }

    QPushButton* button(int id) const { return testing_support::control<QPushButton>(*menu_, id); }

    // What the application would hand the menu, and what becomes of the
    // console's real tick timer.
    console::ConsoleStorage consoleStorage_;
    console_testing::TickTimerWatch consoleTick_;
    std::unique_ptr<app::MainMenuDialog> menu_;
};

TEST_F(MainMenuTest, ShowsItsCaptionAndTheTwoToolButtons) {
    EXPECT_EQ(menu_->windowTitle(), "Ostrum V1.0");
    ASSERT_NE(button(app::kDmxConsole), nullptr);
    ASSERT_NE(button(app::kFirmwareUpgrade), nullptr);
    EXPECT_EQ(button(app::kDmxConsole)->text(), "DMX Console");
    EXPECT_EQ(button(app::kFirmwareUpgrade)->text(), "Fixture Firmware Upgrade");
    for (int id : {app::kDmxConsole, app::kFirmwareUpgrade}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button(id));
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), button(id)->text());
        EXPECT_TRUE(button(id)->isEnabled());
    }
    // Exactly two buttons: the viewer and the fixture setup are reached through the window menu
    // and must not appear here.
    EXPECT_EQ(menu_->findChildren<QPushButton*>().size(), 2);
    EXPECT_TRUE(menu_->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(menu_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(menu_->windowIcon().isNull());
    // The window offers the small sizes a title bar and a task switcher show,
    // and is drawn sharp, from an image of that size, at every size a desktop
    // asks for.
    for (int side : {16, 24, 32, 48, 64}) {
        EXPECT_TRUE(menu_->windowIcon().availableSizes().contains(QSize(side, side))) << side;
    }
    constexpr QImage::Format kPremultiplied = QImage::Format_ARGB32_Premultiplied;
    for (int side : {16, 32, 48, 64, 128, 256}) {
        const QImage file(QStringLiteral(":/icons/ostrum-%1.png").arg(side));
        // Both images are brought to one pixel format first, because QImage's comparison also
        // depends on the format and would fail on equal pictures stored differently.
        EXPECT_EQ(menu_->windowIcon().pixmap(side).toImage().convertToFormat(kPremultiplied),
                  file.convertToFormat(kPremultiplied))
            << side;
    }
}

TEST_F(MainMenuTest, WindowMenuOffersTheHiddenToolsThenASeparatorAndTheAboutEntry) {
    const QList<QAction*> actions = menu_->systemMenu()->actions();
    // Fatal, because the lines below index the list up to 3.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "DMX Viewer");
    EXPECT_EQ(actions[1]->text(), "Fixture Setup");
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), "About Ostrum(&A)...");

    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5),
                                 menu_->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(menu_.get(), &rightClick);
    // Checked straight after sendEvent returns, so the menu has to open without blocking the
    // handler until a choice is made.
    EXPECT_TRUE(menu_->systemMenu()->isVisible());
    menu_->systemMenu()->hide();
}

TEST_F(MainMenuTest, MenuKeyAndShiftF10OpenTheWindowMenuFromTheKeyboard) {
    menu_->activateWindow();
    // Key events go to the focus widget of an active window, so the test waits for activation
    // before it sends any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
    // With the focus on a button, the test also covers that the keys open the menu while a child
    // widget has the focus.
    button(app::kDmxConsole)->setFocus();
    // Through the window, as the platform delivers the keys.
    QTest::keyClick(menu_->windowHandle(), Qt::Key_Menu);
    EXPECT_TRUE(menu_->systemMenu()->isVisible());
    // Hidden again so that the Shift+F10 check below cannot pass on a menu still open from the
    // Menu key.
    menu_->systemMenu()->hide();

    QTest::keyClick(menu_->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(menu_->systemMenu()->isVisible());
    menu_->systemMenu()->hide();
}

TEST_F(MainMenuTest, AboutEntryShowsTheAboutBoxWhichOkCloses) {
    ModalDriver driver;
    // The step is queued before the entry is triggered: the box runs modally, so trigger() returns
    // only after this step has closed it with Ok.
    driver.then([](QWidget* about) {
        EXPECT_EQ(about->windowTitle(), "About Ostrum");
        QStringList texts;
        for (const QLabel* label : about->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                texts << label->text();
            }
        }
        EXPECT_TRUE(texts.contains("Ostrum V1.0"));
        // Release date, and what scheduling the console's tick got.
        EXPECT_EQ(texts.size(), 3);
        EXPECT_TRUE(texts.filter("Console tick: ").size() == 1) << texts.join('|').toStdString();
        // The application icon stands where the template leaves room for it.
        const auto* icon = about->findChild<QLabel*>(QStringLiteral("applicationIcon"));
        EXPECT_NE(icon, nullptr);
        // The check above is not fatal, so a missing icon is reported and the step still goes on
        // to press Ok.
        if (icon != nullptr) {
            EXPECT_FALSE(icon->pixmap().isNull());
            EXPECT_EQ(icon->pixmap().toImage(),
                      ui::applicationIcon().pixmap(icon->size()).toImage());
        }
        auto* ok = about->findChild<QPushButton*>(ui::controlName(app::kOkButton));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), "Ok");
        EXPECT_TRUE(ok->isDefault());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    menuAction(*menu_, "About Ostrum(&A)...")->trigger();
    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].className, "app::AboutDialog");
    EXPECT_EQ(driver.unexpected(), 0U);
    // Showing the box must not send the interface anything.
    EXPECT_TRUE(device_->sentReports().empty());
}

TEST_F(MainMenuTest, SystemCommandsAreMatchedWithTheirLowFourBitsCleared) {
    ModalDriver driver;
    driver.then(closeDialog);
    // 0x0013 with its low four bits cleared is 0x0010, which opens the About box. 0x0020 below
    // stays 0x0020 and opens nothing, so the count of windows seen remains 1.
    menu_->onWindowMenuCommand(0x0013);
    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].className, "app::AboutDialog");
    menu_->onWindowMenuCommand(0x0020);
    EXPECT_EQ(driver.seen().size(), 1U);
}

// `sentBeforeTheTool` is compared while the dialog is up and `sentInAll` after it has closed, so
// the difference between them is what closing sends: a stand-by, or nothing for the fixture setup.
struct ToolCase {
    const char* name;
    std::function<void(app::MainMenuDialog&)> start;
    const char* dialogClass;
    const char* caption;
    std::vector<std::string> sentBeforeTheTool;
    Mode modeDuringTheTool;
    std::vector<std::string> sentInAll;
};

TEST_F(MainMenuTest, EachToolRunsModallyWithItsInterfaceCallsAroundIt) {
    // The returned function ignores the menu it is handed, as button() finds the control through
    // the fixture.
    const auto click = [this](int id) {
        return [this, id](app::MainMenuDialog&) { QTest::mouseClick(button(id), Qt::LeftButton); };
    };
    const auto choose = [](const char* entry) {
        return [entry](app::MainMenuDialog& menu) { menuAction(menu, entry)->trigger(); };
    };
    const ToolCase cases[] = {
        {"DMX Console button", click(app::kDmxConsole), "console::ConsoleDialog", "DMX512 V1.0",
         consoleModeAndZeroPages(), Mode::Transmit,
         followedBy(consoleModeAndZeroPages(), kStandBy)},
        {"Firmware Upgrade button", click(app::kFirmwareUpgrade), "firmware::FirmwareUpgradeDialog",
         "Firmware Upgrade V1.0", upgradeModeAndIdleFrame(), Mode::Transmit,
         followedBy(upgradeModeAndIdleFrame(), kStandBy)},
        {"DMX Viewer entry",
         choose("DMX Viewer"),
         "viewer::ViewerDialog",
         "DMX Viewer V1.0",
         {kReceiveSelectInfo},
         Mode::Receive,
         {kReceiveSelectInfo, kStandBy}},
        {"Fixture Setup entry",
         choose("Fixture Setup"),
         "setup::SetupChooserDialog",
         "Fixture Setup V1.0",
         {},
         Mode::StandBy,
         {}},
        {"command 1001",
         [](app::MainMenuDialog& m) { m.openTool(app::kDmxViewer); },
         "viewer::ViewerDialog",
         "DMX Viewer V1.0",
         {kReceiveSelectInfo},
         Mode::Receive,
         {kReceiveSelectInfo, kStandBy}},
        {"command 1002",
         [](app::MainMenuDialog& m) { m.openTool(app::kFixtureSetup); },
         "setup::SetupChooserDialog",
         "Fixture Setup V1.0",
         {},
         Mode::StandBy,
         {}},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case compares complete lists, so the reports of the case before must go. The mode
        // carries over, and the last check of each round makes sure that it is StandBy.
        device_->clearRecords();
        ModalDriver driver;
        driver.then([&](QWidget* tool) {
            // Runs inside the tool's modal loop, so it sees what the menu and the tool sent up to
            // this point and nothing from the closing.
            EXPECT_EQ(hexReports(*device_), c.sentBeforeTheTool);
            EXPECT_EQ(device_->mode(), c.modeDuringTheTool);
            EXPECT_FALSE(tool->windowIcon().isNull());
            // Owned by the menu while it runs: centred over it, no taskbar entry.
            EXPECT_EQ(tool->parentWidget(), menu_.get());
            EXPECT_TRUE(tool->isWindow());
            closeDialog(tool);
        });
        // Returns only once the step above has closed the tool, so the checks below see the
        // complete exchange.
        c.start(*menu_);
        ASSERT_EQ(driver.seen().size(), 1U);
        EXPECT_EQ(driver.seen()[0].className, c.dialogClass);
        EXPECT_EQ(driver.seen()[0].title, c.caption);
        EXPECT_EQ(driver.unexpected(), 0U);
        EXPECT_EQ(hexReports(*device_), c.sentInAll);
        EXPECT_EQ(device_->mode(), Mode::StandBy);
    }
}

TEST_F(MainMenuTest, ConsoleTimerIsKilledBeforeTheStandByGoesOut) {
    // Empty until the stand-by is seen, so it also tells the observer whether a page comes before
    // or after it.
    std::optional<bool> timerRunningAtStandBy;
    std::size_t pagesAfterStandBy = 0;
    device_->setReportObserver([&](std::span<const uint8_t> report) {
        // Tested ahead of the stand-by check, so only reports that follow the stand-by are
        // counted.
        if (timerRunningAtStandBy.has_value() && report[0] == PARLEC_PAGE_REPORT_ID) {
            ++pagesAfterStandBy;
        }
        if (hex({report.begin(), report.end()}) == kStandBy) {
            timerRunningAtStandBy = consoleTick_.running.load();
        }
    });
    ModalDriver driver;
    // The console's own tick keeps sending the output page after the dialog
    // has closed, until the console's session stops it.
    driver.then([&](QWidget* console) { closeDialog(console); });
    QTest::mouseClick(button(app::kDmxConsole), Qt::LeftButton);
    const std::vector<std::string> commands = hexReports(*device_);
    // The observer refers to this test's local variables and has to be removed before they go out
    // of scope.
    device_->setReportObserver(nullptr);

    // Without this, a timer that was never started would pass as one stopped in time.
    ASSERT_TRUE(consoleTick_.started);
    ASSERT_TRUE(timerRunningAtStandBy.has_value());
    EXPECT_FALSE(*timerRunningAtStandBy);
    EXPECT_EQ(pagesAfterStandBy, 0U);
    EXPECT_EQ(commands, followedBy(consoleModeAndZeroPages(), kStandBy));
}

// Opened from the menu, the console selects its mode and sends its zero pages;
// each tick sends the output page with the start flag; closed, the console
// stops its tick and its stand-by is the last thing the interface hears.
TEST_F(MainMenuTest, TheConsoleSelectsItsModeAndEndsWithItsStandByAfterItsLastTick) {
    constexpr int kTicks = 3;
    std::function<void()> tick;
    // Keeps the console's tick function and returns no timer, so ticks happen only when the test
    // calls them and their number is exact. They are called only while the console is open.
    menu_->setConsoleTickStarter([&](std::chrono::milliseconds, std::function<void()> started) {
        tick = std::move(started);
        return std::unique_ptr<console::PeriodicTimer>();
    });
    ModalDriver driver;
    driver.then([&](QWidget* console) {
        EXPECT_EQ(device_->mode(), Mode::Transmit);
        ASSERT_TRUE(tick);
        for (int k = 0; k < kTicks; ++k) {
            tick();
        }
        closeDialog(console);
    });
    QTest::mouseClick(button(app::kDmxConsole), Qt::LeftButton);

    std::vector<std::string> expected = consoleModeAndZeroPages();
    // The page is 144 bytes long: the report id, the start flag and 142 zeros.
    sim::Bytes startedZeroPage(2 + 142, 0);
    startedZeroPage[0] = PARLEC_PAGE_REPORT_ID;
    startedZeroPage[1] = PARLEC_PAGE_START_FLAG;
    // Inserts one copy for each tick. The whole list is then the mode, four zero pages, three
    // started pages and the stand-by: 1 + 4 + 3 + 1 = 9 reports.
    expected.insert(expected.end(), kTicks, hex(startedZeroPage));
    expected.emplace_back(kStandBy);
    // Compares the unfiltered reports, since hexReports would drop the started pages this test is
    // about. That is possible here because no real timer adds pages of its own.
    EXPECT_EQ(testing_support::hexEach(device_->sentReports()), expected);
    EXPECT_EQ(device_->mode(), Mode::StandBy);
}

}  // namespace
