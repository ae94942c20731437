// When the bridge publishes what the interface receives: at once on a change,
// again each second while it does not change, and at once for a new listener.
#include "olabridge/input_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using olabridge::InputSchedule;
using olabridge::ReceivedFrame;
using Clock = std::chrono::steady_clock;

struct Poll {
    std::chrono::milliseconds at;
    ReceivedFrame frame;
    bool forgetFirst;
    bool published;
};

TEST(InputScheduleTest, PublishesChangesAtOnceAndAnUnchangedFrameOnceASecond) {
    const ReceivedFrame a{1, 2, 3};
    const ReceivedFrame b{1, 2, 4};
    const std::vector<Poll> polls{
        {0ms, a, false, true},      // the first frame
        {23ms, a, false, false},    // unchanged
        {999ms, a, false, false},   // unchanged, not yet a second
        {1000ms, a, false, true},   // a second without publishing: again
        {1023ms, a, false, false},  // counted from the repeat
        {1046ms, b, false, true},   // changed: at once
        {1069ms, a, false, true},   // changed back: at once
        {1092ms, a, true, true},    // a new listener: at once, unchanged
        {2091ms, a, false, false},  // a second from the new listener's frame, less 1 ms
        {2092ms, a, false, true},
        {60000ms, a, false, true},  // long silence (a stopped bridge): once
        {60001ms, a, false, false},
    };
    InputSchedule schedule;
    const Clock::time_point start{};
    for (const Poll& poll : polls) {
        if (poll.forgetFirst) {
            schedule.forget();
        }
        EXPECT_EQ(schedule.due(poll.frame, start + poll.at), poll.published)
            << "at " << poll.at.count() << " ms";
    }
}

}  // namespace
