// ostrum-upgrade with several interfaces plugged in: --list, --device and
// --all, as the virtual interfaces on the line see them and as the
// technician reads them.
#include "flasher/several_interfaces.h"

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dmx/interface_ids.h"
#include "flasher/flasher.h"
#include "sim/virtual_interface_watch.h"
#include "tests/firmware/firmware_files.h"
#include "tests/flasher/counting_pacer.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using firmware_test::block;
using firmware_test::firmwareFile;
using firmware_test::patternedData;
using flasher_testing::CountingPacer;
using testing_support::hex;

// Space-separated hex as testing_support::hex() prints a report, so tests compare text with text.
// A finished run, and one stopped by a signal, must leave this as the last report sent to the
// interface.
const char* const kStandBy = "01 55 00 00 00 00 00 56";

// What reached the line, without the times it did.
struct LineFrame {
    std::uint8_t startCode;
    sim::Bytes slots;
    // Memberwise equality lets the tests compare whole runs as vectors, and a failure then means a
    // differing start code, slot, frame count or order.
    bool operator==(const LineFrame&) const = default;
};

// Copies the recorded frames in order and drops the rest of each record, so two runs at different
// moments can still compare equal.
std::vector<LineFrame> framesOf(const sim::VirtualDmxInterface& device) {
    std::vector<LineFrame> frames;
    for (const sim::FrameRecord& frame : device.frames()) {
        frames.push_back({frame.startCode, frame.dmxSlots});
    }
    return frames;
}

// std::getline drops the newline, and a final newline adds no empty entry: "a\nb\n" gives {"a",
// "b"}. Empty text gives an empty vector, so front() and back() need some output to have been
// written.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What a terminal shows after `text`: carriage returns, new lines, and the
// cursor moves up and down ("ESC [ n A", "ESC [ n B") the progress board uses.
std::vector<std::string> screenAfter(const std::string& text) {
    // One row exists from the start, so the first character has a row to go to and empty text
    // yields a single empty row.
    std::vector<std::string> rows(1);
    std::size_t row = 0;
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            ++row;
            // A new line also returns to column 0, as a terminal does with its usual output
            // settings; the text itself needs no '\r' before '\n'.
            column = 0;
        } else if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            // Reads the number digit by digit up to the letter. For "ESC [ 3 A" on row 5, end
            // stops at 'A' with count 3 and the row becomes 2; the column stays as it was.
            std::size_t end = i + 2;
            std::size_t count = 0;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
                count = count * 10 + static_cast<std::size_t>(text[end++] - '0');
            }
            // If the text breaks off inside a sequence, end equals text.size(), where std::string
            // yields '\0'; the check then fails instead of reading past the end.
            EXPECT_TRUE(text[end] == 'A' || text[end] == 'B') << text[end];
            EXPECT_TRUE(text[end] == 'B' || count <= row) << "above the first row";
            row = text[end] == 'A' ? row - count : row + count;
            // Leaves i on the letter; the loop's own ++i then steps past it, so no part of the
            // sequence is shown as text.
            i = end;
        } else {
            std::string& shown = rows[row];
            // Pads with spaces when the column lies beyond the row's end, as after a move down.
            // Otherwise the character replaces the old one and the rest of the row stays: "abc\rX"
            // shows "Xbc", so leftovers of a longer line are not hidden from the test.
            if (shown.size() <= column) {
                shown.resize(column + 1, ' ');
            }
            shown[column++] = c;
        }
        // Adds rows as the cursor moves down, before the next character is written. Text that ends
        // in a new line therefore yields a last, empty row, which expected screens must include.
        if (rows.size() <= row) {
            rows.resize(row + 1);
        }
    }
    return rows;
}

