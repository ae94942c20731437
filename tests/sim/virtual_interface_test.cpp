// The virtual interface keeps the device contract the tools rely on.
#include <hidapi.h>
#include <poll.h>

#include <array>
#include <thread>

#include "sim/virtual_interface_watch.h"
#include "tests/support/bus_fixture.h"

namespace {

using testing_support::BusTest;
using testing_support::bytesFromHex;
using Mode = sim::VirtualDmxInterface::Mode;

// Talks to the virtual device through plain hidapi calls on handle_, without opening it in the
// library, so tests can send malformed reports and see the return value. device_ is the same
// device seen from inside: its mode, records and frames.
class VirtualInterfaceTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        device_ = plugInterface(sim::kKp30ProductId);
        handle_ = hid_open_path(bus().pathOf(device_).c_str());
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override {
        hid_close(handle_);
        BusTest::TearDown();
    }
    // Sends the bytes just as written, checksum included. In a valid 8-byte command the last byte
    // is the sum of the others modulo 256: 01 + A5 + 02 = A8.
    int send(const std::string& hexBytes) {
        const sim::Bytes bytes = bytesFromHex(hexBytes);
        return hid_send_feature_report(handle_, bytes.data(), bytes.size());
    }
    // A page report is 144 bytes: report number 2, the page byte, then 142 data bytes, here one
    // value throughout. Setting 0x80 in pageByte also starts a frame.
    int sendPage(uint8_t pageByte, uint8_t fill) {
        sim::Bytes report(144, fill);
        report[0] = 2;
        report[1] = pageByte;
        return hid_send_feature_report(handle_, report.data(), report.size());
    }

    // Selects the info reply, then fetches it. The 1 in info[0] is the report number hidapi wants
    // on entry; the reply overwrites it, so the text begins with the first data byte. The select
    // also puts the device in receive mode, so transmitting afterwards needs a new A5 command.
    std::string readInfo() {
        std::array<uint8_t, 8> info{1};
        send("01 AA FF FF 00 00 00 A9");
        EXPECT_NE(hid_get_feature_report(handle_, info.data(), info.size()), -1);
        return testing_support::hex({info.begin(), info.end()});
    }
    // Works like readInfo() with page 0 selected: element 0 of the result is the first channel,
    // not the report number.
    std::array<uint8_t, 144> readPage0() {
        std::array<uint8_t, 144> page{2};
        send("01 AA 00 00 00 00 00 AB");
        EXPECT_NE(hid_get_feature_report(handle_, page.data(), page.size()), -1);
        return page;
    }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
    hid_device* handle_ = nullptr;
};

// The right sum is A8, not A7. The transfer itself still succeeds, so the return value doesn't
// tell the sender; the record and the unchanged mode show that the command was dropped.
TEST_F(VirtualInterfaceTest, CommandWithWrongChecksumIsRecordedAsSuchAndIgnored) {
    EXPECT_NE(send("01 A5 00 00 00 02 00 A7"), -1);
    const auto records = device_->reports();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].status, sim::ReportStatus::BadChecksum);
    EXPECT_EQ(device_->mode(), Mode::StandBy);
}

// The first report is 7 bytes instead of 8, the second carries report number 3. Their checksums
// are right (03 + 55 = 58), so the refusal comes from the length and the number.
TEST_F(VirtualInterfaceTest, ReportsOfWrongLengthOrNumberAreRefused) {
    EXPECT_EQ(send("01 55 00 00 00 00 56"), -1);
    EXPECT_EQ(send("03 55 00 00 00 00 00 58"), -1);
    for (const auto& record : device_->reports()) {
        EXPECT_EQ(record.status, sim::ReportStatus::Malformed);
    }
}

