/*
 * Lets a frame through when it differs from the last one published or the repeat period has
 * passed.
 */
#include "olabridge/input_schedule.h"

namespace olabridge {

bool InputSchedule::due(const ReceivedFrame& frame, std::chrono::steady_clock::time_point now) {
    if (published_ == frame && now - publishedAt_ < kInputRepeatPeriod) {
        return false;
    }
    published_ = frame;
    publishedAt_ = now;
    return true;
}

}  // namespace olabridge
