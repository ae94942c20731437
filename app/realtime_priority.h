#pragma once

namespace app {

// Gives the console's tick the desktop's way to real-time priority where the
// system has one beyond what the tick asks for itself: RealtimeKit on Linux.
// On Windows the tick raises its own thread's priority, as every program may.
void offerRealTimePriority();

}  // namespace app
