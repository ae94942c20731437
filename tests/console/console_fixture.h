#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "console/chase_page.h"
#include "console/dmx_console.h"
#include "sim/virtual_dmx_interface.h"
#include "tests/support/bus_fixture.h"

namespace console_testing {

// Each test starts with the console storage as at program start and a KP-30
// interface open in the console's transmit mode, with nothing recorded yet.
class ConsoleTest : public testing_support::OpenInterfaceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the console tick `count` times, as the timer would.
    static void tick(int count = 1);

    // The chase channels of the last frame the interface put on the line.
    console::ChasePage lastFrameChaseChannels() const;
    // Slot `index` of the last frame on the line.
    std::uint8_t lastFrameSlot(std::size_t index) const;
};

// Everything in the console storage back to zero, as at program start.
void resetConsoleStorage();

console::ChasePage pageOf(std::uint8_t value);

// Sets channels 1 to 142 on the faders, as a technician would, paging the
// bank; leaves the bank at offset 0.
void setChaseChannels(console::DmxConsole& console, const console::ChasePage& values);

// Composes and records each step in turn at the end of the chase.
void recordSteps(console::DmxConsole& console, const std::vector<console::ChasePage>& steps);

}  // namespace console_testing
