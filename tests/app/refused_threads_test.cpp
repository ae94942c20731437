// A system that refuses new threads, as a tight memory limit does: the
// program never waits for a thread that was not made. Refused from the start,
// it says so and ends; refused once it runs, the console still paints and
// SIGTERM still ends it in order, with the stand-by.
#include <QImage>
#include <QPixmap>
#include <csignal>
#include <memory>
#include <optional>

#include "app/application.h"
#include "app/menu_ids.h"
#include "dmx/interface_ids.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/refused_threads.h"

namespace {

using testing_support::clickOk;
using testing_support::ModalDriver;
using testing_support::RefusedThreads;

const char* const kStandBy = "01 55 00 00 00 00 00 56";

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
    EXPECT_NE(said.find("ostrum: the system refuses the threads the program paints its windows "
                        "with; give it more memory or a higher thread limit"),
              std::string::npos)
        << said;
    EXPECT_TRUE(driver.seen().empty()) << "no window was shown";
    EXPECT_EQ(device_->openHandles(), 0);
}

TEST_F(RefusedThreadsTest, RefusedOnceRunningTheConsolePaintsAndSigtermEndsItWithTheStandBy) {
    std::optional<RefusedThreads> refused;
    QImage consoleShot;
    ModalDriver driver;
    driver.then(clickOk);  // "find device "KP-30""
    driver.then([&](QWidget* menu) {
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