// The command gives the length low byte first: 2F 02 = 0x022F = 559. With 142 slots to a page,
// page 0 fills slots 0 to 141 and page 3 starts at 3 * 142 = 426. Slot 142 belongs to page 1,
// which isn't sent, and stays 0.
TEST_F(VirtualInterfaceTest, TransmitModeSetsStartCodeAndLengthOfTheFrames) {
    sendPage(0x00, 0x11);
    sendPage(0x03, 0x44);
    send("01 A5 F9 06 2F 02 00 D6");  // start code 0xF9, 559 slots
    EXPECT_EQ(device_->mode(), Mode::Transmit);
    EXPECT_EQ(device_->secondModeByte(), 6);
    send("01 BA 00 00 00 00 00 BB");

    const auto frames = device_->frames();
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].startCode, 0xF9);
    ASSERT_EQ(frames[0].dmxSlots.size(), 559U);
    EXPECT_EQ(frames[0].dmxSlots[0], 0x11);
    EXPECT_EQ(frames[0].dmxSlots[142], 0);
    EXPECT_EQ(frames[0].dmxSlots[426], 0x44);
    EXPECT_EQ(frames[0].dmxSlots[558], 0x44);
}

// Only BA starts a frame here, so one is recorded. It has the start code of the later A5 command
// and still the 255 written before both.
TEST_F(VirtualInterfaceTest, FrameImageIsKeptAcrossTransmitModeCommands) {
    send("01 AB 02 00 FF 00 00 AD");  // channel index 2 = 255
    send("01 A5 FE 00 00 02 00 A6");
    send("01 A5 FD 00 00 02 00 A5");
    send("01 BA 00 00 00 00 00 BB");
    const auto frames = device_->frames();
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].startCode, 0xFD);
    EXPECT_EQ(frames[0].dmxSlots[2], 0xFF);
}

// In stand-by, a page with 0x80, BA and AC add no frame, so the count stays at 1. After the next
// A5, page 0 starts the second frame, and its 3s replace whatever slots 0 and 1 held.
TEST_F(VirtualInterfaceTest, StandByStopsThePcsFramesUntilTheNextTransmitMode) {
    send("01 A5 00 00 00 02 00 A8");
    sendPage(0x80, 1);
    send("01 55 00 00 00 00 00 56");
    sendPage(0x80, 2);
    send("01 BA 00 00 00 00 00 BB");
    send("01 AC 00 00 05 00 00 B2");
    EXPECT_EQ(device_->frames().size(), 1U);
    send("01 A5 00 00 00 02 00 A8");
    sendPage(0x80, 3);
    const auto frames = device_->frames();
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[1].dmxSlots[1], 3);
    EXPECT_EQ(frames[1].dmxSlots[0], 3);
}

// The selector after AA decides what the next feature read returns: FF FF the info, 00 00 page 0.
// In the info, 24 slots appear as 18 00 and 0x1234 as 34 12, low byte first. Past the 24 slots the
// page reads 0.
TEST_F(VirtualInterfaceTest, ReceiveSelectChoosesTheNextReply) {
    sim::DmxInput input{0x0C, 0x00, 0x1234, sim::Bytes(24, 0x7F)};
    device_->setDmxInput(input);
    std::array<uint8_t, 8> info{1};
    send("01 AA FF FF 00 00 00 A9");
    ASSERT_NE(hid_get_feature_report(handle_, info.data(), info.size()), -1);
    EXPECT_EQ(testing_support::hex({info.begin(), info.end()}), "0C 00 18 00 34 12 00 00");

    std::array<uint8_t, 144> page{2};
    send("01 AA 00 00 00 00 00 AB");
    ASSERT_NE(hid_get_feature_report(handle_, page.data(), page.size()), -1);
    EXPECT_EQ(page[0], 0x7F);
    EXPECT_EQ(page[23], 0x7F);
    EXPECT_EQ(page[24], 0);
    EXPECT_EQ(device_->mode(), Mode::Receive);
}

