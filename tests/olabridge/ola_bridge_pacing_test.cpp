// The bridge's pace on the line against the real olad and its own frame
// timer: these are rate checks, so they look at the times the virtual
// interface recorded for its frames. Each bound is what the behaviour
// promises (a frame period, two of them, 100 ms) with room only where the
// test's own sending needs it. Sanitizer builds change every timing by
// design; there the rate checks are left out and the behaviour they time is
// checked by the frame-clock tests beside them. The bridge runs at real-time
// priority where the system grants it, as its service does, so that a busy
// machine's other work does not stand in its frames' way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "olabridge/input_schedule.h"
#include "olabridge/interface_link.h"
#include "tests/olabridge/bridge_fixture.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kTimingIsTrue = false;
#else
constexpr bool kTimingIsTrue = true;
#endif

// A universe that tells the change apart from every other of thousands: its
// number in the first two channels.
std::vector<std::uint8_t> numberedUniverse(int number) {
    auto values = universeAt(static_cast<std::uint8_t>(number));
    values[0] = static_cast<std::uint8_t>(number & 0xFF);
    values[1] = static_cast<std::uint8_t>(number >> 8);
    return values;
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

class OlaBridgePacingTest : public OlaBridgeTest {
protected:
    void SetUp() override {
        if (!kTimingIsTrue) {
            GTEST_SKIP() << "a sanitizer build: its timing is not the program's";
        }
        realTimeBridge_ = true;
        OlaBridgeTest::SetUp();
    }

    // The frames the line carried from `from` on, until `span` of them has
    // passed; empty when the line did not carry frames that long.
    std::vector<sim::FrameRecord> framesOver(Clock::time_point from, Clock::duration span) {
        const auto until = from + span;
        const bool covered = within(span + kEventLoopTurn, [&] {
            const auto last = device_->lastFrame();
            return last.has_value() && last->time >= until;
        });
        std::vector<sim::FrameRecord> frames;
        if (!covered) {
            return frames;
        }
        for (const auto& frame : device_->frames()) {
            if (frame.time >= from && frame.time <= until) {
                frames.push_back(frame);
            }
        }
        return frames;
    }
};

// The longest gap between two frames, and where.
std::string describeGaps(const std::vector<sim::FrameRecord>& frames, Clock::duration* longest,
                         Clock::duration* shortest) {
    *longest = Clock::duration::zero();
    *shortest = Clock::duration::max();
    std::size_t at = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const auto gap = frames[i].time - frames[i - 1].time;
        if (gap > *longest) {
            *longest = gap;
            at = i;
        }
        *shortest = std::min(*shortest, gap);
    }
    std::ostringstream text;
    text << frames.size() << " frames; the longest gap " << milliseconds(*longest)
         << " ms before frame " << at << ", the shortest " << milliseconds(*shortest) << " ms";
    return text.str();
}

TEST_F(OlaBridgePacingTest, AnIdleLineGetsAtLeast40FramesASecondWithNoGapOver30Ms) {
    constexpr auto kSpan = 2s;
    constexpr std::size_t kLeastFrames = 80;
    constexpr auto kLongestGap = 30ms;
    startBridge(kOutputUniverse, std::nullopt);
    sendUntilOnLine(universeAt(1));
    device_->clearFrames();

    const auto frames = framesOver(Clock::now(), kSpan);
    ASSERT_FALSE(frames.empty()) << "the line did not carry frames for 2 s\n"
                                 << bridge_->transcript();
    Clock::duration longest{};
    Clock::duration shortest{};
    const std::string gaps = describeGaps(frames, &longest, &shortest);
    EXPECT_GE(frames.size(), kLeastFrames) << "too few frames in 2 s: " << gaps;
    EXPECT_LE(longest, kLongestGap) << gaps;
    for (const auto& frame : frames) {
        ASSERT_EQ(frame.dmxSlots, universeAt(1)) << "an idle frame lost the universe";
    }
}

