// A system that refuses new threads, as a tight memory limit does: the
// program never waits for a thread that was not made. Refused from the start,
// it says so and ends; refused before the menu's first paint is on the screen,
// it says so and ends without opening a tool; refused once its painting
// threads run, the console still paints and SIGTERM still ends it in order,
// with the stand-by.
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>

#include "app/application.h"
#include "app/companion_window.h"
#include "app/main_menu_dialog.h"
#include "app/menu_ids.h"
#include "app/painting_threads.h"
#include "dmx/interface_ids.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/refused_threads.h"

namespace {

using testing_support::clickOk;
using testing_support::ModalDriver;
using testing_support::RefusedThreads;

const char* const kStandBy = "01 55 00 00 00 00 00 56";
const char* const kRefusedMessage =
    "ostrum: the system refuses the threads the program paints its windows with; give it more "
    "memory or a higher thread limit";

// Runs `atPaint` as the main menu's first paint event arrives, before the
// menu has handled it.
class AtMenusFirstPaint : public QObject {
public:
    explicit AtMenusFirstPaint(std::function<void()> atPaint) : atPaint_(std::move(atPaint)) {
        qApp->installEventFilter(this);
    }
    ~AtMenusFirstPaint() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && atPaint_ &&
            qobject_cast<app::MainMenuDialog*>(watched) != nullptr) {
            std::exchange(atPaint_, {})();
        }
        return false;
    }

private:
    std::function<void()> atPaint_;
};

class RefusedThreadsTest : public testing_support::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        device_ = plugInterface(dmx::kKp30ProductId);
    }
    std::shared_ptr<sim::VirtualDmxInterface> device_;
};

TEST_F(RefusedThreadsTest, RefusedFromTheStartTheProgramSaysSoAndEndsInsteadOfHanging) {
    ModalDriver driver;
    app::Application app;
    testing::internal::CaptureStderr();
    {
        const RefusedThreads refused;
        app.run();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_NE(said.find(kRefusedMessage), std::string::npos) << said;
    EXPECT_TRUE(driver.seen().empty()) << "no window was shown";
    EXPECT_EQ(device_->openHandles(), 0);
}

// The threads are made once the menu is on the screen, so its first paint
// never waits for them.
TEST_F(RefusedThreadsTest, ThePaintingThreadsAreMadeOnceTheMenuIsFirstPainted) {
    if (app::paintingThreadsRunning()) {
        GTEST_SKIP() << "an earlier test in this process made them";
    }
    std::optional<bool> runningAtFirstPaint;
    const AtMenusFirstPaint atPaint([&] { runningAtFirstPaint = app::paintingThreadsRunning(); });
    ModalDriver driver;
    driver.then(clickOk);  // "find device "KP-30""
    driver.then([](QWidget* menu) {
        ASSERT_TRUE(testing_support::processEventsUntil(app::paintingThreadsRunning));
        testing_support::closeDialog(menu);
    });
    app::Application app;
    app.run();

    ASSERT_TRUE(runningAtFirstPaint.has_value());
    EXPECT_FALSE(*runningAtFirstPaint);
    EXPECT_TRUE(app::paintingThreadsRunning());
    EXPECT_EQ(app.exitCode(), 0);
}

// ostrum-virtual's DMX line window is large enough for Qt to paint it with
// helpers: it is built after the menu's first paint and once they run.
TEST_F(RefusedThreadsTest, TheWindowBesideTheMenuIsBuiltOnceThePaintingThreadsRun) {
    if (app::paintingThreadsRunning()) {
        GTEST_SKIP() << "an earlier test in this process made the painting threads";
    }
    bool menuPainted = false;
    const AtMenusFirstPaint atPaint([&] { menuPainted = true; });
    std::optional<bool> paintedWhenBuilt;
    std::optional<bool> runningWhenBuilt;
    const app::OpenedAfterMenu companion([&] {
        paintedWhenBuilt = menuPainted;
        runningWhenBuilt = app::paintingThreadsRunning();
        return std::make_unique<QWidget>();
    });
    ModalDriver driver;
    driver.then(clickOk);  // "find device "KP-30""
    driver.then([&](QWidget* menu) {
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return companion.window(); }));
        testing_support::closeDialog(menu);
    });
    app::Application app;
    app.run();

    ASSERT_TRUE(runningWhenBuilt.has_value());
    EXPECT_TRUE(*paintedWhenBuilt);
    EXPECT_TRUE(*runningWhenBuilt);
}

TEST_F(RefusedThreadsTest, RefusedBeforeTheMenuIsOnTheScreenNoToolOpensAndTheProgramSaysSo) {
    if (app::paintingThreadsRunning()) {
        GTEST_SKIP() << "an earlier test in this process made the painting threads";
    }
    std::optional<RefusedThreads> refused;
    const AtMenusFirstPaint atPaint([&] { refused.emplace(); });
    ModalDriver driver;
    driver.then(clickOk);  // "find device "KP-30""
    driver.then([](QWidget* menu) {
        QMetaObject::invokeMethod(menu, "openTool", Qt::QueuedConnection,
                                  Q_ARG(int, app::kDmxConsole));
        // Ends the run should the console open after all.
        QMetaObject::invokeMethod(menu, "reject", Qt::QueuedConnection);
    });
    app::Application app;
    testing::internal::CaptureStderr();
    app.run();
    const std::string said = testing::internal::GetCapturedStderr();
    refused.reset();

    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_NE(said.find(kRefusedMessage), std::string::npos) << said;
    for (const testing_support::SeenModal& window : driver.seen()) {
        EXPECT_NE(window.className, QStringLiteral("console::ConsoleDialog"));
    }
    const std::vector<std::string> reports = testing_support::hexEach(device_->sentReports());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), kStandBy);
    EXPECT_EQ(device_->openHandles(), 0);
}

TEST_F(RefusedThreadsTest, RefusedOnceRunningTheConsolePaintsAndSigtermEndsItWithTheStandBy) {
    std::optional<RefusedThreads> refused;
    QImage consoleShot;
    ModalDriver driver;
    driver.then(clickOk);  // "find device "KP-30""
    driver.then([&](QWidget* menu) {
        // Once the program's painting threads run, as they do from the
        // menu's first paint on.
        ASSERT_TRUE(testing_support::processEventsUntil(app::paintingThreadsRunning));
        refused.emplace();
        QMetaObject::invokeMethod(menu, "openTool", Qt::QueuedConnection,
                                  Q_ARG(int, app::kDmxConsole));
    });
    driver.then([&](QWidget* console) {
        // The whole window, as the first paint after it opens fills it.
        consoleShot = console->grab().toImage();
        std::raise(SIGTERM);
    });
    app::Application app;
    app.run();
    refused.reset();

    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(driver.unexpected(), 0U);
    ASSERT_EQ(driver.seen().size(), 3U);
    EXPECT_FALSE(consoleShot.isNull());
    const std::vector<std::string> reports = testing_support::hexEach(device_->sentReports());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), kStandBy);
    EXPECT_EQ(device_->openHandles(), 0);
}

}  // namespace
