// Playback as the DMX line shows it: the console tick driven by hand, the
// fades with their 16-bit integer steps, step timing, manual stepping, and
// the step numbers the tick hands to the dialog.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "console/console_storage.h"
#include "console/console_tick.h"
#include "console/dmx_console.h"
#include "tests/console/console_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using console::ChasePage;
using console::DmxConsole;
using console_testing::ConsoleTest;
using console_testing::pageOf;
using console_testing::recordSteps;

class ChasePlaybackTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        console_ = std::make_unique<DmxConsole>(storage_, *session_);
        console_->setUp();
    }
    void TearDown() override {
        console_.reset();
        ConsoleTest::TearDown();
    }

    // Every chase channel of the last frame, when they are all alike.
    std::optional<int> uniformLevel() const {
        const ChasePage page = lastFrameChaseChannels();
        for (std::uint8_t value : page) {
            if (value != page[0]) {
                return std::nullopt;
            }
        }
        return page[0];
    }

    // Ticks until every chase channel on the line is at `level`; returns how
    // many ticks that took.
    int ticksUntilLevel(int level, int limit = 1000) {
        for (int ticks = 1; ticks <= limit; ++ticks) {
            tick();
            if (uniformLevel() == level) {
                return ticks;
            }
        }
        return -1;
    }

    // Runs the console tick `count` times, as the timer would, and records
    // the step number the dialog would show each time the tick reports that
    // the chase moved.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            if (console::runConsoleTick(storage_, interface_.handle()).moved) {
                std::lock_guard lock(storage_.mutex);
                shown_.push_back(storage_.state.currentStep + 1);
            }
        }
    }

    std::vector<int> shown_;
    std::unique_ptr<DmxConsole> console_;
};

struct FadeCase {
    const char* name;
    int fadeTime;
    std::uint8_t from;
    std::uint8_t to;
    std::map<int, int> levelAtTick;  // from the tick that loads the step on
    int firstTickAtTarget;
};

TEST_F(ChasePlaybackTest, FadesMoveEveryChaseChannelByTheIntegerSteps) {
    const FadeCase cases[] = {
        {"fade time 10 rising",
         10,
         0,
         255,
         {{1, 6}, {2, 13}, {3, 19}, {4, 26}, {5, 32}, {6, 38}, {7, 45}, {39, 249}},
         40},
        {"fade time 10 falling", 10, 255, 0, {{1, 249}, {2, 242}, {3, 236}, {4, 230}, {39, 6}}, 40},
        {"fade time 0 jumps", 0, 0, 255, {}, 1},
        {"fade time 16384: 65536 ticks wrap to 0, so a jump", 16384, 255, 0, {}, 1},
        {"fade time 16385: 65540 ticks wrap to 4", 16385, 0, 255, {{1, 64}, {2, 128}, {3, 191}}, 4},
        {"fade time 1, small step", 1, 100, 103, {{1, 101}, {2, 102}, {3, 102}}, 4},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        console_ = std::make_unique<DmxConsole>(storage_, *session_);
        console_->setUp();
        recordSteps(*console_, {pageOf(c.from), pageOf(c.to)});
        console_->setFadeTime(c.fadeTime);
        // Long steps: nothing but the fade moves while it runs.
        console_->setChaseSpeed(100);
        console_->runOrStop();
        tick(100);
        ASSERT_EQ(uniformLevel(), c.from);
        device_->clearFrames();

        int firstAtTarget = 0;
        for (int t = 1; t <= 200 && firstAtTarget == 0; ++t) {
            tick();
            const std::optional<int> level = uniformLevel();
            ASSERT_TRUE(level.has_value()) << "tick " << t;
            if (const auto expected = c.levelAtTick.find(t); expected != c.levelAtTick.end()) {
                EXPECT_EQ(*level, expected->second) << "tick " << t;
            }
            if (*level == c.to) {
                firstAtTarget = t;
            }
        }
        EXPECT_EQ(firstAtTarget, c.firstTickAtTarget);
        tick(10);
        EXPECT_EQ(uniformLevel(), c.to);
    }
}

TEST_F(ChasePlaybackTest, StepsLastTwiceTheSpeedAndThreeTicksTheFirstSpeedAndOne) {
    struct TimingCase {
        int chaseSpeed;
        int firstStepTicks;
        int stepTicks;
    };
    for (const TimingCase c : {TimingCase{0, 1, 3}, TimingCase{9, 10, 21}, TimingCase{1, 2, 5}}) {
        SCOPED_TRACE(c.chaseSpeed);
        console_ = std::make_unique<DmxConsole>(storage_, *session_);
        console_->setUp();
        recordSteps(*console_, {pageOf(10), pageOf(20), pageOf(30)});
        console_->setChaseSpeed(c.chaseSpeed);
        console_->runOrStop();
        EXPECT_EQ(ticksUntilLevel(20), c.firstStepTicks);
        EXPECT_EQ(ticksUntilLevel(30), c.stepTicks);
        // After the last step the chase goes on with the first.
        EXPECT_EQ(ticksUntilLevel(10), c.stepTicks);
        EXPECT_EQ(ticksUntilLevel(20), c.stepTicks);
    }
}