// The clock moves only when the test changes now, so the times can be compared exactly. The A5
// command is taken at 0 ms and makes no frame, hence four reports but three frames, the first at
// 25 ms.
TEST_F(VirtualInterfaceTest, FramesAndReportsCarryTheTimeOfTheirTransfer) {
    using namespace std::chrono_literals;
    sim::Clock::time_point now{};
    device_->setClock([&] { return now; });
    send("01 A5 00 00 00 02 00 A8");
    for (int i = 0; i < 3; ++i) {
        now += 25ms;
        send("01 BA 00 00 00 00 00 BB");
    }
    const auto frames = device_->frames();
    ASSERT_EQ(frames.size(), 3U);
    EXPECT_EQ(frames[0].time, sim::Clock::time_point{} + 25ms);
    EXPECT_EQ(frames[1].time, sim::Clock::time_point{} + 50ms);
    EXPECT_EQ(frames[2].time, sim::Clock::time_point{} + 75ms);
    const auto reports = device_->reports();
    ASSERT_EQ(reports.size(), 4U);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].time, sim::Clock::time_point{} + i * 25ms) << "report " << i;
    }
}

// Three reports and two frames are made. The limits drop the A5 report and the first AC frame,
// which leaves the AC with value 2 last in both lists.
TEST_F(VirtualInterfaceTest, RecordLimitsKeepOnlyTheNewest) {
    device_->setRecordLimit(2);
    device_->setFrameRecordLimit(1);
    send("01 A5 00 00 00 02 00 A8");
    send("01 AC 00 00 01 00 00 AE");
    send("01 AC 00 00 02 00 00 AF");
    const auto reports = device_->reports();
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports[1].bytes[4], 2);
    const auto frames = device_->frames();
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].dmxSlots[0], 2);
}

// AC starts the first frame at 0 ms and BA the second at 50 ms; the interval reported is the gap
// between them, 50 = 0x32. The A5 has to follow readInfo(), which left the device receiving.
TEST_F(VirtualInterfaceTest, LoopedBackInputIsTheLastFramePutOnTheLine) {
    using namespace std::chrono_literals;
    sim::Clock::time_point now{};
    device_->setClock([&] { return now; });
    device_->setInputSource(sim::VirtualDmxInterface::InputSource::Loopback);
    EXPECT_EQ(readInfo(), "0C 00 00 00 00 00 00 00");  // nothing on the line yet

    send("01 A5 FC 00 02 00 00 A4");  // start code 0xFC, 2 slots
    send("01 AB 00 00 01 00 00 AD");  // channel index 0 = 1
    send("01 AC 01 00 2C 00 00 DA");  // channel index 1 = 0x2C, and start
    now += 50ms;
    send("01 BA 00 00 00 00 00 BB");
    EXPECT_EQ(device_->framesPutOnLine(), 2U);
    ASSERT_TRUE(device_->lastFrame().has_value());
    EXPECT_EQ(device_->lastFrame()->startCode, 0xFC);

    // Mark code, start code, length 2, interval 50 ms.
    EXPECT_EQ(readInfo(), "0C FC 02 00 32 00 00 00");
    const auto page = readPage0();
    EXPECT_EQ(page[0], 0x01);
    EXPECT_EQ(page[1], 0x2C);
    EXPECT_EQ(page[2], 0x00);
}

TEST_F(VirtualInterfaceTest, TestPatternRunsADotOverTheFirst32Channels) {
    using namespace std::chrono_literals;
    sim::Clock::time_point now{};
    device_->setClock([&] { return now; });
    device_->setInputSource(sim::VirtualDmxInterface::InputSource::TestPattern);
    EXPECT_EQ(readInfo(), "0C 00 00 02 19 00 00 00");  // 512 slots, 25 ms apart

    struct Step {
        std::chrono::milliseconds at;
        std::size_t head;
    };
    // The head advances one channel per 100 ms and wraps after 32: 3150 ms gives 31, 3200 ms gives
    // 0 again. The channel behind it is at 128; adding 31 modulo 32 steps one back, so head 0 has
    // its tail at channel index 31.
    for (const Step step : {Step{0ms, 0}, Step{100ms, 1}, Step{3150ms, 31}, Step{3200ms, 0}}) {
        now = sim::Clock::time_point{} + step.at;
        const auto page = readPage0();
        EXPECT_EQ(page[step.head], 255) << step.at.count();
        EXPECT_EQ(page[(step.head + 31) % 32], 128) << step.at.count();
        EXPECT_EQ(page[(step.head + 4) % 32], 0) << step.at.count();
        EXPECT_EQ(page[32], 0) << step.at.count();
    }
}

