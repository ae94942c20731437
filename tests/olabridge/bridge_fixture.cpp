/*
 * Sets up a bridge between a real olad and a virtual interface, and gives tests ways to wait for
 * what it does. SetUp starts olad, plugs in and opens the interface and connects a client; a test
 * then starts the bridge, which runs its loop on a thread of its own. The test's thread sends
 * universes through the client and polls the virtual device, while the lines the bridge says are
 * kept under a mutex for failure messages. TearDown ends the bridge before the things it uses.
 */
#include "tests/olabridge/bridge_fixture.h"

#include <pthread.h>
#include <sched.h>

#include <csignal>

#include "parlec/parlec.h"

namespace testing_support {

namespace {
constexpr auto kPollPeriod = 1ms;
// As the service's unit asks for it.
constexpr int kRealTimePriority = 20;
}  // namespace

// The condition is asked before any wait and once more after the deadline, so a thread that was
// held up past the bound still sees a late success. A slow condition is not cut short, so the call
// can last longer than the bound.
bool within(std::chrono::steady_clock::duration bound, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return condition();
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    return true;
}

std::vector<std::uint8_t> universeAt(std::uint8_t level) {
    std::vector<std::uint8_t> values(kChannels);
    for (std::size_t channel = 0; channel < kChannels; ++channel) {
        // The cast wraps at 256: from level 10, channel 245 holds 255 and channel 246 holds 0. Two
        // different levels differ in every channel.
        values[channel] = static_cast<std::uint8_t>(level + channel);
    }
    return values;
}

RunningBridge::RunningBridge(olabridge::BridgeSettings settings, dmx::InterfaceWatch& watch,
                             dmx::DrivenInterface& interface, dmx::InterfaceIdentity identity,
                             std::unique_ptr<olabridge::FrameTimer> frameTimer)
    : bridge_(
          settings, watch, interface, std::move(identity),
          [this](const std::string& line) { keep(line); }, std::move(frameTimer)) {}

// The thread must be joined before its member is destroyed, as destroying a joinable std::thread
// ends the process.
RunningBridge::~RunningBridge() {
    stop();
}

bool RunningBridge::start(bool realTime) {
    // Connects on the caller's thread, so a failure is returned before any thread exists and
    // stop() then has nothing to do.
    if (!bridge_.connectToOlad()) {
        return false;
    }
    thread_ = std::thread([this, realTime] {
        if (realTime) {
            const sched_param priority{kRealTimePriority};
            (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
        }
        bridge_.run();
        // Set only once run() has returned; stop() keeps asking until it sees this.
        finished_ = true;
    });
    return true;
}

void RunningBridge::stop() {
    if (!thread_.joinable()) {
        return;
    }
    while (!finished_) {
        bridge_.requestStop();
        std::this_thread::sleep_for(kPollPeriod);
    }
    thread_.join();
}

// Searches every line kept since the bridge was made, so words said earlier in the test match too.
bool RunningBridge::said(const std::string& words) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_) {
        if (line.find(words) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string RunningBridge::transcript() const {
    std::lock_guard lock(mutex_);
    std::string text = "the bridge said:\n";
    for (const auto& line : lines_) {
        text += "  " + line + '\n';
    }
    return text;
}

void RunningBridge::keep(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

void OlaBridgeTest::SetUp() {
    BusTest::SetUp();
    // Writing to a connection whose other end has closed then fails with an error instead of
    // ending the test process.
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(olad_.start()) << "olad did not start; see " << olad_.folder() / "olad.log";
    // front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(olad_.unknownPluginFiles().empty())
        << "olad ran a plugin the test did not disable: " << olad_.unknownPluginFiles().front();
    device_ = plugInterface(sim::kKp30ProductId);
    watch_ = std::make_unique<sim::VirtualInterfaceWatch>();
    const auto present = watch_->present();
    // Exactly one interface makes front() the device just plugged in.
    ASSERT_EQ(present.size(), 1U);
    identity_ = present.front();
    ASSERT_TRUE(interface_.open(identity_.path).opened());
    client_ = std::make_unique<OlaTestClient>(olad_.rpcPort());
}

void OlaBridgeTest::TearDown() {
    // First, because its destructor joins the thread that still uses the watch and the interface.
    bridge_.reset();
    watch_.reset();
    client_.reset();
    olad_.stop();
    BusTest::TearDown();
}

void OlaBridgeTest::start(std::optional<unsigned> output, std::optional<unsigned> input,
                          std::unique_ptr<olabridge::FrameTimer> frameTimer) {
    olabridge::BridgeSettings settings;
    settings.outputUniverse = output;
    settings.inputUniverse = input;
    settings.oladPort = olad_.rpcPort();
    bridge_ = std::make_unique<RunningBridge>(settings, *watch_, interface_, identity_,
                                              std::move(frameTimer));
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(bridge_->start(realTimeBridge_)) << "the bridge did not connect to olad";
}

void OlaBridgeTest::startBridge(std::optional<unsigned> output, std::optional<unsigned> input) {
    start(output, input, olabridge::lineFrameTimer());
}

void OlaBridgeTest::startSteppedBridge(std::optional<unsigned> output,
                                       std::optional<unsigned> input) {
    // The bridge gets the handle, while the fixture keeps the clock to step it.
    start(output, input, frameClock_.handle());
}

bool OlaBridgeTest::lineShows(const std::vector<std::uint8_t>& values) const {
    const auto frame = device_->lastFrame();
    return frame.has_value() && frame->startCode == dmx::kNullStartCode &&
           frame->dmxSlots == values;
}

// Each try sends again and looks at once, so the frame that satisfies it usually stems from an
// earlier try.
void OlaBridgeTest::sendUntilOnLine(const std::vector<std::uint8_t>& values) {
    EXPECT_TRUE(within(kOladAnswer,
                       [&] { return client_->send(kOutputUniverse, values) && lineShows(values); }))
        << "the universe sent to olad did not reach the line\n"
        << bridge_->transcript();
}

bool OlaBridgeTest::stepOneFrame() {
    // Read before the step; read after it, a quick frame could already be counted and the wait
    // would run out.
    const auto before = device_->framesPutOnLine();
    frameClock_.step();
    return within(kEventLoopTurn, [&] { return device_->framesPutOnLine() > before; });
}

bool OlaBridgeTest::stepUntilOnLine(const std::vector<std::uint8_t>& values) {
    // A frame the bridge has taken is on the line a few transfers later.
    constexpr auto kTransfers = 20ms;
    return within(kOladAnswer, [&] {
        const auto before = frameClock_.taken();
        frameClock_.step();
        return within(kEventLoopTurn, [&] { return frameClock_.taken() > before; }) &&
               within(kTransfers, [&] { return lineShows(values); });
    });
}

}  // namespace testing_support