TEST_F(ChasePlaybackTest, LoweringTheSpeedShortensTheStepInProgress) {
    recordSteps(*console_, {pageOf(10), pageOf(20)});
    console_->setChaseSpeed(100);
    console_->runOrStop();
    tick(101);
    ASSERT_EQ(uniformLevel(), 20);
    tick(50);
    console_->setChaseSpeed(0);
    // The countdown is cut to the new reload of 2 at the next tick, which
    // leaves three more.
    EXPECT_EQ(ticksUntilLevel(10), 4);
    EXPECT_EQ(uniformLevel(), 10);
}

TEST_F(ChasePlaybackTest, StepNumbersRunOneTwoThreeOne) {
    recordSteps(*console_, {pageOf(10), pageOf(20), pageOf(30)});
    console_->runOrStop();
    EXPECT_EQ(console_->readout().currentStep + 1, 1);
    tick(9);
    EXPECT_EQ(shown_, (std::vector<int>{2, 3, 1}));
}

TEST_F(ChasePlaybackTest, ManualStepFadesFromTheStepThatWasCurrentAndStaysThere) {
    recordSteps(*console_, {pageOf(0), pageOf(100), pageOf(200)});
    console_->runOrStop();
    console_->stepSelectorMoved(1);
    EXPECT_FALSE(console_->panel().speedEnabled);
    tick();
    ASSERT_EQ(uniformLevel(), 100);

    console_->setFadeTime(10);
    console_->stepSelectorMoved(2);
    tick();
    // From step 2 (100) to step 3 (200) over 40 ticks: 2 a tick and a half.
    // A fade from slot 0 would climb 5 a tick.
    EXPECT_EQ(uniformLevel(), 103);
    tick(39);
    EXPECT_EQ(uniformLevel(), 200);
    tick(500);
    EXPECT_EQ(uniformLevel(), 200);
    EXPECT_EQ(console_->readout().currentStep, 2);
    EXPECT_EQ(shown_, (std::vector<int>{2, 3}));

    console_->runOrStop();
    EXPECT_TRUE(console_->panel().speedEnabled);
}

TEST_F(ChasePlaybackTest, FadeTimeMovedDuringPlayRebuildsTheFadeFromSlotZero) {
    recordSteps(*console_, {pageOf(0), pageOf(100), pageOf(200)});
    console_->runOrStop();
    console_->stepSelectorMoved(1);
    tick();
    ASSERT_EQ(uniformLevel(), 100);
    console_->setFadeTime(100);
    console_->stepSelectorMoved(2);
    tick(6);
    ASSERT_EQ(uniformLevel(), 102);

    console_->setFadeTime(10);
    // Rebuilt from slot 0 (0) to slot 2 (200) over 40 ticks: 5 a tick.
    tick();
    EXPECT_EQ(uniformLevel(), 107);
    tick();
    EXPECT_EQ(uniformLevel(), 112);
}

TEST_F(ChasePlaybackTest, IdleChaseChannelsReachTheLineAtTheNextTickWhateverTheFade) {
    recordSteps(*console_, {pageOf(0), pageOf(250)});
    console_->setFadeTime(6000);
    console_->setChaseSpeed(0);
    console_->runOrStop();
    tick(2);  // into the slow fade toward step 2
    ASSERT_LT(uniformLevel().value_or(255), 250);
    console_->runOrStop();
    tick();
    // Stop leaves the step that was playing on the channels, in full at once.
    EXPECT_EQ(uniformLevel(), 250);

    console_->setFader(5, 77);
    tick();
    EXPECT_EQ(lastFrameSlot(5), 77);
}

// Open replaces the whole chase: nothing of the chase before survives past
// the file's steps, so an empty file plays one empty step.
TEST_F(ChasePlaybackTest, EmptyChaseFromAFilePlaysAnEmptyStepAlone) {
    const testing_support::TemporaryFolder folder;
    const auto file = folder.path() / "empty.mqk";
    ASSERT_TRUE(console::writeChaseFile(file, {}).ok());

    recordSteps(*console_, {pageOf(10), pageOf(20), pageOf(30)});
    console_ = std::make_unique<DmxConsole>(storage_, *session_);
    console_->setUp();
    ASSERT_TRUE(console_->open(file).ok());
    console_->runOrStop();
    EXPECT_EQ(console_->panel().stepSelectorMaximum, 0);
    console_->stepSelectorMoved(5);
    tick(20);
    EXPECT_EQ(uniformLevel(), 0);
    console_->runOrStop();
    console_->stepSelectorMoved(1);
    tick(20);
    EXPECT_EQ(uniformLevel(), 0) << "the end slot is empty too";
}

}  // namespace
