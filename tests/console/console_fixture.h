#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "console/chase_page.h"
#include "console/console_session.h"
#include "console/dmx_console.h"
#include "sim/virtual_dmx_interface.h"
#include "tests/support/bus_fixture.h"

namespace console_testing {

// Each test starts with console storage of its own, as at program start, and a
// KP-30 interface open in the console's transmit mode, with nothing recorded yet.
class ConsoleTest : public testing_support::OpenInterfaceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the console tick `count` times, as the timer would.
    void tick(int count = 1);
    // Everything in the console storage back to zero, as at program start.
    void resetConsoleStorage();

    // The chase channels of the last frame the interface put on the line.
    console::ChasePage lastFrameChaseChannels() const;
    // Slot `index` of the last frame on the line.
    std::uint8_t lastFrameSlot(std::size_t index) const;

    // What the application would hand each console it opens.
    console::ConsoleStorage storage_;
    // The console's session on the interface, its mode selected.
    std::optional<console::ConsoleSession> session_;
};

console::ChasePage pageOf(std::uint8_t value);

// Sets channels 1 to 142 on the faders, as a technician would, paging the
// bank; leaves the bank at offset 0.
void setChaseChannels(console::DmxConsole& console, const console::ChasePage& values);

// Deadlines a test lets pass by hand, for a real periodic timer: its thread
// ticks only when the test steps the time.
class SteppedClock {
public:
    SteppedClock();

    // Lets `count` deadlines pass at once: the timer ticks once, and counts
    // the others as skipped.
    void pass(std::uint64_t count = 1);
    // Waits until the timer's thread has taken every deadline passed so far,
    // run its tick and waits again; false after 10 s.
    bool waitUntilIdle();
    // Waits until the timer has been asked to stop (its clock woken); false
    // after 10 s.
    bool waitUntilWoken();
    // For the timer; this clock keeps stepping it.
    std::unique_ptr<console::DeadlineClock> deadlines();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// What a test sees of a console's real tick timer, also once the console's
// session has destroyed it.
struct TickTimerWatch {
    std::atomic<bool> started{false};
    // Its owner has begun to stop it (the stop may wait for a tick).
    std::atomic<bool> stopping{false};
    // Started and not yet stopped by the session that owns it.
    std::atomic<bool> running{false};
    // The timer while it exists.
    std::atomic<const console::PeriodicTimer*> timer{nullptr};
    // Where the timer takes its deadlines from, when not from the system's clock.
    SteppedClock* clock = nullptr;
};

// Starts the real periodic timer, at `period` when given instead of the
// console's own, on `watch.clock` when it has one, and reports what becomes of
// it to `watch`.
console::TickTimerStarter watchedTickTimer(
    TickTimerWatch& watch, std::optional<std::chrono::milliseconds> period = std::nullopt);

// Composes and records each step in turn at the end of the chase.
void recordSteps(console::DmxConsole& console, const std::vector<console::ChasePage>& steps);

}  // namespace console_testing
