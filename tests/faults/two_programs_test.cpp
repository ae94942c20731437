// Two programs on one interface: the one that holds it keeps it and its
// frames; the second is refused before it sends anything, in words that name
// the holder. Both run in this process, each on its own opening of the node,
// which the lock tells apart as it tells two processes apart.
#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <QScrollBar>
#include <QSlider>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "console/console_dialog.h"
#include "console/console_ids.h"
#include "dmx/interface_ids.h"
#include "flasher/flasher.h"
#include "olabridge/bridge_main.h"
#include "sim/virtual_interface_watch.h"
#include "tests/console/console_fixture.h"
#include "tests/firmware/firmware_files.h"
#include "tests/flasher/counting_pacer.h"
#include "tests/olabridge/bridge_fixture.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/widget_lookup.h"

namespace {

using firmware_test::block;
using firmware_test::firmwareFile;
using testing_support::ModalDriver;

// This process as another program's message names it.
std::string thisProgram() {
    return std::string(program_invocation_short_name) + " (pid " + std::to_string(::getpid()) + ")";
}

// The first program holds the interface (interface_) on a node that is a file,
// as a hidraw node is, and has put a frame of its own on the line.
class TwoProgramsTest : public testing_support::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        bus().setNodeFolder(nodes_.path().string());
        device_ = plugInterface(dmx::kKp30ProductId);
        openInterface(device_);
        ASSERT_EQ(ParlecInterfaceSetMode(interface_.handle(), PARLEC_CMD_TRANSMIT_MODE, 0, 0, 512),
                  PARLEC_TRANSFER_DONE);
        putFrame(0x11);
        reportsBefore_ = device_->reports().size();
    }

    void putFrame(std::uint8_t level) {
        std::vector<std::uint8_t> page(PARLEC_PAGE_SIZE, level);
        ASSERT_EQ(ParlecInterfaceTransmitStartWithPageValue(interface_.handle(), 0, page.data()),
                  PARLEC_TRANSFER_DONE);
    }

    std::string path() const { return bus().pathOf(device_); }
    std::string inUse() const {
        return "the interface at " + path() + " is in use by " + thisProgram() + "; close it first";
    }

    // The first program goes on: its next frame is on the line, and nothing
    // but its own reports reached the interface meanwhile.
    void expectTheFirstKeepsItsFrames() {
        EXPECT_EQ(device_->reports().size(), reportsBefore_) << "the second program sent something";
        putFrame(0x22);
        ASSERT_TRUE(device_->lastFrame().has_value());
        EXPECT_EQ(device_->lastFrame()->dmxSlots.at(0), 0x22);
        EXPECT_EQ(device_->mode(), sim::VirtualDmxInterface::Mode::Transmit);
    }

    int runFlasher(const std::vector<std::string>& arguments) {
        std::vector<const char*> argv{"ostrum-upgrade"};
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        const flasher::CommandLine parsed =
            flasher::parseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_TRUE(parsed.options.has_value()) << parsed.text;
        const flasher::PacerMaker pacers = [](const dmx::InterfaceIdentity&) {
            return std::make_unique<flasher_testing::CountingPacer>();
        };
        const std::atomic<int> noSignal{0};
        return flasher::runFlasher(*parsed.options, watch_, pacers, noSignal, {out_, err_, false});
    }

    std::string firmware() const {
        return files_.write("fixture.mqv", firmwareFile({block(0x01, 0x02, 8, {})}));
    }

    testing_support::TemporaryFolder nodes_;
    testing_support::TemporaryFolder files_;
    std::shared_ptr<sim::VirtualDmxInterface> device_;
    sim::VirtualInterfaceWatch watch_;
    std::size_t reportsBefore_ = 0;
    std::ostringstream out_;
    std::ostringstream err_;
};

