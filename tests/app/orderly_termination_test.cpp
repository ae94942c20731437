// SIGINT and SIGTERM end the program as closing the main menu does: every open
// window closes from the top down with its own close steps, then the interface
// is put into stand-by and closed.
#include <QDialog>
#include <csignal>
#include <span>

#include "app/application.h"
#include "app/menu_ids.h"
#include "dmx/interface_ids.h"
#include "tests/console/console_fixture.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/fake_hidraw.h"
#include "tests/support/modal_driver.h"

namespace {

using testing_support::BusTest;
using testing_support::clickOk;
using testing_support::hex;
using testing_support::ModalDriver;

const char* const kStandBy = "01 55 00 00 00 00 00 56";
const char* const kReceiveSelectInfo = "01 AA FF FF 00 00 00 A9";

class OrderlyTerminationTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        device_ = plugInterface(dmx::kKp30ProductId);
    }
    // Runs the whole program on a KP-30 with the given steps for the modal
    // windows after the start-up message.
    void runProgram(ModalDriver& driver) {
        app::Application app;
        app.setConsoleTickStarter(console_testing::watchedTickTimer(consoleTick_));
        app.run();
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_EQ(driver.unexpected(), 0U);
    }
    std::vector<std::string> sent() const {
        return testing_support::hexEach(device_->sentReports());
    }
    std::shared_ptr<sim::VirtualDmxInterface> device_;
    // What becomes of the console's real tick timer.
    console_testing::TickTimerWatch consoleTick_;
};

struct SignalCase {
    const char* name;
    int signal;
};

TEST_F(OrderlyTerminationTest, ASignalWithAToolOpenClosesTheToolThenTheMenuThenTheInterface) {
    for (const SignalCase& c : {SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(c.name);
        interface_.close();
        device_->clearRecords();
        ModalDriver driver;
        driver.then(clickOk);  // "find device "KP-30""
        // Queued, so that the driver is free to answer the viewer.
        driver.then([](QWidget* menu) {
            QMetaObject::invokeMethod(menu, "openTool", Qt::QueuedConnection,
                                      Q_ARG(int, app::kDmxViewer));
        });
        driver.then([&](QWidget* viewer) {
            EXPECT_EQ(viewer->windowTitle(), "DMX Viewer V1.0");
            std::raise(c.signal);
        });
        runProgram(driver);

        ASSERT_EQ(driver.seen().size(), 3U);
        // The stand-by as the interface was taken at start-up, the viewer's
        // own close steps (the menu's stand-by after it), then ParlecClose's
        // stand-by as the menu closed, and the device closed.
        const auto reports = sent();
        ASSERT_GE(reports.size(), 4U);
        EXPECT_EQ(reports[0], kStandBy);
        EXPECT_EQ(reports[1], kReceiveSelectInfo);
        EXPECT_EQ(reports[reports.size() - 2], kStandBy);
        EXPECT_EQ(reports.back(), kStandBy);
        EXPECT_EQ(device_->openHandles(), 0);
    }
}

TEST_F(OrderlyTerminationTest, SigtermWithTheConsoleOpenStopsTheTickThenStandsByThenCloses) {
    std::vector<std::string> events;  // as the interface sees them
    device_->setReportObserver([&](std::span<const std::uint8_t> report) {
        const std::string bytes = hex({report.begin(), report.end()});
        if (bytes == kStandBy) {
            events.push_back(consoleTick_.running ? "stand-by, tick running" : "stand-by");
        } else if (report[0] == PARLEC_PAGE_REPORT_ID && !events.empty()) {
            events.push_back("page after stand-by");
        }
    });
    ModalDriver driver;
    driver.then(clickOk);  // "find device "KP-30""
    driver.then([](QWidget* menu) {
        QMetaObject::invokeMethod(menu, "openTool", Qt::QueuedConnection,
                                  Q_ARG(int, app::kDmxConsole));
    });
    driver.then([&](QWidget*) {
        events.clear();  // the stand-by as the interface was taken, and the tick's pages
        std::raise(SIGTERM);
    });
    runProgram(driver);
    device_->setReportObserver(nullptr);

    ASSERT_TRUE(consoleTick_.started);
    EXPECT_FALSE(consoleTick_.running);
    // The menu's stand-by after the console, then ParlecClose's, then the
    // device closed; no page of the tick's after the first stand-by.
    EXPECT_EQ(events, (std::vector<std::string>{"stand-by", "stand-by"}));
    EXPECT_EQ(device_->openHandles(), 0);
    EXPECT_EQ(bus().events().back().kind, sim::BusEventKind::Closed);
}

TEST_F(OrderlyTerminationTest, ASignalDuringTheStartUpMessageEndsWithoutShowingTheMenu) {
    ModalDriver driver;
    driver.then([](QWidget*) { std::raise(SIGTERM); });
    runProgram(driver);
    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].className, "QMessageBox");
    // The stand-by as the interface was taken, then ParlecClose's.
    EXPECT_EQ(sent(), (std::vector<std::string>{kStandBy, kStandBy}));
    EXPECT_EQ(device_->openHandles(), 0);
}

}  // namespace
