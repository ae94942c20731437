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

// Checks the flasher in three layers: the parsing of its arguments, the text of one progress line,
// and whole runs of runUpgrade against a virtual interface. For the runs, the fixture plugs in one
// device, and run() joins the test's options, pacer, stop flag and output streams; the test then
// reads back exit status, text, reports and frames. CountingPacer returns at once, so durations
// are checked as tick counts. The stop flag must be set before run() or from the pacer's callback,
// since run() returns only when the upgrade has ended.
const char* const kStandBy = "01 55 00 00 00 00 00 56";

// One command line and its expected result. speed is compared only in accepted rows, so the 0 in
// refused rows is a filler; textHas need only occur somewhere in the text, not equal it.
struct ParseCase {
    std::vector<const char*> arguments;
    bool accepted;
    int exitStatus;
    int speed;
    const char* textHas;
};

TEST(FlasherCommandLine, TakesAFileASpeedFromOneToAHundredAndTheVirtualSwitch) {
    // Without --speed the speed is 100, and options may stand before or after the file. The last
    // row yields no options but exit status 0: asking for help is not a usage error, so a caller
    // must look at both fields.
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

// The fields after textHas have defaults, so a row names only what it sets. There is no accepted
// flag: options are expected exactly when exitStatus is kExitFinished, which works because this
// table has no --help row.
struct ChoiceCase {
    std::vector<const char*> arguments;
    int exitStatus;  // kExitFinished when taken
    const char* textHas;
    bool list = false;
    const char* device = "";
    bool all = false;
    int virtualInterfaces = 0;
};

TEST(FlasherCommandLine, ListsChoosesOrTakesEveryInterfaceButNeverTwoOfThoseAtOnce) {
    // A bare --virtual counts as one interface, --virtual=N takes 1 to 8, and 0 and 9 lie just
    // outside. --all excludes --device but goes with --virtual; --list goes with --virtual and
    // excludes a file, --speed, --all and --device.
    const ChoiceCase cases[] = {
        {{"--list"}, 0, "", true},
        {{"--list", "--virtual=3"}, 0, "", true, "", false, 3},
        {{"f.mqv", "--device", "/dev/hidraw3"}, 0, "", false, "/dev/hidraw3"},
        {{"--device=/dev/hidraw3", "f.mqv"}, 0, "", false, "/dev/hidraw3"},
        {{"f.mqv", "--all", "--speed", "20"}, 0, "", false, "", true},
        {{"f.mqv", "--all", "--virtual"}, 0, "", false, "", true, 1},
        {{"f.mqv", "--all", "--virtual=8"}, 0, "", false, "", true, 8},
        {{"f.mqv", "--all", "--device", "/dev/hidraw3"}, 2, "--device excludes --all"},
        {{"--list", "f.mqv"}, 2, "FILE excludes --list"},
        {{"--list", "--all"}, 2, "--all excludes --list"},
        {{"--list", "--device", "/dev/hidraw3"}, 2, "--device excludes --list"},
        {{"--list", "--speed", "5"}, 2, "--speed excludes --list"},
        {{"--all"}, 2, "FILE is required"},
        {{"f.mqv", "--device"}, 2, "--device"},
        {{"f.mqv", "--virtual=9"}, 2, "takes 1 to 8 virtual interfaces"},
        {{"f.mqv", "--virtual=0"}, 2, "takes 1 to 8 virtual interfaces"},
    };
    for (const ChoiceCase& c : cases) {
        std::vector<const char*> argv{"ostrum-upgrade"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const flasher::CommandLine parsed =
            flasher::parseCommandLine(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(testing::PrintToString(c.arguments) + ": " + parsed.text);
        EXPECT_EQ(parsed.exitStatus, c.exitStatus);
        EXPECT_NE(parsed.text.find(c.textHas), std::string::npos);
        ASSERT_EQ(parsed.options.has_value(), c.exitStatus == flasher::kExitFinished);
        if (parsed.options.has_value()) {
            EXPECT_EQ(parsed.options->list, c.list);
            EXPECT_EQ(parsed.options->device, c.device);
            EXPECT_EQ(parsed.options->all, c.all);
            EXPECT_EQ(parsed.options->virtualInterfaces, c.virtualInterfaces);
        }
    }
}

TEST(FlasherCommandLine, AFileNamedLikeAnOptionIsTakenAfterDoubleDashAndTheRefusalSaysSo) {
    const std::vector<const char*> refused{"ostrum-upgrade", "-fixture.mqv"};
    const flasher::CommandLine wrong =
        flasher::parseCommandLine(static_cast<int>(refused.size()), refused.data());
    EXPECT_FALSE(wrong.options.has_value());
    EXPECT_EQ(wrong.exitStatus, flasher::kExitUsage);
    EXPECT_NE(wrong.text.find("A FILE whose name begins with '-' follows '--', which ends the "
                              "options: ostrum-upgrade [--speed N] [--virtual] -- FILE"),
              std::string::npos)
        << wrong.text;

    // '--' ends the options only: the --speed before it is still read, and the name after it keeps
    // its dash.
    const std::vector<const char*> taken{"ostrum-upgrade", "--speed", "7", "--", "-fixture.mqv"};
    const flasher::CommandLine right =
        flasher::parseCommandLine(static_cast<int>(taken.size()), taken.data());
    ASSERT_TRUE(right.options.has_value()) << right.text;
    EXPECT_EQ(right.options->file, "-fixture.mqv");
    EXPECT_EQ(right.options->speed, 7);

    // Other mistakes are not taken for a file name.
    const std::vector<const char*> speed{"ostrum-upgrade", "f.mqv", "--speed", "0"};
    EXPECT_EQ(
        flasher::parseCommandLine(static_cast<int>(speed.size()), speed.data()).text.find("'--'"),
        std::string::npos);
}

TEST(FlasherProgress, ShowsBarPercentBlockBytesAndTimeLeft) {
    // The bar and the percentage are of the transfer's time, as the time left
    // is: all data bytes loaded is not yet the end.
    EXPECT_EQ(flasher::progressLine({512, 1024}, {1, 2, 200, 200}),
              "[###############---------------] 50%  block 1/2  512/1024 bytes  0:07 left");
    // The third number in the second argument is the ticks left, the fourth the ticks run. 258 of
    // 344 ticks is 75%; 22.5 of the 30 cells is cut to 22, and 86 ticks of 35 ms are 3.01 s, shown
    // as 0:03.
    EXPECT_EQ(flasher::progressLine({1024, 1024}, {2, 2, 86, 258}),
              "[######################--------] 75%  block 2/2  1024/1024 bytes  0:03 left");
    // With no data bytes the percentage still has a divisor, because it comes from ticks: 0 of
    // 2000 are run, and 2000 x 35 ms = 70 s = 1:10.
    EXPECT_EQ(flasher::progressLine({0, 0}, {1, 1, 2000, 0}),
              "[------------------------------] 0%  block 1/1  0/0 bytes  1:10 left");
    EXPECT_EQ(flasher::progressLine({0, 0}, {1, 1, 0, 91}),
              "[##############################] 100%  block 1/1  0/0 bytes  0:00 left");
}

// Plugs in one KP-30 before each test. The streams and the stop flag belong to the fixture, so
// they keep their contents from one run() to the next within a test.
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

// The last block has no data: it is never started, so the finish follows the
// end frame of the last block with data, as the dialog's does.
TEST_F(FlasherTest, SendsTheWholeFileThenSaysSoAndLeavesTheInterfaceInStandBy) {
    const std::string file =
        folder_.write("f.mqv", firmwareFile({block(0x01, 0x02, 512, patternedData(1000)),
                                             block(0x03, 0x04, 8, patternedData(8, 3)),
                                             block(0x05, 0x06, 512, {})}));
    CountingPacer pacer;
    EXPECT_EQ(run(file, pacer), flasher::kExitFinished);

    EXPECT_EQ(summaries(firmware_test::slotsOnLine(*device_)),
              (std::vector<std::string>{"idle x0", "data 01.02 @0 n512 x83",
                                        "data 01.02 @512 n488 x2", "end 01.02 L1000 x2",
                                        "data 03.04 @0 n8 x83", "end 03.04 L8 x2", "idle x0"}));
    EXPECT_EQ(pacer.ticks(), 86 + 5 + 5 + 86 + 5);
    EXPECT_EQ(sent().back(), kStandBy);
    EXPECT_EQ(device_->openHandles(), 0);
    EXPECT_EQ(out_.str(),
              "find device \"KP-30\"\n"
              "[------------------------------] 0%  block 1/2  512/1008 bytes  0:06 left\n"
              "[###############---------------] 51%  block 2/2  1008/1008 bytes  0:03 left\n"
              "Firmware upgrade finish!\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(FlasherTest, OnATerminalTheBarIsRedrawnInPlaceEverySeventhTick) {
    const std::string file = folder_.write(
        "f.mqv", firmwareFile({block(0x01, 0x02, 512, patternedData(1000)),
                               block(0x03, 0x04, 8, patternedData(8, 3))}));
    CountingPacer pacer;
    EXPECT_EQ(run(file, pacer, 100, true), flasher::kExitFinished);

    // Drawn as the run starts, then after ticks 7, 14, ... 182 of the 187,
    // and once more at the end; bar and percentage are of the ticks run, the
    // time left that of the ticks left at 35 ms each.
    const struct {
        int filled;
        int percent;
        int block;
        int bytes;
        const char* left;
    } shown[] = {
        {0, 0, 1, 512, "0:06"},     {1, 3, 1, 512, "0:06"},    {2, 7, 1, 512, "0:06"},
        {3, 11, 1, 512, "0:05"},    {4, 14, 1, 512, "0:05"},   {5, 18, 1, 512, "0:05"},
        {6, 22, 1, 512, "0:05"},    {7, 26, 1, 512, "0:04"},   {8, 29, 1, 512, "0:04"},
        {10, 33, 1, 512, "0:04"},   {11, 37, 1, 512, "0:04"},  {12, 41, 1, 512, "0:03"},
        {13, 44, 1, 512, "0:03"},   {14, 48, 1, 1000, "0:03"}, {15, 52, 2, 1008, "0:03"},
        {16, 56, 2, 1008, "0:02"},  {17, 59, 2, 1008, "0:02"}, {19, 63, 2, 1008, "0:02"},
        {20, 67, 2, 1008, "0:02"},  {21, 71, 2, 1008, "0:01"}, {22, 74, 2, 1008, "0:01"},
        {23, 78, 2, 1008, "0:01"},  {24, 82, 2, 1008, "0:01"}, {25, 86, 2, 1008, "0:00"},
        {26, 89, 2, 1008, "0:00"},  {28, 93, 2, 1008, "0:00"}, {29, 97, 2, 1008, "0:00"},
        {30, 100, 2, 1008, "0:00"},
    };
    std::string expected = "find device \"KP-30\"\n";
    std::size_t longest = 0;
    for (const auto& line : shown) {
        const std::string text =
            "[" + std::string(line.filled, '#') + std::string(30 - line.filled, '-') + "] " +
            std::to_string(line.percent) + "%  block " + std::to_string(line.block) + "/2  " +
            std::to_string(line.bytes) + "/1008 bytes  " + line.left + " left";
        // A shorter line blanks what is left of the longer one before it.
        expected += "\r" + text + std::string(longest - std::min(longest, text.size()), ' ');
        longest = std::max(longest, text.size());
    }
    expected += "\nFirmware upgrade finish!\n";
    EXPECT_EQ(out_.str(), expected);
    EXPECT_EQ(err_.str(), "");
}

TEST_F(FlasherTest, OnATerminalARedrawBlanksWhatTheShorterLineNoLongerCovers) {
    // Over ten minutes at the slowest speed: "10:00 left" becomes "9:59 left".
    const std::string file =
        folder_.write("f.mqv", firmwareFile({block(0x01, 0x02, 512, patternedData(90000))}));
    // 90000 bytes make 176 data frames and an end frame. The first takes 86 ticks and the other
    // 176 take 104 each at speed 1: 18390 ticks of 35 ms, about 10:43, so the time left passes ten
    // minutes on its way down.
    CountingPacer pacer;
    EXPECT_EQ(run(file, pacer, 1, true), flasher::kExitFinished);

    const std::string text = out_.str();
    const std::size_t first = text.find('\r');
    std::istringstream redraws(text.substr(first + 1, text.find('\n', first) - first - 1));
    std::string shown;
    bool sawTenMinutes = false;
    for (std::string drawn; std::getline(redraws, drawn, '\r');) {
        // The terminal keeps whatever the new text does not overwrite.
        shown = drawn + (shown.size() > drawn.size() ? shown.substr(drawn.size()) : "");
        const std::size_t left = shown.find(" left");
        ASSERT_NE(left, std::string::npos) << shown;
        // Past the five characters of " left" only blanks may remain; a digit or letter there
        // would be a rest of the longer line.
        EXPECT_EQ(shown.find_first_not_of(' ', left + 5), std::string::npos) << shown;
        sawTenMinutes = sawTenMinutes || shown.find("10:00 left") != std::string::npos;
    }
    // Shows that the shrinking step was really reached; without it the loop could pass on lines of
    // one length.
    EXPECT_TRUE(sawTenMinutes);
}

TEST_F(FlasherTest, ASlowerSpeedHoldsEachFrameLonger) {
    const std::string file =
        folder_.write("f.mqv", firmwareFile({block(0x01, 0x02, 100, patternedData(150))}));
    CountingPacer pacer;
    EXPECT_EQ(run(file, pacer, 1), flasher::kExitFinished);
    // At speed 1 the second data frame and the end frame go from x2 to x101, while the block's
    // first frame stays at x83: the speed does not change it.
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
        // All cases share the fixture's streams, so each starts by emptying them; otherwise the
        // exact comparison would see the texts of earlier cases.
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

TEST_F(FlasherTest, ASignalDuringTheReadOfTheFileEndsTheRunBeforeTheInterfaceIsTouched) {
    const std::string file = folder_.write(
        "large.mqv", firmwareFile({block(0x01, 0x02, 512, patternedData(4 * 1024 * 1024))}));
    // Set before the run starts, so the result does not depend on how fast the file is read.
    stopSignal_ = SIGTERM;
    CountingPacer pacer;
    EXPECT_EQ(run(file, pacer), flasher::kExitBySignalBase + SIGTERM);
    EXPECT_EQ(err_.str(), "ostrum-upgrade: stopped while reading the file; nothing was sent\n");
    EXPECT_EQ(out_.str(), "");
    EXPECT_TRUE(device_->reports().empty());
    EXPECT_EQ(pacer.ticks(), 0);
}

TEST_F(FlasherTest, ASignalStopsAtAFrameBoundaryAndEndsWithStandBy) {
    const std::string file =
        folder_.write("f.mqv", firmwareFile({block(0x01, 0x02, 512, patternedData(4000))}));
    // The callback runs inside the 100th wait, so the flag is already set when that wait returns
    // and the 100th tick's work is not done.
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