TEST_F(OlaBridgePacingTest, ABurstOfChangesStartsFramesAFramePeriodApartEndingWithTheLast) {
    constexpr int kChanges = 200;
    // A timer's wake-up may come a little late and the next one on time.
    constexpr auto kClosestStarts = olabridge::kFramePeriod * 9 / 10;
    constexpr auto kLastChangeWithin = olabridge::kFramePeriod * 2;
    startBridge(kOutputUniverse, std::nullopt);
    sendUntilOnLine(universeAt(0));
    device_->clearFrames();

    for (int level = 1; level <= kChanges; ++level) {
        ASSERT_TRUE(client_->send(kOutputUniverse, universeAt(static_cast<std::uint8_t>(level))));
    }
    const auto last = universeAt(kChanges);
    // olad takes the burst in its own time (on a loaded machine, tens of
    // milliseconds): the line is timed from the last question to olad that
    // found it holding the last change, no earlier.
    Clock::time_point oladHolds{};
    ASSERT_TRUE(within(kOladAnswer, [&] {
        oladHolds = Clock::now();
        return client_->fetch(kOutputUniverse) == last;
    })) << "olad did not take the burst's last change";
    ASSERT_TRUE(within(kOladAnswer, [&] { return lineShows(last); }))
        << "the burst's last change did not reach the line\n"
        << bridge_->transcript();
    // And a frame after it, so the spacing around the last change shows.
    const auto count = device_->framesPutOnLine();
    ASSERT_TRUE(within(kEventLoopTurn, [&] { return device_->framesPutOnLine() > count; }));

    const auto frames = device_->frames();
    Clock::duration longest{};
    Clock::duration shortest{};
    const std::string gaps = describeGaps(frames, &longest, &shortest);
    EXPECT_GE(shortest, kClosestStarts) << "frame starts closer than a frame period: " << gaps;
    const auto lastOnLine = std::find_if(frames.begin(), frames.end(),
                                         [&](const auto& frame) { return frame.dmxSlots == last; });
    ASSERT_NE(lastOnLine, frames.end());
    EXPECT_LE(lastOnLine->time - oladHolds, kLastChangeWithin)
        << "the last change reached the line " << milliseconds(lastOnLine->time - oladHolds)
        << " ms after olad held it";
}

// A slow USB host: each report takes 1 ms, a whole universe 4 ms or 5 ms.
TEST_F(OlaBridgePacingTest, AFloodOnASlowInterfaceLeavesTheLineAtOladsLastValueAtOnce) {
    constexpr auto kReportTakes = 1ms;
    constexpr auto kFlood = 2s;
    constexpr auto kBetweenChanges = 1ms;  // 1000 changes a second
    constexpr auto kCaughtUpWithin = 100ms;
    // Each report is held up on its way in, on the bridge's thread.
    device_->setReportObserver(
        [delay = kReportTakes](auto) { std::this_thread::sleep_for(delay); });
    startBridge(kOutputUniverse, std::nullopt);
    sendUntilOnLine(universeAt(0));

    const auto start = Clock::now();
    int change = 0;
    for (auto next = start; next < start + kFlood; next += kBetweenChanges) {
        std::this_thread::sleep_until(next);
        ++change;
        ASSERT_TRUE(client_->send(kOutputUniverse, numberedUniverse(change)));
    }
    const auto last = numberedUniverse(change);
    // On a loaded machine olad itself may take the last change a little
    // after the flood: the line is timed from when olad holds it.
    ASSERT_TRUE(within(kOladAnswer, [&] { return client_->fetch(kOutputUniverse) == last; }))
        << "olad did not take the flood's last change";
    const auto oladHolds = Clock::now();
    ASSERT_TRUE(within(kOladAnswer, [&] { return lineShows(last); }))
        << "olad's last value did not reach the line\n"
        << bridge_->transcript();
    const auto frame = device_->lastFrame();
    EXPECT_LE(frame->time - oladHolds, kCaughtUpWithin)
        << "the line reached olad's last value " << milliseconds(frame->time - oladHolds)
        << " ms after olad held it";
}

TEST_F(OlaBridgePacingTest, AListenerThatRegistersLaterGetsTheCurrentInput) {
    constexpr auto kLastChangeBefore = 3s;
    constexpr auto kReceivedWithin = std::chrono::milliseconds(1500);
    startBridge(std::nullopt, kInputUniverse);
    sim::DmxInput input;
    input.dmxSlots = universeAt(5);
    device_->setDmxInput(input);
    ASSERT_TRUE(
        within(kOladAnswer, [&] { return client_->fetch(kInputUniverse) == input.dmxSlots; }))
        << "what the interface received is not in the input universe\n"
        << bridge_->transcript();

    // The listener comes after the input stopped changing.
    std::this_thread::sleep_for(kLastChangeBefore);
    UniverseListener listener(olad_.rpcPort(), kInputUniverse);
    ASSERT_TRUE(listener.listening());
    EXPECT_TRUE(within(kReceivedWithin, [&] { return listener.received() == input.dmxSlots; }))
        << "a listener registered 3 s after the last change got no input within 1.5 s";
}

}  // namespace
