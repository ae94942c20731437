#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "olabridge/ola_bridge.h"
#include "sim/virtual_interface_watch.h"
#include "tests/olabridge/ola_test_client.h"
#include "tests/olabridge/olad_process.h"
#include "tests/olabridge/stepped_frame_timer.h"
#include "tests/support/bus_fixture.h"

namespace testing_support {

using namespace std::chrono_literals;

// How long olad takes at most to answer a client or pass a universe on, on a
// loaded machine (well under a millisecond on an idle one).
inline constexpr auto kOladAnswer = 5s;
// How long the bridge's event loop takes at most to act on an event of the
// watch or of olad's connection.
inline constexpr auto kEventLoopTurn = 2s;
// olad gone, the bridge tries again every second.
inline constexpr auto kOladAgain = 1s + kOladAnswer;

inline constexpr unsigned kOutputUniverse = 1;
inline constexpr unsigned kInputUniverse = 2;
inline constexpr std::size_t kChannels = 512;

// Whether `condition` holds within `bound`; it is asked every millisecond.
bool within(std::chrono::steady_clock::duration bound, const std::function<bool()>& condition);

// A universe of 512 channels, every one of them set, from one level.
std::vector<std::uint8_t> universeAt(std::uint8_t level);

// The bridge on its own thread, with what it says kept for the test.
class RunningBridge {
public:
    RunningBridge(olabridge::BridgeSettings settings, dmx::InterfaceWatch& watch,
                  dmx::DrivenInterface& interface, dmx::InterfaceIdentity identity,
                  std::unique_ptr<olabridge::FrameTimer> frameTimer);
    ~RunningBridge();

    // With `realTime`, the bridge's thread asks for SCHED_FIFO, as the
    // service runs it; where the system refuses, it runs as it is.
    bool start(bool realTime = false);
    // The loop may not be running yet: ask until it has ended.
    void stop();
    bool said(const std::string& words) const;
    std::string transcript() const;

private:
    void keep(const std::string& line);

    olabridge::OlaBridge bridge_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A real olad of the test's own, another program on it (the client), the
// virtual interface opened, and the bridge once the test starts it.
class OlaBridgeTest : public BusTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // On the bridge's own frame timer, or on one the test steps.
    void startBridge(std::optional<unsigned> output, std::optional<unsigned> input);
    void startSteppedBridge(std::optional<unsigned> output, std::optional<unsigned> input);

    bool lineShows(const std::vector<std::uint8_t>& values) const;
    // Sends until it is on the line: the bridge may not have registered yet.
    void sendUntilOnLine(const std::vector<std::uint8_t>& values);
    // Steps the frame clock until the line shows the values (olad hands them
    // over in its own time); each step waits until its frame is on the line.
    bool stepUntilOnLine(const std::vector<std::uint8_t>& values);
    // One frame due on the stepped clock, and its frame start on the line.
    bool stepOneFrame();

    OladProcess olad_;
    std::unique_ptr<sim::VirtualInterfaceWatch> watch_;
    std::shared_ptr<sim::VirtualDmxInterface> device_;
    dmx::InterfaceIdentity identity_;
    std::unique_ptr<OlaTestClient> client_;
    SteppedFrameTimer frameClock_;
    std::unique_ptr<RunningBridge> bridge_;
    bool realTimeBridge_ = false;

private:
    void start(std::optional<unsigned> output, std::optional<unsigned> input,
               std::unique_ptr<olabridge::FrameTimer> frameTimer);
};

}  // namespace testing_support
