// OLA's own tools through the bridge, as the README shows them: ola_recorder
// records what the interface receives from the input universe, and plays it
// back to the interface's output. The tools know only olad's default port, so
// the test runs in a network namespace of its own (in_own_network.sh).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "parlec/parlec.h"
#include "tests/olabridge/bridge_fixture.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kOladDefaultPort = 9010;
constexpr unsigned kRecordedUniverse = 2;
constexpr int kSteps = 15;
// Each step held long enough for the bridge to publish it (a frame period)
// and for the recorder to keep it apart from the next.
constexpr auto kStepHeld = 100ms;
constexpr auto kToolEnds = 10s;

// An OLA tool run to its end (or to SIGINT).
class Tool {
public:
    explicit Tool(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        started_ = ::posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    }
    ~Tool() {
        if (started_ && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return started_; }
    void interrupt() const { ::kill(pid_, SIGINT); }
    // Whether it ended with status 0 within `bound`.
    bool endsWell(Clock::duration bound) {
        int status = 0;
        ended_ = within(bound, [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
        return ended_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = 0;
    bool started_ = false;
    bool ended_ = false;
};

// The first channel of each frame a show file holds for the universe, each
// run of one value once, in the file's order.
std::vector<int> stepsInShow(const std::filesystem::path& show, unsigned universe) {
    std::ifstream in(show);
    std::vector<int> steps;
    std::string line;
    const std::string prefix = std::to_string(universe) + ' ';
    while (std::getline(in, line)) {
        if (line.starts_with(prefix)) {
            const int step = std::atoi(line.c_str() + prefix.size());
            if (steps.empty() || steps.back() != step) {
                steps.push_back(step);
            }
        }
    }
    return steps;
}

std::vector<int> stepsOnLine(const std::vector<sim::FrameRecord>& frames) {
    std::vector<int> steps;
    for (const auto& frame : frames) {
        const int step = frame.dmxSlots.empty() ? -1 : frame.dmxSlots[0];
        if (steps.empty() || steps.back() != step) {
            steps.push_back(step);
        }
    }
    return steps;
}

std::string listed(const std::vector<int>& steps) {
    std::ostringstream text;
    for (const int step : steps) {
        text << step << ' ';
    }
    return text.str();
}

class OlaToolsTest : public BusTest {
protected:
    void SetUp() override {
        if (std::getenv("OSTRUM_OWN_NETWORK") == nullptr) {
            GTEST_SKIP() << "needs a network namespace of its own (run as root through "
                            "in_own_network.sh), so that olad may take its default port";
        }
        BusTest::SetUp();
        ASSERT_TRUE(olad_.start()) << "olad did not start; see " << olad_.folder() / "olad.log";
        device_ = plugInterface(sim::kKp30ProductId);
        watch_ = std::make_unique<sim::VirtualInterfaceWatch>();
        identity_ = watch_->present().front();
        ASSERT_TRUE(interface_.open(identity_.path).opened());
    }
    void TearDown() override {
        bridge_.reset();
        watch_.reset();
        olad_.stop();
        BusTest::TearDown();
    }

    void startBridge(std::optional<unsigned> output, std::optional<unsigned> input) {
        bridge_.reset();
        olabridge::BridgeSettings settings;
        settings.outputUniverse = output;
        settings.inputUniverse = input;
        settings.oladPort = olad_.rpcPort();
        bridge_ = std::make_unique<RunningBridge>(settings, *watch_, interface_, identity_,
                                                  olabridge::lineFrameTimer());
        ASSERT_TRUE(bridge_->start()) << "the bridge did not connect to olad";
    }

    OladProcess olad_{kOladDefaultPort};
    std::shared_ptr<sim::VirtualDmxInterface> device_;
    std::unique_ptr<sim::VirtualInterfaceWatch> watch_;
    dmx::InterfaceIdentity identity_;
    std::unique_ptr<RunningBridge> bridge_;
    TemporaryFolder folder_;
};

TEST_F(OlaToolsTest, WhatTheRecorderRecordsFromTheInputPlaysBackToTheOutputLineInOrder) {
    const auto show = folder_.path() / "bench-test.show";
    startBridge(std::nullopt, kRecordedUniverse);
    sim::DmxInput input;
    input.dmxSlots = universeAt(0);
    device_->setDmxInput(input);

    Tool recorder({"ola_recorder", "--record", show.string(), "--universes",
                   std::to_string(kRecordedUniverse)});
    ASSERT_TRUE(recorder.started()) << "ola_recorder did not start";
    // The recorder registers in its own time; the steps it meets go into the
    // show, and the bridge repeats the input meanwhile.
    for (int step = 1; step <= kSteps; ++step) {
        input.dmxSlots = universeAt(static_cast<std::uint8_t>(step));
        device_->setDmxInput(input);
        std::this_thread::sleep_for(kStepHeld);
    }
    recorder.interrupt();
    ASSERT_TRUE(recorder.endsWell(kToolEnds)) << "ola_recorder --record did not end in order";
    const auto recorded = stepsInShow(show, kRecordedUniverse);
    ASSERT_FALSE(recorded.empty()) << "the show holds nothing of universe " << kRecordedUniverse;
    EXPECT_EQ(recorded.back(), kSteps) << "recorded: " << listed(recorded);
    EXPECT_TRUE(std::is_sorted(recorded.begin(), recorded.end()))
        << "recorded out of order: " << listed(recorded);
    EXPECT_GE(recorded.size(), static_cast<std::size_t>(kSteps / 2))
        << "the recorder missed most steps: " << listed(recorded);

    // The show played back to the interface's output.
    startBridge(kRecordedUniverse, std::nullopt);
    // A value of no step on the line first: the bridge listens to the universe.
    const auto before = universeAt(kSteps + 1);
    OlaTestClient client(olad_.rpcPort());
    ASSERT_TRUE(within(kOladAnswer,
                       [&] {
                           const auto frame = device_->lastFrame();
                           return client.send(kRecordedUniverse, before) && frame.has_value() &&
                                  frame->dmxSlots == before;
                       }))
        << "the bridge did not take the universe to play back to\n"
        << bridge_->transcript();
    device_->clearFrames();
    Tool player({"ola_recorder", "--playback", show.string(), "--iterations", "1"});
    ASSERT_TRUE(player.started()) << "ola_recorder did not start";
    ASSERT_TRUE(player.endsWell(kToolEnds)) << "ola_recorder --playback did not end in order";
    // ola_recorder ends as soon as it has handed its last frame to its
    // client, and on a busy machine that frame sometimes goes with it: the
    // show counts as played through its last step but one. Before the show,
    // the line repeats the value of no step.
    const std::vector<int> allButLast(recorded.begin(), recorded.end() - 1);
    std::vector<int> played;
    within(kOladAnswer, [&] {
        played = stepsOnLine(device_->frames());
        played.erase(played.begin(), std::find(played.begin(), played.end(), recorded.front()));
        return played == recorded;
    });
    EXPECT_TRUE(played == recorded || played == allButLast)
        << "played: " << listed(played) << "\nrecorded: " << listed(recorded) << '\n'
        << bridge_->transcript();
}

}  // namespace