// Waits, with a generous limit, until `count` calls of done() were made.
class Countdown {
public:
    explicit Countdown(int count) : left_(count) {}
    void done() {
        // done() is called from the threads that run the interfaces while the test's thread waits,
        // so the count changes only under the lock.
        const std::lock_guard lock(mutex_);
        --left_;
        changed_.notify_all();
    }
    bool waitForAll() {
        std::unique_lock lock(mutex_);
        // The condition is tested before the first wait, so calls of done() made earlier still
        // count. Calls beyond the count take left_ below zero and also satisfy it; false means the
        // 30 seconds ran out.
        return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return left_ <= 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int left_;
};

// Gives each test three KP-30 interfaces on the virtual bus and a firmware file of two blocks, and
// runs the command inside the test process. run() parses the arguments as the program would, then
// appends to out_ and err_, so a test that compares whole output after several runs has to empty
// them in between. Hooks in onTick_ let a test pull, break or stop an interface at a chosen tick
// instead of at a moment in time.
class SeveralInterfacesTest : public testing_support::BusTest {
protected:
    static constexpr int kInterfaces = 3;

    void SetUp() override {
        BusTest::SetUp();
        for (int i = 0; i < kInterfaces; ++i) {
            // Index 0 sits at port 1-1, index 2 at port 1-3. labelOf() rebuilds the port from the
            // index, so the two must change together.
            devices_.push_back(plugInterfaceAt("1-" + std::to_string(i + 1), dmx::kKp30ProductId));
            // paths_ and devices_ share their indexes. The path is taken while the interface is on
            // the bus, which keeps it usable for labels and hooks after a pull.
            paths_.push_back(bus().pathOf(devices_.back()));
        }
        // The data adds up to 1300 + 100 = 1400 bytes, the total in the expected progress lines.
        // Changing these sizes shifts those lines and also the block in which a given tick falls.
        file_ =
            folder_.write("f.mqv", firmwareFile({block(0x01, 0x02, 512, patternedData(1300)),
                                                 block(0x05, 0x06, 64, patternedData(100, 7))}));
    }

    std::shared_ptr<sim::VirtualDmxInterface> plugInterfaceAt(const std::string& port,
                                                              std::uint16_t productId) {
        // Starts from the identity a real interface of this product reports and changes just the
        // port, so the device search still accepts it.
        sim::DeviceIdentity identity = sim::VirtualDmxInterface::interfaceIdentity(productId);
        identity.port = port;
        auto device = std::make_shared<sim::VirtualDmxInterface>(identity);
        bus().plug(device);
        return device;
    }

    // As plugged in at the start: a pulled interface has no path any more.
    std::string pathOf(std::size_t index) const { return paths_[index]; }
    // How the progress and result lines name the interface.
    std::string labelOf(std::size_t index) const {
        return pathOf(index) + " (USB port 1-" + std::to_string(index + 1) + ')';
    }

    // Runs the command with these arguments after the program's name, each
    // interface paced by a pacer of its own that ticks at once and calls
    // onTick_[its path] with the tick's number.
    int run(std::vector<std::string> arguments) {
        std::vector<const char*> argv{"ostrum-upgrade"};
        for (const std::string& argument : arguments) {
            // The pointers refer to the strings in `arguments`, a copy owned by this call and left
            // unchanged, so they stay valid until run() returns.
            argv.push_back(argument.c_str());
        }
        const flasher::CommandLine parsed =
            flasher::parseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_TRUE(parsed.options.has_value()) << parsed.text;
        // The expectation above does not end the function, so this return keeps the missing
        // options from being used.
        if (!parsed.options.has_value()) {
            return parsed.exitStatus;
        }
        const flasher::PacerMaker pacers = [this](const dmx::InterfaceIdentity& identity) {
            std::function<void(int)> onTick;
            // find() leaves the map as it is, where operator[] would insert an entry for each path
            // without a hook. An interface without one gets a pacer with an empty function.
            if (const auto found = onTick_.find(identity.path); found != onTick_.end()) {
                onTick = found->second;
            }
            return std::make_unique<CountingPacer>(onTick);
        };
        return flasher::runFlasher(*parsed.options, watch_, pacers, stopSignal_,
                                   {out_, err_, terminal_});
    }

