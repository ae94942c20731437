#include "tests/console/console_fixture.h"

#include <algorithm>
#include <mutex>

#include "console/console_output.h"
#include "console/console_tick.h"

namespace console_testing {

void ConsoleTest::SetUp() {
    OpenInterfaceTest::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    resetConsoleStorage();
    console::selectConsoleOutput();
    device_->clearRecords();
}

void ConsoleTest::TearDown() {
    resetConsoleStorage();
    OpenInterfaceTest::TearDown();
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