// The flasher second, as its plain run, with --device, and with --all.
TEST_F(TwoProgramsTest, TheFlasherIsRefusedWithOneLineNamingTheHolder) {
    const std::string file = firmware();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {"the first interface found", {file}, "ostrum-upgrade: " + inUse()},
        {"--device", {"--device", path(), file}, "ostrum-upgrade: " + path() + ": " + inUse()},
        {"--all", {"--all", file}, "ostrum-upgrade: " + path() + ": " + inUse()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        err_.str({});
        EXPECT_EQ(runFlasher(c.arguments), flasher::kExitFailed);
        EXPECT_NE(err_.str().find(c.line), std::string::npos) << err_.str();
        expectTheFirstKeepsItsFrames();
        reportsBefore_ = device_->reports().size();
    }
}

// --list marks the interface in use; --all sends the file to every other one
// and names the one it left out.
TEST_F(TwoProgramsTest, ListMarksTheInterfaceInUseAndAllLeavesItOut) {
    const auto free = plugInterface(dmx::kKp30ProductId);
    EXPECT_EQ(runFlasher({"--list"}), flasher::kExitFinished) << err_.str();
    std::istringstream lines(out_.str());
    std::vector<std::string> listed;
    for (std::string line; std::getline(lines, line);) {
        listed.push_back(line);
    }
    ASSERT_EQ(listed.size(), 2U) << out_.str();
    EXPECT_EQ(listed[0].rfind(path(), 0), 0U);
    EXPECT_NE(listed[0].find("  (in use by " + thisProgram() + ")"), std::string::npos)
        << listed[0];
    EXPECT_EQ(listed[1].find("in use"), std::string::npos) << listed[1];

    out_.str({});
    EXPECT_EQ(runFlasher({"--all", firmware()}), flasher::kExitFailed);
    EXPECT_NE(err_.str().find(path() + ": " + inUse() + "; nothing was sent to it"),
              std::string::npos)
        << err_.str();
    EXPECT_NE(out_.str().find(bus().pathOf(free) + ": Firmware upgrade finish!"), std::string::npos)
        << out_.str();
    expectTheFirstKeepsItsFrames();
}

// Whether a program put the interface into its firmware upgrade output.
bool upgradeModeSelected(const sim::VirtualDmxInterface& device) {
    for (const sim::ReportRecord& record : device.reports()) {
        if (record.bytes.size() > 2 && record.bytes[1] == PARLEC_CMD_TRANSMIT_MODE &&
            record.bytes[2] == 0xF9) {
            return true;
        }
    }
    return false;
}

// The console playing first: its tick's frames go on while the flasher is
// refused, and no frame of the flasher's comes between them.
TEST_F(TwoProgramsTest, AConsolePlayingKeepsItsFramesWhileTheFlasherIsRefused) {
    console::ConsoleStorage storage;
    console_testing::SteppedClock clock;
    console_testing::TickTimerWatch tick;
    tick.clock = &clock;
    console::ConsoleDialog dialog(interface_, storage);
    dialog.setTickTimerStarter(console_testing::watchedTickTimer(tick));
    dialog.setUpdatesEnabled(false);
    dialog.show();
    const auto frameShows = [&](int level) {
        testing_support::control<QSlider>(dialog, console::faderId(0))->setValue(level);
        clock.pass();
        return clock.waitUntilIdle() && device_->lastFrame().has_value() &&
               device_->lastFrame()->dmxSlots.at(0) == level;
    };
    ASSERT_TRUE(frameShows(123));

    EXPECT_EQ(runFlasher({firmware()}), flasher::kExitFailed);
    EXPECT_NE(err_.str().find("ostrum-upgrade: " + inUse()), std::string::npos) << err_.str();
    EXPECT_TRUE(frameShows(124));
    EXPECT_FALSE(upgradeModeSelected(*device_));
}

// A second ostrum says so at its start instead of finding no interface,
// whether it looked for one or was given its node (--device).
TEST_F(TwoProgramsTest, ASecondOstrumSaysWhoHasTheInterfaceAtItsStart) {
    for (const std::optional<std::string>& device : {std::optional<std::string>{}, {path()}}) {
        SCOPED_TRACE(device ? "--device" : "the interface found");
        ModalDriver driver;
        driver.then(testing_support::clickOk);
        app::Application ostrum;
        ostrum.setInterfaceWatch(&watch_);
        ostrum.setDevicePath(device);
        ostrum.run();
        ASSERT_EQ(driver.seen().size(), 1U);
        EXPECT_EQ(driver.seen()[0].text.toStdString(), inUse());
        EXPECT_EQ(ostrum.exitCode(), 1);
        expectTheFirstKeepsItsFrames();
        reportsBefore_ = device_->reports().size();
    }
}

