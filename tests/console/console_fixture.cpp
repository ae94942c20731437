#include "tests/console/console_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>

#include "console/console_output.h"
#include "console/console_tick.h"
#include "dmx/interface_ids.h"

namespace console_testing {

void ConsoleTest::SetUp() {
    BusTest::SetUp();
    resetConsoleStorage();
    device_ = plugInterface(dmx::kKp30ProductId);
    ASSERT_EQ(ParlecOpen(dmx::kInterfaceVendorId, dmx::kKp30ProductId), PARLEC_OPEN_OK);
    console::selectConsoleOutput();
    device_->clearRecords();
}

void ConsoleTest::TearDown() {
    resetConsoleStorage();
    BusTest::TearDown();
}

void ConsoleTest::tick(int count) {
    for (int i = 0; i < count; ++i) {
        console::consoleTick(console::consoleStorage());
    }
}

console::ChasePage ConsoleTest::lastFrameChaseChannels() const {
    const auto frames = device_->frames();
    console::ChasePage page{};
    if (frames.empty()) {
        ADD_FAILURE() << "no frame on the line";
        return page;
    }
    std::copy_n(frames.back().dmxSlots.begin(), console::kChaseChannelCount, page.begin());
    return page;
}

std::uint8_t ConsoleTest::lastFrameSlot(std::size_t index) const {
    const auto frames = device_->frames();
    if (frames.empty()) {
        ADD_FAILURE() << "no frame on the line";
        return 0;
    }
    return frames.back().dmxSlots.at(index);
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ostrum-console-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // A test may have taken the write permission away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void resetConsoleStorage() {
    console::ConsoleStorage& storage = console::consoleStorage();
    std::lock_guard lock(storage.mutex);
    storage.state = {};
}

console::ChasePage pageOf(std::uint8_t value) {
    console::ChasePage page;
    page.fill(value);
    return page;
}

void setChaseChannels(console::DmxConsole& console, const console::ChasePage& values) {
    for (std::size_t first = 0; first < console::kChaseChannelCount;
         first += console::kFaderCount) {
        const std::size_t offset =
            std::min(first, console::kChaseChannelCount - console::kFaderCount);
        console.pageBank(static_cast<int>(offset));
        for (std::size_t k = 0; k < console::kFaderCount; ++k) {
            console.setFader(k, values[offset + k]);
        }
    }
    console.pageBank(0);
}

void recordSteps(console::DmxConsole& console, const std::vector<console::ChasePage>& steps) {
    for (const console::ChasePage& step : steps) {
        setChaseChannels(console, step);
        console.recordStep();
    }
}

}  // namespace console_testing
