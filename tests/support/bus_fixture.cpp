/*
 * Gives tests readable forms of reports and a known state of the virtual bus. Reports become hex
 * text, so that a failed comparison prints bytes one can read. The bus is one shared instance, so
 * BusTest closes the handles and resets it both before and after a test. OpenInterfaceTest builds
 * on that by plugging a device in and opening it.
 */
#include "tests/support/bus_fixture.h"

#include <clocale>
#include <cstdio>
#include <sstream>

#include "dmx/interface_ids.h"

namespace testing_support {

std::string hex(const sim::Bytes& bytes) {
    std::string text;
    // Two digits and the terminating zero take three of these.
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        if (i != 0) {
            text += ' ';
        }
        text += digits;
    }
    return text;
}

sim::Bytes bytesFromHex(const std::string& text) {
    sim::Bytes bytes;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) {
        // A word that is not hex makes stoul throw; one above FF keeps its low byte only.
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    }
    return bytes;
}

std::vector<std::string> hexEach(const std::vector<sim::Bytes>& reports) {
    std::vector<std::string> texts;
    texts.reserve(reports.size());
    for (const auto& bytes : reports) {
        texts.push_back(hex(bytes));
    }
    return texts;
}

std::vector<std::string> pageReports(const dmx::UniverseBuffer& universe) {
    std::vector<std::string> reports;
    for (std::size_t page = 0; page < dmx::kPageCount; ++page) {
        sim::Bytes report{PARLEC_PAGE_REPORT_ID, static_cast<std::uint8_t>(page)};
        // Page 2, for example, starts at byte 2 * 142 = 284 of the universe.
        const auto first = universe.begin() + static_cast<long>(page * dmx::kPageSize);
        report.insert(report.end(), first, first + static_cast<long>(dmx::kPageSize));
        reports.push_back(hex(report));
    }
    return reports;
}

// The length is checked first, as both the report id and the page byte are read.
bool isStartedPage(std::span<const std::uint8_t> report) {
    return report.size() > 1 && report[0] == PARLEC_PAGE_REPORT_ID &&
           (report[1] & PARLEC_PAGE_START_FLAG) != 0;
}

sim::Bytes receivedSlots(std::size_t count, const std::map<int, std::uint8_t>& channels) {
    sim::Bytes values(count, 0);
    for (const auto& [channel, value] : channels) {
        // Channel 1 goes to index 0. Channels must lie between 1 and `count`.
        values[static_cast<std::size_t>(channel - 1)] = value;
    }
    return values;
}

void BusTest::SetUp() {
    // hidapi converts the device strings through the process's locale; the
    // program runs in the user's, which Qt takes at start and which is UTF-8
    // on a desktop.
    std::setlocale(LC_ALL, "C.UTF-8");
    // Handles are closed while their devices are still on the bus, then the bus is emptied.
    interface_.close();
    // The library's own tests drive its default handle too.
    ParlecClose();
    bus().reset();
}

void BusTest::TearDown() {
    interface_.close();
    ParlecClose();
    bus().reset();
}

void BusTest::openInterface(const std::shared_ptr<sim::VirtualHidDevice>& device) {
    // The path comes from the bus, so the device must be plugged in first. A failed ASSERT leaves
    // only this function; the caller goes on.
    ASSERT_TRUE(interface_.open(bus().pathOf(device)).opened());
}

std::shared_ptr<sim::VirtualDmxInterface> BusTest::plugInterface(std::uint16_t productId) {
    auto device = std::make_shared<sim::VirtualDmxInterface>(productId);
    bus().plug(device);
    return device;
}

std::shared_ptr<sim::VirtualHidDevice> BusTest::plugDevice(sim::DeviceIdentity identity) {
    auto device = std::make_shared<sim::VirtualHidDevice>(std::move(identity));
    bus().plug(device);
    return device;
}

void OpenInterfaceTest::SetUp() {
    // Must come first: it resets the bus, which would drop a device plugged in earlier.
    BusTest::SetUp();
    device_ = plugInterface(dmx::kKp30ProductId);
    openInterface(device_);
}

}  // namespace testing_support