// The bridge second: refused before it looks for olad at all.
TEST_F(TwoProgramsTest, TheBridgeIsRefusedNamingTheHolder) {
    std::ostringstream said;
    std::streambuf* const before = std::cerr.rdbuf(said.rdbuf());
    // The bridge takes SIGINT and SIGTERM for its event loop; the test's
    // process gets them back.
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    const char* argv[] = {"ostrum-ola-bridge", "--output", "1"};
    const int status = olabridge::bridgeMain(3, const_cast<char**>(argv), watch_);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    std::cerr.rdbuf(before);
    EXPECT_EQ(status, olabridge::kExitFailed);
    EXPECT_NE(said.str().find("ostrum-ola-bridge: " + inUse()), std::string::npos) << said.str();
    expectTheFirstKeepsItsFrames();
}

// Once the holder lets go, the next program takes the interface.
TEST_F(TwoProgramsTest, TheInterfaceIsFreeOnceItsHolderClosesIt) {
    dmx::DrivenInterface second;
    EXPECT_EQ(second.open(path()).outcome, dmx::OpenOutcome::InUse);
    interface_.close();
    EXPECT_TRUE(second.open(path()).opened());
    dmx::DrivenInterface third;
    const dmx::OpenResult refused = third.open(path());
    EXPECT_EQ(refused.outcome, dmx::OpenOutcome::InUse);
    EXPECT_EQ(refused.message, inUse());
}

// The bridge running first, on the node the other programs are pointed at:
// the flasher and ostrum are refused, naming it, and its universe goes on
// reaching the line.
class BridgeFirstTest : public testing_support::OlaBridgeTest {
protected:
    void SetUp() override {
        OlaBridgeTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        interface_.close();
        bus().setNodeFolder(nodes_.path().string());
        path_ = bus().replug(device_);
        for (const dmx::InterfaceIdentity& present : watch_->present()) {
            if (present.path == path_) {
                identity_ = present;
            }
        }
        ASSERT_TRUE(interface_.open(path_).opened());
    }

    testing_support::TemporaryFolder nodes_;
    testing_support::TemporaryFolder files_;
    std::string path_;
};

TEST_F(BridgeFirstTest, ARunningBridgeKeepsItsLineWhileTheFlasherAndOstrumAreRefused) {
    startBridge(testing_support::kOutputUniverse, std::nullopt);
    sendUntilOnLine(testing_support::universeAt(40));
    const std::string inUse =
        "the interface at " + path_ + " is in use by " + thisProgram() + "; close it first";

    sim::VirtualInterfaceWatch flasherWatch;
    std::ostringstream out;
    std::ostringstream err;
    flasher::Options options;
    options.file = files_.write("fixture.mqv", firmwareFile({block(0x01, 0x02, 8, {})}));
    const std::atomic<int> noSignal{0};
    EXPECT_EQ(flasher::runFlasher(options, flasherWatch,
                                  [](const dmx::InterfaceIdentity&) {
                                      return std::make_unique<flasher_testing::CountingPacer>();
                                  },
                                  noSignal, {out, err, false}),
              flasher::kExitFailed);
    EXPECT_NE(err.str().find("ostrum-upgrade: " + inUse), std::string::npos) << err.str();

    sim::VirtualInterfaceWatch ostrumWatch;
    ModalDriver driver;
    driver.then(testing_support::clickOk);
    app::Application ostrum;
    ostrum.setInterfaceWatch(&ostrumWatch);
    ostrum.run();
    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].text.toStdString(), inUse);

    sendUntilOnLine(testing_support::universeAt(50));
    EXPECT_FALSE(upgradeModeSelected(*device_));
    EXPECT_FALSE(bridge_->said("unplugged")) << bridge_->transcript();
}

}  // namespace