TEST_F(VirtualInterfaceTest, HeldTransfersWaitUntilReleasedAndAreThenTaken) {
    using namespace std::chrono_literals;
    device_->holdTransfers(true);
    // The send needs its own thread, since it doesn't return while transfers are held. Waiting for
    // the held transfer gives the empty record list its meaning; otherwise the thread might not
    // have sent yet.
    std::thread sender([this] { send("01 A5 00 00 00 02 00 A8"); });
    ASSERT_TRUE(device_->waitForHeldTransfers(1, 10s));
    EXPECT_TRUE(device_->reports().empty());
    device_->holdTransfers(false);
    sender.join();
    EXPECT_EQ(device_->mode(), Mode::Transmit);
}

TEST_F(VirtualInterfaceTest, UnpluggedDeviceFailsTransfersAndLeavesTheList) {
    bus().unplug(device_);
    EXPECT_EQ(send("01 BA 00 00 00 00 00 BB"), -1);
    EXPECT_EQ(hid_enumerate(0, 0), nullptr);
    EXPECT_EQ(hid_open_path("/dev/virtual-hidraw0"), nullptr);
}

// Replugging the same device object acts as a power cycle: mode, frame length and the page of 0x11
// are gone. A handle or path belongs to one plugging, so the test opens and closes a fresh handle
// itself and leaves handle_ to TearDown().
TEST_F(VirtualInterfaceTest, ReplugGivesANewPathAndLosesWhatThePowerHeld) {
    send("01 A5 00 00 00 02 00 A8");
    sendPage(0x00, 0x11);
    ASSERT_EQ(device_->mode(), Mode::Transmit);
    const std::string oldPath = bus().pathOf(device_);

    bus().unplug(device_);
    const std::string newPath = bus().replug(device_);

    EXPECT_NE(newPath, oldPath);
    EXPECT_EQ(bus().pathOf(device_), newPath);
    EXPECT_EQ(device_->mode(), Mode::StandBy);
    EXPECT_EQ(device_->frameLength(), 0);
    // The parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(device_->frameImage(),
              (std::array<uint8_t, sim::VirtualDmxInterface::kFrameImageSize>{}));
    // The handle of the earlier plugging stays dead; a new one works.
    EXPECT_EQ(send("01 BA 00 00 00 00 00 BB"), -1);
    EXPECT_EQ(hid_open_path(oldPath.c_str()), nullptr);
    hid_device* fresh = hid_open_path(newPath.c_str());
    ASSERT_NE(fresh, nullptr);
    const sim::Bytes start = bytesFromHex("01 BA 00 00 00 00 00 BB");
    EXPECT_NE(hid_send_feature_report(fresh, start.data(), start.size()), -1);
    hid_close(fresh);
}

TEST_F(VirtualInterfaceTest, ReplugOfAPluggedDeviceUnplugsItFirst) {
    const std::string oldPath = bus().pathOf(device_);
    // Created after the fixture plugged the device, so that arrival isn't among its events.
    sim::VirtualInterfaceWatch watch;
    const std::string newPath = bus().replug(device_);
    EXPECT_NE(newPath, oldPath);
    const auto events = watch.takeEvents();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, dmx::InterfaceEventKind::Removed);
    EXPECT_EQ(events[0].identity.path, oldPath);
    EXPECT_EQ(events[1].kind, dmx::InterfaceEventKind::Arrived);
    EXPECT_EQ(events[1].identity.path, newPath);
    EXPECT_EQ(send("01 BA 00 00 00 00 00 BB"), -1);
}

class VirtualInterfaceWatchTest : public BusTest {};

// Timeout 0 makes poll() return at once: this asks whether events are waiting now, without
// blocking the test.
bool readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

