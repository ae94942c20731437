// ostrum-upgrade: its command line, and what it puts on the line and tells the
// technician for good, bad and interrupted runs, on the virtual interface.
#include "flasher/flasher.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dmx/interface_ids.h"
#include "tests/firmware/firmware_files.h"
#include "tests/flasher/counting_pacer.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using firmware_test::block;
using firmware_test::firmwareFile;
using firmware_test::patternedData;
using firmware_test::summaries;
using flasher_testing::CountingPacer;
using testing_support::hex;

const char* const kStandBy = "01 55 00 00 00 00 00 56";

struct ParseCase {
    std::vector<const char*> arguments;
    bool accepted;
    int exitStatus;
    int speed;
    const char* textHas;
};

TEST(FlasherCommandLine, TakesAFileASpeedFromOneToAHundredAndTheVirtualSwitch) {
    const ParseCase cases[] = {
        {{"f.mqv"}, true, 0, 100, ""},
        {{"f.mqv", "--speed", "1"}, true, 0, 1, ""},
        {{"--speed", "55", "f.mqv", "--virtual"}, true, 0, 55, ""},
        {{"f.mqv", "--speed", "0"}, false, 2, 0, "not in range 1 to 100"},
        {{"f.mqv", "--speed", "101"}, false, 2, 0, "not in range 1 to 100"},
        {{"f.mqv", "--speed", "fast"}, false, 2, 0, "fast"},
        {{}, false, 2, 0, "FILE is required"},
        {{"f.mqv", "--colour"}, false, 2, 0, "--colour"},
        {{"--help"}, false, 0, 0, "Usage: ostrum-upgrade"},
    };
    for (const ParseCase& c : cases) {
        std::vector<const char*> argv{"ostrum-upgrade"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const flasher::CommandLine parsed =
            flasher::parseCommandLine(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(parsed.text);
        ASSERT_EQ(parsed.options.has_value(), c.accepted);
        EXPECT_EQ(parsed.exitStatus, c.exitStatus);
        EXPECT_NE(parsed.text.find(c.textHas), std::string::npos);
        if (c.accepted) {
            EXPECT_EQ(parsed.options->file, "f.mqv");
            EXPECT_EQ(parsed.options->speed, c.speed);
        }
    }
}

TEST(FlasherProgress, ShowsBarPercentBlockBytesAndTimeLeft) {
    EXPECT_EQ(flasher::progressLine({512, 1024}, {1, 2, 200}),
              "[###############---------------] 50%  block 1/2  512/1024 bytes  0:07 left");
    EXPECT_EQ(flasher::progressLine({0, 0}, {1, 1, 2000}),
              "[##############################] 100%  block 1/1  0/0 bytes  1:10 left");
}

class FlasherTest : public testing_support::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        device_ = plugInterface(dmx::kKp30ProductId);
    }
    int run(const std::string& file, CountingPacer& pacer, int speed = 100, bool terminal = false) {
        flasher::Options options;
        options.file = file;
        options.speed = speed;
        const flasher::Reporting reporting{out_, err_, terminal};
        return flasher::runUpgrade(options, pacer, stopSignal_, reporting);
    }
    std::vector<std::string> sent() const {
        return testing_support::hexEach(device_->sentReports());
    }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
    testing_support::TemporaryFolder folder_;
    std::atomic<int> stopSignal_{0};
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(FlasherTest, SendsTheWholeFileThenSaysSoAndLeavesTheInterfaceInStandBy) {
    const std::string file = folder_.write(
        "f.mqv",
        firmwareFile({block(0x01, 0x02, 512, patternedData(1000)), block(0x03, 0x04, 8, {})}));
    CountingPacer pacer;
    EXPECT_EQ(run(file, pacer), flasher::kExitFinished);

    EXPECT_EQ(summaries(firmware_test::slotsOnLine(*device_)),
              (std::vector<std::string>{"idle x0", "data 01.02 @0 n512 x83",
                                        "data 01.02 @512 n488 x2", "end 01.02 L1000 x2",
                                        "data 03.04 @0 n0 x83", "end 03.04 L0 x2", "idle x0"}));
    EXPECT_EQ(pacer.ticks(), 86 + 5 + 5 + 86 + 5);
    EXPECT_EQ(sent().back(), kStandBy);
    EXPECT_EQ(device_->openHandles(), 0);
    EXPECT_EQ(out_.str(),
              "find device \"KP-30\"\n"
              "[###############---------------] 51%  block 1/2  512/1000 bytes  0:06 left\n"
              "[##############################] 100%  block 2/2  1000/1000 bytes  0:03 left\n"
              "Firmware upgrade finish!\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(FlasherTest, OnATerminalTheBarIsRedrawnInPlaceEverySeventhTick) {
    const std::string file = folder_.write(
        "f.mqv",
        firmwareFile({block(0x01, 0x02, 512, patternedData(1000)), block(0x03, 0x04, 8, {})}));
    CountingPacer pacer;
    EXPECT_EQ(run(file, pacer, 100, true), flasher::kExitFinished);

    // Drawn as the run starts, then after ticks 7, 14, ... 182 of the 187;
    // the time left is that of the ticks left at 35 ms each.
    const std::string halfOfBlock1 =
        "[###############---------------] 51%  block 1/2  512/1000 bytes  ";
    const std::string allOfBlock1 =
        "[##############################] 100%  block 1/2  1000/1000 bytes  ";
    const std::string allOfBlock2 =
        "[##############################] 100%  block 2/2  1000/1000 bytes  ";
    const struct {
        const std::string& bar;
        const char* left;
        int redraws;
    } shown[] = {
        {halfOfBlock1, "0:06", 3}, {halfOfBlock1, "0:05", 4}, {halfOfBlock1, "0:04", 4},
        {halfOfBlock1, "0:03", 2}, {allOfBlock1, "0:03", 1},  {allOfBlock2, "0:03", 1},
        {allOfBlock2, "0:02", 4},  {allOfBlock2, "0:01", 4},  {allOfBlock2, "0:00", 4},
    };
    std::string expected = "find device \"KP-30\"\n";
    for (const auto& line : shown) {
        for (int i = 0; i < line.redraws; ++i) {
            expected += "\r" + line.bar + line.left + " left";
        }
    }
    expected += "\nFirmware upgrade finish!\n";
    EXPECT_EQ(out_.str(), expected);
    EXPECT_EQ(err_.str(), "");
}

TEST_F(FlasherTest, ASlowerSpeedHoldsEachFrameLonger) {
    const std::string file =
        folder_.write("f.mqv", firmwareFile({block(0x01, 0x02, 100, patternedData(150))}));
    CountingPacer pacer;
    EXPECT_EQ(run(file, pacer, 1), flasher::kExitFinished);
    EXPECT_EQ(
        summaries(firmware_test::slotsOnLine(*device_)),
        (std::vector<std::string>{"idle x0", "data 01.02 @0 n100 x83", "data 01.02 @100 n50 x101",
                                  "end 01.02 L150 x101", "idle x0"}));
}

struct RefusedCase {
    std::string name;
    std::string path;
    std::string said;
};

TEST_F(FlasherTest, EachRefusedFileIsRefusedInOneLineBeforeTheInterfaceIsTouched) {
    const std::string missing = folder_.path().string() + "/missing.mqv";
    std::vector<RefusedCase> cases{
        {"missing file", missing,
         "ostrum-upgrade: \"" + missing + "\" open error! No such file or directory\n"},
    };
    for (const firmware_test::MalformedFile& c : firmware_test::malformedFiles()) {
        cases.push_back(
            {c.name, firmware_test::writeFile(folder_, std::string(c.name) + ".mqv", c),
             std::string("ostrum-upgrade: Upgrade file format error! ") + c.reason + "\n"});
    }
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        out_.str("");
        err_.str("");
        CountingPacer pacer;
        EXPECT_EQ(run(c.path, pacer), flasher::kExitFailed);
        EXPECT_EQ(err_.str(), c.said);
        EXPECT_EQ(out_.str(), "");
        EXPECT_TRUE(device_->reports().empty());
        EXPECT_EQ(pacer.ticks(), 0);
    }
}

TEST_F(FlasherTest, WithoutAnInterfaceItSaysSoAndFails) {
    bus().reset();
    const std::string file =
        folder_.write("f.mqv", firmwareFile({block(0x01, 0x02, 512, patternedData(10))}));
    CountingPacer pacer;
    EXPECT_EQ(run(file, pacer), flasher::kExitFailed);
    EXPECT_EQ(err_.str().rfind("ostrum-upgrade: Cound not find USB to DMX device: ", 0), 0U)
        << err_.str();
    EXPECT_EQ(pacer.ticks(), 0);
}

TEST_F(FlasherTest, ASignalStopsAtAFrameBoundaryAndEndsWithStandBy) {
    const std::string file =
        folder_.write("f.mqv", firmwareFile({block(0x01, 0x02, 512, patternedData(4000))}));
    CountingPacer pacer([this](int tick) {
        if (tick == 100) {
            stopSignal_ = SIGTERM;
        }
    });
    EXPECT_EQ(run(file, pacer), flasher::kExitBySignalBase + SIGTERM);

    // 99 ticks ran (86, 5, 5, then 3 of the fourth frame's slot); then
    // stand-by, and the device closed.
    EXPECT_EQ(
        summaries(firmware_test::slotsOnLine(*device_)),
        (std::vector<std::string>{"idle x0", "data 01.02 @0 n512 x83", "data 01.02 @512 n512 x2",
                                  "data 01.02 @1024 n512 x2", "data 01.02 @1536 n512 x1"}));
    const auto frames = device_->framesPutOnLine();
    EXPECT_EQ(sent().back(), kStandBy);
    EXPECT_EQ(device_->framesPutOnLine(), frames);
    EXPECT_EQ(device_->openHandles(), 0);
    EXPECT_NE(err_.str().find("stopped at a frame boundary"), std::string::npos);
}

}  // namespace