    // The frames one plain run (no --device, no --all) puts on the line of
    // the first interface.
    std::vector<LineFrame> framesOfAPlainRun() {
        // With three interfaces plugged in, a plain run takes the first, whose frames serve as the
        // reference for the other ways to run the command.
        EXPECT_EQ(run({file_}), flasher::kExitFinished) << err_.str();
        std::vector<LineFrame> frames = framesOf(*devices_[0]);
        for (const auto& device : devices_) {
            // Frames, reports and both texts are emptied on return, so later checks such as
            // "nothing was sent" or "these frames exactly" cover the next run alone. The reference
            // has to be taken before a test sets up its failures.
            device->clearFrames();
            device->clearRecords();
        }
        out_.str("");
        err_.str("");
        return frames;
    }

    std::vector<std::shared_ptr<sim::VirtualDmxInterface>> devices_;
    std::vector<std::string> paths_;
    sim::VirtualInterfaceWatch watch_;
    // Keyed by the path the interface had when it was plugged in. Entries must be in place before
    // run(), which looks them up when a pacer is made.
    std::map<std::string, std::function<void(int)>> onTick_;
    testing_support::TemporaryFolder folder_;
    std::string file_;
    // Zero means that no signal came; a test stores the signal's number here, where the program
    // would have it from a handler.
    std::atomic<int> stopSignal_{0};
    std::ostringstream out_;
    std::ostringstream err_;
    // False gives the output of a log, with separate progress lines; true gives the board that is
    // redrawn with cursor moves and needs screenAfter() to be read.
    bool terminal_ = false;
};

TEST_F(SeveralInterfacesTest, ListShowsEachInterfaceKp30FirstWithPathProductAndPort) {
    const auto classic = plugInterfaceAt("2-4", dmx::kClassicProductId);
    EXPECT_EQ(run({"--list"}), flasher::kExitFinished);
    EXPECT_EQ(out_.str(), pathOf(0) + "  KP-30 \"USB-DMX512 Interface\"  USB port 1-1\n" +
                              pathOf(1) + "  KP-30 \"USB-DMX512 Interface\"  USB port 1-2\n" +
                              pathOf(2) + "  KP-30 \"USB-DMX512 Interface\"  USB port 1-3\n" +
                              bus().pathOf(classic) +
                              "  USB 8888:0101 \"USB-DMX512 Interface\"  USB port 2-4\n");
    EXPECT_EQ(err_.str(), "");
    // Listing must not disturb an interface that may be in use, so no report may have reached it.
    for (const auto& device : devices_) {
        EXPECT_TRUE(device->reports().empty());
    }
}

// Builds the expected text for a USB string: characters below 256 become the byte of that value,
// others a '?'. The circled one, U+2460, comes out as '?'.
std::string eightBit(const std::wstring& text) {
    std::string bytes;
    for (const wchar_t c : text) {
        bytes.push_back(c < 256 ? static_cast<char>(c) : '?');
    }
    return bytes;
}

// A look-alike: the interface's ids, but strings of its own or none. The
// device search passes over it, so the list leaves it out and standard error
// says why; --device on it says the same.
TEST_F(SeveralInterfacesTest, ListLeavesOutALookAlikeAndSaysWhyItIsNotTaken) {
    struct Case {
        const char* name;
        // std::nullopt stands for a device that has no such string at all, which the message words
        // differently from a wrong one.
        std::optional<std::wstring> manufacturer;
        std::optional<std::wstring> product;
        const char* why;
    };
    const Case cases[] = {
        {"other strings", L"Acme", L"DMX Gadget",
         "it did not identify itself with the expected USB strings: it reports manufacturer "
         "\"Acme\" and product \"DMX Gadget\" (see the README's troubleshooting)"},
        {"a product string in the C locale's way: a character beyond Latin-1", L"Vantrel",
         L"USB-DMX512 Interface \u2460",
         "it did not identify itself with the expected USB strings: it reports manufacturer "
         "\"Vantrel\" and product \"USB-DMX512 Interface ?\" (see the README's troubleshooting)"},
        {"no product string", L"Vantrel", std::nullopt,
         "it did not identify itself with the expected USB strings: it reports manufacturer "
         "\"Vantrel\" and no product string (see the README's troubleshooting)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::DeviceIdentity identity =
            sim::VirtualDmxInterface::interfaceIdentity(dmx::kKp30ProductId);
        identity.manufacturer = c.manufacturer;
        identity.product = c.product;
        identity.port = "3-1";
        const auto lookAlike = std::make_shared<sim::VirtualDmxInterface>(identity);
        bus().plug(lookAlike);
        const std::string path = bus().pathOf(lookAlike);
        // Brings its own leading space and quotes, so that without a product string the line goes
        // straight from "KP-30" to the port.
        const std::string product = c.product ? " \"" + eightBit(*c.product) + '"' : "";
        out_.str("");
        err_.str("");

        EXPECT_EQ(run({"--list"}), flasher::kExitFinished);
        EXPECT_EQ(out_.str(), pathOf(0) + "  KP-30 \"USB-DMX512 Interface\"  USB port 1-1\n" +
                                  pathOf(1) + "  KP-30 \"USB-DMX512 Interface\"  USB port 1-2\n" +
                                  pathOf(2) + "  KP-30 \"USB-DMX512 Interface\"  USB port 1-3\n");
        // The three accepted interfaces are still listed and the status is success; the look-alike
        // shows up on standard error alone.
        EXPECT_EQ(err_.str(), "ostrum-upgrade: " + path + "  KP-30" + product +
                                  "  USB port 3-1: not taken: " + c.why + "\n");
        EXPECT_TRUE(lookAlike->reports().empty());

        err_.str("");
        EXPECT_EQ(run({file_, "--device", path}), flasher::kExitFailed);
        EXPECT_NE(err_.str().find(c.why), std::string::npos) << err_.str();
        EXPECT_TRUE(lookAlike->reports().empty());
        // A look-alike left on the bus would add its own "not taken" line to the next case, whose
        // standard error is compared as a whole.
        bus().unplug(lookAlike);
    }
    for (const auto& device : devices_) {
        EXPECT_TRUE(device->reports().empty());
    }
}

TEST_F(SeveralInterfacesTest, ListWithOnlyALookAlikeListsNothingAndFails) {
    bus().reset();
    sim::DeviceIdentity identity = sim::VirtualDmxInterface::interfaceIdentity(dmx::kClassicProductId);
    // Only the manufacturer is changed: one wrong string is enough to be passed over, even when
    // the product string is right.
    identity.manufacturer = L"Acme";
    bus().plug(std::make_shared<sim::VirtualDmxInterface>(identity));
    EXPECT_EQ(run({"--list"}), flasher::kExitFailed);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str().find(": not taken: "), std::string::npos) << err_.str();
}

TEST_F(SeveralInterfacesTest, ListWithoutInterfacesSaysSoAsTheSearchDoesAndFails) {
    bus().reset();
    EXPECT_EQ(run({"--list"}), flasher::kExitFailed);
    EXPECT_EQ(out_.str(), "");
    // rfind() with position 0 matches at the very start or not at all, so this checks the
    // beginning of the message and leaves the reason after it open.
    EXPECT_EQ(err_.str().rfind("ostrum-upgrade: Cound not find USB to DMX device: ", 0), 0U)
        << err_.str();
}

TEST_F(SeveralInterfacesTest, DeviceSendsThePlainRunsFramesToTheChosenInterfaceOnly) {
    const std::vector<LineFrame> plain = framesOfAPlainRun();
    // The reference came from the first interface and the third is chosen here, so a run that
    // ignored --device would fail both the frame check and the checks for silence below.
    EXPECT_EQ(run({file_, "--device", pathOf(2)}), flasher::kExitFinished) << err_.str();
    EXPECT_EQ(framesOf(*devices_[2]), plain);
    EXPECT_EQ(hex(devices_[2]->sentReports().back()), kStandBy);
    EXPECT_EQ(devices_[2]->openHandles(), 0);
    EXPECT_TRUE(devices_[0]->reports().empty());
    EXPECT_TRUE(devices_[1]->reports().empty());
    EXPECT_EQ(linesOf(out_.str()).front(), "find device \"KP-30\"");
    EXPECT_EQ(linesOf(out_.str()).back(), "Firmware upgrade finish!");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(SeveralInterfacesTest, DeviceWithAPathWhereNoInterfaceIsFailsInOneLineAndSendsNothing) {
    for (const std::string path : {"/dev/null", "/no/such/hidraw", "virtual-nothing"}) {
        SCOPED_TRACE(path);
        // Emptied for each path because the whole message is compared. Standard output is not
        // emptied, as it has to stay empty throughout.
        err_.str("");
        EXPECT_EQ(run({file_, "--device", path}), flasher::kExitFailed);
        EXPECT_EQ(err_.str(), "ostrum-upgrade: " + path +
                                  ": no USB to DMX interface is plugged in there "
                                  "(ostrum-upgrade --list shows those that are)\n");
        EXPECT_EQ(out_.str(), "");
    }
    for (const auto& device : devices_) {
        EXPECT_TRUE(device->reports().empty());
        EXPECT_EQ(device->openHandles(), 0);
    }
}

TEST_F(SeveralInterfacesTest, AllWithOnePulledHalfwayFinishesTheOthersAndNamesThePulledOne) {
    const std::vector<LineFrame> plain = framesOfAPlainRun();
    // Guards the comparisons below: two runs that sent next to nothing would be equal as well, and
    // the pull would have no run to interrupt.
    ASSERT_GT(plain.size(), 40U);
    // Halfway through the first block: the cable of the middle one is pulled.
    onTick_[pathOf(1)] = [this](int tick) {
        // The pull happens inside the interface's own tick, so it lands at the same place in the
        // transfer on a fast or a slow machine.
        if (tick == 60) {
            bus().unplug(devices_[1]);
        }
    };
    EXPECT_EQ(run({file_, "--all"}), flasher::kExitFailed);

    EXPECT_EQ(framesOf(*devices_[0]), plain);
    EXPECT_EQ(framesOf(*devices_[2]), plain);
    EXPECT_LT(framesOf(*devices_[1]).size(), plain.size());
    for (const std::size_t finished : {0U, 2U}) {
        EXPECT_EQ(hex(devices_[finished]->sentReports().back()), kStandBy);
        EXPECT_EQ(devices_[finished]->openHandles(), 0);
    }
    EXPECT_EQ(err_.str(), "ostrum-upgrade: " + labelOf(1) +
                              ": the interface was pulled out; the upgrade did not finish and "
                              "must be started again (it stopped in block 1/2)\n");

    // In a log: a line per block and interface, then a line for each finished one.
    std::map<std::string, std::vector<std::string>> linesOfInterface;
    for (const std::string& line : linesOf(out_.str())) {
        // Interfaces run side by side and their lines may interleave, so lines are grouped by
        // label and only the order within one interface is checked. The first ": " ends the label;
        // "0:06" further on has no space after its colon.
        const std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        linesOfInterface[line.substr(0, colon)].push_back(line.substr(colon + 2));
    }
    // Each line is written after the first piece of its block: 512 bytes, then 1300 + 64 = 1364.
    // The percentage is not the share of bytes, since 1364 of 1400 would be 97%, not 51%.
    const std::vector<std::string> finishedRun{
        "[------------------------------] 0%  block 1/2  512/1400 bytes  0:06 left",
        "[###############---------------] 51%  block 2/2  1364/1400 bytes  0:03 left",
        "Firmware upgrade finish!"};
    EXPECT_EQ(linesOfInterface[labelOf(0) + ""], finishedRun);
    EXPECT_EQ(linesOfInterface[labelOf(2) + ""], finishedRun);
    // Pulled in block 1, it has the line of that block and neither a second progress line nor a
    // finish line.
    EXPECT_EQ(linesOfInterface[labelOf(1) + ""], std::vector<std::string>{finishedRun.front()});
}

TEST_F(SeveralInterfacesTest, AllNamesTheInterfaceThatRefusedAndTheOneThatWouldNotOpen) {
    devices_[0]->setOpenFails(true);
    onTick_[pathOf(2)] = [this](int tick) {
        // Tick 120 falls in the second block, as the expected "block 2/2" shows, whereas tick 60
        // in the test above is still in the first.
        if (tick == 120) {
            devices_[2]->setTransfersFail(true);
        }
    };
    EXPECT_EQ(run({file_, "--all"}), flasher::kExitFailed);
    // Standard error names the failed interfaces in the order they were plugged in, not the order
    // of failing, and tells apart one that received nothing from one left with an unfinished
    // upgrade.
    EXPECT_EQ(err_.str(), "ostrum-upgrade: " + labelOf(0) +
                              ": it could not be opened (was it unplugged?); nothing was sent to "
                              "it\n"
                              "ostrum-upgrade: " +
                              labelOf(2) +
                              ": the interface refused a transfer (was it unplugged?); the "
                              "upgrade did not finish and must be started again (it stopped in "
                              "block 2/2)\n");
    EXPECT_TRUE(devices_[0]->reports().empty());
    EXPECT_NE(out_.str().find(labelOf(0) + ": it could not be opened (was it unplugged?)\n"),
              std::string::npos);
    EXPECT_NE(out_.str().find(labelOf(1) + ": Firmware upgrade finish!\n"), std::string::npos);
}

// Every other interface finishes: the one that would not open alone fails the run.
TEST_F(SeveralInterfacesTest, AllFailsAndNamesTheOneInterfaceThatWouldNotOpen) {
    const std::vector<LineFrame> plain = framesOfAPlainRun();
    devices_[1]->setOpenFails(true);
    EXPECT_EQ(run({file_, "--all"}), flasher::kExitFailed);
    EXPECT_EQ(framesOf(*devices_[0]), plain);
    EXPECT_EQ(framesOf(*devices_[2]), plain);
    EXPECT_TRUE(devices_[1]->reports().empty());
    EXPECT_EQ(err_.str(), "ostrum-upgrade: " + labelOf(1) +
                              ": it could not be opened (was it unplugged?); nothing was sent to "
                              "it\n");
    for (const std::size_t finished : {0U, 2U}) {
        EXPECT_NE(out_.str().find(labelOf(finished) + ": Firmware upgrade finish!\n"),
                  std::string::npos);
    }
}

TEST_F(SeveralInterfacesTest, APulledInterfacePluggedInAgainIsNotResumed) {
    onTick_[pathOf(1)] = [this](int tick) {
        if (tick == 30) {
            bus().unplug(devices_[1]);
        } else if (tick == 31) {
            bus().replug(devices_[1]);
        }
    };
    EXPECT_EQ(run({file_, "--all"}), flasher::kExitFailed);
    // Back on the bus at a new path, with nothing sent to it since.
    EXPECT_EQ(devices_[1]->openHandles(), 0);
    // The count is taken after the failed run and compared after a listing, which finds the
    // interface again but must not send to it.
    const auto sent = devices_[1]->sentReports().size();
    EXPECT_EQ(run({"--list"}), flasher::kExitFinished);
    EXPECT_EQ(devices_[1]->sentReports().size(), sent);
    // labelOf() uses the path from before the pull, which is the name the message has to carry.
    EXPECT_NE(err_.str().find(labelOf(1) + ": the interface was pulled out"), std::string::npos);
}

TEST_F(SeveralInterfacesTest, AllOnATerminalKeepsALineForEachInterfaceRedrawnInPlace) {
    terminal_ = true;
    EXPECT_EQ(run({file_, "--all"}), flasher::kExitFinished) << err_.str();
    const std::string whole =
        "[##############################] 100%  block 2/2  1400/1400 bytes  0:00 left";
    // Three board rows, each overwritten in place up to 100%, then the finish lines below them;
    // the last, empty row comes from the final new line. Wrong cursor moves would leave extra or
    // mixed rows here.
    EXPECT_EQ(
        screenAfter(out_.str()),
        (std::vector<std::string>{
            labelOf(0) + ": " + whole, labelOf(1) + ": " + whole, labelOf(2) + ": " + whole,
            labelOf(0) + ": Firmware upgrade finish!", labelOf(1) + ": Firmware upgrade finish!",
            labelOf(2) + ": Firmware upgrade finish!", ""}));
    EXPECT_EQ(err_.str(), "");
}

TEST_F(SeveralInterfacesTest, ASignalStopsEveryInterfaceAndPutsItIntoStandBy) {
    // Ctrl-C while every interface is at its 50th tick.
    std::barrier allAtTick50(kInterfaces, [this]() noexcept { stopSignal_ = SIGINT; });
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        onTick_[pathOf(i)] = [&allAtTick50](int tick) {
            if (tick == 50) {
                allAtTick50.arrive_and_wait();
            }
        };
    }
    EXPECT_EQ(run({file_, "--all"}), flasher::kExitBySignalBase + SIGINT);
    const std::vector<std::string> said = linesOf(err_.str());
    // One line for each interface, and no further summary.
    EXPECT_EQ(said.size(), 3U) << err_.str();
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hex(devices_[i]->sentReports().back()), kStandBy);
        EXPECT_EQ(devices_[i]->openHandles(), 0);
        EXPECT_NE(err_.str().find(labelOf(i) +
                                  ": stopped at a frame boundary before the upgrade finished; "
                                  "the interface is in stand-by"),
                  std::string::npos);
    }
}