// Each watch has its own events: taking them from first leaves the three of second in place. The
// path changes on replug, yet sameInterfaceAs() still matches the two arrivals.
TEST_F(VirtualInterfaceWatchTest, EveryWatchHearsOfEachInterfaceComingAndGoing) {
    sim::VirtualInterfaceWatch first;
    sim::VirtualInterfaceWatch second;
    EXPECT_FALSE(readable(first.fileDescriptor()));

    auto device = plugInterface(sim::kKp30ProductId);
    const std::string firstPath = bus().pathOf(device);
    plugDevice({0x046D, 0xC31C, L"Logitech", L"USB Keyboard"});  // no interface: not told
    bus().unplug(device);
    const std::string secondPath = bus().replug(device);

    for (sim::VirtualInterfaceWatch* watch : {&first, &second}) {
        EXPECT_TRUE(readable(watch->fileDescriptor()));
        const std::vector<dmx::InterfaceEvent> events = watch->takeEvents();
        ASSERT_EQ(events.size(), 3U);
        EXPECT_EQ(events[0].kind, dmx::InterfaceEventKind::Arrived);
        EXPECT_EQ(events[0].identity.path, firstPath);
        EXPECT_EQ(events[1].kind, dmx::InterfaceEventKind::Removed);
        EXPECT_EQ(events[1].identity.path, firstPath);
        EXPECT_EQ(events[2].kind, dmx::InterfaceEventKind::Arrived);
        EXPECT_EQ(events[2].identity.path, secondPath);
        EXPECT_TRUE(events[2].identity.sameInterfaceAs(events[0].identity));
        EXPECT_FALSE(readable(watch->fileDescriptor()));
        EXPECT_TRUE(watch->takeEvents().empty());
    }
}

// The classic is plugged first but listed second, so the order doesn't follow the plugging. The
// keyboard isn't listed.
TEST_F(VirtualInterfaceWatchTest, PresentListsTheKp30sFirstWithTheirIdentity) {
    sim::DeviceIdentity classic =
        sim::VirtualDmxInterface::interfaceIdentity(sim::kClassicProductId);
    classic.port = "1-2";
    bus().plug(std::make_shared<sim::VirtualDmxInterface>(classic));
    plugDevice({0x046D, 0xC31C, L"Logitech", L"USB Keyboard"});
    sim::DeviceIdentity kp30 = sim::VirtualDmxInterface::interfaceIdentity(sim::kKp30ProductId);
    kp30.serial = L"KP30-\u00e9";
    kp30.port = "1-2.3";
    auto kp30Device = std::make_shared<sim::VirtualDmxInterface>(kp30);
    bus().plug(kp30Device);

    const std::vector<dmx::InterfaceIdentity> present = sim::VirtualInterfaceWatch().present();
    ASSERT_EQ(present.size(), 2U);
    EXPECT_EQ(present[0].path, bus().pathOf(kp30Device));
    EXPECT_EQ(present[0].productId, sim::kKp30ProductId);
    EXPECT_EQ(present[0].vendorId, sim::kVendorId);
    EXPECT_EQ(present[0].manufacturer, "Vantrel");
    EXPECT_EQ(present[0].product, "USB-DMX512 Interface");
    // The wide serial comes out as Latin-1, where U+00E9 is the single byte E9.
    EXPECT_EQ(present[0].serial, "KP30-\xe9");
    EXPECT_EQ(present[0].port, "1-2.3");
    EXPECT_EQ(present[1].productId, sim::kClassicProductId);
    EXPECT_EQ(present[1].serial, "");
    EXPECT_EQ(present[1].port, "1-2");
}

TEST_F(VirtualInterfaceWatchTest, InterfacesOnOneBusAreDrivenApart) {
    auto a = plugInterface(sim::kKp30ProductId);
    auto b = plugInterface(sim::kKp30ProductId);
    hid_device* handleA = hid_open_path(bus().pathOf(a).c_str());
    hid_device* handleB = hid_open_path(bus().pathOf(b).c_str());
    const sim::Bytes transmit = bytesFromHex("01 A5 00 00 00 02 00 A8");
    hid_send_feature_report(handleA, transmit.data(), transmit.size());
    // From here the open handle of b fails, while a keeps the mode its own handle gave it.
    bus().unplug(b);
    EXPECT_EQ(hid_send_feature_report(handleB, transmit.data(), transmit.size()), -1);
    EXPECT_EQ(a->mode(), Mode::Transmit);
    hid_close(handleA);
    hid_close(handleB);
}

}  // namespace