TEST_F(SeveralInterfacesTest, AStalledInterfaceHoldsNoneOfTheOthersBack) {
    const std::vector<LineFrame> plain = framesOfAPlainRun();
    // Counts the stand-by reports of the two free interfaces, which come at the end of their runs,
    // so the test can wait for them while the command is still running.
    Countdown othersInStandBy(2);
    for (const std::size_t other : {0U, 2U}) {
        devices_[other]->setReportObserver([&othersInStandBy](std::span<const std::uint8_t> r) {
            if (hex(sim::Bytes(r.begin(), r.end())) == kStandBy) {
                othersInStandBy.done();
            }
        });
    }
    // Set before the command starts, so that the very first transfer to the middle interface is
    // caught.
    devices_[1]->holdTransfers(true);
    int status = -1;
    // The command cannot return while a transfer is held, so it runs on a thread of its own and
    // this one does the checking.
    std::thread flashing([this, &status] { status = run({file_, "--all"}); });
    ASSERT_TRUE(devices_[1]->waitForHeldTransfers(1, std::chrono::seconds(30)));
    // While the middle one's first transfer waits, the others run to the end.
    EXPECT_TRUE(othersInStandBy.waitForAll());
    // Checked while the middle one is still held, which proves that the others did not wait for
    // it.
    EXPECT_EQ(framesOf(*devices_[0]), plain);
    EXPECT_EQ(framesOf(*devices_[2]), plain);
    EXPECT_TRUE(framesOf(*devices_[1]).empty());
    // The transfers must be released before join(), or the command would not come to an end.
    // `status` is read after the join, when the thread no longer writes it.
    devices_[1]->holdTransfers(false);
    flashing.join();
    EXPECT_EQ(status, flasher::kExitFinished) << err_.str();
    // Being held delays the middle interface but costs it nothing: it receives the full sequence
    // of frames.
    EXPECT_EQ(framesOf(*devices_[1]), plain);
}

}  // namespace
